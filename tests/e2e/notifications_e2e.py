#!/usr/bin/env python3
"""The monitor's balloons as desktop notifications, on a session bus of its own.

Under dbus-run-session and Xvfb, with a wlansim service for the adapter and a
notification server written for this test (notify_server.py), the monitor runs with
--notifications on the GTK backend, and the simulated link is walked through its
changes with wlansim. The server must see, in order: "Connected to NAME", the link lost
(the Status page's text for the state), the link failing (the management error's text),
the firmware upgrade, connected again, and the adapter removed; the first with
replaces_id 0 and every later one replacing the one before. A second run without
--notifications sends none.

Exit codes: 0 passed, 1 failed, 77 skipped (no dbus-run-session, or no display).
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from desktop_session import (Desktop, Failure, main_guard, rerun_on_session_bus,  # noqa: E402
                             sanitizer_env)
from status_notifier_e2e import Service  # noqa: E402

MARK = "SKYGLASS_NOTIFY_SESSION"
TITLE = "Wireless LAN Monitor"


def parse_args():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--program", required=True, help="the monitor")
    p.add_argument("--wlansim", required=True)
    p.add_argument("--suppressions", help="LeakSanitizer suppressions for GTK's own leaks")
    return p.parse_args()



def run(a):
    rerun_on_session_bus(__file__, MARK)
    try:
        import gi  # noqa: F401
        from notify_server import Server
    except ImportError as e:
        raise Failure(f"the GLib bindings for Python are missing ({e}); run scripts/bootstrap")
    state = tempfile.mkdtemp(prefix="skyglass-notify-state-")
    service = None
    server = None
    app = None
    try:
        with Desktop(tray=False, session_bus=True) as desk:
            service = Service([a.wlansim, f"--state-root={state}", "serve"], desk.env())
            deadline = time.monotonic() + 20
            while not os.path.exists(os.path.join(state, "run", "wlansim.sock")):
                if service.proc.poll() is not None or time.monotonic() > deadline:
                    raise Failure("wlansim serve did not start: " + service.output())
                time.sleep(0.05)
            server = Server()

            def wlansim(*args):
                r = subprocess.run([a.wlansim, f"--state-root={state}", *args],
                                   capture_output=True, text=True, timeout=30)
                if r.returncode != 0:
                    raise Failure(f"wlansim {' '.join(args)}: {r.stdout}{r.stderr}")

            def start(extra):
                env = {"SKYGLASS_BACKEND": "gtk", "SKYGLASS_STATE_ROOT": state,
                       "SKYGLASS_DRIVER": "service"}
                sanitizer_env(env, a.suppressions)
                return desk.start("skyglass", [a.program, *extra], env=env,
                                  cwd=os.path.dirname(a.program))

            def expect(count, body):
                try:
                    server.wait(lambda: len(server.received) >= count, 30,
                                f'notification {count}: "{body}"')
                except TimeoutError as e:
                    raise Failure(f"timed out waiting for {e}; got "
                                  f"{[n.body for n in server.received]}")
                n = server.received[count - 1]
                if n.body != body:
                    raise Failure(f'notification {count} says "{n.body}", expected "{body}"')
                if n.summary != TITLE or n.app != "Skyglass":
                    raise Failure(f"notification {count}: summary {n.summary!r}, app {n.app!r}")
                want = 0 if count == 1 else server.received[count - 2].id
                if n.replaces != want:
                    raise Failure(f"notification {count} replaces {n.replaces}, expected {want}")
                print(f"notification {count}: {body!r} (replaces {n.replaces})", flush=True)

            app = start(["--notifications"])
            expect(1, "Connected to Kovix Office")
            wlansim("state", "0", "6")
            expect(2, "Connection lost: Out Of Range...")
            wlansim("state", "0", "241")
            n = server.wait(lambda: len(server.received) >= 3 and server.received[2], 30,
                            "the management error")
            if not n.body.startswith("Connection failed: "):
                raise Failure(f"notification 3 says {n.body!r}")
            expect(3, n.body)
            wlansim("state", "0", "12")
            expect(4, "A firmware upgrade is using the wireless adapter.")
            wlansim("state", "0", "clear")
            expect(5, "Connected to Kovix Office")
            wlansim("unplug", "0")
            expect(6, "The wireless adapter was removed.")
            wlansim("plug", "0")
            expect(7, "Connected to Kovix Office")
            app.stop()
            app = None

            # Off: nothing reaches the server.
            before = len(server.received)
            app = start([])
            time.sleep(1)
            wlansim("state", "0", "6")
            time.sleep(5)
            server.wait(lambda: True, 1, "")
            if len(server.received) != before:
                raise Failure("notifications off, yet the server got "
                              f"{[n.body for n in server.received[before:]]}")
            print("notifications off: none sent", flush=True)
            app.stop()
            app = None
    finally:
        if app:
            print("---- program output ----", flush=True)
            for line in app.all_lines[-40:]:
                print(line, flush=True)
            app.stop()
        if server:
            server.close()
        if service:
            service.stop()
        shutil.rmtree(state, ignore_errors=True)


if __name__ == "__main__":
    args = parse_args()
    main_guard(lambda: run(args))
