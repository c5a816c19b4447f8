#!/usr/bin/env python3
"""The whole-process figures of the performance table, each against its floor in the same run.

  start to first tray icon   the monitor (headless, and GTK under Xvfb with trayer), its
                             desktop's wlansim service already running, against the least
                             program of the framework with a tray icon (bin/minimal_tray) on
                             the same backend. The monitor polls twice before its icon shows;
                             its language file here sets the poll period to 10 ms
                             ("LanguageChangeTimerMsec") and those 20 ms are taken off.
  idle memory and CPU        after 60 s idle: the headless monitor (its desktop's wlansim
                             service is another process) against the goal of 8 MB and 0.1 %
                             CPU, with minimal_tray beside it; the GTK monitor against a
                             minimal GTK 3 window with a status icon (bin/minimal_gtk_tray).
  the test clock             a 20-second upgrade (flashwise) and a minute of survey (the
                             monitor's Site Survey page) on the test clock, in real
                             milliseconds, against the same script without the waiting.

Prints one JSON object per figure (figure, unit, goal, measured, floor, ratio) per line.
Usage: process_figures.py --bin BUILD/bin [--display :71] [--idle 60] [--runs 5]
"""

import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def emit(figure, unit, goal, measured, floor):
    print(json.dumps({"figure": figure, "unit": unit, "goal": goal, "measured": measured,
                      "floor": floor, "ratio": measured / floor if floor else 0}), flush=True)


class Started:
    """A program whose output lines are watched; `seen(pattern)` waits for one."""

    def __init__(self, argv, env, cwd):
        self.start = time.monotonic()
        self.proc = subprocess.Popen(argv, env=env, cwd=cwd, stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT, text=True, bufsize=1)
        self.lines = []
        self.cond = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            with self.cond:
                self.lines.append((time.monotonic(), line.rstrip("\n")))
                self.cond.notify_all()
        with self.cond:
            self.lines.append((time.monotonic(), None))
            self.cond.notify_all()

    def seen(self, pattern, limit=60):
        rx = re.compile(pattern)
        until = time.monotonic() + limit
        with self.cond:
            while True:
                for at, line in self.lines:
                    if line is None:
                        raise RuntimeError(f"ended before {pattern!r}: {self.tail()}")
                    if rx.search(line):
                        return at - self.start
                left = until - time.monotonic()
                if left <= 0:
                    raise RuntimeError(f"no {pattern!r} within {limit} s: {self.tail()}")
                self.cond.wait(left)

    def tail(self):
        return " / ".join(str(line) for _, line in self.lines[-5:])

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


def rss_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


class Session:
    def __init__(self, a):
        self.bin = os.path.abspath(a.bin)
        self.tmp = tempfile.mkdtemp(prefix="skyglass-figures-")
        self.work = os.path.join(self.tmp, "work")
        os.makedirs(os.path.join(self.work, "res"))
        # The shipped language file with a 10 ms poll period.
        with open(os.path.join(ROOT, "res", "Wlan.ini"), encoding="latin-1") as f:
            text = f.read()
        text = re.sub(r"(?m)^LanguageChangeTimerMsec=.*$", "LanguageChangeTimerMsec=10", text)
        if "LanguageChangeTimerMsec=10" not in text:
            text = text.replace("[English]\n", "[English]\nLanguageChangeTimerMsec=10\n", 1)
        with open(os.path.join(self.work, "res", "Wlan.ini"), "w", encoding="latin-1") as f:
            f.write(text)
        # The shipped one, for the idle figures (a poll every 2 s).
        self.shipped = os.path.join(self.tmp, "shipped")
        shutil.copytree(os.path.join(ROOT, "res"), os.path.join(self.shipped, "res"))
        self.env = {k: v for k, v in os.environ.items()
                    if not k.startswith("SKYGLASS_") and k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        self.count = 0
        self.started = []

    def state(self):
        self.count += 1
        return os.path.join(self.tmp, f"state-{self.count}")

    def run(self, program, args, env=None, cwd=None, root=None):
        e = dict(self.env)
        e.update(env or {})
        e["SKYGLASS_STATE_ROOT"] = root or self.state()
        p = Started([os.path.join(self.bin, program), *args], e, cwd or self.work)
        self.started.append(p)
        return p

    def close(self):
        for p in self.started:
            p.stop()
        # Services the monitors started for their state roots.
        for i in range(1, self.count + 1):
            pidfile = os.path.join(self.tmp, f"state-{i}", "run", "wlansim.pid")
            try:
                with open(pidfile) as f:
                    os.kill(int(f.read().strip()), 15)
            except (OSError, ValueError):
                pass
        shutil.rmtree(self.tmp, ignore_errors=True)


HEADLESS_TRAY = r"tray add id=1"
GTK_TRAY = r"gtk-trace: tray icon 1 (embedded|stand-in shown|registered)"


def start_to_tray(s, runs, args, pattern, env=None, service=False):
    """Median ms from start to the icon; with `service`, the desktop's wlansim service runs
    for the state root before the program starts, as it does after the first program."""
    times = []
    for _ in range(runs):
        root = s.state()
        served = None
        if service:
            served = s.run("wlansim", ["serve"], root=root)
            served.seen("wlansim: serving")
        p = s.run(args[0], args[1:], env, root=root)
        times.append(p.seen(pattern) * 1000)
        p.stop()
        if served:
            served.stop()
    return statistics.median(times)


# The monitor's icon comes with its second poll (the first finds the adapter); the language
# file of these runs polls every 10 ms, and the two periods are taken off its start.
POLLS_MS = 2 * 10


class Xvfb:
    def __init__(self, display):
        self.display = display
        self.procs = []

    def __enter__(self):
        if not shutil.which("Xvfb") or not shutil.which("trayer"):
            raise RuntimeError("no Xvfb or trayer")
        self.procs.append(subprocess.Popen(["Xvfb", self.display, "-screen", "0", "1024x768x24",
                                            "-nolisten", "tcp"], stdout=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL))
        env = dict(os.environ, DISPLAY=self.display)
        for _ in range(100):
            if subprocess.run(["xdpyinfo"], env=env, capture_output=True).returncode == 0:
                break
            time.sleep(0.1)
        else:
            raise RuntimeError(f"Xvfb did not start on {self.display}")
        self.procs.append(subprocess.Popen(["trayer", "--edge", "top", "--align", "right",
                                            "--widthtype", "request", "--height", "24"],
                                           env=env, stdout=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL))
        time.sleep(1.0)
        return self

    def __exit__(self, *exc):
        for p in reversed(self.procs):
            p.terminate()
            p.wait()


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bin", required=True)
    ap.add_argument("--display", default=":71")
    ap.add_argument("--idle", type=float, default=60)
    ap.add_argument("--runs", type=int, default=5)
    a = ap.parse_args()
    s = Session(a)
    try:
        headless = ["--backend=headless", "--console"]
        monitor = start_to_tray(s, a.runs, ["skyglass", *headless], HEADLESS_TRAY,
                                service=True) - POLLS_MS
        minimal = start_to_tray(s, a.runs, ["minimal_tray", *headless], HEADLESS_TRAY)
        emit("start to first tray icon, headless, its two polls taken off (vs minimal program)",
             "ms", "<= 1.5x", monitor, minimal)

        gtk = None
        try:
            gtk = Xvfb(a.display).__enter__()
        except RuntimeError as e:
            print(f"# no GTK figures: {e}", file=sys.stderr)
        gtk_env = {"DISPLAY": a.display, "SKYGLASS_GTK_TRACE": "1"}
        try:
            if gtk:
                monitor = start_to_tray(s, a.runs, ["skyglass", "--backend=gtk"], GTK_TRAY,
                                        gtk_env, service=True) - POLLS_MS
                minimal = start_to_tray(s, a.runs, ["minimal_tray", "--backend=gtk"], GTK_TRAY,
                                        gtk_env)
                emit("start to first tray icon, GTK, its two polls taken off (vs minimal program)",
                     "ms", "<= 1.5x",
                     monitor, minimal)

            # A minute idle, side by side.
            home = s.shipped
            idle = {"headless": s.run("skyglass", ["--backend=headless", "--no-console"],
                                      cwd=home),
                    "minimal": s.run("minimal_tray", ["--backend=headless", "--no-console"],
                                     cwd=home)}
            if gtk:
                idle["gtk"] = s.run("skyglass", ["--backend=gtk"], gtk_env, home)
                idle["gtk-minimal"] = s.run("minimal_gtk_tray", [], {"DISPLAY": a.display}, home)
                idle["gtk"].seen(GTK_TRAY)
                idle["gtk-minimal"].seen("embedded")
            time.sleep(5)  # past the monitor's first two polls
            ticks = {name: cpu_ticks(p.proc.pid) for name, p in idle.items()}
            t0 = time.monotonic()
            time.sleep(a.idle)
            elapsed = time.monotonic() - t0
            hz = os.sysconf("SC_CLK_TCK")
            rss = {name: rss_kb(p.proc.pid) / 1024 for name, p in idle.items()}
            cpu = {name: (cpu_ticks(p.proc.pid) - ticks[name]) / hz / elapsed * 100
                   for name, p in idle.items()}
            emit(f"headless monitor's resident memory after {a.idle:.0f} s idle "
                 "(vs minimal program)", "MB", "<= 8 MB", rss["headless"], rss["minimal"])
            emit(f"headless monitor's CPU over {a.idle:.0f} s idle (vs minimal program)", "%",
                 "<= 0.1 %", cpu["headless"], cpu["minimal"])
            if gtk:
                emit(f"GTK monitor's resident memory after {a.idle:.0f} s idle "
                     "(vs minimal GTK 3 window with a status icon)", "MB", "<= 1.2x",
                     rss["gtk"], rss["gtk-minimal"])
                emit(f"GTK monitor's CPU over {a.idle:.0f} s idle (vs minimal GTK 3 program)",
                     "%", "near zero", cpu["gtk"], cpu["gtk-minimal"])
            for p in idle.values():
                p.stop()
        finally:
            if gtk:
                gtk.__exit__(None, None, None)

        # The test clock.
        image = os.path.join(s.tmp, "new.rom")
        with open(image, "wb") as f:
            f.write(b"FWVER=1.2.3.4\n" + bytes(range(256)) * 16)
        upgrade = (f'clock test\nexpect text 1000 "PCMCIA"\nanswer file "{image}"\n'
                   'click "Upgrade"\nwait 25000\nexpect message-box "The F/W Upgrade Succeeded. '
                   'The device is now working with the new firmware"\n')
        survey = ('clock test\nwait 4000\ntray double-click\npick 1003 3\n{wait}'
                  'expect dialog "Solvane QX300 USB Adapter Utility"\n')

        def scripted(program, script):
            path = os.path.join(s.tmp, f"script-{s.count}")
            with open(path, "w") as f:
                f.write(script)
            times = []
            for _ in range(3):
                p = s.run(program, ["--backend=headless", "--no-console", f"--script={path}"])
                code = p.proc.wait(120)
                if code != 0:
                    raise RuntimeError(f"{program} {script!r} failed: {p.tail()}")
                times.append((time.monotonic() - p.start) * 1000)
            return statistics.median(times)

        emit("test clock: a 20 s upgrade, real time (vs the program started without it)", "ms",
             "(none)", scripted("flashwise", upgrade),
             scripted("flashwise", 'clock test\nexpect text 1000 "PCMCIA"\n'))
        emit("test clock: a minute of survey, real time (vs the script without the minute)",
             "ms", "(none)", scripted("skyglass", survey.format(wait="wait 60000\n")),
             scripted("skyglass", survey.format(wait="")))
    finally:
        s.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
