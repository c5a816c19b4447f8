#pragma once
// What the class framework (platform/afx) needs of the window manager beyond its public
// functions: attaching its objects to windows, the message being handled, and dialogs made
// for an object. The rest of the manager's inside (window_internal.h) stays its own.

#include "platform/win32/win32_types.h"
#include "platform/windowing/dialog_template.h"
#include "platform/windowing/window_object.h"

namespace skyglass::platform {

// Attaches or detaches a framework object for message routing.
void setWindowObject(HWND hwnd, WindowObject* object);

// The message being handled on this thread (for CWnd::Default); pushed by deliverMessage.
const MSG* currentMessage();

// Dialog creation from a template: the dialog window (attached to `object` when given),
// its controls, WM_INITDIALOG (with `initParam`) and the initial focus; shown when the
// template says WS_VISIBLE unless `hidden`. Null on failure (nothing left behind).
HWND createDialogWindow(const DialogTemplate& dialog, HWND parentOrOwner, WindowObject* object,
                        LPARAM initParam, bool hidden);

}  // namespace skyglass::platform
