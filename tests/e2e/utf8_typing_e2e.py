#!/usr/bin/env python3
"""Non-ASCII network names typed into the monitor's real window.

Under Xvfb with a window manager (openbox) and no tray host, with a wlansim service of the
test's own: the icon's stand-in opens the dialog, the Configuration page's Network Name box
is selected whole with the mouse and keyboard and each name is typed with xdotool ("é",
"Café", "Café Ñandú"), then Apply. Each name must reach the driver (wlansim state, the
driver's request log) and the registry (skyreg) as its UTF-8 bytes, whole; GTK must not
warn about invalid UTF-8. A last run types a name one character past the 32-byte field:
the driver gets the 31 bytes that hold whole characters, never half a character.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import Desktop, Failure, main_guard, require_tools, sanitizer_env  # noqa: E402

STAND_IN = re.compile(r"gtk-trace: tray icon (\d+) stand-in shown at (-?\d+),(-?\d+) size (\d+)x(\d+)")
SHOWN = re.compile(r'gtk-trace: show window "(.*)" at (-?\d+),(-?\d+) size (\d+)x(\d+)')
FOCUS = re.compile(r"gtk-trace: focus window (-?\d+) at (-?\d+),(-?\d+) size (\d+)x(\d+)")
TITLE = "Solvane QX300 USB Adapter Utility"
SSID_BOX = 1100
APPLY = 1102
TAB_STRIP = 1003
# The 32-byte field: 30 letters, then "é" (bytes 31-32) fits, a second "é" would not.
LONG = "a" * 30 + "é" + "é"
NAMES = [("é", "é"), ("Café", "Café"), ("Café Ñandú", "Café Ñandú"), (LONG, "a" * 30 + "é")]


def parse_args():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--bin", required=True, help="folder with skyglass, wlansim and skyreg")
    p.add_argument("--cwd", required=True, help="folder the monitor starts in (its res/)")
    p.add_argument("--suppressions")
    return p.parse_args()


class Tools:
    def __init__(self, bindir, env):
        self.bin = bindir
        self.env = env

    def run(self, name, *args):
        r = subprocess.run([os.path.join(self.bin, name), *args], env=self.env,
                           capture_output=True, timeout=30)
        if r.returncode != 0:
            raise Failure(f"{name} {' '.join(args)} failed: {r.stderr.decode(errors='replace')}")
        return r.stdout

    def essid_in_registry(self):
        """The ESSID values below the adapters' driver keys, as bytes."""
        out = os.path.join(self.env["SKYGLASS_STATE_ROOT"], "hklm.reg")
        self.run("skyreg", "export", "HKLM\\System", out)
        with open(out, "rb") as f:
            raw = f.read()
        text = raw.decode("utf-16") if raw[:2] in (b"\xff\xfe", b"\xfe\xff") else raw.decode(
            "utf-8", errors="surrogateescape")
        key, found = None, []
        for line in text.splitlines():
            if line.startswith("["):
                key = line.strip("[]")
            elif line.lower().startswith('"essid"=') and "ndi" not in (key or "").lower():
                found.append(key)
        values = []
        for k in found:
            shown = self.run("skyreg", "query", k, "ESSID")
            values.append(shown)
        return values


def type_text(desk, text):
    """xdotool types a capital letter outside ASCII as its small letter (it binds the
    keysym to a spare key and presses it without Shift): those go as Shift and their
    keysym, the rest as typed text."""
    import unicodedata
    run = ""
    for c in text + "\0":
        name = unicodedata.name(c, "") if c != "\0" else ""
        m = re.match(r"LATIN CAPITAL LETTER (\w) WITH (TILDE|ACUTE|GRAVE|DIAERESIS|CIRCUMFLEX)$",
                     name)
        if m or c == "\0":
            if run:
                desk.xdotool("type", "--delay", "60", run)
                run = ""
            if m:
                # Typed (xdotool waits after each character there, so the keymap it
                # changed for the key is still in place when a slow program reads it).
                desk.xdotool("keydown", "shift")
                desk.xdotool("type", "--delay", "150", c.lower())
                desk.xdotool("keyup", "shift")
        else:
            run += c


def focus_on(desk, app, wanted, limit=40, wide=False):
    """Tabs until the control `wanted` has the focus (`wide`: a control at least 300
    pixels wide, the tab strip, whose id the Status page's link field shares); its box on
    the screen."""
    for _ in range(limit):
        desk.xdotool("key", "--clearmodifiers", "Tab")
        try:
            m = app.wait_line(FOCUS.search, 2, "a focus change")
        except Failure:
            continue
        box = tuple(int(v) for v in m.groups()[1:])
        if int(m[1]) == wanted and (not wide or box[2] >= 300):
            return box
    raise Failure(f"control {wanted} never took the focus by Tab")


def to_configuration_page(desk, app):
    # Apply ends on the Status page: the tab strip, then the next tab.
    focus_on(desk, app, TAB_STRIP, wide=True)
    desk.xdotool("key", "--clearmodifiers", "Right")
    time.sleep(1.5)


def run(a):
    require_tools("xdotool")
    bindir = os.path.abspath(a.bin)
    root = tempfile.mkdtemp(prefix="skyglass-utf8-state-")
    env = {
        "SKYGLASS_BACKEND": "gtk",
        "SKYGLASS_GTK_TRACE": "1",
        "SKYGLASS_STATE_ROOT": root,
        "SKYGLASS_WINDOWS": "2000",
        "LANG": "C.UTF-8",
    }
    sanitizer_env(env, a.suppressions)
    try:
        with Desktop(tray=False, wm=True) as desk:
            tools = Tools(bindir, desk.env(env))
            service = desk.start("wlansim", [os.path.join(bindir, "wlansim"), "serve"], env=env)
            service.wait_line(lambda l: "wlansim: serving" in l, 30, "the service")
            app = desk.start("skyglass", [os.path.join(bindir, "skyglass")], env=env,
                             cwd=a.cwd)
            m = app.wait_line(STAND_IN.search, 30, "the tray icon's stand-in window")
            ix, iy = int(m[2]) + int(m[4]) // 2, int(m[3]) + int(m[5]) // 2
            time.sleep(2.5)  # the adapter is found on the second poll
            desk.xdotool("mousemove", str(ix), str(iy))
            time.sleep(0.2)
            desk.xdotool("click", "--repeat", "2", "--delay", "120", "1")
            app.wait_line(lambda l: (mm := SHOWN.search(l)) and mm[1] == TITLE, 20,
                          "the main dialog")
            wid = desk.xdotool("search", "--sync", "--onlyvisible", "--name",
                               "^" + re.escape(TITLE) + "$").split()
            desk.xdotool("windowactivate", "--sync", wid[0], check=False)
            time.sleep(1.0)
            desk.xdotool("key", "--clearmodifiers", "Right")  # the Configuration tab
            time.sleep(1.5)
            for n, (typed, want) in enumerate(NAMES):
                if n:
                    to_configuration_page(desk, app)
                x, y, w, h = focus_on(desk, app, SSID_BOX)
                # A click in the box, then select-all and typing over it.
                desk.xdotool("mousemove", str(x + w // 2), str(y + h // 2))
                desk.xdotool("click", "1")
                time.sleep(0.3)
                desk.xdotool("key", "--clearmodifiers", "ctrl+a")
                time.sleep(0.3)
                type_text(desk, typed)
                time.sleep(0.8)
                focus_on(desk, app, APPLY)
                desk.xdotool("key", "--clearmodifiers", "space")
                time.sleep(2.5)
                state = tools.run("wlansim", "state", "0").decode("utf-8", errors="replace")
                print(f"  typed {typed!r}: wlansim state: {state.strip()}", flush=True)
                if f'SSID "{want}"' not in state:
                    raise Failure(f"the driver's SSID is not {want!r} after typing {typed!r}: "
                                  f"{state.strip()}")
                log = tools.run("wlansim", "log", "--last", "20")
                if "\ufffd".encode() in log or b"\xc3\xa9\xa9" in log:
                    raise Failure(f"the driver's log holds broken bytes: {log!r}")
                values = tools.essid_in_registry()
                print(f"  registry ESSID: {values!r}", flush=True)
                if not values or not all(v.endswith(b"REG_SZ    " + want.encode() + b"\n") for v in values):
                    raise Failure(f"the registry's ESSID is not {want!r}: {values!r}")
                if any("\ufffd".encode() in v for v in values):
                    raise Failure(f"the registry's ESSID holds replacement characters: {values!r}")
            desk.xdotool("key", "--clearmodifiers", "Escape")
            time.sleep(0.5)
            bad = [l for l in app.all_lines if "Invalid UTF-8" in l or "invalid UTF-8" in l]
            if bad:
                raise Failure("GTK warned about invalid UTF-8: " + bad[0])
            if any("Gtk-CRITICAL" in l or "Gdk-CRITICAL" in l for l in app.all_lines):
                raise Failure("GTK reported a critical error: " +
                              next(l for l in app.all_lines if "CRITICAL" in l))
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main_guard(lambda: run(parse_args()))
