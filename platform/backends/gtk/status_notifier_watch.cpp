/*
 * Follows whether a status notifier watcher is on the session bus and has a host. The constructor
 * subscribes to changes and then asks for the present state with blocking calls; from then on bus
 * signals and asynchronous replies feed the two flags. These later updates pass through set(),
 * which calls back when the combined answer turns. Callbacks hold a bare pointer to the watch, so
 * the destructor cancels pending calls and drops both subscriptions.
 */
#include "platform/backends/gtk/status_notifier_watch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/backends/gtk/gtk_support.h"

namespace skyglass::platform::gtkbackend {
namespace {

// Used both as the signal filter and as the interface argument of the property reads.
constexpr const char* kWatcherInterface = "org.kde.StatusNotifierWatcher";
// The first answer decides where the first icon goes; a bus that does not answer in this
// time is taken as having no watcher (the watch still follows it afterwards).
constexpr int kFirstAskMs = 1000;

// A missing path, a plain file or a socket owned by another user all give false, so a stray "bus"
// entry is not taken for the user's bus.
bool isUserSocket(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::getuid();
}

}  // namespace

// The variable wins over the runtime directory, and the first usable source ends the search.
std::string StatusNotifierWatch::sessionBusAddress() {
    const char* env = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (env && *env) {
        std::string address = env;
        // Matches at the start of the string only. It returns at once, without trying the runtime
        // directory.
        if (address.rfind("autolaunch:", 0) == 0) return {};
        return address;
    }
    // Where systemd's user session puts the bus when the variable is not passed on.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) {
        std::string socket = std::string(runtime) + "/bus";
        if (isUserSocket(socket)) {
            // D-Bus addresses reserve some characters, so the path is escaped: "/run/my dir/bus"
            // becomes "/run/my%20dir/bus". The returned string is ours to free.
            gchar* escaped = g_dbus_address_escape_value(socket.c_str());
            std::string address = std::string("unix:path=") + escaped;
            g_free(escaped);
            return address;
        }
    }
    return {};
}

StatusNotifierWatch::StatusNotifierWatch(std::function<void()> changed)
    : m_changed(std::move(changed)), m_address(sessionBusAddress()) {
    if (m_address.empty()) {
        trace("tray: no session bus, no status notifier host");
        return;
    }
    GError* error = nullptr;
    m_connection = g_dbus_connection_new_for_address_sync(
        m_address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!m_connection) {
        trace(std::string("tray: session bus unreachable: ") + (error ? error->message : "?"));
        if (error) g_error_free(error);
        // Keeps busAddress() empty as well, so items are not pointed at a bus that could not be
        // reached.
        m_address.clear();
        return;
    }
    // Losing the bus must not end the program.
    g_dbus_connection_set_exit_on_close(m_connection, FALSE);
    m_cancel = g_cancellable_new();
    // Subscribe first, so that a change while we ask below is not missed.
    m_ownerSubscription = g_dbus_connection_signal_subscribe(
        m_connection, "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
        "/org/freedesktop/DBus", kWatcherName, G_DBUS_SIGNAL_FLAGS_NONE, onNameOwnerChanged, this,
        nullptr);
    m_hostSubscription = g_dbus_connection_signal_subscribe(
        m_connection, nullptr, kWatcherInterface, nullptr, kWatcherPath, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, onHostSignal, this, nullptr);

    // Asks the bus itself first. A property read sent to a name without an owner could make the
    // bus start a service for it.
    GVariant* owned = g_dbus_connection_call_sync(
        m_connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", kWatcherName), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NONE, kFirstAskMs, nullptr, nullptr);
    // Stays false when the call fails or times out, so no answer counts as no watcher.
    gboolean present = FALSE;
    if (owned) {
        g_variant_get(owned, "(b)", &present);
        g_variant_unref(owned);
    }
    bool host = false;
    if (present) {
        GVariant* reply = g_dbus_connection_call_sync(
            m_connection, kWatcherName, kWatcherPath, "org.freedesktop.DBus.Properties", "Get",
            g_variant_new("(ss)", kWatcherInterface, "IsStatusNotifierHostRegistered"),
            G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, kFirstAskMs, nullptr, nullptr);
        if (reply) {
            GVariant* value = nullptr;
            g_variant_get(reply, "(v)", &value);
            // The property arrives wrapped in a variant, so its type is checked before it is read
            // as a boolean.
            host = value && g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) &&
                   g_variant_get_boolean(value);
            if (value) g_variant_unref(value);
            g_variant_unref(reply);
        }
    }
    // Assigned directly and not through set(), so the callback does not run while its owner is
    // still constructing the watch. The owner reads hostAvailable() afterwards.
    m_watcherPresent = present;
    m_hostRegistered = host;
    trace(std::string("tray: status notifier ") + (!present ? "watcher absent"
                                                   : host   ? "host available"
                                                            : "watcher without a host"));
}

StatusNotifierWatch::~StatusNotifierWatch() {
    // Without a connection the constructor returned early, and there is no cancellable or
    // subscription to release.
    if (!m_connection) return;
    // A reply still on its way sees the cancellation and leaves this object alone.
    g_cancellable_cancel(m_cancel);
    g_object_unref(m_cancel);
    // After this the bus signals no longer reach callbacks that hold this pointer.
    g_dbus_connection_signal_unsubscribe(m_connection, m_ownerSubscription);
    g_dbus_connection_signal_unsubscribe(m_connection, m_hostSubscription);
    g_dbus_connection_close(m_connection, nullptr, nullptr, nullptr);
    g_object_unref(m_connection);
}

void StatusNotifierWatch::onNameOwnerChanged(GDBusConnection*, const gchar*, const gchar*,
                                             const gchar*, const gchar*, GVariant* parameters,
                                             gpointer data) {
    auto* self = static_cast<StatusNotifierWatch*>(data);
    const gchar* name = nullptr;
    const gchar* oldOwner = nullptr;
    const gchar* newOwner = nullptr;
    // The "&s" format borrows the strings from parameters, so they are not freed and must not be
    // kept.
    g_variant_get(parameters, "(&s&s&s)", &name, &oldOwner, &newOwner);
    if (std::strcmp(name, kWatcherName) != 0) return;
    trace(std::string("tray: status notifier watcher ") +
          (newOwner && *newOwner ? "appeared" : "gone"));
    // The bus reports a lost name with an empty new owner. A handover from one watcher straight to
    // another has both owners set and takes the path below: if a host was available, the callback
    // may fire for gone and again for available.
    if (!newOwner || !*newOwner) {
        self->set(false, false);
        return;
    }
    // A new watcher: whether a host is there yet it says itself.
    self->set(true, false);
    self->askHostRegistered();
}

void StatusNotifierWatch::onHostSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                       const gchar* signal, GVariant*, gpointer data) {
    auto* self = static_cast<StatusNotifierWatch*>(data);
    // The signal itself proves that the watcher is there, so both flags are set without asking.
    if (std::strcmp(signal, "StatusNotifierHostRegistered") == 0)
        self->set(true, true);
    else if (std::strcmp(signal, "StatusNotifierHostUnregistered") == 0)
        self->askHostRegistered();  // another host may still be there
}

// Does not block; the answer reaches set() through onHostProperty. The shared m_cancel lets the
// destructor disown a request still under way.
void StatusNotifierWatch::askHostRegistered() {
    g_dbus_connection_call(
        m_connection, kWatcherName, kWatcherPath, "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", kWatcherInterface, "IsStatusNotifierHostRegistered"),
        G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, -1, m_cancel, onHostProperty, this);
}

void StatusNotifierWatch::onHostProperty(GObject* source, GAsyncResult* result, gpointer data) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (!reply) {
        // Tested before data is used, because a cancelled call means that the object may already
        // be freed.
        bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        g_error_free(error);
        if (cancelled) return;  // the watch is gone
        auto* self = static_cast<StatusNotifierWatch*>(data);
        // Any other failure counts as no host. The watcher flag is passed on as it stands now,
        // since it may have changed after the request was sent.
        self->set(self->m_watcherPresent, false);
        return;
    }
    auto* self = static_cast<StatusNotifierWatch*>(data);
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    bool host = value && g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) &&
                g_variant_get_boolean(value);
    if (value) g_variant_unref(value);
    g_variant_unref(reply);
    self->set(self->m_watcherPresent, host);
}

void StatusNotifierWatch::set(bool watcherPresent, bool hostRegistered) {
    // Compares the combined answer and not the single flags: going from no watcher to a watcher
    // without a host is silent, and gaining the host then calls back once. Both flags are stored
    // before m_changed runs, so the callback reads the new state.
    bool before = hostAvailable();
    m_watcherPresent = watcherPresent;
    m_hostRegistered = hostRegistered;
    if (hostAvailable() == before) return;
    trace(std::string("tray: status notifier host ") + (hostAvailable() ? "available" : "gone"));
    if (m_changed) m_changed();
}

}  // namespace skyglass::platform::gtkbackend
