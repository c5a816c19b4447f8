#!/usr/bin/env python3
"""Runs inside the test bed as PID 1 (started by init.sh): reads the run's plan from
OUT/plan.json, runs its cases one after another (cases.py), writes OUT/results.json and
powers the bed off. Every line it logs goes to the console, which the host keeps."""

import ctypes
import json
import os
import subprocess
import sys
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cases  # noqa: E402
from guest import Guest, Failure  # noqa: E402


def power_off():
    os.sync()
    libc = ctypes.CDLL(None, use_errno=True)
    libc.reboot(0x4321FEDC)  # RB_POWER_OFF
    # Should the call fail, PID 1 ending halts the bed all the same.
    os._exit(1)


def main():
    out = sys.argv[1]
    with open(os.path.join(out, "plan.json")) as f:
        plan = json.load(f)
    results = {}
    with open("/proc/uptime") as f:
        up = float(f.read().split()[0])
    print(f"bed: up {up:.1f} s after boot; cases {plan['cases']}", flush=True)
    for name in plan["cases"]:
        g = Guest(plan, name)
        t0 = time.monotonic()
        print(f"bed: == {name}", flush=True)
        try:
            getattr(cases, "case_" + name.replace("-", "_"))(g)
            results[name] = {"ok": True, "message": ""}
        except Failure as e:
            results[name] = {"ok": False, "message": str(e)}
        except Exception:  # a fault of the case itself is a failure too
            results[name] = {"ok": False, "message": traceback.format_exc()}
        finally:
            try:
                g.close()
            except Exception:
                traceback.print_exc()
        results[name]["seconds"] = round(time.monotonic() - t0, 1)
        state = "passed" if results[name]["ok"] else "FAILED: " + results[name]["message"]
        print(f"bed: {name} {state} ({results[name]['seconds']} s)", flush=True)
        with open(os.path.join(out, "results.json"), "w") as f:
            json.dump(results, f)
    # Zombies of the cases' children: PID 1 reaps them.
    try:
        while os.waitpid(-1, os.WNOHANG)[0] > 0:
            pass
    except ChildProcessError:
        pass
    subprocess.run(["sync"])
    power_off()


if __name__ == "__main__":
    try:
        main()
    except Exception:
        traceback.print_exc()
        power_off()
