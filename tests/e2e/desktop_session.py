"""A throw-away X desktop for end-to-end runs: Xvfb on a free display, an optional tray
host (trayer), programs started on it with their output watched, xdotool input and
screenshots. Every wait is bounded; every process started here is ended at the end.

A run that cannot have a desktop (no Xvfb, or Xvfb does not start) is skipped with
exit code 77 and a message saying why; once Xvfb runs, every failure is a failure.
"""

import os
import queue
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

SKIP = 77


class Skip(Exception):
    pass


class Failure(Exception):
    pass


def sanitizer_env(env, leak_suppressions):
    """GTK, GLib and fontconfig keep memory for the whole process and share it with their
    own threads, unseen by the sanitizers: LeakSanitizer gets `leak_suppressions`, and
    ThreadSanitizer (a TSan build) the races inside those libraries."""
    if leak_suppressions:
        env["LSAN_OPTIONS"] = "suppressions=" + os.path.abspath(leak_suppressions) + \
            ":print_suppressions=0"
    races = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tsan_gtk.supp")
    env["TSAN_OPTIONS"] = (env.get("TSAN_OPTIONS", "") + " suppressions=" + races).strip()
    return env


def require_tools(*tools):
    missing = [t for t in tools if shutil.which(t) is None]
    if missing:
        raise Skip("not installed: " + ", ".join(missing) +
                   " (scripts/bootstrap installs them)")


class Watched:
    """A started process whose standard error (and output) lines are collected."""

    def __init__(self, name, argv, env, cwd=None):
        self.name = name
        self.lines = queue.Queue()
        self.all_lines = []
        self.proc = subprocess.Popen(argv, env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                     text=True, errors="replace", start_new_session=True)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.proc.stdout:
            line = line.rstrip("\n")
            self.all_lines.append(line)
            self.lines.put(line)
        self.lines.put(None)

    def wait_line(self, predicate, timeout, what):
        """The first new line for which predicate(line) is true; fails after timeout."""
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise Failure(f"{self.name}: timed out after {timeout:.0f}s waiting for {what}")
            try:
                line = self.lines.get(timeout=left)
            except queue.Empty:
                continue
            if line is None:
                code = self.proc.wait()
                raise Failure(f"{self.name} ended (exit code {code}) while waiting for {what}")
            result = predicate(line)
            if result:
                return result

    def wait_exit(self, timeout):
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"{self.name} did not end within {timeout:.0f}s")

    def stop(self):
        if self.proc.poll() is None:
            try:
                os.killpg(self.proc.pid, signal.SIGTERM)
                self.proc.wait(timeout=5)
            except (ProcessLookupError, subprocess.TimeoutExpired):
                try:
                    os.killpg(self.proc.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                self.proc.wait(timeout=5)
        self.reader.join(timeout=2)


class Desktop:
    def __init__(self, width=1024, height=768, tray=True, session_bus=False, wm=False,
                 accessibility=False):
        self.width = width
        self.want_wm = wm  # a window manager (openbox): title bars, placement, focus
        # With accessibility the programs reach the session's accessibility bus (AT-SPI).
        self.accessibility = accessibility
        # Programs see the caller's session bus only when asked: a desktop's own
        # StatusNotifierItem host would otherwise take their tray icons from this one.
        self.session_bus = session_bus
        self.height = height
        self.want_tray = tray
        self.children = []
        self.display = None
        self.xvfb = None
        self.workdir = tempfile.mkdtemp(prefix="skyglass-e2e-")

    # -- life

    def __enter__(self):
        try:
            self._start_xvfb()
            if self.want_wm:
                self._start_wm()
            if self.want_tray:
                self._start_tray()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def close(self):
        for child in reversed(self.children):
            child.stop()
        self.children.clear()
        if self.xvfb and self.xvfb.poll() is None:
            self.xvfb.terminate()
            try:
                self.xvfb.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
                self.xvfb.wait(timeout=5)
        shutil.rmtree(self.workdir, ignore_errors=True)

    def _start_xvfb(self):
        require_tools("Xvfb")
        read_fd, write_fd = os.pipe()
        log = open(os.path.join(self.workdir, "xvfb.log"), "w")
        try:
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
                 f"{self.width}x{self.height}x24", "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_fd,), stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        except OSError as e:
            raise Skip(f"Xvfb could not be started: {e}")
        finally:
            os.close(write_fd)
            log.close()
        # Xvfb writes the display number it took once it is ready.
        number = b""
        deadline = time.monotonic() + 15
        os.set_blocking(read_fd, False)
        while time.monotonic() < deadline:
            if self.xvfb.poll() is not None:
                break
            try:
                chunk = os.read(read_fd, 64)
            except BlockingIOError:
                chunk = None
            if chunk:
                number += chunk
                if number.endswith(b"\n"):
                    break
            elif chunk == b"":
                break
            time.sleep(0.05)
        os.close(read_fd)
        if not number.strip().isdigit():
            with open(os.path.join(self.workdir, "xvfb.log")) as f:
                why = f.read().strip().splitlines()[-3:]
            raise Skip("Xvfb could not start a display: " + (" / ".join(why) or "no reason given"))
        self.display = ":" + number.decode().strip()

    def _start_wm(self):
        require_tools("openbox", "xprop")
        wm = self.start("openbox", ["openbox", "--sm-disable"])
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline:
            if wm.proc.poll() is not None:
                raise Failure("openbox ended at once: " + " / ".join(wm.all_lines[-3:]))
            r = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env(),
                               capture_output=True, text=True, timeout=10)
            if "window id" in r.stdout:
                return
            time.sleep(0.1)
        raise Failure("openbox did not take the display within 15s")

    def _start_tray(self):
        require_tools("trayer", "xdotool")
        # A tray host at the top right, 120 pixels wide, 24 high.
        tray = self.start("trayer", ["trayer", "--edge", "top", "--align", "right",
                                     "--widthtype", "pixel", "--width", "120",
                                     "--height", "24", "--transparent", "false",
                                     "--tint", "0x808080", "--SetDockType", "true"])
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline:
            if tray.proc.poll() is not None:
                raise Failure("trayer ended at once: " + " / ".join(tray.all_lines[-3:]))
            if self.xdotool("search", "--classname", "^panel$", check=False).strip():
                return
            time.sleep(0.1)
        raise Failure("trayer's panel did not appear within 15s")

    # -- programs and input

    def env(self, extra=None):
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        env.pop("WAYLAND_DISPLAY", None)
        if not self.session_bus:
            env.pop("DBUS_SESSION_BUS_ADDRESS", None)
            env.pop("XDG_RUNTIME_DIR", None)
        if not self.accessibility:
            env["NO_AT_BRIDGE"] = "1"  # no accessibility bus in a throw-away session
            env["GTK_A11Y"] = "none"
        else:
            env.pop("NO_AT_BRIDGE", None)
            env.pop("GTK_A11Y", None)
        # GTK's settings and recent files stay in this session, not the user's.
        env["GSETTINGS_BACKEND"] = "memory"
        env["XDG_DATA_HOME"] = os.path.join(self.workdir, "data")
        env["XDG_CONFIG_HOME"] = os.path.join(self.workdir, "config")
        env["XDG_CACHE_HOME"] = os.path.join(self.workdir, "cache")
        if extra:
            env.update(extra)
        return env

    def start(self, name, argv, env=None, cwd=None):
        child = Watched(name, argv, self.env(env), cwd)
        self.children.append(child)
        return child

    def xdotool(self, *args, check=True, timeout=10):
        try:
            r = subprocess.run(["xdotool", *args], env=self.env(), capture_output=True,
                               text=True, timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"xdotool {' '.join(args)} did not finish within {timeout}s")
        if check and r.returncode != 0:
            raise Failure(f"xdotool {' '.join(args)} failed: {r.stderr.strip()}")
        return r.stdout

    def screenshot(self, path, crop=None):
        """The whole screen (or `crop` = (x, y, w, h) of it) as a PNG."""
        require_tools("import")
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
        argv = ["import", "-window", "root"]
        if crop:
            x, y, w, h = crop
            argv += ["-crop", f"{w}x{h}+{x}+{y}", "+repage"]
        argv.append(path)
        r = subprocess.run(argv, env=self.env(), capture_output=True, text=True, timeout=30)
        if r.returncode != 0 or not os.path.exists(path):
            raise Failure(f"screenshot {path} failed: {r.stderr.strip()}")
        return path


def main_guard(run):
    """Runs run() and turns its outcome into the exit code CTest reads."""
    try:
        run()
    except Skip as e:
        print(f"SKIPPED: {e}", flush=True)
        sys.exit(SKIP)
    except Failure as e:
        print(f"FAILED: {e}", flush=True)
        sys.exit(1)
    print("PASSED", flush=True)
    sys.exit(0)


def end_with_parent():
    """In the child: SIGTERM when this test's process ends, however it ends."""
    import ctypes
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


def rerun_on_session_bus(script, mark, accessibility=False):
    """Runs `script` again on a session bus of its own (dbus-run-session), once: the rerun
    finds `mark` in its environment and returns. With `accessibility`, the rerun has the
    accessibility bus (none of the variables that turn it off) and Debian's python, which
    has pyatspi; else Debian's python only when the current one lacks the GLib bindings.
    Skips (77) when no session bus can be had."""
    if os.environ.get(mark):
        return
    if shutil.which("dbus-run-session") is None:
        print("skipped: dbus-run-session is not installed (scripts/bootstrap installs it)")
        sys.exit(SKIP)
    env = dict(os.environ)
    env[mark] = "1"
    python = sys.executable
    if accessibility:
        for name in ("NO_AT_BRIDGE", "GTK_A11Y", "AT_SPI_BUS_ADDRESS"):
            env.pop(name, None)
        if os.path.exists("/usr/bin/python3"):
            python = "/usr/bin/python3"
    else:
        try:
            import gi  # noqa: F401
        except ImportError:
            if os.path.exists("/usr/bin/python3"):
                python = "/usr/bin/python3"
    code = subprocess.call(["dbus-run-session", "--", python, os.path.abspath(script),
                            *sys.argv[1:]], env=env, preexec_fn=end_with_parent)
    if code == 127:
        print("skipped: dbus-run-session could not start a session bus")
        sys.exit(SKIP)
    sys.exit(code)
