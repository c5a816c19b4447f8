#!/usr/bin/env python3
"""A tray program on the GTK backend, as a person uses it, on a throw-away desktop.

Under Xvfb with a tray host (trayer): the program's tray icon appears in the tray; a
double-click on it opens the program's dialog in a real window (a screenshot of it is
written); Escape closes it; a right-click shows the tray menu (a screenshot of it too);
its last item (Exit) ends the program with exit code 0. The program's backend trace
($SKYGLASS_GTK_TRACE) says where things are shown and when, so the input goes to the
right places and nothing waits longer than needed.

Exit codes: 0 passed, 1 failed, 77 skipped (no Xvfb, or it cannot start a display).
"""

import argparse
import os
import re
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import Desktop, Failure, main_guard, require_tools, sanitizer_env  # noqa: E402

EMBEDDED = re.compile(r"gtk-trace: tray icon (\d+) embedded at (-?\d+),(-?\d+) size (\d+)x(\d+)")
STAND_IN = re.compile(r"gtk-trace: tray icon (\d+) stand-in shown at (-?\d+),(-?\d+) size (\d+)x(\d+)")
SHOWN = re.compile(r'gtk-trace: show window "(.*)" at (-?\d+),(-?\d+) size (\d+)x(\d+)')
HIDDEN = re.compile(r'gtk-trace: hide window "(.*)"')
MENU = re.compile(r"gtk-trace: menu shown at (-?\d+),(-?\d+): (.*)")
CHOSE = re.compile(r"gtk-trace: menu chose (\d+)")
ESCAPE = re.compile(r'gtk-trace: key Escape to "(.*)"')


def parse_args():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--program", required=True)
    p.add_argument("--title", required=True, help="caption of the dialog a double-click opens")
    p.add_argument("--name", required=True, help="prefix of the screenshot files")
    p.add_argument("--out", required=True, help="folder for the screenshots")
    p.add_argument("--keep", help="also copy the dialog screenshot to this path")
    p.add_argument("--menu-items", default="", help="'|'-separated items the tray menu must show")
    p.add_argument("--settle", type=float, default=0.5,
                   help="seconds to let the dialog fill in before its screenshot")
    p.add_argument("--suppressions", help="LeakSanitizer suppressions for GTK's own leaks")
    p.add_argument("--no-tray", action="store_true",
                   help="no tray host: the icon's stand-in window takes the clicks")
    p.add_argument("args", nargs="*", help="the program's own arguments")
    return p.parse_args()


def run(a):
    require_tools("xdotool", "import")
    out = os.path.abspath(a.out)
    program = os.path.abspath(a.program)
    os.makedirs(out, exist_ok=True)
    state = tempfile.mkdtemp(prefix="skyglass-e2e-state-")
    env = {
        "SKYGLASS_BACKEND": "gtk",
        "SKYGLASS_GTK_TRACE": "1",
        "SKYGLASS_STATE_ROOT": state,
    }
    sanitizer_env(env, a.suppressions)
    app = None
    try:
        with Desktop(tray=not a.no_tray) as desk:
            print(f"desktop {desk.display} " + ("without a tray host" if a.no_tray else "with trayer"),
                  flush=True)
            app = desk.start(os.path.basename(program), [program, *a.args], env=env,
                             cwd=os.path.dirname(program))

            # 1. The icon appears in the tray host (or, with none, its stand-in window).
            if a.no_tray:
                m = app.wait_line(STAND_IN.search, 30, "the tray icon's stand-in window")
                tray_area = (int(m[2]), int(m[3]), int(m[4]), int(m[5]))
            else:
                m = app.wait_line(lambda l: (mm := EMBEDDED.search(l)) and int(mm[4]) > 1 and mm,
                                  30, "the tray icon to be embedded in the tray")
                tray_area = (desk.width - 200, 0, 200, 40)
            ix, iy = int(m[2]) + int(m[4]) // 2, int(m[3]) + int(m[5]) // 2
            print(f"tray icon at {ix},{iy}", flush=True)
            time.sleep(0.3)
            desk.screenshot(os.path.join(out, f"{a.name}-tray.png"), crop=tray_area)

            # 2. A double-click opens the dialog; 3. Escape closes it. A program may close
            # its dialog by itself on a timer; then the cycle is tried again.
            for attempt in range(1, 4):
                desk.xdotool("mousemove", str(ix), str(iy))
                time.sleep(0.2)
                desk.xdotool("click", "--repeat", "2", "--delay", "120", "1")
                m = app.wait_line(lambda l: (mm := SHOWN.search(l)) and mm[1] == a.title and mm,
                                  20, f'the dialog "{a.title}" to be shown')
                x, y, w, h = int(m[2]), int(m[3]), int(m[4]), int(m[5])
                print(f'dialog "{a.title}" shown at {x},{y} size {w}x{h}', flush=True)
                wid = desk.xdotool("search", "--sync", "--onlyvisible", "--name",
                                   "^" + re.escape(a.title) + "$").split()
                if not wid:
                    raise Failure(f'no visible window named "{a.title}"')
                time.sleep(a.settle)
                shot = desk.screenshot(os.path.join(out, f"{a.name}-dialog.png"),
                                       crop=(x, y, w, h))
                desk.screenshot(os.path.join(out, f"{a.name}-screen.png"))
                desk.xdotool("windowfocus", "--sync", wid[0], check=False)
                desk.xdotool("key", "--clearmodifiers", "Escape")
                seen = []

                def escape_then_hidden(line):
                    if ESCAPE.search(line):
                        seen.append("escape")
                    mm = HIDDEN.search(line)
                    return mm and mm[1] == a.title

                app.wait_line(escape_then_hidden, 10, f'the dialog "{a.title}" to close')
                if seen:
                    print("Escape closed the dialog", flush=True)
                    break
                print(f"attempt {attempt}: the dialog closed before Escape reached it", flush=True)
            else:
                raise Failure("Escape never reached the dialog while it was open")
            if a.keep:
                os.makedirs(os.path.dirname(os.path.abspath(a.keep)), exist_ok=True)
                shutil.copyfile(shot, a.keep)

            # 4. A right-click shows the tray menu.
            desk.xdotool("mousemove", str(ix), str(iy))
            time.sleep(0.2)
            desk.xdotool("click", "3")
            m = app.wait_line(MENU.search, 10, "the tray menu")
            items = m[3].split("|")
            print(f"menu at {m[1]},{m[2]}: {items}", flush=True)
            for want in filter(None, a.menu_items.split("|")):
                if want not in [i.replace("[x]", "") for i in items]:
                    raise Failure(f'the tray menu lacks "{want}": {items}')
            time.sleep(0.3)
            desk.screenshot(os.path.join(out, f"{a.name}-menu.png"),
                            crop=(max(0, int(m[1]) - 240), max(0, int(m[2]) - 120), 260, 240))

            # 5. Its last item (Exit) ends the program.
            desk.xdotool("key", "Up")
            time.sleep(0.2)
            desk.xdotool("key", "Return")
            app.wait_line(CHOSE.search, 10, "a menu choice")
            code = app.wait_exit(30)
            if code != 0:
                raise Failure(f"the program ended with exit code {code}")
            print("the program ended with exit code 0", flush=True)
    except Failure:
        if app:
            print("---- program output ----", flush=True)
            for line in app.all_lines[-60:]:
                print(line, flush=True)
        raise
    finally:
        shutil.rmtree(state, ignore_errors=True)


if __name__ == "__main__":
    args = parse_args()
    main_guard(lambda: run(args))
