"""A desktop notification server for the tests (org.freedesktop.Notifications, on GLib's
D-Bus through python3-gi), as a desktop's notification daemon is: it owns the name on
the session bus, answers Notify with an id (the same id when replaces_id names one it
gave), and keeps every call it got.

Everything runs on the caller's thread: wait() runs GLib's default context.
"""

import time

from gi.repository import Gio, GLib

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"

XML = """<node><interface name="org.freedesktop.Notifications">
  <method name="Notify">
    <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
    <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
    <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
    <arg type="u" direction="out"/>
  </method>
  <method name="CloseNotification"><arg type="u" direction="in"/></method>
  <method name="GetCapabilities"><arg type="as" direction="out"/></method>
  <method name="GetServerInformation">
    <arg type="s" direction="out"/><arg type="s" direction="out"/>
    <arg type="s" direction="out"/><arg type="s" direction="out"/>
  </method>
  <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
</interface></node>"""


class Notification:
    def __init__(self, app, replaces, icon, summary, body, hints, timeout, given):
        self.app = app
        self.replaces = replaces
        self.icon = icon
        self.summary = summary
        self.body = body
        self.hints = hints
        self.timeout = timeout
        self.id = given


class Server:
    def __init__(self):
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        self.received = []
        self.next_id = 1
        info = Gio.DBusNodeInfo.new_for_xml(XML)
        self.object = self.bus.register_object(PATH, info.interfaces[0], self._call, None, None)
        reply = self.bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                   "org.freedesktop.DBus", "RequestName",
                                   GLib.Variant("(su)", (NAME, 4)), GLib.VariantType("(u)"),
                                   Gio.DBusCallFlags.NONE, 5000, None)
        if reply.unpack()[0] != 1:
            raise RuntimeError(f"{NAME} is taken on this bus")

    def _call(self, conn, sender, path, iface, method, params, invocation):
        if method == "Notify":
            app, replaces, icon, summary, body, actions, hints, timeout = params.unpack()
            known = {n.id for n in self.received}
            if replaces in known:
                given = replaces
            else:
                given = self.next_id
                self.next_id += 1
            self.received.append(Notification(app, replaces, icon, summary, body, hints,
                                              timeout, given))
            invocation.return_value(GLib.Variant("(u)", (given,)))
        elif method == "GetCapabilities":
            invocation.return_value(GLib.Variant("(as)", (["body", "body-markup"],)))
        elif method == "GetServerInformation":
            invocation.return_value(GLib.Variant("(ssss)", ("test", "skyglass", "1", "1.2")))
        else:
            invocation.return_value(None)

    def wait(self, predicate, timeout, what, also=None):
        end = time.monotonic() + timeout
        ctx = GLib.MainContext.default()
        while True:
            while ctx.pending():
                ctx.iteration(False)
            if also:
                also()
            result = predicate()
            if result:
                return result
            if time.monotonic() > end:
                raise TimeoutError(what)
            time.sleep(0.02)

    def close(self):
        if self.object:
            self.bus.unregister_object(self.object)
            self.object = None
