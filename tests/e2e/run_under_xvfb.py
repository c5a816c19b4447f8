#!/usr/bin/env python3
"""Runs a command on a throw-away X display (Xvfb, no tray host): its exit code is the
result. Exit 77 (skipped) when no display can be had, with the reason.

    run_under_xvfb.py [--suppressions FILE] -- COMMAND [ARGS...]
"""

import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import Desktop, Failure, SKIP, Skip, sanitizer_env  # noqa: E402


def main():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--suppressions")
    p.add_argument("--timeout", type=float, default=300)
    p.add_argument("command", nargs="+")
    a = p.parse_args()
    try:
        with Desktop(tray=False) as desk:
            print(f"desktop {desk.display}", flush=True)
            env = desk.env()
            sanitizer_env(env, a.suppressions)
            try:
                r = subprocess.run(a.command, env=env, stdin=subprocess.DEVNULL,
                                   timeout=a.timeout)
            except subprocess.TimeoutExpired:
                raise Failure(f"{a.command[0]} did not end within {a.timeout:.0f}s")
            sys.exit(r.returncode)
    except Skip as e:
        print(f"SKIPPED: {e}", flush=True)
        sys.exit(SKIP)
    except Failure as e:
        print(f"FAILED: {e}", flush=True)
        sys.exit(1)


if __name__ == "__main__":
    main()
