#pragma once
// Tray balloons as desktop notifications: org.freedesktop.Notifications.Notify over the
// session bus, each one replacing the previous one this program showed (replaces_id), so
// a flapping link leaves one notification on the desktop rather than a pile.
//
// GUI thread only. Texts that are not valid UTF-8 are made valid (U+FFFD), and the body
// is markup-escaped, as servers that speak body markup would otherwise read a network name
// such as "<b>" as markup. No server on the bus: the balloon is dropped (traced once).

#include <cstdint>
#include <string>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GObject GObject;
typedef struct _GAsyncResult GAsyncResult;

namespace skyglass::platform::gtkbackend {

class DesktopNotifications {
  public:
    DesktopNotifications() = default;
    ~DesktopNotifications();
    DesktopNotifications(const DesktopNotifications&) = delete;
    DesktopNotifications& operator=(const DesktopNotifications&) = delete;

    void show(const std::string& title, const std::string& text);

  private:
    static void onNotified(GObject* source, GAsyncResult* result, void* data);
    bool connect();

    GDBusConnection* m_connection = nullptr;
    bool m_tried = false;
    std::uint32_t m_lastId = 0;
    // Alive while a reply may still come (the reply handler checks it).
    struct Alive;
    Alive* m_alive = nullptr;
};

}  // namespace skyglass::platform::gtkbackend
