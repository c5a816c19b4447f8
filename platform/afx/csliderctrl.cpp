/*
 * Drives a trackbar window through its messages, with position, range, ticks and step sizes held
 * by the control. Redraw flags are reduced to 1 or 0 before they are sent.
 */
#include "platform/afx/csliderctrl.h"

using namespace skyglass::platform;

BOOL CSliderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("msctls_trackbar32", nullptr, style, rect, parent, id);
}

int CSliderCtrl::GetPos() const {
    return static_cast<int>(SendMessage(TBM_GETPOS));
}

void CSliderCtrl::SetPos(int pos) {
    // TRUE makes the control redraw, so the thumb is seen to move at once.
    SendMessage(TBM_SETPOS, TRUE, pos);
}

void CSliderCtrl::SetRange(int minimum, int maximum, BOOL redraw) {
    // The limits share one parameter at 16 bits each: 70000 would arrive as 4464. SetRangeMin and
    // SetRangeMax send a full int.
    SendMessage(TBM_SETRANGE, redraw ? 1 : 0,
                MAKELPARAM(static_cast<WORD>(minimum), static_cast<WORD>(maximum)));
}

void CSliderCtrl::GetRange(int& minimum, int& maximum) const {
    // The limits come from two separate messages, not from one snapshot.
    minimum = GetRangeMin();
    maximum = GetRangeMax();
}

int CSliderCtrl::GetRangeMin() const {
    return static_cast<int>(SendMessage(TBM_GETRANGEMIN));
}

int CSliderCtrl::GetRangeMax() const {
    return static_cast<int>(SendMessage(TBM_GETRANGEMAX));
}

void CSliderCtrl::SetRangeMin(int minimum, BOOL redraw) {
    SendMessage(TBM_SETRANGEMIN, redraw ? 1 : 0, minimum);
}

void CSliderCtrl::SetRangeMax(int maximum, BOOL redraw) {
    SendMessage(TBM_SETRANGEMAX, redraw ? 1 : 0, maximum);
}

void CSliderCtrl::SetTicFreq(int frequency) {
    // The frequency takes effect on controls created with the TBS_AUTOTICKS style; SetTic places
    // single ticks instead.
    SendMessage(TBM_SETTICFREQ, static_cast<WPARAM>(frequency));
}

BOOL CSliderCtrl::SetTic(int position) {
    return static_cast<BOOL>(SendMessage(TBM_SETTIC, 0, position));
}

void CSliderCtrl::ClearTics(BOOL redraw) {
    SendMessage(TBM_CLEARTICS, redraw ? 1 : 0);
}

int CSliderCtrl::GetNumTics() const {
    return static_cast<int>(SendMessage(TBM_GETNUMTICS));
}

int CSliderCtrl::SetPageSize(int size) {
    // Returns the previous page size, so a caller can restore it later. SetLineSize works the same
    // way.
    return static_cast<int>(SendMessage(TBM_SETPAGESIZE, 0, size));
}

int CSliderCtrl::GetPageSize() const {
    return static_cast<int>(SendMessage(TBM_GETPAGESIZE));
}

int CSliderCtrl::SetLineSize(int size) {
    return static_cast<int>(SendMessage(TBM_SETLINESIZE, 0, size));
}

int CSliderCtrl::GetLineSize() const {
    return static_cast<int>(SendMessage(TBM_GETLINESIZE));
}
