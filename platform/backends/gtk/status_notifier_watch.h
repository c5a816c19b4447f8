#pragma once
// Whether the desktop hosts StatusNotifierItems: a watcher (org.kde.StatusNotifierWatcher)
// owns its name on the session bus and says a host is registered with it.
//
// Contract: the constructor connects to the session bus (its own connection, never a
// bus started on demand) and asks the watcher once, waiting at most about a second, so
// that the tray's first icon goes the right way at once; after that it follows the
// watcher's name and its host signals and calls `changed` on the GUI thread whenever
// hostAvailable() turns. Without a session bus hostAvailable() is false for good.
// GUI thread only.

#include <functional>
#include <string>

#include "platform/backends/gtk/gtk_headers.h"

namespace skyglass::platform::gtkbackend {

class StatusNotifierWatch {
  public:
    explicit StatusNotifierWatch(std::function<void()> changed);
    ~StatusNotifierWatch();
    StatusNotifierWatch(const StatusNotifierWatch&) = delete;
    StatusNotifierWatch& operator=(const StatusNotifierWatch&) = delete;

    bool hostAvailable() const { return m_watcherPresent && m_hostRegistered; }
    // The session bus's address, for the items' own connections; empty without one.
    const std::string& busAddress() const { return m_address; }

    // The session bus address from the environment ($DBUS_SESSION_BUS_ADDRESS, else the
    // user's bus socket in $XDG_RUNTIME_DIR); empty when there is none. An address that
    // would start a bus ("autolaunch:") counts as none.
    static std::string sessionBusAddress();

    static constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
    static constexpr const char* kWatcherPath = "/StatusNotifierWatcher";

  private:
    static void onNameOwnerChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                   const gchar*, GVariant*, gpointer);
    static void onHostSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                             const gchar*, GVariant*, gpointer);
    static void onHostProperty(GObject*, GAsyncResult*, gpointer);
    void askHostRegistered();
    void set(bool watcherPresent, bool hostRegistered);

    std::function<void()> m_changed;
    std::string m_address;
    GDBusConnection* m_connection = nullptr;
    GCancellable* m_cancel = nullptr;
    guint m_ownerSubscription = 0;
    guint m_hostSubscription = 0;
    bool m_watcherPresent = false;
    bool m_hostRegistered = false;
};

}  // namespace skyglass::platform::gtkbackend
