#!/usr/bin/env python3
"""Pictures of every page and dialog of the suite on the GTK backend, for people to look at.

Under dbus-run-session (for the accessibility bus, through which the test turns the pages
and presses buttons without knowing where they are drawn), Xvfb and the openbox window
manager, with a wlansim service, for each language (English, German), theme (Adwaita,
Adwaita:dark) and scale (GDK_SCALE 1, 2):

  - the monitor's dialog on each of its five pages: Status, Configuration, Security,
    Site Survey, About;
  - the message box the Site Survey page shows when the survey state cannot be read;
  - the firmware utility's message box when no adapter is plugged in, and its dialog.

Each picture is the window with its window manager's frame, written to
OUT/<language>-<theme>-<scale>x/<name>.png. The test fails when a window does not appear;
it looks at nothing in the pictures (the text-fit and accessibility tests do that).

Exit codes: 0 passed, 1 failed, 77 skipped (no dbus-run-session, pyatspi, openbox or
display).
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from desktop_session import (Desktop, Failure, Skip, main_guard, require_tools,  # noqa: E402
                             rerun_on_session_bus, sanitizer_env)

MARK = "SKYGLASS_SCREENSHOTS_SESSION"
STAND_IN = re.compile(r"gtk-trace: tray icon (\d+) stand-in shown at (-?\d+),(-?\d+) size (\d+)x(\d+)")
SHOWN = re.compile(r'gtk-trace: show window "(.+)" at (-?\d+),(-?\d+) size (\d+)x(\d+)')
BOX = re.compile(r'gtk-trace: message box "(.*?)"')
PAGES = ["status", "configuration", "security", "site-survey", "about"]
LANGUAGES = ["en", "de"]
THEMES = {"light": "Adwaita", "dark": "Adwaita:dark"}
SCALES = [1, 2]


def parse_args():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--bin", required=True, help="folder of skyglass, flashwise and wlansim")
    p.add_argument("--res", required=True, help="the suite's res/ folder")
    p.add_argument("--out", required=True, help="folder for the pictures")
    p.add_argument("--only", help="one combination, e.g. de-dark-2x")
    p.add_argument("--suppressions", help="LeakSanitizer suppressions for GTK's own leaks")
    return p.parse_args()



def language_folder(res, language):
    """A folder whose res/ holds the suite's files, with `language` listed first."""
    folder = tempfile.mkdtemp(prefix=f"skyglass-shots-{language}-")
    shutil.copytree(res, os.path.join(folder, "res"))
    if language == "de":
        path = os.path.join(folder, "res", "Wlan.ini")
        with open(path, encoding="utf-8", errors="surrogateescape") as f:
            text = f.read()
        text = text.replace("Language-1=English\nLanguage-2=Deutsch",
                            "Language-1=Deutsch\nLanguage-2=English", 1)
        with open(path, "w", encoding="utf-8", errors="surrogateescape") as f:
            f.write(text)
    return folder


class Shots:
    def __init__(self, a, desk, pyatspi, out, scale, state, env):
        self.a, self.desk, self.pyatspi, self.out = a, desk, pyatspi, out
        self.scale, self.state, self.env = scale, state, env

    def wlansim(self, *args):
        subprocess.run([os.path.join(self.a.bin, "wlansim"), f"--state-root={self.state}", *args],
                       capture_output=True, timeout=30, check=True)

    def take(self, window_id, name):
        path = os.path.join(self.out, name + ".png")
        self.desk.xdotool("windowraise", window_id, check=False)
        time.sleep(0.8)
        r = subprocess.run(["import", "-frame", "-window", window_id, "-strip", path],
                           env=self.desk.env(), capture_output=True, text=True, timeout=30)
        if r.returncode != 0 or not os.path.exists(path):
            raise Failure(f"screenshot {name}: {r.stderr.strip()}")
        print(f"  {os.path.relpath(path, self.a.out)}", flush=True)

    def press(self, window_id, key):
        """A key to the window as a person gives it: the window activated first."""
        self.desk.xdotool("windowactivate", "--sync", window_id, check=False)
        time.sleep(0.3)
        self.desk.xdotool("key", "--clearmodifiers", key)

    def window_of(self, title, timeout=15):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            ids = self.desk.xdotool("search", "--onlyvisible", "--name",
                                    "^" + re.escape(title) + "$", check=False).split()
            if ids:
                return ids[-1]
            time.sleep(0.2)
        raise Failure(f"no visible window \"{title}\"")

    def accessible_dialog(self, title, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            desktop = self.pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                for j in range(app.childCount if app else 0):
                    w = app.getChildAtIndex(j)
                    if w is not None and w.name == title:
                        return w
            time.sleep(0.3)
        raise Failure(f"\"{title}\" is not in the accessibility tree")

    def find(self, root, role, depth=0):
        found = []
        if depth > 30:
            return found
        for i in range(root.childCount):
            c = root.getChildAtIndex(i)
            if c is None:
                continue
            if c.getRoleName() == role:
                found.append(c)
            found += self.find(c, role, depth + 1)
        return found

    def showing(self, node):
        states = node.getState()
        return states.contains(self.pyatspi.STATE_SHOWING)

    def monitor(self, folder):
        app = self.desk.start("skyglass", [os.path.join(self.a.bin, "skyglass")], env=self.env,
                              cwd=folder)
        m = app.wait_line(STAND_IN.search, 40, "the tray icon's stand-in window")
        s = self.scale
        ix = (int(m[2]) + int(m[4]) // 2) * s
        iy = (int(m[3]) + int(m[5]) // 2) * s
        time.sleep(2.5)  # the adapter is found on the second poll
        self.desk.xdotool("mousemove", str(ix), str(iy))
        time.sleep(0.2)
        self.desk.xdotool("click", "--repeat", "2", "--delay", "120", "1")
        m = app.wait_line(lambda l: (mm := SHOWN.search(l)) and int(mm[4]) > 200 and mm, 20,
                          "the main dialog")
        title = m[1]
        wid = self.window_of(title)
        dialog = self.accessible_dialog(title)
        tabs = self.find(dialog, "page tab list")
        if not tabs:
            raise Failure("the dialog has no tab strip in the accessibility tree")
        strip = tabs[0].querySelection()
        main_buttons = None
        for index, page in enumerate(PAGES):
            if index:
                strip.selectChild(index)
            time.sleep(2.0)
            buttons = [b for b in self.find(dialog, "push button") if self.showing(b)]
            if main_buttons is None:
                main_buttons = {b.name for b in buttons}
            rescan = [b for b in buttons if b.name not in main_buttons]
            if page == "site-survey":
                if not rescan:
                    raise Failure("no Re-Scan button on the Site Survey page")
                # A survey first, so that the list shows the networks in range.
                rescan[0].queryAction().doAction(0)
                time.sleep(8)
            self.take(wid, f"skyglass-{page}")
            if page == "site-survey":
                self.wlansim("fault", "0", "0xFF010006", "fail", "--times", "1")
                rescan[0].queryAction().doAction(0)
                box = app.wait_line(BOX.search, 20, "the Site Survey page's message box")
                box_id = self.window_of(box[1])
                self.take(box_id, "skyglass-message-box")
                self.press(box_id, "Return")
                app.wait_line(lambda l: "message box answered" in l, 10, "the box to close")
                time.sleep(1.5)  # the page stays scanning until cancelled; on to About
        self.press(wid, "Escape")
        time.sleep(0.5)
        app.stop()

    def flashwise(self, folder, language):
        windows = os.path.join(self.state, "windows")
        os.makedirs(windows, exist_ok=True)
        with open(os.path.join(windows, "flashwise.INI"), "w") as f:
            f.write("[Settings]\r\nLanguage=%s\r\n" % ("Deutsch" if language == "de" else "English"))
        # With no adapter: the message box at start.
        self.wlansim("unplug", "0")
        app = self.desk.start("flashwise", [os.path.join(self.a.bin, "flashwise")], env=self.env,
                              cwd=folder)
        box = app.wait_line(BOX.search, 40, "the firmware utility's message box")
        box_id = self.window_of(box[1])
        self.take(box_id, "flashwise-no-adapter")
        self.press(box_id, "Return")
        app.wait_exit(20)
        self.wlansim("plug", "0")
        time.sleep(1)
        app = self.desk.start("flashwise", [os.path.join(self.a.bin, "flashwise")], env=self.env,
                              cwd=folder)
        m = app.wait_line(lambda l: (mm := SHOWN.search(l)) and int(mm[4]) > 200 and mm, 40,
                          "the firmware utility's dialog")
        wid = self.window_of(m[1])
        time.sleep(1.5)
        self.take(wid, "flashwise-upgrade")
        app.stop()


def one(a, pyatspi, language, theme, scale):
    name = f"{language}-{theme}-{scale}x"
    out = os.path.join(os.path.abspath(a.out), name)
    os.makedirs(out, exist_ok=True)
    print(name, flush=True)
    folder = language_folder(a.res, language)
    state = tempfile.mkdtemp(prefix="skyglass-shots-state-")
    try:
        size = (1024, 768) if scale == 1 else (2048, 1536)
        with Desktop(width=size[0], height=size[1], tray=False, session_bus=True,
                     accessibility=True, wm=True) as desk:
            os.environ["DISPLAY"] = desk.display
            desk.start("wlansim", [os.path.join(a.bin, "wlansim"), f"--state-root={state}",
                                   "serve"])
            deadline = time.monotonic() + 20
            while not os.path.exists(os.path.join(state, "run", "wlansim.sock")):
                if time.monotonic() > deadline:
                    raise Failure("wlansim serve did not start")
                time.sleep(0.05)
            env = {"SKYGLASS_BACKEND": "gtk", "SKYGLASS_GTK_TRACE": "1",
                   "SKYGLASS_STATE_ROOT": state, "SKYGLASS_DRIVER": "service",
                   "GDK_SCALE": str(scale), "GTK_THEME": THEMES[theme]}
            sanitizer_env(env, a.suppressions)
            shots = Shots(a, desk, pyatspi, out, scale, state, env)
            shots.monitor(folder)
            shots.flashwise(folder, language)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
        shutil.rmtree(state, ignore_errors=True)


def run(a):
    a.bin = os.path.abspath(a.bin)
    a.res = os.path.abspath(a.res)
    require_tools("xdotool", "import", "openbox")
    try:
        import pyatspi
    except ImportError as e:
        raise Skip(f"python3-pyatspi is not installed ({e}; scripts/bootstrap installs it)")
    r = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                        "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                       capture_output=True, text=True, timeout=20)
    if r.returncode != 0:
        raise Skip("no accessibility bus (at-spi2-core): " + r.stderr.strip())
    for language in LANGUAGES:
        for theme in THEMES:
            for scale in SCALES:
                if a.only and a.only != f"{language}-{theme}-{scale}x":
                    continue
                one(a, pyatspi, language, theme, scale)


if __name__ == "__main__":
    rerun_on_session_bus(__file__, MARK, accessibility=True)
    main_guard(lambda: run(parse_args()))
