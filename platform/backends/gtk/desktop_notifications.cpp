/*
 * Sends a notification over the session bus without waiting for the server's answer. show()
 * connects on first use, builds the Notify arguments and starts the call; onNotified() later
 * stores the returned id, which the next show() sends as the one to replace. The object may be
 * destroyed in between, so each call carries the counted Alive record rather than a pointer to the
 * object.
 */
#include "platform/backends/gtk/desktop_notifications.h"

#include <gio/gio.h>

#include <cstdio>

namespace skyglass::platform::gtkbackend {
namespace {

constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr int kAskMs = 5000;

// D-Bus strings must be valid UTF-8, and GVariant refuses others.
std::string validUtf8(const std::string& text) {
    gchar* valid = g_utf8_make_valid(text.c_str(), static_cast<gssize>(text.size()));
    std::string result = valid ? valid : "";
    g_free(valid);
    return result;
}

}  // namespace

// Shared with pending replies, so a reply after the object is gone finds it dead.
struct DesktopNotifications::Alive {
    DesktopNotifications* owner;
    // One for the object and one for each call awaiting its reply: two pending calls make 3, the
    // destructor leaves 2, and the last reply deletes the record.
    int refs;
};

DesktopNotifications::~DesktopNotifications() {
    if (m_alive) {
        m_alive->owner = nullptr;
        if (--m_alive->refs == 0) delete m_alive;
    }
    if (m_connection) g_object_unref(m_connection);
}

bool DesktopNotifications::connect() {
    if (m_connection) return true;
    // A failed attempt is remembered, so later balloons neither block on the bus nor print the
    // message again.
    if (m_tried) return false;
    m_tried = true;
    GError* error = nullptr;
    m_connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!m_connection) {
        std::fprintf(stderr, "skyglass: no session bus for notifications: %s\n",
                     error ? error->message : "unknown error");
        if (error) g_error_free(error);
        return false;
    }
    // The shared bus connection would otherwise end the process when the bus closes it.
    g_dbus_connection_set_exit_on_close(m_connection, FALSE);
    m_alive = new Alive{this, 1};
    return true;
}

void DesktopNotifications::show(const std::string& title, const std::string& text) {
    if (!connect()) return;
    const std::string summary = validUtf8(title);
    const std::string body = validUtf8(text);
    gchar* escaped = g_markup_escape_text(body.c_str(), -1);
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string("skyglass"));
    // g_variant_new copies the strings and consumes both builders, so only the escaped text is
    // left to free. The call below takes over the floating args.
    GVariant* args = g_variant_new("(susssasa{sv}i)", "Skyglass", m_lastId, "network-wireless",
                                   summary.c_str(), escaped, &actions, &hints, -1);
    g_free(escaped);
    // Taken before the call starts; onNotified() gives it back on success, error or timeout alike.
    ++m_alive->refs;
    g_dbus_connection_call(m_connection, kName, kPath, kName, "Notify", args, G_VARIANT_TYPE("(u)"),
                           G_DBUS_CALL_FLAGS_NONE, kAskMs, nullptr,
                           &DesktopNotifications::onNotified, m_alive);
}

void DesktopNotifications::onNotified(GObject* source, GAsyncResult* result, void* data) {
    auto* alive = static_cast<Alive*>(data);
    GError* error = nullptr;
    // The call is finished even when the owner is gone, since the reply or error still has to be
    // collected and freed.
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (alive->owner) {
        if (reply) {
            guint32 id = 0;
            g_variant_get(reply, "(u)", &id);
            alive->owner->m_lastId = id;
        } else {
            std::fprintf(stderr, "skyglass: the notification was not shown: %s\n",
                         error ? error->message : "unknown error");
        }
    }
    if (reply) g_variant_unref(reply);
    if (error) g_error_free(error);
    if (--alive->refs == 0) delete alive;
}

}  // namespace skyglass::platform::gtkbackend
