#pragma once
// The layer's tray icons on the desktop, in the first of three ways it offers:
//
// 1. a StatusNotifierItem (status_notifier_item.h), when a watcher with a host is on the
//    session bus: the desktop's panel draws the icon (Plasma, GNOME with its AppIndicator
//    extension, Cinnamon, XFCE, waybar, ...);
// 2. else a GtkStatusIcon in the X11 system tray (XEmbed), when a tray host embeds it;
// 3. else a small stand-in window with the picture and tooltip.
// The choice is made again whenever the watcher or its host comes or goes, and an item
// the watcher refuses falls back to 2.
//
// A person's actions reach the icon's window as the callback message, as the original's
// tray sent them (wParam the icon's id, lParam the mouse message). On the XEmbed tray and
// the stand-in, one message per button event: WM_LBUTTONDOWN / WM_LBUTTONUP /
// WM_LBUTTONDBLCLK (the second press of a double-click) / WM_RBUTTONDOWN / WM_RBUTTONUP.
// A host's Activate (its click or double-click) arrives as a whole double-click, down, up,
// double-click, up (a second Activate within the double-click time is the same
// double-click and is dropped); its ContextMenu as a right click, down and up, with the
// host's position standing for the cursor's, so the program's own menu opens there.
// SecondaryActivate (the host's middle click) is a right click too, for hosts that draw
// only menus of their own and never send ContextMenu; Scroll does nothing.
//
// The layer's record is the whole state: the backend keeps only what shows it. GUI
// thread only.

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/backends/gtk/status_notifier_watch.h"
#include "platform/windowing/backend.h"

namespace skyglass::platform::gtkbackend {

class TrayIcons {
  public:
    TrayIcons();
    ~TrayIcons();
    TrayIcons(const TrayIcons&) = delete;
    TrayIcons& operator=(const TrayIcons&) = delete;

    void changed(TrayChange change, const TrayIconView& icon);
    // How long an icon may wait for a tray host before its stand-in shows.
    static constexpr unsigned kEmbedWaitMs = 1500;

    struct Entry;
    // Whether new and changed icons go to a StatusNotifierItem host now.
    bool itemHostAvailable() const;
    const std::string& busAddress() const;

  private:
    void hostsChanged();

    std::unique_ptr<StatusNotifierWatch> m_watch;
    std::map<std::pair<HWND, UINT>, std::unique_ptr<Entry>> m_icons;
};

}  // namespace skyglass::platform::gtkbackend
