#pragma once
// One tray icon as a StatusNotifierItem: the icon a desktop's own panel draws from what
// we publish on the session bus (org.kde.StatusNotifierItem at /StatusNotifierItem).
//
// Contract: start() opens the item's own bus connection, takes the name
// "org.kde.StatusNotifierItem-<pid>-<n>", exports the item and asks the watcher to list
// it; false (with the reason) when any of that cannot be done at once. The watcher's
// answer comes later: `registered(true)` once it took the item, `registered(false)` when
// it refused. The picture is published as pixmaps (ARGB32, network byte order), the
// tooltip as the item's title and tooltip title; every change is
// announced (NewIcon, NewToolTip, NewTitle). The host's requests arrive as the
// handlers' calls with the host's screen position (0,0 when it gives none). Dropping
// the object closes the connection, so the item leaves every host at once.
// GUI thread only.

#include <functional>
#include <string>
#include <vector>

#include "platform/backends/gtk/gtk_headers.h"

namespace skyglass::platform::gtkbackend {

class StatusNotifierItem {
  public:
    struct Handlers {
        std::function<void(int x, int y)> activate;     // primary action (left click)
        std::function<void(int x, int y)> contextMenu;  // the item's menu is asked for
        std::function<void(int x, int y)> secondary;    // middle click (SecondaryActivate)
        std::function<void(bool accepted)> registered;  // the watcher's answer
    };

    StatusNotifierItem(std::string id, Handlers handlers);
    ~StatusNotifierItem();
    StatusNotifierItem(const StatusNotifierItem&) = delete;
    StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

    bool start(const std::string& busAddress, std::string* error);

    // The picture in the sizes given, one pixmap each (none: hosts then show the theme's
    // generic program icon). The pixbufs stay the caller's.
    void setPictures(const std::vector<GdkPixbuf*>& pictures);
    void setTip(const std::string& tip);
    const std::string& busName() const { return m_busName; }

  private:
    static void onMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                             const gchar*, GVariant*, GDBusMethodInvocation*, gpointer);
    static GVariant* onGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                   const gchar*, GError**, gpointer);
    static void onRegistered(GObject*, GAsyncResult*, gpointer);
    GVariant* pixmaps() const;
    GVariant* property(const gchar* name) const;
    void emit(const char* signal);

    std::string m_id;
    Handlers m_handlers;
    std::string m_busName;
    std::string m_tip;
    GVariant* m_pixmaps = nullptr;  // a(iiay), floating reference sunk
    bool m_hasPicture = false;
    GDBusConnection* m_connection = nullptr;
    GCancellable* m_cancel = nullptr;
    guint m_object = 0;
};

}  // namespace skyglass::platform::gtkbackend
