/*
 * Publishes one tray icon on a private session bus connection and turns the host's requests into
 * handler calls. The start() method connects, exports the object, takes a unique name and then
 * asks the watcher to list that name; the watcher's reply arrives later in onRegistered. Picture
 * and tip live in members that property() reads when a host asks, so the setters store the new
 * state before emit() announces it. The callbacks carry a bare pointer to the item, which is why
 * the destructor cancels and unregisters before it lets go of the connection.
 */
#include "platform/backends/gtk/status_notifier_item.h"

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "platform/backends/gtk/gtk_support.h"
#include "platform/backends/gtk/status_notifier_watch.h"

namespace skyglass::platform::gtkbackend {
namespace {

// Must equal the interface name inside kIntrospection: emit() sends signals under this name, while
// the exported object takes its name from the XML.
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kItemPath = "/StatusNotifierItem";
// Theme icon name given out as IconName while no picture is set.
constexpr const char* kNoPictureIcon = "application-x-executable";
// Milliseconds start() may block on the RequestName call. The later registration is asynchronous
// and keeps GDBus's default timeout instead.
constexpr int kAskMs = 1000;

// GDBus checks incoming calls against this description, so onMethodCall can rely on the argument
// types listed here. A property declared here needs a branch in property() that returns exactly
// the declared type, such as an int32 for the "i" of WindowId.
constexpr const char kIntrospection[] = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

// Parsed on the first call and kept for the life of the process, so items share one description.
// Null means the XML did not parse, which start() reports as a failure.
GDBusNodeInfo* introspection() {
    static GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    return info;
}

// Numbers the items of this process so that their bus names differ even though the pid is the
// same.
std::atomic<int> g_itemsMade{0};

// One (iiay) of a picture: width, height, ARGB32 pixels in network byte order.
GVariant* pixmapOf(GdkPixbuf* pixbuf) {
    // Assumes 8-bit RGB or RGBA samples, three or four channels to a pixel. The result is a
    // floating reference, which the array builder in setPictures() takes over.
    int width = gdk_pixbuf_get_width(pixbuf);
    int height = gdk_pixbuf_get_height(pixbuf);
    int channels = gdk_pixbuf_get_n_channels(pixbuf);
    bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
    // Rows may be padded, so a source row is found through the stride and not through width *
    // channels. The output has no padding: a 16x16 picture gives 16 * 16 * 4 = 1024 bytes.
    int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
    std::vector<guchar> argb(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        const guchar* row = pixels + static_cast<size_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            const guchar* p = row + static_cast<size_t>(x) * channels;
            // In a picture 16 wide, the pixel x=2, y=1 lands at (1 * 16 + 2) * 4 = 72.
            guchar* out = &argb[(static_cast<size_t>(y) * width + x) * 4];
            // The alpha byte moves from last place to first: RGBA 10 20 30 80 becomes 80 10 20 30.
            // Without an alpha channel p[3] would belong to the next pixel, so the pixel is made
            // opaque instead.
            out[0] = alpha ? p[3] : 0xFF;
            out[1] = p[0];
            out[2] = p[1];
            out[3] = p[2];
        }
    }
    // The bytes are copied into the variant, so the vector may go out of scope on return.
    GVariant* data = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
    return g_variant_new("(ii@ay)", width, height, data);
}

// An array without children cannot show its own type, so the element type is spelled out. The
// reference is floating; a caller that keeps it must sink it.
GVariant* noPixmaps() {
    return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
}

}  // namespace

StatusNotifierItem::StatusNotifierItem(std::string id, Handlers handlers)
    : m_id(std::move(id)), m_handlers(std::move(handlers)) {
    // Gives m_pixmaps a valid empty array from the start, so property() and setPictures() need no
    // null check.
    m_pixmaps = g_variant_ref_sink(noPixmaps());
}

StatusNotifierItem::~StatusNotifierItem() {
    // Cancelling comes first: onRegistered recognises the cancellation and does not touch this
    // object. m_cancel is null when start() was not called or failed before the registration.
    if (m_cancel) {
        g_cancellable_cancel(m_cancel);
        g_object_unref(m_cancel);
    }
    if (m_connection) {
        // Unregistering stops calls from reaching the static callbacks with a pointer to a dead
        // item. An id of 0 means that the export did not happen.
        if (m_object) g_dbus_connection_unregister_object(m_connection, m_object);
        // Closing the connection gives up the name: the watcher drops the item at once.
        g_dbus_connection_close_sync(m_connection, nullptr, nullptr);
        g_object_unref(m_connection);
    }
    g_variant_unref(m_pixmaps);
}

bool StatusNotifierItem::start(const std::string& busAddress, std::string* error) {
    // Builds the reason, frees the GError and returns false in one step. It does not undo what
    // start() has already opened; the destructor releases that.
    auto fail = [&](const std::string& why, GError* e) {
        if (error) *error = why + (e ? std::string(": ") + e->message : std::string());
        if (e) g_error_free(e);
        return false;
    };
    GDBusNodeInfo* info = introspection();
    if (!info) return fail("bad interface description", nullptr);
    GError* e = nullptr;
    m_connection = g_dbus_connection_new_for_address_sync(
        busAddress.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &e);
    if (!m_connection) return fail("cannot connect to the session bus", e);
    // Losing the bus must cost the icon and not the whole program.
    g_dbus_connection_set_exit_on_close(m_connection, FALSE);

    static const GDBusInterfaceVTable vtable = {onMethodCall, onGetProperty, nullptr, {}};
    // Exported before the name is taken and the watcher is told, so a host that reacts at once
    // already finds the object and its properties.
    m_object = g_dbus_connection_register_object(m_connection, kItemPath, info->interfaces[0],
                                                 &vtable, this, nullptr, &e);
    if (!m_object) return fail("cannot export the item", e);

    // For pid 812 the first item is "org.kde.StatusNotifierItem-812-1" and the next ends in "-2".
    // The number is used up even when the name request below fails.
    m_busName = "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-" +
                std::to_string(++g_itemsMade);
    // DBUS_NAME_FLAG_DO_NOT_QUEUE (4); the answer 1 is "primary owner".
    GVariant* reply = g_dbus_connection_call_sync(
        m_connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", m_busName.c_str(), 4u), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, kAskMs, nullptr, &e);
    if (!reply) return fail("cannot take the name " + m_busName, e);
    guint32 answer = 0;
    g_variant_get(reply, "(u)", &answer);
    g_variant_unref(reply);
    // With queueing ruled out, any other answer means we do not own the name, and the watcher
    // would be pointed at somebody else's item.
    if (answer != 1) return fail("the name " + m_busName + " is taken", nullptr);

    m_cancel = g_cancellable_new();
    // Asynchronous, so true from start() means that the request went out and not that the watcher
    // accepted it.
    g_dbus_connection_call(m_connection, StatusNotifierWatch::kWatcherName,
                           StatusNotifierWatch::kWatcherPath, "org.kde.StatusNotifierWatcher",
                           "RegisterStatusNotifierItem", g_variant_new("(s)", m_busName.c_str()),
                           nullptr, G_DBUS_CALL_FLAGS_NONE, -1, m_cancel, onRegistered, this);
    return true;
}

void StatusNotifierItem::onRegistered(GObject* source, GAsyncResult* result, gpointer data) {
    GError* error = nullptr;
    // Finishing sets either reply or error. The data pointer stays untouched until cancellation
    // has been ruled out, because the item may already be destroyed.
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (reply) g_variant_unref(reply);
    if (error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        g_error_free(error);
        return;  // the item is gone
    }
    auto* self = static_cast<StatusNotifierItem*>(data);
    if (error) {
        trace("tray: the watcher refused " + self->m_busName + ": " + error->message);
        g_error_free(error);
    }
    // A copy: the handler may drop the item, and with it the handlers.
    auto registered = self->m_handlers.registered;
    // The reply was released above; here the pointer serves just as a flag for success.
    if (registered) registered(reply != nullptr);
}

void StatusNotifierItem::setPictures(const std::vector<GdkPixbuf*>& pictures) {
    GVariant* made = nullptr;
    if (!pictures.empty()) {
        GVariantBuilder builder;
        g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
        for (GdkPixbuf* picture : pictures)
            g_variant_builder_add_value(&builder, pixmapOf(picture));
        // Ending the builder yields a floating variant, as noPixmaps() does, so both branches can
        // be sunk the same way below.
        made = g_variant_builder_end(&builder);
    } else {
        made = noPixmaps();
    }
    g_variant_unref(m_pixmaps);
    m_pixmaps = g_variant_ref_sink(made);
    m_hasPicture = !pictures.empty();
    // Sent after both members are updated, because a host answers the signal by reading IconName
    // and IconPixmap again.
    emit("NewIcon");
}

void StatusNotifierItem::setTip(const std::string& tip) {
    // An unchanged tip sends nothing, which spares the hosts needless property reads.
    if (tip == m_tip) return;
    m_tip = tip;
    // Two signals, because the one text is published both as Title and within ToolTip.
    emit("NewTitle");
    emit("NewToolTip");
}

void StatusNotifierItem::emit(const char* signal) {
    // Before start() there is nobody to tell; the setters still store their values, and a host
    // reads them once the item is exported.
    if (!m_connection || !m_object) return;
    // Broadcast without arguments, so this helper does not suit NewStatus, which is declared with
    // one.
    g_dbus_connection_emit_signal(m_connection, nullptr, kItemPath, kItemInterface, signal, nullptr,
                                  nullptr);
}

GVariant* StatusNotifierItem::pixmaps() const {
    return m_pixmaps;
}

// Hands the caller a reference to consume, floating or added, or null for a name it does not know.
GVariant* StatusNotifierItem::property(const gchar* name) const {
    auto is = [name](const char* p) { return std::strcmp(name, p) == 0; };
    if (is("Category")) return g_variant_new_string("Hardware");
    if (is("Id")) return g_variant_new_string(m_id.c_str());
    if (is("Title")) return g_variant_new_string(m_tip.c_str());
    if (is("Status")) return g_variant_new_string("Active");
    if (is("WindowId")) return g_variant_new_int32(0);
    // False asks the host to send Activate for the primary click instead of treating the item as a
    // pure menu.
    if (is("ItemIsMenu")) return g_variant_new_boolean(FALSE);
    // No menu of ours for the host to draw: it asks with ContextMenu. Some hosts drop an
    // item that has no Menu at all, so the customary "none" path is given.
    if (is("Menu")) return g_variant_new_object_path("/NO_DBUSMENU");
    if (is("IconName")) return g_variant_new_string(m_hasPicture ? "" : kNoPictureIcon);
    // GDBus consumes the reference it is given, so one is added here; otherwise the first read
    // would use up the item's own.
    if (is("IconPixmap")) return g_variant_ref(pixmaps());
    if (is("OverlayIconPixmap") || is("AttentionIconPixmap")) return noPixmaps();
    if (is("IconThemePath") || is("OverlayIconName") || is("AttentionIconName") ||
        is("AttentionMovieName"))
        return g_variant_new_string("");
    if (is("ToolTip")) return g_variant_new("(s@a(iiay)ss)", "", noPixmaps(), m_tip.c_str(), "");
    return nullptr;
}

GVariant* StatusNotifierItem::onGetProperty(GDBusConnection*, const gchar*, const gchar*,
                                            const gchar*, const gchar* name, GError** error,
                                            gpointer data) {
    // GDBus requires an error to be set whenever null is returned.
    GVariant* value = static_cast<StatusNotifierItem*>(data)->property(name);
    if (!value)
        g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
    return value;
}

void StatusNotifierItem::onMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                      const gchar* method, GVariant* parameters,
                                      GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<StatusNotifierItem*>(data);
    // Answer first: the handlers may run a menu or a dialog for a long while, and the
    // host must not wait for that.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    // Must come before the unpacking below: Scroll carries (is), while the three remaining methods
    // carry (ii).
    if (std::strcmp(method, "Scroll") == 0) return;  // nothing scrolls on this icon
    gint32 x = 0, y = 0;
    g_variant_get(parameters, "(ii)", &x, &y);
    const auto& handlers = self->m_handlers;
    if (std::strcmp(method, "Activate") == 0 && handlers.activate)
        handlers.activate(x, y);
    else if (std::strcmp(method, "ContextMenu") == 0 && handlers.contextMenu)
        handlers.contextMenu(x, y);
    else if (std::strcmp(method, "SecondaryActivate") == 0 && handlers.secondary)
        handlers.secondary(x, y);
}

}  // namespace skyglass::platform::gtkbackend
