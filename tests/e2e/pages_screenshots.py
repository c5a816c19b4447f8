#!/usr/bin/env python3
"""Pictures of the monitor's Configuration and Security pages on the GTK backend.

Starts the monitor under Xvfb (no tray host: the icon's stand-in window takes the clicks),
opens its dialog with a double-click, moves to the Configuration tab and then to the
Security tab (the Right key on the focused tab strip, then a click on the tab), and writes a picture of the
dialog on each page.
"""

import argparse
import os
import re
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import Desktop, Failure, main_guard, require_tools, sanitizer_env  # noqa: E402

STAND_IN = re.compile(r"gtk-trace: tray icon (\d+) stand-in shown at (-?\d+),(-?\d+) size (\d+)x(\d+)")
SHOWN = re.compile(r'gtk-trace: show window "(.*)" at (-?\d+),(-?\d+) size (\d+)x(\d+)')
TITLE = "Solvane QX300 USB Adapter Utility"


def parse_args():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--program", required=True)
    p.add_argument("--cwd", required=True, help="folder the monitor starts in (its res/)")
    p.add_argument("--out", required=True, help="folder for the pictures")
    p.add_argument("--suppressions", help="LeakSanitizer suppressions for GTK's own leaks")
    p.add_argument("--german", action="store_true", help="German texts (a copy of res/ with "
                   "Deutsch listed first)")
    p.add_argument("--theme", help="GTK_THEME for the run, e.g. Adwaita:dark")
    p.add_argument("--wm", action="store_true", help="run a window manager (openbox)")
    p.add_argument("--status-only", help="write only the Status page, to this file name")
    return p.parse_args()


def german_cwd(cwd):
    """A folder whose res/ is cwd's with Deutsch first in [Languages]."""
    import shutil
    folder = tempfile.mkdtemp(prefix="skyglass-pages-de-")
    shutil.copytree(os.path.join(cwd, "res"), os.path.join(folder, "res"))
    ini = os.path.join(folder, "res", "Wlan.ini")
    with open(ini, encoding="utf-8") as f:
        text = f.read()
    text = text.replace("Language-1=English", "Language-1=@").replace(
        "Language-2=Deutsch", "Language-2=English").replace("Language-1=@", "Language-1=Deutsch")
    with open(ini, "w", encoding="utf-8") as f:
        f.write(text)
    return folder


def run(a):
    require_tools("xdotool", "import")
    out = os.path.abspath(a.out)
    os.makedirs(out, exist_ok=True)
    env = {
        "SKYGLASS_BACKEND": "gtk",
        "SKYGLASS_GTK_TRACE": "1",
        "SKYGLASS_STATE_ROOT": tempfile.mkdtemp(prefix="skyglass-pages-state-"),
        "SKYGLASS_DRIVER": "embedded",
    }
    if a.theme:
        env["GTK_THEME"] = a.theme
    sanitizer_env(env, a.suppressions)
    cwd = german_cwd(a.cwd) if a.german else a.cwd
    title = "Solvane QX300 USB-Adapter-Programm" if a.german else TITLE
    with Desktop(tray=False, wm=a.wm) as desk:
        app = desk.start("skyglass", [os.path.abspath(a.program)], env=env, cwd=cwd)
        m = app.wait_line(STAND_IN.search, 30, "the tray icon's stand-in window")
        ix, iy = int(m[2]) + int(m[4]) // 2, int(m[3]) + int(m[5]) // 2
        time.sleep(2.5)  # the adapter is found on the second poll
        desk.xdotool("mousemove", str(ix), str(iy))
        time.sleep(0.2)
        desk.xdotool("click", "--repeat", "2", "--delay", "120", "1")
        m = app.wait_line(lambda l: (mm := SHOWN.search(l)) and mm[1] == title and mm, 20,
                          "the main dialog")
        box = (int(m[2]), int(m[3]), int(m[4]), int(m[5]))
        wid = desk.xdotool("search", "--sync", "--onlyvisible", "--name", "^" + re.escape(title) + "$").split()
        if not wid:
            raise Failure("no visible main dialog")
        desk.xdotool("windowfocus", "--sync", wid[0], check=False)
        time.sleep(1.0)
        if a.wm:
            # The window manager placed and framed it: take the frame as it is on screen.
            geo = desk.xdotool("getwindowgeometry", "--shell", wid[0])
            g = dict(line.split("=", 1) for line in geo.split() if "=" in line)
            box = (max(0, int(g["X"]) - 4), max(0, int(g["Y"]) - 26), int(g["WIDTH"]) + 8,
                   int(g["HEIGHT"]) + 30)
        if a.status_only:
            desk.screenshot(os.path.join(out, a.status_only), crop=box)
            desk.xdotool("key", "--clearmodifiers", "Escape")
            time.sleep(0.5)
            return
        desk.screenshot(os.path.join(out, "pages-status.png"), crop=box)
        # The tab strip has the focus when the dialog opens; after a page change the page's
        # own first control has it, so the next tab is clicked where the strip shows it.
        desk.xdotool("key", "--clearmodifiers", "Right")
        time.sleep(1.5)
        desk.screenshot(os.path.join(out, "skyglass-configuration.png"), crop=box)
        desk.xdotool("mousemove", str(box[0] + 212), str(box[1] + 20))
        time.sleep(0.2)
        desk.xdotool("click", "1")
        time.sleep(1.5)
        desk.screenshot(os.path.join(out, "skyglass-security.png"), crop=box)
        desk.xdotool("key", "--clearmodifiers", "Escape")
        time.sleep(0.5)


if __name__ == "__main__":
    main_guard(lambda: run(parse_args()))
