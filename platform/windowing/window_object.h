#pragma once
// The object a window framework attaches to a window, as the window manager sees it.
//
// Contract: the window manager knows no framework class. A framework (platform/afx:
// CWnd) derives its window objects from WindowObject; the window manager routes the
// window's messages to the attached object, tells it when it is bound to a window and
// when the window is gone, and asks it the few things a control or a backend needs
// (owner drawing left to the control, whether the program paints the window itself).
// Every call comes on the window's thread.

#include <functional>
#include <memory>

#include "platform/win32/win32_types.h"
#include "platform/windowing/owner_draw.h"

namespace skyglass::platform {

class WindowObject {
  public:
    virtual ~WindowObject() = default;

    // A message for the window (the framework's WindowProc).
    virtual LRESULT routeMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // The object now stands for `hwnd` (null: for no window any more).
    virtual void bindWindow(HWND hwnd) = 0;
    // The window it was attached to is gone (after WM_NCDESTROY); the object may delete
    // itself here. Not called for stand-in objects.
    virtual void windowGone() = 0;
    // True when the object handles `message` itself (a program that paints its window).
    virtual bool handlesMessage(UINT message) const {
        (void)message;
        return false;
    }
    // Owner drawing that the parent left to the control of type `controlType` (ODT_*).
    virtual void drawOwnItem(UINT controlType, DRAWITEMSTRUCT* item) {
        (void)controlType;
        (void)item;
    }
};

// The object attached to a window, or null (unknown window, or none attached).
WindowObject* attachedObject(HWND hwnd);

// The stand-in object kept for a window without an attached one: the window's own until
// the window goes. `make` is called once, when the window has none yet. Null for an
// unknown window.
WindowObject* standInObject(HWND hwnd, const std::function<std::unique_ptr<WindowObject>()>& make);

}  // namespace skyglass::platform
