"""What a case has to work with inside the bed: commands, hostapd, the radio medium and
the suite's programs, each started process stopped when the case ends. Nothing waits a
fixed time: every wait is on a condition, with a limit."""

import os
import pty
import pwd
import queue
import re
import shutil
import signal
import subprocess
import termios
import threading
import time

LIMIT = 30.0  # seconds for any one awaited event


class Failure(Exception):
    pass


def as_user(user):
    """The command prefix that runs a program as user, without any capability."""
    gid = pwd.getpwnam(user).pw_gid
    return ["setpriv", f"--reuid={user}", f"--regid={gid}", "--clear-groups",
            "--inh-caps=-all", "--bounding-set=-all", "--"]


def log(text):
    print(f"  {text}", flush=True)


class Process:
    """A started process with its output (stdout and stderr) read line by line."""

    def __init__(self, argv, name, env=None, stdin=subprocess.DEVNULL, cwd=None, user=None):
        self.name = name
        self.lines = []
        self.pending = queue.Queue()
        if user is not None:
            argv = [*as_user(user), *argv]
        self.proc = subprocess.Popen(argv, env=env, stdin=stdin, stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT, text=True, bufsize=1,
                                     cwd=cwd, start_new_session=True)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            line = line.rstrip("\n")
            log(f"{self.name}: {line}")
            self.pending.put(line)
        self.pending.put(None)

    def wait_for(self, text, limit=LIMIT):
        """The first new line holding text (a string, or a function of the line)."""
        match = text if callable(text) else (lambda line: text in line)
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
                self.pending.put(None)
                raise Failure(f"{self.name}: ended (code {self.proc.wait()}) before a line "
                              f"with {text!r}")
            self.lines.append(line)
            if match(line):
                return line

    def finish(self, limit=LIMIT):
        try:
            code = self.proc.wait(timeout=limit)
        except subprocess.TimeoutExpired:
            raise Failure(f"{self.name}: still running after {limit:.0f} s")
        while True:
            line = self.pending.get()
            if line is None:
                self.pending.put(None)
                break
            self.lines.append(line)
        return code

    def stop(self):
        if self.proc.poll() is None:
            try:
                os.killpg(self.proc.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                os.killpg(self.proc.pid, signal.SIGKILL)
                self.proc.wait()


class Medium:
    """The radio medium (realbed_medium): frames between radios at levels set here."""

    def __init__(self, guest, signal=-40, verbose=False):
        self.p = guest.start([guest.plan["medium"], "--radios", str(guest.radios),
                              "--signal", str(signal), *(["--verbose"] if verbose else [])], "medium", stdin=subprocess.PIPE)
        self.p.wait_for("medium: registered")

    def set(self, tx, rx, level):
        """Level of radio tx's frames at radio rx: dBm or "off"; tx, rx an index or "*"."""
        self.p.proc.stdin.write(f"set {tx} {rx} {level}\n")
        self.p.proc.stdin.flush()
        answer = self.p.wait_for(lambda line: line == "ok" or line.startswith("error"))
        if answer != "ok":
            raise Failure(f"medium refused 'set {tx} {rx} {level}': {answer}")


class Console:
    """The monitor driven through its console, line by line, on a terminal of its own:
    each command is followed by a marker line, so its answer is known to be complete,
    and a check can be tried again until it passes (a poll of the monitor's), with a
    limit. No fixed waits."""

    def __init__(self, guest, iface, user=None, name="skyglass"):
        master, slave = pty.openpty()
        attrs = termios.tcgetattr(slave)
        attrs[3] &= ~termios.ECHO  # no one reads the echo
        termios.tcsetattr(slave, termios.TCSANOW, attrs)
        self.master = master
        state = guest.state_root(name, user)
        self.p = guest.program("skyglass", "--backend=headless", "--console",
                               "--driver=nl80211", f"--interface={iface}",
                               f"--state-root={state}", user=user, stdin=slave)
        self.p.name = name
        os.close(slave)
        self.marks = 0
        self.p.wait_for("console: type commands")

    def run(self, command, check=True):
        """The command's answer lines; a line with "error:" fails it (or is returned)."""
        self.marks += 1
        mark = f"sync-{self.marks}"
        start = len(self.p.lines)
        os.write(self.master, f"{command}\n{mark}\n".encode())
        self.p.wait_for(f'unknown command "{mark}"')
        # A console on a terminal may show its prompt ("> ") before an answer.
        answer = [re.sub(r"^(> )+", "", line) for line in self.p.lines[start:-1]]
        errors = [line for line in answer if line.startswith("error:")]
        if check and errors:
            raise Failure(f"{self.p.name}: {command}: {errors[0]}")
        return answer, errors

    def until(self, check, limit=LIMIT):
        """Runs a check again and again until it passes."""
        until = time.monotonic() + limit
        while True:
            _, errors = self.run(check, check=False)
            if not errors:
                return
            if time.monotonic() > until:
                raise Failure(f"{self.p.name}: {check}: still {errors[0]} after {limit:.0f} s")
            time.sleep(0.25)

    def close(self):
        """Stops the monitor, which must still be running. Not by the console's "close":
        that races the process's exit (the reader thread still posts to the torn-down
        message queue: a crash at exit now and then), which is not what a case tests."""
        alive = self.p.proc.poll() is None
        self.p.stop()
        os.close(self.master)
        return alive


class Guest:
    def __init__(self, plan, case):
        self.plan = plan
        self.case = case
        self.radios = plan["radios"]
        self.repo = plan["repo"]
        self.bin = plan["bin"]
        self.work = os.path.join("/run/tmp", "case-" + case)
        os.makedirs(self.work, exist_ok=True)
        os.chmod(self.work, 0o777)
        self.procs = []
        self.env = {"PATH": os.environ["PATH"], "HOME": os.environ["HOME"],
                    "TMPDIR": os.environ["TMPDIR"],
                    "LANG": "C.UTF-8", "ASAN_OPTIONS": "detect_leaks=0"}

    # ---- commands
    def run(self, *argv, check=True, user=None, limit=LIMIT, env=None, input_text=None):
        if user is not None:
            argv = (*as_user(user), *argv)
        try:
            r = subprocess.run(list(argv), capture_output=True, text=True, timeout=limit,
                               input=input_text,
                               env=env or self.env, cwd=self.repo)
        except subprocess.TimeoutExpired:
            raise Failure(f"{' '.join(argv)} did not end within {limit:.0f} s")
        out = (r.stdout + r.stderr).rstrip()
        log(f"$ {' '.join(argv)} -> {r.returncode}" + (("\n" + out) if out else ""))
        if check and r.returncode != 0:
            raise Failure(f"{' '.join(argv)} failed ({r.returncode}): {out}")
        return r.stdout

    def iw(self, *args, **kw):
        return self.run("iw", *args, **kw)

    def up(self, iface):
        self.run("ip", "link", "set", iface, "up")

    def down(self, iface):
        self.run("ip", "link", "set", iface, "down", check=False)

    def start(self, argv, name, **kw):
        kw.setdefault("env", self.env)
        kw.setdefault("cwd", self.repo)
        p = Process(argv, name, **kw)
        self.procs.append(p)
        return p

    def wait_until(self, what, predicate, limit=LIMIT, every=0.2):
        """Polls predicate (which returns a true value when done) until limit."""
        until = time.monotonic() + limit
        while True:
            value = predicate()
            if value:
                return value
            if time.monotonic() > until:
                raise Failure(f"{what}: not within {limit:.0f} s")
            time.sleep(every)

    # ---- the network
    def hostapd(self, iface, ssid, channel, wep_key=None, shared=False):
        """An access point on iface (802.11b), open or WEP with key 0, up and beaconing."""
        conf = os.path.join(self.work, f"hostapd-{iface}.conf")
        lines = [f"interface={iface}", "driver=nl80211", f"ssid={ssid}", "hw_mode=b",
                 f"channel={channel}", f"ctrl_interface={self.work}/hostapd",
                 "ignore_broadcast_ssid=0"]
        if wep_key is not None:
            key = f'"{wep_key}"' if len(wep_key) in (5, 13) else wep_key
            lines += [f"wep_key0={key}", "wep_default_key=0",
                      f"auth_algs={2 if shared else 1}"]
        with open(conf, "w") as f:
            f.write("\n".join(lines) + "\n")
        p = self.start(["hostapd", conf], f"hostapd-{iface}")
        p.wait_for("AP-ENABLED")
        return p

    def link(self, iface):
        """`iw dev IFACE link` as a dict (SSID, freq, signal, tx bitrate...), {} if none."""
        out = self.iw("dev", iface, "link", check=False)
        if not out.startswith(("Connected to", "Joined IBSS")):
            return {}
        info = {"bssid": out.split()[2]}
        for line in out.splitlines()[1:]:
            if ":" in line:
                k, v = line.strip().split(":", 1)
                info[k.strip()] = v.strip()
        return info

    def connect(self, iface, ssid, key=None, limit=LIMIT):
        argv = ["dev", iface, "connect", ssid]
        if key is not None:
            argv += ["key", f"d:0:{key}"]
        self.iw(*argv)
        return self.wait_until(f"{iface} connected to {ssid}",
                               lambda: (lambda l: l if l.get("SSID") == ssid else None)(
                                   self.link(iface)), limit)

    def medium(self, signal=-40, verbose=False):
        return Medium(self, signal, verbose)

    # ---- the suite's programs
    def console(self, iface, user=None, name="skyglass"):
        return Console(self, iface, user, name)

    def program(self, name, *args, user=None, script=None, stdin=subprocess.DEVNULL):
        argv = [os.path.join(self.bin, name), *args]
        if script is not None:
            path = os.path.join(self.work, f"{name}-{len(self.procs)}.script")
            with open(path, "w") as f:
                f.write(script)
            os.chmod(path, 0o644)
            argv.append("--script=" + path)
        return self.start(argv, name, user=user, stdin=stdin)

    def state_root(self, name, user=None):
        state = os.path.join(self.work, f"state-{name}")
        os.makedirs(state, exist_ok=True)
        if user is not None:
            entry = pwd.getpwnam(user)
            os.chown(state, entry.pw_uid, entry.pw_gid)
        return state

    def monitor(self, iface, script=None, user=None, name="skyglass", extra=()):
        """The tray monitor on the real driver, headless with its console view."""
        state = self.state_root(name, user)
        p = self.program("skyglass", "--backend=headless", "--console", "--driver=nl80211",
                         f"--interface={iface}", f"--state-root={state}", *extra,
                         user=user, script=script)
        p.name = name
        return p

    def close(self):
        for p in reversed(self.procs):
            p.stop()
        shutil.rmtree(self.work, ignore_errors=True)
        # The next case starts from idle radios that know no network: a scan with the
        # flush flag drops the networks cached from this case.
        ifaces = [f"wlan{i}" for i in range(self.radios)
                  if os.path.exists(f"/sys/class/net/wlan{i}")]
        for iface in ifaces:
            subprocess.run(["ip", "link", "set", iface, "down"], capture_output=True)
            subprocess.run(["iw", "dev", iface, "set", "type", "managed"], capture_output=True)
            subprocess.run(["ip", "link", "set", iface, "up"], capture_output=True)
        scans = [subprocess.Popen(["iw", "dev", iface, "scan", "flush"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                 for iface in ifaces]
        for scan in scans:
            try:
                scan.wait(timeout=LIMIT)
            except subprocess.TimeoutExpired:
                scan.kill()
                scan.wait()
        for iface in ifaces:
            subprocess.run(["ip", "link", "set", iface, "down"], capture_output=True)
