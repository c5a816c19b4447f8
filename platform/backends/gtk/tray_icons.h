#pragma once
// The layer's tray icons in the desktop's notification area.
//
// Each icon is a GtkStatusIcon with the icon's picture and tooltip. A person's mouse
// buttons on it reach the icon's window as the callback message, one message per
// button event, as the original's tray sent them: wParam the icon's id, lParam
// WM_LBUTTONDOWN / WM_LBUTTONUP / WM_LBUTTONDBLCLK (the second press of a double-click)
// / WM_RBUTTONDOWN / WM_RBUTTONUP.
//
// When no tray host takes the icon (it is not embedded a short while after it was
// added, or its host goes away), a small stand-in window shows the picture and tooltip
// instead and takes the same mouse actions, so a program that lives in the tray stays
// usable on any desktop. The layer's record is the whole state: the backend keeps only
// the widgets that show it. GUI thread only.

#include <map>
#include <memory>
#include <utility>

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

  private:
    std::map<std::pair<HWND, UINT>, std::unique_ptr<Entry>> m_icons;
};

}  // namespace skyglass::platform::gtkbackend
