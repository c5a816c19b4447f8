#pragma once
// The platform's slider ("msctls_trackbar32").
//
// Contract:
// - The range starts 0 to 100 and the position 0; SetRange (and SetRangeMin / Max) move
//   the position into the new range, SetPos keeps it inside. Line size 1, page size a
//   fifth of the range unless set. SetTicFreq sets the tic spacing (shown with
//   TBS_AUTOTICKS).
// - Every paint sends NM_CUSTOMDRAW to the parent, stage CDDS_PREPAINT first; an answer
//   with CDRF_NOTIFYITEMDRAW asks for the parts (tics, channel, thumb: CDDS_ITEMPREPAINT
//   with dwItemSpec TBCD_*), CDRF_NOTIFYPOSTPAINT for a CDDS_POSTPAINT at the end. A change
//   of position repaints the slider: from code when the loop next runs (SetPos with
//   redraw), from a person at once; so every position change is followed by a custom
//   draw.
// - A person dragging the thumb (Drag): the focus moves to the slider, the position
//   follows and the parent gets WM_HSCROLL (WM_VSCROLL with TBS_VERT) with TB_THUMBTRACK
//   and the position at each move. Letting it go (Release): TB_THUMBPOSITION with the
//   position, then TB_ENDTRACK. Keys on the focused slider (arrows, Page Up / Down,
//   Home, End) move it with TB_LINEUP / TB_LINEDOWN / TB_PAGEUP / TB_PAGEDOWN / TB_TOP /
//   TB_BOTTOM, and releasing the key sends TB_ENDTRACK. The scroll message's lParam is
//   the slider's window; SetPos from code sends no scroll message.

#include "platform/controls/custom_draw.h"
#include "platform/windowing/message_queue.h"
#include "platform/controls/standard_controls.h"
#include "platform/windowing/window_functions.h"

inline constexpr UINT TBM_GETPOS = WM_USER;
inline constexpr UINT TBM_GETRANGEMIN = WM_USER + 1;
inline constexpr UINT TBM_GETRANGEMAX = WM_USER + 2;
inline constexpr UINT TBM_GETTIC = WM_USER + 3;
inline constexpr UINT TBM_SETTIC = WM_USER + 4;
inline constexpr UINT TBM_SETPOS = WM_USER + 5;
inline constexpr UINT TBM_SETRANGE = WM_USER + 6;
inline constexpr UINT TBM_SETRANGEMIN = WM_USER + 7;
inline constexpr UINT TBM_SETRANGEMAX = WM_USER + 8;
inline constexpr UINT TBM_CLEARTICS = WM_USER + 9;
inline constexpr UINT TBM_GETNUMTICS = WM_USER + 16;
inline constexpr UINT TBM_SETTICFREQ = WM_USER + 20;
inline constexpr UINT TBM_SETPAGESIZE = WM_USER + 21;
inline constexpr UINT TBM_GETPAGESIZE = WM_USER + 22;
inline constexpr UINT TBM_SETLINESIZE = WM_USER + 23;
inline constexpr UINT TBM_GETLINESIZE = WM_USER + 24;

inline constexpr DWORD TBS_AUTOTICKS = 0x0001;
inline constexpr DWORD TBS_VERT = 0x0002;
inline constexpr DWORD TBS_HORZ = 0x0000;
inline constexpr DWORD TBS_TOP = 0x0004;
inline constexpr DWORD TBS_BOTH = 0x0008;
inline constexpr DWORD TBS_NOTICKS = 0x0010;
inline constexpr DWORD TBS_NOTHUMB = 0x0080;

inline constexpr UINT TB_LINEUP = 0;
inline constexpr UINT TB_LINEDOWN = 1;
inline constexpr UINT TB_PAGEUP = 2;
inline constexpr UINT TB_PAGEDOWN = 3;
inline constexpr UINT TB_THUMBPOSITION = 4;
inline constexpr UINT TB_THUMBTRACK = 5;
inline constexpr UINT TB_TOP = 6;
inline constexpr UINT TB_BOTTOM = 7;
inline constexpr UINT TB_ENDTRACK = 8;

inline constexpr DWORD_PTR TBCD_TICS = 0x0001;
inline constexpr DWORD_PTR TBCD_THUMB = 0x0002;
inline constexpr DWORD_PTR TBCD_CHANNEL = 0x0003;

namespace skyglass::platform {

class SliderState : public ControlState {
  public:
    int low = 0, high = 100;
    int position = 0;
    int lineSize = 1;
    int pageSize = -1;  // -1: a fifth of the range
    int ticFrequency = 1;
    std::vector<int> tics;     // set with SetTic
    bool tracking = false;     // a person holds the thumb
    bool keyHeld = false;      // a key moved it and is not yet released
    unsigned customDraws = 0;  // paint passes that sent NM_CUSTOMDRAW
    int page() const;
    void describe(ControlDescription& out) const override;
};
const SliderState* sliderState(HWND hwnd);

LRESULT sliderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace skyglass::platform
