"""A StatusNotifierWatcher and host for the tests, on GLib's D-Bus (python3-gi).

It owns org.kde.StatusNotifierWatcher on the session bus, says a host is registered,
keeps the items that register (and drops each when its owner leaves the bus), reads
their properties, follows their change signals and calls their methods, as a desktop's
panel does. It can also draw itself as a small panel (a GTK window with each item's
picture), so a screenshot shows what a person would see.

Everything runs on the caller's thread: pump() runs GLib's default context.
"""

import time

import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf, Gio, GLib  # noqa: E402

WATCHER = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
ITEM_IFACE = "org.kde.StatusNotifierItem"

WATCHER_XML = """<node><interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
  <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
  <signal name="StatusNotifierHostRegistered"/>
  <signal name="StatusNotifierHostUnregistered"/>
</interface></node>"""


class Item:
    def __init__(self, service, owner, path):
        self.service = service  # as registered (bus name or path)
        self.owner = owner      # unique name of its connection
        self.path = path
        self.signals = []       # names of the change signals seen, in order


class Host:
    def __init__(self, host_registered=True):
        address = Gio.dbus_address_get_for_bus_sync(Gio.BusType.SESSION, None)
        flags = (Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
                 Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
        self.bus = Gio.DBusConnection.new_for_address_sync(address, flags, None, None)
        self.host_registered = host_registered
        self.items = {}          # service -> Item
        self.gone = []           # services unregistered, in order
        self.events = []         # ("registered"|"unregistered", service)
        self.registration = None
        self.owner_sub = None
        self.panel = None

    # -- the watcher's life on the bus

    def start(self):
        info = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML).interfaces[0]
        self.registration = self.bus.register_object(
            WATCHER_PATH, info, self._method, self._property, None)
        self.owner_sub = self.bus.signal_subscribe(
            "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
            "/org/freedesktop/DBus", None, Gio.DBusSignalFlags.NONE, self._owner_changed)
        reply = self._call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "RequestName", GLib.Variant("(su)", (WATCHER, 4)))
        if reply.unpack()[0] != 1:
            raise RuntimeError("the watcher's name is taken")
        if self.host_registered:
            self._emit("StatusNotifierHostRegistered", None)

    def register_host(self):
        """A host joins a watcher that had none."""
        self.host_registered = True
        self._emit("StatusNotifierHostRegistered", None)

    def stop(self):
        """Leaves the bus as a panel that ends does: the name goes, the items are forgotten."""
        if self.registration is None:
            return
        self._call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                   "ReleaseName", GLib.Variant("(s)", (WATCHER,)))
        self.bus.unregister_object(self.registration)
        self.bus.signal_unsubscribe(self.owner_sub)
        self.registration = None
        self.items.clear()
        self.pump(0.2)

    def close_panel(self):
        """Before its display goes: GTK ends a process whose display connection breaks."""
        if self.panel:
            display = self.panel.get_display()
            self.panel.destroy()
            self.panel = None
            self.pump(0.1)
            display.close()

    def close(self):
        self.close_panel()
        self.stop()
        self.bus.close_sync(None)

    # -- serving the watcher

    def _method(self, conn, sender, path, iface, method, params, invocation):
        if method == "RegisterStatusNotifierItem":
            service = params.unpack()[0]
            item_path = service if service.startswith("/") else "/StatusNotifierItem"
            name = sender if service.startswith("/") else service
            if not Gio.dbus_is_name(name):
                invocation.return_dbus_error("org.freedesktop.DBus.Error.InvalidArgs", "bad name")
                return
            item = Item(name, sender, item_path)
            self.items[name] = item
            self.events.append(("registered", name))
            for sig in ("NewIcon", "NewToolTip", "NewTitle", "NewStatus"):
                conn.signal_subscribe(sender, ITEM_IFACE, sig, item_path, None,
                                      Gio.DBusSignalFlags.NONE, self._item_signal, item)
            invocation.return_value(None)
            self._emit("StatusNotifierItemRegistered", GLib.Variant("(s)", (name,)))
        elif method == "RegisterStatusNotifierHost":
            invocation.return_value(None)
        else:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)

    def _property(self, conn, sender, path, iface, name):
        if name == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", list(self.items))
        if name == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", self.host_registered)
        if name == "ProtocolVersion":
            return GLib.Variant("i", 0)
        return None

    def _item_signal(self, conn, sender, path, iface, signal, params, item):
        item.signals.append(signal)

    def _owner_changed(self, conn, sender, path, iface, signal, params):
        name, old, new = params.unpack()
        if new:
            return
        for service, item in list(self.items.items()):
            if item.owner == name or service == name:
                del self.items[service]
                self.gone.append(service)
                self.events.append(("unregistered", service))
                self._emit("StatusNotifierItemUnregistered", GLib.Variant("(s)", (service,)))

    def _emit(self, signal, params):
        self.bus.emit_signal(None, WATCHER_PATH, WATCHER, signal, params)

    def _call(self, dest, path, iface, method, params, timeout_ms=5000):
        return self.bus.call_sync(dest, path, iface, method, params, None,
                                  Gio.DBusCallFlags.NONE, timeout_ms, None)

    # -- what a panel does with an item

    def properties(self, item):
        reply = self._call(item.owner, item.path, "org.freedesktop.DBus.Properties", "GetAll",
                           GLib.Variant("(s)", (ITEM_IFACE,)))
        return reply.unpack()[0]

    def call(self, item, method, *args):
        sig = "(is)" if method == "Scroll" else "(ii)"
        self._call(item.owner, item.path, ITEM_IFACE, method, GLib.Variant(sig, args))

    def call_together(self, item, method, args, times):
        """The same call `times` times, all sent before any answer is awaited, as a panel
        sends the two clicks of a double-click."""
        answers = []
        for _ in range(times):
            self.bus.call(item.owner, item.path, ITEM_IFACE, method, GLib.Variant("(ii)", args),
                          None, Gio.DBusCallFlags.NONE, 5000, None,
                          lambda conn, res: answers.append(conn.call_finish(res)))
        self.wait(lambda: len(answers) == times, 10, f"the answers to {method}")

    @staticmethod
    def pixbuf(pixmap):
        """One (w, h, ARGB32 bytes) of IconPixmap as an RGBA pixbuf."""
        w, h, argb = pixmap
        argb = bytes(argb)
        rgba = bytearray(len(argb))
        rgba[0::4] = argb[1::4]
        rgba[1::4] = argb[2::4]
        rgba[2::4] = argb[3::4]
        rgba[3::4] = argb[0::4]
        return GdkPixbuf.Pixbuf.new_from_bytes(GLib.Bytes.new(bytes(rgba)),
                                               GdkPixbuf.Colorspace.RGB, True, 8, w, h, w * 4)

    # -- waiting

    def pump(self, seconds):
        end = time.monotonic() + seconds
        ctx = GLib.MainContext.default()
        while time.monotonic() < end:
            while ctx.pending():
                ctx.iteration(False)
            time.sleep(0.02)

    def wait(self, predicate, timeout, what, also=None):
        """Runs the bus until predicate() is true; `also` is called at every pass (to read
        the program's output). Raises TimeoutError(what) after timeout seconds."""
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

    # -- a panel a screenshot can show

    def draw_panel(self, item, x, y, width, height):
        """A panel strip at (x, y) with the item's picture (the pixmap nearest the panel's
        height) and its tooltip title beside it; returns the picture's centre."""
        gi.require_version("Gtk", "3.0")
        from gi.repository import Gtk
        Gtk.init_check(None)
        props = self.properties(item)
        size = height - 6
        best = min(props["IconPixmap"], key=lambda p: abs(p[0] - size))
        window = Gtk.Window(type=Gtk.WindowType.POPUP)
        window.move(x, y)
        window.set_default_size(width, height)
        css = Gtk.CssProvider()
        css.load_from_data(b"window { background: #2b303b; } label { color: #e8e8e8; }")
        Gtk.StyleContext.add_provider_for_screen(window.get_screen(), css,
                                                 Gtk.STYLE_PROVIDER_PRIORITY_APPLICATION)
        box = Gtk.Box(orientation=Gtk.Orientation.HORIZONTAL, spacing=6)
        box.set_margin_start(8)
        box.set_margin_end(8)
        label = Gtk.Label(label=props["ToolTip"][2])
        image = Gtk.Image.new_from_pixbuf(self.pixbuf(best))
        box.pack_end(image, False, False, 0)
        box.pack_end(label, False, False, 0)
        window.add(box)
        window.show_all()
        self.panel = window
        self.pump(0.5)
        alloc = image.get_allocation()
        return x + alloc.x + alloc.width // 2, y + alloc.y + alloc.height // 2
