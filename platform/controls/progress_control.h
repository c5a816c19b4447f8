#pragma once
// The platform's progress bar ("msctls_progress32").
//
// Contract:
// - The range starts 0 to 100, the step 10, the position 0. SetRange takes 16-bit
//   bounds, SetRange32 32-bit ones; a new range moves the position into it. SetPos and
//   OffsetPos keep the position inside the range and return the previous one.
// - StepIt adds the step and returns the previous position. Passing the top of the range
//   wraps to the bottom (and passing the bottom with a negative step wraps to the top),
//   so a bar stepped on and on fills, starts again from the beginning, and fills again.
// - SetBarColor (PBM_SETBARCOLOR) and SetBkColor set the colours (CLR_DEFAULT: the
//   system's) and return the previous ones. The bar sends no notifications.

#include "platform/windowing/message_queue.h"
#include "platform/controls/standard_controls.h"
#include "platform/windowing/window_functions.h"

inline constexpr UINT PBM_SETRANGE = WM_USER + 1;
inline constexpr UINT PBM_SETPOS = WM_USER + 2;
inline constexpr UINT PBM_DELTAPOS = WM_USER + 3;
inline constexpr UINT PBM_SETSTEP = WM_USER + 4;
inline constexpr UINT PBM_STEPIT = WM_USER + 5;
inline constexpr UINT PBM_SETRANGE32 = WM_USER + 6;
inline constexpr UINT PBM_GETRANGE = WM_USER + 7;
inline constexpr UINT PBM_GETPOS = WM_USER + 8;
inline constexpr UINT PBM_SETBARCOLOR = WM_USER + 9;
inline constexpr UINT PBM_SETBKCOLOR = 0x2001;  // CCM_SETBKCOLOR

inline constexpr DWORD PBS_SMOOTH = 0x01;
inline constexpr DWORD PBS_VERTICAL = 0x04;

inline constexpr COLORREF CLR_DEFAULT = 0xFF000000;

struct PBRANGE {
    int iLow;
    int iHigh;
};

namespace skyglass::platform {

class ProgressState : public ControlState {
  public:
    int low = 0, high = 100;
    int position = 0;
    int step = 10;
    COLORREF barColor = CLR_DEFAULT;
    COLORREF backColor = CLR_DEFAULT;
    void describe(ControlDescription& out) const override;
};
const ProgressState* progressState(HWND hwnd);

LRESULT progressProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace skyglass::platform
