#!/usr/bin/env python3
"""The monitor's tray icon as a StatusNotifierItem, on a session bus of its own.

Under dbus-run-session and Xvfb (no XEmbed tray), with a wlansim service for the adapter
and a watcher and host written for this test (sni_host.py):

  1. the monitor's item registers with the watcher; its status, category, id, title and
     tooltip are read, and its 16-pixel picture is the ok icon of the suite's artwork;
  2. the picture follows the simulated link (wlansim signal): weak, then not ok, then ok
     again, each change announced with NewIcon;
  3. Activate opens the main dialog (a second Activate at once is the same double-click);
     Escape closes it;
  4. SecondaryActivate opens the monitor's menu (Escape dismisses it); ContextMenu opens
     it at the host's position (a screenshot of the
     host's panel with the menu open is written); its Exit ends the monitor with exit code
     0 and the item leaves the watcher;
  5. in a second run, the item goes when the adapter is unplugged and comes back when it
     is plugged in again; when the host leaves the bus the icon falls back to its stand-in
     window; a watcher coming back without a host leaves it there, and when its host
     registers the item registers again.

Exit codes: 0 passed, 1 failed, 77 skipped (no dbus-run-session, or no display).
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from desktop_session import (Desktop, Failure, end_with_parent, main_guard,  # noqa: E402
                             require_tools, rerun_on_session_bus, sanitizer_env)

TITLE = "Solvane QX300 USB Adapter Utility"
TIP = "Wireless LAN Monitor"
MARK = "SKYGLASS_SNI_SESSION"


def parse_args():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--program", required=True, help="the monitor")
    p.add_argument("--wlansim", required=True)
    p.add_argument("--artwork", required=True, help="the folder of the tray icons (.ico)")
    p.add_argument("--out", required=True, help="folder for the screenshots")
    p.add_argument("--keep", help="also copy the host's screenshot to this path")
    p.add_argument("--suppressions", help="LeakSanitizer suppressions for GTK's own leaks")
    return p.parse_args()




class Service:
    """The wlansim service, ended with the test even if the test is killed."""

    def __init__(self, argv, env):
        self.log = tempfile.TemporaryFile(mode="w+")
        self.proc = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=self.log,
                                     stderr=subprocess.STDOUT, start_new_session=True,
                                     preexec_fn=end_with_parent)

    def output(self):
        self.log.seek(0)
        return self.log.read()[-2000:]

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(timeout=5)
        self.log.close()


class Run:
    def __init__(self, a, desk, host, state):
        self.a = a
        self.desk = desk
        self.host = host
        self.state = state
        self.app = None
        self.lines = []

    def start_monitor(self):
        env = {"SKYGLASS_BACKEND": "gtk", "SKYGLASS_GTK_TRACE": "1",
               "SKYGLASS_STATE_ROOT": self.state, "SKYGLASS_DRIVER": "service"}
        sanitizer_env(env, self.a.suppressions)
        self.app = self.desk.start("skyglass", [self.a.program], env=env,
                                   cwd=os.path.dirname(self.a.program))
        self.lines = []

    def read(self):
        while True:
            try:
                line = self.app.lines.get_nowait()
            except Exception:
                return
            if line is None:
                return
            self.lines.append(line)

    def wait(self, predicate, timeout, what):
        try:
            return self.host.wait(predicate, timeout, what, also=self.read)
        except TimeoutError:
            raise Failure(f"timed out after {timeout}s waiting for {what}")

    def wait_line(self, pattern, timeout, what, start=0):
        rx = re.compile(pattern)

        def seen():
            for line in self.lines[start:]:
                m = rx.search(line)
                if m:
                    return m
            return None
        return self.wait(seen, timeout, what)

    def item(self, timeout=40):
        return self.wait(lambda: next(iter(self.host.items.values()), None), timeout,
                         "the monitor's item to register with the watcher")

    def wlansim(self, *args):
        r = subprocess.run([self.a.wlansim, f"--state-root={self.state}", *args],
                           capture_output=True, text=True, timeout=30)
        if r.returncode != 0:
            raise Failure(f"wlansim {' '.join(args)}: {r.stdout}{r.stderr}")


def ico_pixels(path):
    from gi.repository import GdkPixbuf
    pb = GdkPixbuf.Pixbuf.new_from_file(path)
    if pb.get_width() != 16:
        pb = pb.scale_simple(16, 16, GdkPixbuf.InterpType.BILINEAR)
    if not pb.get_has_alpha():
        pb = pb.add_alpha(False, 0, 0, 0)
    return pb


def same_picture(a, b):
    """Equal up to the rounding of premultiplied alpha on the way through cairo."""
    if (a.get_width(), a.get_height()) != (b.get_width(), b.get_height()):
        return False
    pa, pb = a.get_pixels(), b.get_pixels()
    sa, sb = a.get_rowstride(), b.get_rowstride()
    for y in range(a.get_height()):
        for x in range(a.get_width()):
            ca = pa[y * sa + x * 4: y * sa + x * 4 + 4]
            cb = pb[y * sb + x * 4: y * sb + x * 4 + 4]
            if abs(ca[3] - cb[3]) > 2:
                return False
            # premultiplied, as cairo holds them
            if any(abs(ca[i] * ca[3] - cb[i] * cb[3]) > 3 * 255 for i in range(3)):
                return False
    return True


def difference(a, b):
    pa, pb = a.get_pixels(), b.get_pixels()
    worst = (0, None)
    for i in range(min(len(pa), len(pb))):
        if i % 4 != 3 and max(pa[i - i % 4 + 3], pb[i - i % 4 + 3]) <= 8:
            continue  # the colour of a clear pixel does not count
        d = abs(pa[i] - pb[i])
        if d > worst[0]:
            worst = (d, (i // 4 % 16, i // 64, list(pa[i - i % 4:i - i % 4 + 4]),
                         list(pb[i - i % 4:i - i % 4 + 4])))
    return worst


def which_icon(host, item, icons):
    props = host.properties(item)
    small = [p for p in props["IconPixmap"] if p[0] == 16 and p[1] == 16]
    if not small:
        raise Failure(f"no 16-pixel picture among {[(p[0], p[1]) for p in props['IconPixmap']]}")
    shown = host.pixbuf(small[0])
    names = [name for name, pb in icons.items() if same_picture(shown, pb)]
    if len(names) == 1:
        return names[0]
    return "unknown: " + ", ".join(f"{n} differs by {difference(shown, pb)}" for n, pb in icons.items())


def steps(a, desk, host, r, icons, out):
    # 1. The item appears with the monitor's icon and tooltip.
    r.start_monitor()
    item = r.item()
    print(f"item registered: {item.service}", flush=True)
    if not re.fullmatch(r"org\.kde\.StatusNotifierItem-\d+-\d+", item.service):
        raise Failure(f"unexpected item name {item.service}")
    r.wait_line(r"tray icon 1 registered as " + re.escape(item.service), 10,
                "the monitor to see its registration")
    props = host.properties(item)
    for key, want in (("Status", "Active"), ("Category", "Hardware"), ("Id", "skyglass"),
                      ("Title", TIP), ("ItemIsMenu", False)):
        if props.get(key) != want:
            raise Failure(f"{key} is {props.get(key)!r}, expected {want!r}")
    if props["ToolTip"][2] != TIP:
        raise Failure(f"tooltip title {props['ToolTip'][2]!r}")
    sizes = sorted((p[0], p[1]) for p in props["IconPixmap"])
    if sizes != [(n, n) for n in (16, 22, 24, 32, 44, 48, 64)]:
        raise Failure(f"pixmap sizes {sizes}")
    icon = which_icon(host, item, icons)
    if icon != "ok_165":
        raise Failure(f"the first picture is {icon}, expected the ok icon")
    print("properties: status, category, id, title, tooltip, ok picture", flush=True)
    if any(line for line in r.lines if "stand-in shown" in line or "embedded at" in line):
        raise Failure("the icon went to the XEmbed tray or its stand-in as well")

    # 2. The picture follows the link.
    for percent, want in (("45", "weak_164"), ("15", "notok_166"), ("78", "ok_165")):
        before = item.signals.count("NewIcon")
        r.wlansim("signal", "0", percent)
        r.wait(lambda: item.signals.count("NewIcon") > before, 20,
               f"NewIcon after the signal went to {percent}%")
        icon = which_icon(host, item, icons)
        if icon != want:
            raise Failure(f"at {percent}% the picture is {icon}, expected {want}")
        print(f"signal {percent}%: picture {icon}", flush=True)

    # 3. Activate opens the dialog; a second one at once is the same double-click.
    mark = len(r.lines)
    host.call_together(item, "Activate", (900, 12), 2)
    m = r.wait_line(r'gtk-trace: show window "' + re.escape(TITLE) +
                    r'" at (-?\d+),(-?\d+) size (\d+)x(\d+)', 20, "the main dialog",
                    start=mark)
    r.wait_line(r"activate \(the second of a double-click: dropped\)", 5,
                "the second Activate to be dropped", start=mark)
    if sum("lbuttondblclk" in line or "activate at" in line for line in r.lines[mark:]) != 1:
        raise Failure("two Activates made more than one double-click")
    print("Activate opened the dialog", flush=True)
    wid = desk.xdotool("search", "--sync", "--onlyvisible", "--name",
                       "^" + re.escape(TITLE) + "$").split()
    time.sleep(0.5)
    desk.xdotool("windowfocus", "--sync", wid[0], check=False)
    desk.xdotool("key", "--clearmodifiers", "Escape")
    r.wait_line(r'gtk-trace: hide window "' + re.escape(TITLE) + '"', 10,
                "the dialog to close", start=mark)

    # 4. ContextMenu opens the program's menu where the host says; Exit ends it.
    px, py = host.draw_panel(item, desk.width - 260, 0, 260, 28)
    if props.get("Menu") != "/NO_DBUSMENU":
        raise Failure(f"Menu is {props.get('Menu')!r}, expected /NO_DBUSMENU")
    # The middle click opens the menu too (hosts that never send ContextMenu);
    # Escape dismisses it.
    mark = len(r.lines)
    host.call(item, "SecondaryActivate", px, 28)
    r.wait_line(r"gtk-trace: menu shown at " + f"{px},28", 10,
                "the tray menu on SecondaryActivate", start=mark)
    time.sleep(0.3)
    desk.xdotool("key", "Escape")
    r.wait_line(r"gtk-trace: menu dismissed", 10, "Escape to dismiss the menu", start=mark)
    print("SecondaryActivate: the menu opened; Escape dismissed it", flush=True)
    mark = len(r.lines)
    host.call(item, "ContextMenu", px, 28)
    m = r.wait_line(r"gtk-trace: menu shown at (-?\d+),(-?\d+): (.*)", 10,
                    "the tray menu", start=mark)
    if (int(m[1]), int(m[2])) != (px, 28):
        raise Failure(f"the menu opened at {m[1]},{m[2]}, not at the host's {px},28")
    items = [i.replace("[x]", "") for i in m[3].split("|")]
    for want in ("Always on top", "About...", "Exit"):
        if want not in items:
            raise Failure(f'the menu lacks "{want}": {items}')
    print(f"ContextMenu: menu at {m[1]},{m[2]}: {items}", flush=True)
    time.sleep(0.5)
    shot = desk.screenshot(os.path.join(out, "skyglass-sni-host.png"),
                           crop=(desk.width - 300, 0, 300, 130))
    if a.keep:
        os.makedirs(os.path.dirname(os.path.abspath(a.keep)), exist_ok=True)
        shutil.copyfile(shot, a.keep)
    desk.xdotool("key", "Up")
    time.sleep(0.2)
    desk.xdotool("key", "Return")
    r.wait_line(r"gtk-trace: menu chose 2024", 10, "Exit to be chosen", start=mark)
    code = r.app.wait_exit(30)
    if code != 0:
        raise Failure(f"the monitor ended with exit code {code}")
    r.wait(lambda: item.service in host.gone, 10, "the item to leave the watcher")
    print("Exit ended the monitor (exit code 0) and the item left", flush=True)

    # 5. The adapter goes and comes; the host goes and comes.
    r.start_monitor()
    item = r.item()
    r.wlansim("unplug", "0")
    r.wait(lambda: item.service in host.gone, 20, "the item to go with the adapter")
    print("unplugged: the item went", flush=True)
    r.wlansim("plug", "0")
    item = r.wait(lambda: next(iter(host.items.values()), None), 30,
                  "the item to come back with the adapter")
    print(f"plugged in: the item is back ({item.service})", flush=True)
    mark = len(r.lines)
    host.stop()
    r.wait_line(r"tray icon 1 stand-in shown", 20,
                "the stand-in window once the host left", start=mark)
    print("host gone: the stand-in window shows the icon", flush=True)
    # A watcher with no host yet is no place for the icon; its host's arrival is.
    host.host_registered = False
    mark = len(r.lines)
    host.start()
    r.wait_line(r"tray: status notifier watcher", 10, "the watcher to be seen",
                start=mark)
    host.pump(2)
    r.read()
    if host.items or any("registered as" in line for line in r.lines[mark:]):
        raise Failure("the item registered with a watcher that has no host")
    host.register_host()
    item = r.item(20)
    r.wait_line(r"tray icon 1 registered as", 10, "the registration with the new host",
                start=mark)
    r.wait_line(r"tray icon 1 stand-in hidden", 10, "the stand-in to go", start=mark)
    print(f"host back: the item registered again ({item.service})", flush=True)
    r.app.stop()
    r.wait(lambda: item.service in host.gone, 10, "the item to go with the program")
    print("the item went with the program", flush=True)


def run(a):
    rerun_on_session_bus(__file__, MARK)
    require_tools("xdotool", "import")
    try:
        import gi  # noqa: F401
        from sni_host import Host
    except ImportError as e:
        raise Failure(f"the GLib bindings for Python are missing ({e}); run scripts/bootstrap")
    icons = {name: ico_pixels(os.path.join(a.artwork, f"tray_{name}.ico"))
             for name in ("ok_165", "weak_164", "notok_166")}
    out = os.path.abspath(a.out)
    os.makedirs(out, exist_ok=True)
    state = tempfile.mkdtemp(prefix="skyglass-sni-state-")
    host = None
    r = None
    service = None
    try:
        with Desktop(tray=False, session_bus=True) as desk:
            os.environ["DISPLAY"] = desk.display  # the host's panel
            os.environ["NO_AT_BRIDGE"] = "1"
            os.environ["GTK_A11Y"] = "none"
            print(f"desktop {desk.display}, session bus {os.environ.get('DBUS_SESSION_BUS_ADDRESS')}",
                  flush=True)
            service = Service([a.wlansim, f"--state-root={state}", "serve"], desk.env())
            deadline = time.monotonic() + 20
            while not os.path.exists(os.path.join(state, "run", "wlansim.sock")):
                if service.proc.poll() is not None or time.monotonic() > deadline:
                    raise Failure("wlansim serve did not start: " + service.output())
                time.sleep(0.05)

            host = Host()
            host.start()
            r = Run(a, desk, host, state)
            try:
                steps(a, desk, host, r, icons, out)
            finally:
                host.close_panel()
    except Failure:
        if r and r.app:
            print("---- program output ----", flush=True)
            for line in r.app.all_lines[-60:]:
                print(line, flush=True)
        raise
    finally:
        if host:
            host.close()
        if service:
            service.stop()
        shutil.rmtree(state, ignore_errors=True)


if __name__ == "__main__":
    args = parse_args()
    main_guard(lambda: run(args))
