#!/usr/bin/env python3
"""The real wireless test bed: boots a User-mode Linux kernel with mac80211_hwsim radios
on the host's root (read-only; the guest writes only to its own tmpfs and to a per-run
folder), runs a group of cases inside it (cases.py, by inbed.py) and reports each.

    bed.py --kernel LINUX --bin DIR --medium PATH [--radios N] [--limit S] CASE...

The kernel is the one scripts/uml-kernel builds; DIR holds the programs the cases run
(a build without sanitizers: see docs). The UML instance runs in a process group of its
own and is killed by that group's id when it ends, fails or runs out of time; the run
checks that none of its processes and files is left behind. Exit 0 all passed, 1 a
case failed, 77 skipped (UML cannot run here), with the reason.
"""

import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.abspath(os.path.join(HERE, "..", ".."))
SKIP = 77


class Skip(Exception):
    pass


def group_members(pgid):
    """PIDs of the processes left in process group pgid."""
    pids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        fields = stat[stat.rfind(")") + 2:].split()
        # fields: state ppid pgrp ...
        if int(fields[2]) == pgid and fields[0] != "Z":
            pids.append(int(entry))
    return pids


def scratch_root():
    # The guest's memory file goes where its run folder is: RAM when it can.
    # (UML maps its memory file executable: a noexec mount will not do.)
    for folder in ("/dev/shm", tempfile.gettempdir()):
        if (os.path.isdir(folder) and os.access(folder, os.W_OK)
                and not os.statvfs(folder).f_flag & os.ST_NOEXEC):
            return folder
    return tempfile.gettempdir()


class Bed:
    def __init__(self, kernel, radios, mem="256M"):
        self.kernel = kernel
        self.radios = radios
        self.mem = mem
        self.out = tempfile.mkdtemp(prefix="skyglass-realbed-", dir=scratch_root())
        os.chmod(self.out, 0o755)
        self.proc = None

    def boot_and_run(self, plan, limit):
        with open(os.path.join(self.out, "plan.json"), "w") as f:
            json.dump(plan, f)
        umid = os.path.basename(self.out)
        argv = [self.kernel, f"mem={self.mem}", "rootfstype=hostfs", "rootflags=/", "ro",
                f"init={HERE}/init.sh", f"mac80211_hwsim.radios={self.radios}",
                f"umid={umid}", f"uml_dir={self.out}", "con=null", "con0=fd:0,fd:1",
                f"BED_OUT={self.out}", f"BED_DIR={HERE}"]
        env = dict(os.environ, TMPDIR=self.out)
        console = open(os.path.join(self.out, "console.log"), "w")
        started = time.monotonic()
        self.proc = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=console,
                                     stderr=subprocess.STDOUT, env=env,
                                     start_new_session=True)
        console.close()
        try:
            code = self.proc.wait(timeout=limit)
            timed_out = False
        except subprocess.TimeoutExpired:
            code, timed_out = None, True
        self.stop()
        return code, timed_out, time.monotonic() - started

    def stop(self):
        """Ends the UML instance and every process it started, by its group's id."""
        if self.proc is None:
            return
        pgid = self.proc.pid
        if self.proc.poll() is None or group_members(pgid):
            try:
                os.killpg(pgid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        if self.proc.poll() is None:
            self.proc.wait()
        until = time.monotonic() + 10
        while group_members(pgid) and time.monotonic() < until:
            time.sleep(0.1)
        left = group_members(pgid)
        if left:
            raise RuntimeError(f"processes of the bed still running: {left}")

    def console(self):
        try:
            with open(os.path.join(self.out, "console.log"), errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def results(self):
        try:
            with open(os.path.join(self.out, "results.json")) as f:
                return json.load(f)
        except (OSError, ValueError):
            return {}

    def remove(self):
        shutil.rmtree(self.out, ignore_errors=True)
        if os.path.exists(self.out):
            raise RuntimeError(f"the run's folder {self.out} is left behind")


def can_run_uml(kernel):
    """The reason UML cannot run here, or None."""
    if not os.path.isfile(kernel) or not os.access(kernel, os.X_OK):
        return f"no User-mode Linux kernel at {kernel} (scripts/uml-kernel builds it)"
    if not os.path.exists("/proc/self/status"):
        return "no /proc"
    try:
        r = subprocess.run([kernel, "--version"], capture_output=True, text=True, timeout=20)
    except (OSError, subprocess.TimeoutExpired) as e:
        return f"the UML kernel does not start: {e}"
    if r.returncode != 0:
        return f"the UML kernel does not start: {r.stderr.strip() or r.returncode}"
    # UML runs its processes under ptrace; a seccomp or container policy may forbid it.
    probe = subprocess.run(["sh", "-c", "cat /proc/sys/kernel/yama/ptrace_scope 2>/dev/null"],
                           capture_output=True, text=True)
    if probe.stdout.strip() == "3":
        return "ptrace is disabled (kernel.yama.ptrace_scope=3); UML needs it"
    return None


def main():
    p = argparse.ArgumentParser(description=__doc__,
                                formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--kernel", required=True)
    p.add_argument("--bin", required=True, help="folder of the programs run in the bed")
    p.add_argument("--medium", required=True, help="the radio medium program")
    p.add_argument("--radios", type=int, default=4)
    p.add_argument("--limit", type=float, default=240, help="seconds for the whole boot")
    p.add_argument("--keep", action="store_true", help="keep the run's folder")
    p.add_argument("cases", nargs="+")
    a = p.parse_args()

    kernel = a.kernel
    if not os.path.isabs(kernel) and os.path.exists(kernel):
        kernel = os.path.abspath(kernel)
    reason = can_run_uml(kernel)
    if reason:
        print(f"SKIPPED: {reason}", flush=True)
        sys.exit(SKIP)
    for path in (a.medium, os.path.join(a.bin, "skyglass")):
        if not os.access(path, os.X_OK):
            print(f"FAILED: {path} is missing", flush=True)
            sys.exit(1)

    plan = {"cases": a.cases, "radios": a.radios, "repo": REPO,
            "bin": os.path.abspath(a.bin), "medium": os.path.abspath(a.medium)}
    bed = Bed(kernel, a.radios)
    print(f"bed: run folder {bed.out}", flush=True)
    failed = []
    try:
        code, timed_out, seconds = bed.boot_and_run(plan, a.limit)
        console = bed.console()
        results = bed.results()
        print(console, end="" if console.endswith("\n") else "\n")
        print(f"bed: ended after {seconds:.1f} s, "
              + ("killed at the time limit" if timed_out else f"exit code {code}"))
        if "Kernel panic" in console:
            failed.append("the bed's kernel panicked")
        for name in a.cases:
            r = results.get(name)
            if r is None:
                failed.append(f"{name}: no result (the bed ended before it)")
            elif not r["ok"]:
                failed.append(f"{name}: {r['message']}")
            else:
                print(f"{name}: passed ({r['seconds']} s)")
    finally:
        try:
            bed.stop()
        finally:
            if a.keep:
                print(f"bed: the run's folder is kept: {bed.out}")
            else:
                bed.remove()
    if failed:
        for f in failed:
            print("FAILED: " + f, flush=True)
        sys.exit(1)
    print("passed", flush=True)


if __name__ == "__main__":
    main()
