#!/usr/bin/env python3
"""A tray icon moving between XEmbed tray hosts: Xvfb with trayer, the program's icon
embedded; trayer ends (the stand-in shows) and a new trayer starts (the icon embeds
there, the stand-in goes), twice. GTK and GDK must report no critical error or warning on
the way, and the icon must end up embedded.
"""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import Desktop, Failure, main_guard, sanitizer_env  # noqa: E402


def run(a):
    env = {"SKYGLASS_BACKEND": "gtk", "SKYGLASS_GTK_TRACE": "1"}
    sanitizer_env(env, a.suppressions)
    with Desktop(tray=True) as desk:
        app = desk.start("program", [os.path.abspath(a.program)], env=env)
        app.wait_line(lambda l: "embedded at" in l and "size 1x1" not in l, 30,
                      "the icon in the first tray")
        for move in range(2):
            tray = next(c for c in desk.children if c.name == "trayer")
            tray.stop()
            desk.children.remove(tray)
            app.wait_line(lambda l: "stand-in shown" in l, 20, "the stand-in once trayer went")
            desk._start_tray()
            app.wait_line(lambda l: "stand-in hidden" in l, 20,
                          f"the icon in tray host {move + 2}")
        time.sleep(1.0)
        bad = [l for l in app.all_lines if "CRITICAL" in l or "-WARNING" in l]
        if bad:
            raise Failure("GTK reported: " + bad[0])


if __name__ == "__main__":
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--program", required=True)
    p.add_argument("--suppressions")
    main_guard(lambda: run(p.parse_args()))
