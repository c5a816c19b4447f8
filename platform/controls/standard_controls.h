#pragma once
// The platform's standard controls: their window classes and what their procedures share.
//
// Contract:
// - registerStandardControls() registers "Static", "Button", "Edit", "ComboBox",
//   "SysListView32", "SysTabControl32", "msctls_progress32" and "msctls_trackbar32",
//   each with its procedure and its state (a ClassState of the control's header, read
//   with classState<T>); the class framework adds the objects that stand for them. The
//   framework's start-up (platform/afx/framework_start.h) calls it once, before it makes
//   its first window; a program of the window manager alone calls it itself.
// - Every control's state lives in its record and changes on the window's thread only;
//   whoever changes it tells the peer (aspect::kContent, kText for the window text).
// - Notifications go to the control's parent with SendMessageA, so they run inside the
//   call that caused them: WM_COMMAND (MAKEWPARAM(id, code), control) for BN_, EN_,
//   CBN_ and STN_ codes, WM_NOTIFY (id, NMHDR*) for NM_, LVN_ and TCN_ codes.

#include <string>

#include "platform/win32/text.h"
#include "platform/win32/win32_types.h"
#include "platform/windowing/owner_draw.h"
#include "platform/windowing/text_attributes.h"
#include "platform/windowing/window_messages.h"
#include "platform/windowing/window_record.h"

namespace skyglass::platform {

void registerStandardControls();

// The base of every standard control's state: the window it belongs to (set when the
// window is made), so that describe() can read the style.
class ControlState : public ClassState {
  public:
    HWND hwnd = nullptr;
    DWORD style() const;
};

// The state of kind S of a window, or null (unknown window or another kind). Use on the
// window's thread.
template <class S>
S* classState(HWND hwnd) {
    WindowRecord* r = windowRecord(hwnd);
    return r ? dynamic_cast<S*>(r->state.get()) : nullptr;
}

// The state of a standard control, remembering its window on first use (each control
// procedure starts with it).
template <class S>
S* controlStateOf(HWND hwnd) {
    S* s = classState<S>(hwnd);
    if (s && !s->hwnd) s->hwnd = hwnd;
    return s;
}

// Asks the parent for the colours of a paint with WM_CTLCOLOR* `message`: the brush to
// fill with (null when the parent gave none), the DC keeping the text attributes set.
HBRUSH askParentColors(HWND control, HDC dc, UINT message);

// Owner drawing: WM_DRAWITEM to the parent with a record for the whole client area;
// `itemState` adds ODS_* bits to those the layer knows (disabled, focus); `drawn` is
// filled with the record sent. True when the parent handled it (answered nonzero).
bool sendDrawItem(HWND control, UINT controlType, HDC dc, UINT itemState, DRAWITEMSTRUCT& drawn);

// WM_COMMAND with `code` from `control` to its parent; 0 without a parent.
LRESULT notifyParentCommand(HWND control, WORD code);
// WM_NOTIFY from `control` to its parent: fills hwndFrom and idFrom of `header` (the head
// of a larger record) and returns the parent's answer; 0 without a parent.
LRESULT notifyParent(HWND control, NMHDR& header);

// Pixels per average character of the control's dialog font (the dialog base units of
// the nearest dialog above it; 6 when none). Controls measure text with it: the layer
// keeps no font metrics, so text widths are estimates of fixed-width characters.
int averageCharWidth(HWND control);
// The client width of a control in pixels.
int clientWidth(HWND control);

// True when `hwnd` is the focus window of its thread.
bool isFocus(HWND hwnd);

// Moves the focus to a control a person clicked (controls take the focus on a click).
void focusOnClick(HWND control);

// Entries compare without regard to case with compareNoCase (platform/win32/text.h).

// The text of a pointer argument of a message (null gives an empty text).
inline std::string messageText(LPARAM lParam) {
    auto* s = reinterpret_cast<LPCSTR>(lParam);
    return s ? std::string(s) : std::string();
}

// Copies `text` into a caller's buffer of `size` bytes (at most size-1 bytes and a NUL);
// returns the number of bytes copied without the NUL.
int copyToBuffer(const std::string& text, LPSTR buffer, int size);

}  // namespace skyglass::platform
