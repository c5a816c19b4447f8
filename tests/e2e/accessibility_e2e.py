#!/usr/bin/env python3
"""What a screen reader learns of the monitor's dialog, read through AT-SPI.

Under dbus-run-session (a session bus of its own, on which the accessibility bus starts
when it is asked for) and Xvfb, the monitor runs on the GTK backend with its embedded
driver; its dialog is opened through the tray icon's stand-in window. The test walks the
dialog's accessibility tree with pyatspi on each page (Status, Configuration, Security)
and checks that

  - every text box, combo box, slider and progress bar has the name of its label and a
    "labelled-by" relation to that label (whose own "label-for" points back);
  - the dialog's buttons say what they are: push buttons, check boxes, radio buttons, and
    the group boxes groupings, each with its text as name.

Exit codes: 0 passed, 1 failed, 77 skipped (no dbus-run-session, no pyatspi, no
accessibility bus, or no display).
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from desktop_session import (Desktop, Failure, Skip, main_guard, require_tools,  # noqa: E402
                             rerun_on_session_bus, sanitizer_env)

TITLE = "Solvane QX300 USB Adapter Utility"
MARK = "SKYGLASS_A11Y_SESSION"
STAND_IN = re.compile(r"gtk-trace: tray icon (\d+) stand-in shown at (-?\d+),(-?\d+) size (\d+)x(\d+)")
SHOWN = re.compile(r'gtk-trace: show window "(.*)" at (-?\d+),(-?\d+) size (\d+)x(\d+)')

# Per page: the labelled controls, as (role, name, the label's own text).
PAGES = {
    "Status": [
        ("text", "Connected to", "Connected to :"),
        ("text", "Network Mode", "Network Mode :"),
        ("text", "Channel", "Channel :"),
        ("text", "Transmit Rate", "Transmit Rate :"),
        ("text", "Encryption", "Encryption :"),
        ("progress bar", "Signal Strength", "Signal Strength :"),
        ("progress bar", "Link Quality", "Link Quality :"),
    ],
    "Configuration": [
        ("combo box", "Network Mode", "Network Mode :"),
        ("text", "Network Name (SSID)", "Network Name (SSID) :"),
        ("combo box", "Transmit Rate", "Transmit Rate :"),
        ("combo box", "Channel", "Channel :"),
        ("combo box", "Preamble Type", "Preamble Type :"),
        # A value and "(Enabled)" stand between these labels and their sliders.
        ("slider", "Fragmentation Threshold", "Fragmentation Threshold :"),
        ("slider", "RTS/CTS Threshold", "RTS/CTS Threshold :"),
    ],
    "Security": [
        # This page lists its labels after the controls: the label on the same row.
        ("combo box", "Key Length", "Key Length :"),
        ("text", "Key 1", "Key 1 :"),
        ("text", "Key 2", "Key 2 :"),
        ("text", "Key 3", "Key 3 :"),
        ("text", "Key 4", "Key 4 :"),
        # The key choices have no text of their own: the label beside them.
        ("radio button", "Key 1", "Key 1 :"),
        ("radio button", "Key 4", "Key 4 :"),
    ],
    # The firmware utility lists its labels after the controls too; the status line has
    # none on its row and takes its group box's.
    "Flashwise": [
        ("text", "Bus Type", "Bus Type"),
        ("text", "MAC address", "MAC address"),
        ("text", "Status", "Status"),
    ],
}
# Buttons of the dialog and its pages: (role, name), each to be found.
BUTTONS = {
    "Status": [("push button", "OK"), ("push button", "Cancel"), ("push button", "Apply")],
    "Configuration": [("grouping", "Network"), ("grouping", "Advanced")],
    "Security": [("check box", "Enable Encryption (WEP Key)"), ("grouping", "Note")],
    "Flashwise": [("push button", "Upgrade"), ("push button", "Exit"),
                  ("grouping", "Card Info"), ("grouping", "Status")],
}
FLASHWISE = "Wireless LAN Firmware Upgrade Utility"


def parse_args():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--program", required=True, help="the monitor")
    p.add_argument("--flashwise", help="the firmware utility")
    p.add_argument("--cwd", required=True, help="folder the monitor starts in (its res/)")
    p.add_argument("--suppressions", help="LeakSanitizer suppressions for GTK's own leaks")
    p.add_argument("--dump", action="store_true", help="print each page's tree")
    return p.parse_args()



def atspi():
    try:
        import pyatspi  # noqa: F401
    except ImportError as e:
        raise Skip(f"python3-pyatspi is not installed ({e}; scripts/bootstrap installs it)")
    return pyatspi


def walk(node, depth=0, out=None):
    """Every showing accessible below `node`, with its depth."""
    if out is None:
        out = []
    if depth > 40:
        return out
    try:
        count = node.childCount
    except Exception:
        return out
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        if child is None:
            continue
        out.append((depth, child))
        walk(child, depth + 1, out)
    return out


def showing(pyatspi, node):
    try:
        states = node.getState()
        return states.contains(pyatspi.STATE_SHOWING) and states.contains(pyatspi.STATE_VISIBLE)
    except Exception:
        return False


def relation_targets(pyatspi, node, kind):
    targets = []
    for rel in node.getRelationSet():
        if rel.getRelationType() == kind:
            targets += [rel.getTarget(i) for i in range(rel.getNTargets())]
    return targets


def find_dialog(pyatspi, timeout=30, title=TITLE):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is None:
                continue
            for j in range(app.childCount):
                win = app.getChildAtIndex(j)
                if win is not None and win.name == title and showing(pyatspi, win):
                    return win
        time.sleep(0.3)
    raise Failure(f"\"{title}\" did not appear in the AT-SPI tree within {timeout}s")


def check_page(pyatspi, dialog, page, dump):
    nodes = [(d, n) for d, n in walk(dialog) if showing(pyatspi, n)]
    if dump:
        print(f"--- {page}")
        for d, n in nodes:
            rels = [(r.getRelationType().value_nick if hasattr(r.getRelationType(), "value_nick")
                     else str(r.getRelationType()),
                     [r.getTarget(i).name for i in range(r.getNTargets())])
                    for r in n.getRelationSet()]
            print("  " * d + f"{n.getRoleName()} {n.name!r} {rels}")
    problems = []
    for role, name, label_text in PAGES[page]:
        found = [n for _, n in nodes if n.getRoleName() == role and n.name == name]
        if not found:
            problems.append(f"{page}: no {role} named {name!r} (named: " +
                            ", ".join(sorted({repr(n.name) for _, n in nodes
                                              if n.getRoleName() == role})) + ")")
            continue
        control = found[0]
        labels = relation_targets(pyatspi, control, pyatspi.RELATION_LABELLED_BY)
        if [l.name for l in labels] != [label_text]:
            problems.append(f"{page}: {role} {name!r} is labelled by "
                            f"{[l.name for l in labels]}, not [{label_text!r}]")
            continue
        back = relation_targets(pyatspi, labels[0], pyatspi.RELATION_LABEL_FOR)
        if not any(t == control for t in back):
            problems.append(f"{page}: label {label_text!r} is not label-for its {role}")
        if labels[0].getRoleName() not in ("label", "grouping"):
            problems.append(f"{page}: the label of {name!r} is a {labels[0].getRoleName()}")
    # No labelled kind of control is left without a name (the utility's progress bar has
    # no label of any kind).
    for _, n in (nodes if page != "Flashwise" else []):
        if n.getRoleName() in ("text", "combo box", "slider", "progress bar", "radio button") \
                and not n.name.strip():
            problems.append(f"{page}: a {n.getRoleName()} has no name")
    for role, name in BUTTONS[page]:
        if not any(n.getRoleName() == role and n.name.strip() == name for _, n in nodes):
            problems.append(f"{page}: no {role} named {name!r}")
    return problems


def run(a):
    require_tools("xdotool")
    pyatspi = atspi()
    env = {
        "SKYGLASS_BACKEND": "gtk",
        "SKYGLASS_GTK_TRACE": "1",
        "SKYGLASS_STATE_ROOT": tempfile.mkdtemp(prefix="skyglass-a11y-state-"),
        "SKYGLASS_DRIVER": "embedded",
    }
    sanitizer_env(env, a.suppressions)
    with Desktop(tray=False, session_bus=True, accessibility=True) as desk:
        os.environ["DISPLAY"] = desk.display
        # The accessibility bus: started on the session bus when asked for.
        r = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                            "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                           capture_output=True, text=True, timeout=20)
        if r.returncode != 0:
            raise Skip("no accessibility bus (at-spi2-core): " + r.stderr.strip())
        app = desk.start("skyglass", [os.path.abspath(a.program)], env=env, cwd=a.cwd)
        m = app.wait_line(STAND_IN.search, 40, "the tray icon's stand-in window")
        ix, iy = int(m[2]) + int(m[4]) // 2, int(m[3]) + int(m[5]) // 2
        time.sleep(2.5)  # the adapter is found on the second poll
        desk.xdotool("mousemove", str(ix), str(iy))
        time.sleep(0.2)
        desk.xdotool("click", "--repeat", "2", "--delay", "120", "1")
        m = app.wait_line(lambda l: (mm := SHOWN.search(l)) and mm[1] == TITLE and mm, 20,
                          "the main dialog")
        box = (int(m[2]), int(m[3]), int(m[4]), int(m[5]))
        dialog = find_dialog(pyatspi)
        problems = []
        time.sleep(1.0)
        problems += check_page(pyatspi, dialog, "Status", a.dump)
        # The tab strip has the focus when the dialog opens: Right goes to Configuration;
        # the Security tab is clicked where the strip shows it.
        wid = desk.xdotool("search", "--onlyvisible", "--name", "^" + re.escape(TITLE) + "$").split()
        if wid:
            desk.xdotool("windowfocus", "--sync", wid[0], check=False)
        desk.xdotool("key", "--clearmodifiers", "Right")
        time.sleep(1.5)
        problems += check_page(pyatspi, dialog, "Configuration", a.dump)
        desk.xdotool("mousemove", str(box[0] + 212), str(box[1] + 20))
        time.sleep(0.2)
        desk.xdotool("click", "1")
        time.sleep(1.5)
        problems += check_page(pyatspi, dialog, "Security", a.dump)
        desk.xdotool("key", "--clearmodifiers", "Escape")
        if a.flashwise:
            tool = desk.start("flashwise", [os.path.abspath(a.flashwise)], env=env, cwd=a.cwd)
            tool.wait_line(lambda l: (mm := SHOWN.search(l)) and mm[1] == FLASHWISE, 40,
                           "the firmware utility's dialog")
            time.sleep(1.0)
            problems += check_page(pyatspi, find_dialog(pyatspi, title=FLASHWISE), "Flashwise",
                                   a.dump)
        if problems:
            raise Failure("; ".join(problems))


if __name__ == "__main__":
    rerun_on_session_bus(__file__, MARK, accessibility=True)
    main_guard(lambda: run(parse_args()))
