#!/usr/bin/env python3
"""The bed's harness stops a bed that does not end: bed.py with a case that never ends
and a short time limit must fail, say it killed the bed, and leave none of its processes
and none of its files behind.

    harness_test.py BED.PY ARGS...   (bed.py's arguments but the cases and the limit)
"""

import os
import subprocess
import sys


def main():
    argv = [sys.executable, *sys.argv[1:], "--limit", "15", "hang"]
    r = subprocess.run(argv, capture_output=True, text=True, timeout=120)
    out = r.stdout + r.stderr
    print(out)
    if r.returncode == 77:
        sys.exit(77)
    folder = next((line.split("run folder ", 1)[1].strip() for line in out.splitlines()
                   if line.startswith("bed: run folder ")), None)
    problems = []
    if r.returncode != 1:
        problems.append(f"bed.py ended with {r.returncode}, not 1")
    if "killed at the time limit" not in out:
        problems.append("bed.py does not say it killed the bed at the time limit")
    if folder is None:
        problems.append("bed.py named no run folder")
    else:
        if os.path.exists(folder):
            problems.append(f"the run folder {folder} is left behind")
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    cmdline = f.read().decode(errors="replace")
            except OSError:
                continue
            if folder in cmdline:
                problems.append(f"process {pid} of the bed is still running: {cmdline!r}")
    for p in problems:
        print("FAILED: " + p)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
