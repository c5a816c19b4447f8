#!/usr/bin/env python3
"""The monitor's icon in a 24-pixel XEmbed tray (trayer) at GDK_SCALE 1 and 2.

For each scale, under Xvfb with trayer and a wlansim service:

  - the picture is drawn for the panel: its size in device pixels is the tray's
    thickness at that scale (never more than the 24-pixel panel), as the program's
    trace says and the panel's pixels show (the icon lies inside the panel, not cut);
  - after the link goes bad and good again, the panel shows exactly the picture it showed
    before: nothing of the not-ok icon is left behind.

Exit codes: 0 passed, 1 failed, 77 skipped (no display, no trayer).
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import Desktop, Failure, main_guard, require_tools, sanitizer_env  # noqa: E402

PANEL = 24  # trayer's height in desktop_session
PICTURE = re.compile(r"gtk-trace: tray icon 1 picture (\d+) pixels for a panel of (\d+) at scale (\d+)")
CHANGED = "gtk-trace: tray icon 1 changed"


def parse_args():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--program", required=True)
    p.add_argument("--wlansim", required=True)
    p.add_argument("--out", required=True, help="folder for the panel's pictures")
    p.add_argument("--suppressions", help="LeakSanitizer suppressions for GTK's own leaks")
    return p.parse_args()


def panel_pixels(desk, path):
    """The tray panel's pixels as rows of (r, g, b)."""
    desk.screenshot(path, crop=(desk.width - 120, 0, 120, PANEL))
    r = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True, timeout=30)
    if r.returncode != 0:
        raise Failure(f"cannot read {path}: {r.stderr.decode(errors='replace')}")
    data = r.stdout
    return [[tuple(data[(y * 120 + x) * 3:(y * 120 + x) * 3 + 3]) for x in range(120)]
            for y in range(PANEL)]


def icon_box(rows):
    """The box of pixels that differ from the panel's own colour (its left edge)."""
    background = rows[PANEL // 2][0]
    xs, ys = [], []
    for y, row in enumerate(rows):
        for x, p in enumerate(row):
            if max(abs(a - b) for a, b in zip(p, background)) > 24:
                xs.append(x)
                ys.append(y)
    if not xs:
        return None
    return min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1


def settle_changes(app, wait):
    """Waits for the monitor's next icon change, then lets the panel redraw."""
    app.wait_line(lambda l: CHANGED in l, wait, "the tray icon to change")
    time.sleep(1.5)


def one_scale(a, scale):
    state = tempfile.mkdtemp(prefix=f"skyglass-tray-scale{scale}-")
    with Desktop(tray=True) as desk:
        desk.start("wlansim", [os.path.abspath(a.wlansim), f"--state-root={state}", "serve"])
        deadline = time.monotonic() + 20
        while not os.path.exists(os.path.join(state, "run", "wlansim.sock")):
            if time.monotonic() > deadline:
                raise Failure("wlansim serve did not start")
            time.sleep(0.05)

        def wlansim(*args):
            subprocess.run([os.path.abspath(a.wlansim), f"--state-root={state}", *args],
                           capture_output=True, timeout=30, check=True)

        env = {"SKYGLASS_BACKEND": "gtk", "SKYGLASS_GTK_TRACE": "1", "SKYGLASS_STATE_ROOT": state,
               "SKYGLASS_DRIVER": "service", "GDK_SCALE": str(scale)}
        sanitizer_env(env, a.suppressions)
        app = desk.start("skyglass", [os.path.abspath(a.program)], env=env,
                         cwd=os.path.dirname(os.path.abspath(a.program)))
        m = app.wait_line(PICTURE.search, 40, "the picture drawn for the panel")
        pixels, side, got_scale = int(m[1]), int(m[2]), int(m[3])
        if got_scale != scale:
            raise Failure(f"drawn at scale {got_scale}, not {scale}")
        if pixels > PANEL or pixels < PANEL // 2 or pixels > side * scale:
            raise Failure(f"a {pixels}-pixel picture for a {PANEL}-pixel panel "
                          f"({side} points at scale {scale})")
        # The link good (the ok icon), bad, good again.
        wlansim("signal", "0", "90")
        time.sleep(5)
        first = panel_pixels(desk, os.path.join(a.out, f"tray-scale{scale}-ok.png"))
        box = icon_box(first)
        if not box:
            raise Failure("no icon in the panel")
        x, y, w, h = box
        if y == 0 and y + h == PANEL or w > PANEL or h > PANEL:
            raise Failure(f"the icon fills or overflows the panel: {w}x{h} at {x},{y}")
        wlansim("signal", "0", "5")
        settle_changes(app, 20)
        bad = panel_pixels(desk, os.path.join(a.out, f"tray-scale{scale}-notok.png"))
        if bad == first:
            raise Failure("the panel did not change with the link")
        wlansim("signal", "0", "90")
        settle_changes(app, 20)
        again = panel_pixels(desk, os.path.join(a.out, f"tray-scale{scale}-ok-again.png"))
        if again != first:
            diff = sum(1 for r1, r2 in zip(first, again) for p1, p2 in zip(r1, r2) if p1 != p2)
            raise Failure(f"scale {scale}: {diff} pixels differ from the first ok picture "
                          "(a remnant of the not-ok icon)")
        print(f"scale {scale}: {pixels}-pixel picture, icon {w}x{h} at {x},{y}, no remnant",
              flush=True)


def run(a):
    require_tools("trayer", "convert", "import")
    os.makedirs(a.out, exist_ok=True)
    for scale in (1, 2):
        one_scale(a, scale)


if __name__ == "__main__":
    main_guard(lambda: run(parse_args()))
