/*
 * Drives a progress bar window by sending it progress messages; range, position, step and colours
 * are held by the control. The setters that return a value pass on the control's reply, which is
 * the previous setting.
 */
#include "platform/afx/cprogressctrl.h"

using namespace skyglass::platform;

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("msctls_progress32", nullptr, style, rect, parent, id);
}

void CProgressCtrl::SetRange(short lower, short upper) {
    // Both limits are packed into one parameter at 16 bits each; use SetRange32 for wider values.
    SendMessage(PBM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(lower), static_cast<WORD>(upper)));
}

void CProgressCtrl::SetRange32(int lower, int upper) {
    // Widening through intptr_t keeps the sign, so a lower limit of -5 is still -5 at full
    // parameter width.
    SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(static_cast<std::intptr_t>(lower)), upper);
}

void CProgressCtrl::GetRange(int& lower, int& upper) const {
    PBRANGE range{};
    // The message's own result holds just one limit, so both are read from the structure.
    SendMessage(PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
    lower = range.iLow;
    upper = range.iHigh;
}

int CProgressCtrl::GetPos() const {
    return static_cast<int>(SendMessage(PBM_GETPOS));
}

int CProgressCtrl::SetPos(int pos) {
    return static_cast<int>(
        SendMessage(PBM_SETPOS, static_cast<WPARAM>(static_cast<std::intptr_t>(pos))));
}

int CProgressCtrl::OffsetPos(int pos) {
    return static_cast<int>(
        SendMessage(PBM_DELTAPOS, static_cast<WPARAM>(static_cast<std::intptr_t>(pos))));
}

int CProgressCtrl::SetStep(int step) {
    return static_cast<int>(
        SendMessage(PBM_SETSTEP, static_cast<WPARAM>(static_cast<std::intptr_t>(step))));
}

int CProgressCtrl::StepIt() {
    // Advances by the amount given to SetStep and returns the position before the move.
    return static_cast<int>(SendMessage(PBM_STEPIT));
}

COLORREF CProgressCtrl::SetBarColor(COLORREF color) {
    return static_cast<COLORREF>(SendMessage(PBM_SETBARCOLOR, 0, static_cast<LPARAM>(color)));
}

COLORREF CProgressCtrl::SetBkColor(COLORREF color) {
    return static_cast<COLORREF>(SendMessage(PBM_SETBKCOLOR, 0, static_cast<LPARAM>(color)));
}
