#!/usr/bin/env python3
"""The suite's programs as separate processes against one wlansim service.

Each case runs in a fresh state root, on the headless backend with the console view, on
the real clock (the service and the programs are separate processes). The monitor is
watched through its console lines and driven by --script and `wlansim` commands; nothing
waits longer than the event it waits for (with a generous limit).

  icon            the monitor started alone starts the desktop's service and shows its icon
  unplug-plug     the icon goes when the adapter is unplugged and comes back when plugged
  two-monitors    two monitors started at once: one service, one icon, the second ends
  service-killed  the service the monitor started is killed while the monitor runs: the
                  monitor starts the desktop's service again and its icon comes back
  upgrade         the firmware utility upgrades the USB adapter while the monitor runs with
                  its dialog open: the monitor closes the dialog and removes its icon while
                  the station state is 12 (upgrade), and shows it again when the upgrade
                  has ended; the driver then reports the image's firmware version, and
                  so does the monitor's About page
  config-restart  a network name applied in the monitor's Configuration page outlives a
                  driver restart (the driver reads it again from the registry)
  docs-example    the black-box example of docs/headless-script.md, with its scenario, runs
                  and passes (the test clock: the driver is in the program)
  console         a person at a terminal types commands to the monitor (--console): help,
                  a mistake that is shown and passed over, a driver command, checks, close
  command-lines   every program refuses an unknown option by name with exit code 2 before
                  it makes anything (no state root, no service, no window), answers
                  --version, and its --help lists every Windows version and writes paths
                  with /
  no-gtk          a headless monitor maps no GTK library, with or without a display named
                  (the GTK backend is a module loaded only when chosen), nor gdk-pixbuf
                  and GLib (its icons are decoded without them), and no program needs one
                  at start (its NEEDED entries)

Usage: suite_e2e.py --bin BUILD/bin CASE
Exit codes: 0 passed, 1 failed.
"""

import argparse
import os
import queue
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

LIMIT = 40.0  # seconds for any one awaited event (a loaded machine, sanitizer builds)


class Failure(Exception):
    pass


class Program:
    """A program with its console view on a pipe, read line by line on a thread."""

    def __init__(self, argv, env, name, stdin=subprocess.DEVNULL):
        self.name = name
        self.lines = []
        self.pending = queue.Queue()
        self.proc = subprocess.Popen(argv, env=env, stdin=stdin,
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                     text=True, bufsize=1)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            line = line.rstrip("\n")
            print(f"  {self.name}: {line}", flush=True)
            self.pending.put(line)
        self.pending.put(None)

    def wait_for(self, text, limit=LIMIT):
        until = time.monotonic() + limit
        while True:
            left = until - time.monotonic()
            if left <= 0:
                raise Failure(f"{self.name}: no line with {text!r} within {limit:.0f} s")
            try:
                line = self.pending.get(timeout=left)
            except queue.Empty:
                continue
            if line is None:
                raise Failure(f"{self.name}: ended before a line with {text!r}")
            self.lines.append(line)
            if text in line:
                return line

    def finish(self, limit=LIMIT):
        try:
            code = self.proc.wait(timeout=limit)
        except subprocess.TimeoutExpired:
            raise Failure(f"{self.name}: still running after {limit:.0f} s")
        while True:
            line = self.pending.get()
            if line is None:
                break
            self.lines.append(line)
        return code

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


class Case:
    def __init__(self, bindir):
        self.bin = os.path.abspath(bindir)
        self.root = tempfile.mkdtemp(prefix="skyglass-suite-e2e-")
        self.env = dict(os.environ)
        for name in ("SKYGLASS_DRIVER", "SKYGLASS_SCENARIO", "SKYGLASS_BACKEND", "DISPLAY",
                     "WAYLAND_DISPLAY"):
            self.env.pop(name, None)
        self.env["SKYGLASS_STATE_ROOT"] = self.root
        self.env["SKYGLASS_WINDOWS"] = "2000"
        # The sanitizer build's leak check has nothing to say about a killed program.
        self.env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
        self.programs = []
        self.cwd = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")

    def monitor(self, name="monitor", script=None):
        argv = [os.path.join(self.bin, "skyglass"), "--backend=headless", "--console"]
        if script is not None:
            path = os.path.join(self.root, name + ".script")
            with open(path, "w") as f:
                f.write(script)
            argv.append("--script=" + path)
        p = Program(argv, self.env, name)
        self.programs.append(p)
        return p

    def serve(self):
        p = Program([os.path.join(self.bin, "wlansim"), "serve"], self.env, "wlansim")
        self.programs.append(p)
        p.wait_for("wlansim: serving")
        return p

    def wlansim(self, *args):
        r = subprocess.run([os.path.join(self.bin, "wlansim"), *args], env=self.env,
                           capture_output=True, text=True, timeout=LIMIT)
        print(f"  $ wlansim {' '.join(args)} -> {r.returncode}\n{r.stdout}{r.stderr}", end="",
              flush=True)
        if r.returncode != 0:
            raise Failure(f"wlansim {' '.join(args)} failed: {r.stderr.strip()}")
        return r.stdout

    def service_pid(self):
        try:
            with open(os.path.join(self.root, "run", "wlansim.pid")) as f:
                return int(f.read().strip())
        except (OSError, ValueError):
            return None

    def serving_lines(self):
        try:
            with open(os.path.join(self.root, "run", "wlansim.log")) as f:
                return sum("wlansim: serving" in line for line in f)
        except OSError:
            return 0

    def close(self):
        for p in self.programs:
            p.stop()
        pid = self.service_pid()
        if pid:
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        shutil.rmtree(self.root, ignore_errors=True)


def case_icon(c):
    # No service runs: the monitor starts the desktop's own and shows the link icon.
    m = c.monitor(script="wait 7000\nexpect tray 1\nexpect tray-tip \"Wireless LAN Monitor\"\n"
                         "driver list\nprint driver-calls\n")
    m.wait_for("tray add id=1")
    if m.finish() != 0:
        raise Failure("the monitor's script failed")
    if c.serving_lines() != 1 or not c.service_pid():
        raise Failure("the monitor did not start one service")
    if not any("Kovix 11Mbps Wireless LAN" in line for line in m.lines):
        raise Failure("'driver list' did not print the service's adapter")
    if not any("W32N_OpenAdapterA(\"\\Device\\KVXW0\")" in line for line in m.lines):
        raise Failure("the request log has no open of the adapter")
    # A wlansim command from outside reaches the same service.
    if "Kovix 11Mbps Wireless LAN" not in c.wlansim("list"):
        raise Failure("wlansim list does not see the service the monitor started")


def case_unplug_plug(c):
    c.serve()
    m = c.monitor()
    m.wait_for("tray add id=1")
    c.wlansim("unplug", "0")
    m.wait_for("tray delete id=1")
    c.wlansim("plug", "0")
    m.wait_for("tray add id=1")
    m.wait_for("icon=165")  # linked again


def case_two_monitors(c):
    script = "wait 7000\nprint tray\n"
    a = c.monitor("first", script)
    b = c.monitor("second", script)
    codes = [a.finish(), b.finish()]
    shown = [p for p in (a, b) if any("tray add" in line for line in p.lines)]
    if len(shown) != 1:
        raise Failure(f"{len(shown)} monitors showed an icon, expected 1 (exit codes {codes})")
    if c.serving_lines() != 1:
        raise Failure(f"{c.serving_lines()} services started, expected 1")


def case_service_killed(c):
    # The monitor starts the desktop's service; killed, the service is started again by
    # the monitor itself (as at its start), and the icon comes back.
    m = c.monitor()
    m.wait_for("tray add id=1")
    old = c.service_pid()
    if not old or c.serving_lines() != 1:
        raise Failure("the monitor did not start the desktop's service")
    os.kill(old, signal.SIGKILL)
    until = time.monotonic() + LIMIT
    while c.serving_lines() < 2 or c.service_pid() in (None, old):
        if time.monotonic() > until:
            raise Failure("no service was started again after the first was killed")
        if m.proc.poll() is not None:
            raise Failure("the monitor ended")
        time.sleep(0.1)
    line = m.wait_for("icon=")
    if "] tray " not in line:
        raise Failure(f"not a tray line: {line}")
    if m.proc.poll() is not None:
        raise Failure("the monitor ended")


def case_console(c):
    import pty
    master, slave = pty.openpty()
    argv = [os.path.join(c.bin, "skyglass"), "--backend=headless", "--console",
            "--driver=embedded"]
    m = Program(argv, c.env, "monitor", stdin=slave)
    c.programs.append(m)
    os.close(slave)

    def type_line(text):
        print(f"  typed: {text}", flush=True)
        os.write(master, (text + "\n").encode())

    m.wait_for("console: type commands")
    added = m.wait_for("tray add id=1")
    # A person reads what the picture means beside its resource id.
    if "icon=166 (not ok) tip=" not in added and "icon=165 (ok) tip=" not in added:
        raise Failure(f"the tray line does not name its icon: {added!r}")
    type_line("help")
    since = len(m.lines)
    m.wait_for("  during STEP")
    m.wait_for("driver plug|unplug")
    type_line("frobnicate 1")
    m.wait_for('error: unknown command "frobnicate"')
    # After each command its answer, then the prompt for the next.
    if not any(line.startswith("> ") for line in m.lines[since:]):
        raise Failure("no prompt after a command")
    type_line("expect tray 2")
    m.wait_for("error: 1 tray icons, expected 2")
    type_line("driver unplug 0")
    m.wait_for("tray delete id=1")
    type_line("driver plug 0")
    m.wait_for("tray add id=1")
    type_line("print tray")
    m.wait_for("size=88 flags=0x7")
    type_line("close")
    code = m.finish()
    os.close(master)
    if code != 0:
        raise Failure(f"the monitor ended with {code}")


def case_upgrade(c):
    scenario = os.path.join(c.root, "usb.scn")
    with open(scenario, "w") as f:
        f.write('network ssid="Kovix Office" bssid=00:90:4B:10:20:01 channel=6 signal=78\n'
                'adapter index=0 name="Kovix USB AirQuill (A)" service=KVXW0 radio=2 '
                'ssid="Kovix Office" firmware=1.0.8.3\n')
    image = os.path.join(c.root, "new.rom")
    with open(image, "wb") as f:
        f.write(b"FWVER=1.2.3.4\n" + bytes(range(256)) * 16)
    service = Program([os.path.join(c.bin, "wlansim"), "serve", "--scenario", scenario],
                      c.env, "wlansim")
    c.programs.append(service)
    service.wait_for("wlansim: serving")

    # The monitor opens its dialog and waits; the upgrade must close it.
    # Afterwards its About page shows the firmware the upgrade wrote.
    monitor = c.monitor("monitor", script="wait 5000\nexpect tray 1\ntray double-click\n"
                                          "wait 35000\nexpect no-dialog\nexpect tray 1\n"
                                          "tray right-click\nmenu choose \"About...\"\n"
                                          "wait 3000\nexpect text 1067 \"1.2.3.4\"\n")
    monitor.wait_for("tray add id=1")
    monitor.wait_for("open dialog")

    script = os.path.join(c.root, "upgrade.script")
    with open(script, "w") as f:
        f.write(f'wait 1000\nexpect text 1000 "USB"\nanswer file "{image}"\nclick "Upgrade"\n'
                'wait 25000\nexpect message-box "The F/W Upgrade Succeeded. The device is now '
                'working with the new firmware"\n')
    flashwise = Program([os.path.join(c.bin, "flashwise"), "--backend=headless", "--console",
                         "--script=" + script], c.env, "flashwise")
    c.programs.append(flashwise)
    # The dialog closes and the icon goes (in either order), then the icon comes back.
    monitor.wait_for("close dialog")
    if not any("tray delete id=1" in line for line in monitor.lines):
        monitor.wait_for("tray delete id=1")
    monitor.wait_for("tray add id=1")
    code = flashwise.finish(90)
    if code != 0:
        raise Failure(f"the firmware utility's script failed (exit code {code})")
    if monitor.finish(90) != 0:
        raise Failure("the monitor's script failed")
    if "firmware 1.2.3.4" not in c.wlansim("state", "0"):
        raise Failure("the adapter does not report the new firmware version")


def case_config_survives_restart(c):
    # A person changes the network name on the Configuration page and applies it; the
    # driver restarts (reading its parameters from the registry) and still joins it.
    c.serve()
    erase = "key back\n" * len("Kovix Office")
    m = c.monitor(script="wait 5000\nexpect tray 1\ntray double-click\nwait 1000\n"
                         "pick 1003 1\nwait 500\nfocus 1100\nkey end\n" + erase +
                         "type 1100 \"Kovix Guest\"\nclick \"Apply\"\nwait 3000\n"
                         "expect disabled \"Apply\"\n"
                         "driver restart\nwait 9000\nclick 1103\nwait 1000\n")
    if m.finish(90) != 0:
        raise Failure("the monitor's script failed")
    state = c.wlansim("state", "0")
    if "Kovix Guest" not in state:
        raise Failure(f"after the restart the adapter is not on the applied network: {state}")


def case_docs_example(c):
    docs = os.path.join(c.cwd, "docs", "headless-script.md")
    with open(docs) as f:
        text = f.read()
    start = text.index("# skyglass --backend=headless --scenario")
    script = text[start:text.index("```", start)]
    scenario = os.path.join(c.root, "lab.scn")
    with open(scenario, "w") as f:
        f.write('network ssid="Kovix Office" bssid=00:90:4B:10:20:01 channel=6 signal=78\n'
                'adapter index=0 name="Kovix 11Mbps Wireless LAN" service=KVXW0 radio=1 '
                'ssid="Kovix Office"\n')
    path = os.path.join(c.root, "example.script")
    with open(path, "w") as f:
        f.write(script)
    argv = [os.path.join(c.bin, "skyglass"), "--backend=headless", "--console",
            "--scenario=" + scenario, "--script=" + path]
    m = Program(argv, c.env, "monitor")
    c.programs.append(m)
    code = m.finish()
    if code != 0:
        raise Failure(f"the example script failed (exit code {code})")
    if c.serving_lines() != 0:
        raise Failure("a script on the test clock started a service")


TOOLKIT = ("libgtk-3", "libgdk-3", "libgdk_pixbuf", "libgio-2.0", "libglib-2.0")


def gtk_libraries(lines):
    return sorted({line.split()[-1] for line in lines if any(lib in line for lib in TOOLKIT)})


def case_no_gtk(c):
    for display in (None, ":71"):
        env = dict(c.env)
        if display:
            env["DISPLAY"] = display  # named, never opened: the backend is chosen headless
        m = Program([os.path.join(c.bin, "skyglass"), "--backend=headless", "--console",
                     "--driver=embedded"], env, "monitor")
        c.programs.append(m)
        m.wait_for("tray add id=1")
        with open(f"/proc/{m.proc.pid}/maps") as f:
            mapped = gtk_libraries(f)
        m.stop()
        if mapped:
            raise Failure(f"the headless monitor (DISPLAY={display}) maps {mapped}")
    if shutil.which("readelf"):
        for name in ("skyglass", "flashwise", "setup", "wlansim"):
            path = os.path.join(c.bin, name)
            if not os.path.exists(path):
                continue
            r = subprocess.run(["readelf", "-d", path], capture_output=True, text=True)
            needed = [line for line in r.stdout.splitlines() if "NEEDED" in line]
            if gtk_libraries(needed):
                raise Failure(f"{name} needs {gtk_libraries(needed)} at start")


PROGRAMS = ("skyglass", "flashwise", "setup", "wlansim", "skyreg")
WINDOWS_VERSIONS = ("95", "98", "me", "nt4", "2000", "xp", "nt351", "vista")


def case_command_lines(c):
    def run(program, *args, env=None):
        r = subprocess.run([os.path.join(c.bin, program), *args], env=env or c.env,
                           capture_output=True, text=True, timeout=LIMIT, cwd=c.root)
        print(f"  $ {program} {' '.join(args)} -> {r.returncode}\n{r.stdout}{r.stderr}", end="",
              flush=True)
        return r

    # A command after the options, for the programs that need one (nothing runs: the
    # options are refused first).
    command = {"wlansim": ["list"], "skyreg": ["query", "HKLM"]}
    for program in PROGRAMS:
        after = command.get(program, [])
        fresh = os.path.join(c.root, program + "-root")
        env = dict(c.env, SKYGLASS_STATE_ROOT=os.path.join(c.root, program + "-env-root"))
        for args, named in (
                (["--state-rot=" + fresh], "--state-rot"),
                (["--state-root=" + fresh, "--bogus"], "--bogus"),
                (["--bogus=1", "--state-root=" + fresh], "--bogus"),
                (["-x", "--state-root=" + fresh], "-x")):
            r = run(program, *args, *after, env=env)
            if r.returncode != 2:
                raise Failure(f"{program} {args}: exit code {r.returncode}, expected 2")
            if named not in r.stderr:
                raise Failure(f"{program} {args}: the message does not name {named}")
            if r.stdout:
                raise Failure(f"{program} {args}: printed {r.stdout!r}")
            for folder in (fresh, env["SKYGLASS_STATE_ROOT"]):
                if os.path.exists(folder):
                    raise Failure(f"{program} {args}: made {folder}")
        if c.service_pid() or c.serving_lines():
            raise Failure(f"{program}: a service was started")

        r = run(program, "--version")
        if r.returncode != 0 or not r.stdout.startswith(program + " ") or r.stderr:
            raise Failure(f"{program} --version: {r.returncode} {r.stdout!r} {r.stderr!r}")
        if program == "setup" and r.stdout != "setup 1.0.0.1\n":
            raise Failure(f"setup --version names its resource's version: {r.stdout!r}")

        r = run(program, "--help")
        if r.returncode != 0 or "--version" not in r.stdout:
            raise Failure(f"{program} --help: {r.returncode}, or no --version in it")
        if program != "skyreg":
            for version in WINDOWS_VERSIONS:
                if version not in r.stdout:
                    raise Failure(f"{program} --help does not list Windows version {version}")
        # Paths are written with / (skyreg's registry keys keep their backslashes).
        text = re.sub(r"HKEY_\w+(\\\w+)*", "", r.stdout)
        if "\\" in text:
            raise Failure(f"{program} --help writes a backslash: {text!r}")


CASES = {
    "command-lines": case_command_lines,
    "no-gtk": case_no_gtk,
    "upgrade": case_upgrade,
    "docs-example": case_docs_example,
    "config-restart": case_config_survives_restart,
    "console": case_console,
    "icon": case_icon,
    "unplug-plug": case_unplug_plug,
    "two-monitors": case_two_monitors,
    "service-killed": case_service_killed,
}


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    p.add_argument("--bin", required=True)
    p.add_argument("case", choices=sorted(CASES))
    a = p.parse_args()
    c = Case(a.bin)
    try:
        os.chdir(c.cwd)  # the monitor reads its language file from res/
        CASES[a.case](c)
    except Failure as e:
        print(f"FAILED: {e}", flush=True)
        return 1
    finally:
        c.close()
    print("passed", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
