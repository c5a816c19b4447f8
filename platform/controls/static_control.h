#pragma once
// The platform's static control ("Static"): a text with its alignment, a sunken
// edge, a picture (bitmap or icon), a frame, or an area its owner paints.
//
// Contract:
// - The text is the window text (SetWindowText sends no notification). Alignment
//   (SS_LEFT, SS_CENTER, SS_RIGHT) and SS_SUNKEN are style bits the backend shows.
// - SS_BITMAP: STM_SETIMAGE (SetBitmap) shows the bitmap at the top left corner and sizes
//   the control to it, unless SS_CENTERIMAGE (then the bitmap is centred and the size
//   kept). The control does not own the bitmap: the caller deletes it after replacing it.
//   SS_ICON alike with STM_SETICON / SetIcon.
// - SS_OWNERDRAW: each paint sends WM_DRAWITEM (ODT_STATIC) to the parent; a parent that
//   does not handle it (answers 0) lets the control's own object draw (DrawItem).
// - Each paint asks the parent for colours with WM_CTLCOLORSTATIC and keeps the text
//   colour and background mode it set in the state, for backends to show.
// - A person's click gives STN_CLICKED (a double-click STN_DBLCLK) only with SS_NOTIFY.
//   A static never takes the focus.

#include "platform/windowing/message_queue.h"
#include "platform/windowing/owner_draw.h"
#include "platform/controls/standard_controls.h"
#include "platform/windowing/window_functions.h"

inline constexpr UINT STM_SETICON = 0x0170;
inline constexpr UINT STM_GETICON = 0x0171;
inline constexpr UINT STM_SETIMAGE = 0x0172;
inline constexpr UINT STM_GETIMAGE = 0x0173;
inline constexpr WORD STN_DBLCLK = 1;
inline constexpr DWORD SS_REALSIZECONTROL = 0x0040;

namespace skyglass::platform {

class StaticState : public ControlState {
  public:
    HBITMAP bitmap = nullptr;
    HICON icon = nullptr;
    COLORREF textColor = 0;  // as the parent's WM_CTLCOLORSTATIC left them
    bool transparent = false;
    unsigned paints = 0;  // paint passes (owner drawing included)
    void describe(ControlDescription& out) const override;
};
const StaticState* staticState(HWND hwnd);

LRESULT staticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace skyglass::platform
