#pragma once
// A person's actions on windows, as a backend or the automation hands them to the layer.
// Each is posted to the window's thread like real input, so it is handled by whatever
// loop runs there (the application's, a modal dialog's, a program's own pump) and in
// order with the other messages.
//
// A PersonAction reaches the window's procedure as kWmPersonAction (wParam names the
// action, see personAction()). The control's class procedure turns it into the
// platform's messages and notifications, as the platform's control would for that
// click or key; so the rules of each control (limits, checks, which changes notify)
// live in one place for every backend. An action on a window that is hidden or disabled,
// or under a hidden or disabled parent, is refused by postPersonAction.
//
// Keys go to the focus window of the thread (or the given window) as WM_KEYDOWN,
// WM_CHAR (for characters) and WM_KEYUP, so the loops' dialog handling sees Enter and
// Escape.

#include <string>

#include "platform/win32/win32_types.h"
#include "platform/windowing/window_messages.h"

namespace skyglass::platform {

enum class PersonActionKind {
    Click,        // left click (buttons, check boxes, radios, statics with SS_NOTIFY)
    DoubleClick,  // left double-click on the window
    RightClick,
    Focus,           // moves the keyboard focus there (a click on an edit box...)
    Type,            // types `text` into the window (edit boxes), character by character
    OpenList,        // opens a combo box's list
    Pick,            // picks entry `index` (combo list entry, tab); opens the list first
    SelectRow,       // selects list row `index`
    DoubleClickRow,  // double-clicks list row `index` (selects it first)
    Drag,            // moves a slider's thumb to `value` (tracking)
    Release,         // lets a slider's thumb go (end of tracking)
    Custom,          // anything a control defines for itself (`text` names it)
};
const char* personActionName(PersonActionKind kind);

struct PersonAction {
    PersonActionKind kind = PersonActionKind::Click;
    int index = -1;
    int value = 0;
    std::string text;
    POINT point{};  // client coordinates where it matters
};

// Posts the action; false when the window is unknown or a person could not reach it.
bool postPersonAction(HWND hwnd, const PersonAction& action);
// The action of a kWmPersonAction being handled (wParam of the message); null when it is
// not (or no longer) known. Valid until the message's handling returns.
const PersonAction* personAction(WPARAM wParam);

// Keys to `target` (automation passes the focus window of the thread, else its active
// window). False for an unknown window.
bool postKey(HWND target, UINT virtualKey);
bool postChar(HWND target, char ch);

// The focus window of another thread (GetFocus is per thread); null if none.
HWND focusOfThread(DWORD threadId);
HWND activeWindowOfThread(DWORD threadId);

}  // namespace skyglass::platform
