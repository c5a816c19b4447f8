/*
 * Turns calls into button messages to the window, which keeps the state; owner drawing comes back
 * the other way, from drawOwnItem to DrawItem.
 */
#include "platform/afx/cbutton.h"

using namespace skyglass::platform;

BOOL CButton::Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("Button", caption, style, rect, parent, id);
}

int CButton::GetCheck() const {
    return static_cast<int>(SendMessage(BM_GETCHECK));
}

void CButton::SetCheck(int check) {
    SendMessage(BM_SETCHECK, static_cast<WPARAM>(check));
}

UINT CButton::GetState() const {
    return static_cast<UINT>(SendMessage(BM_GETSTATE));
}

// Changes only the pushed look; the check mark stays as SetCheck left it.
void CButton::SetState(BOOL highlight) {
    SendMessage(BM_SETSTATE, highlight ? 1 : 0);
}

UINT CButton::GetButtonStyle() const {
    // Button styles sit in the low 16 bits: 0x50010003 gives 3, BS_AUTOCHECKBOX.
    return static_cast<UINT>(GetStyle() & 0xFFFF);
}

void CButton::SetButtonStyle(UINT style, BOOL redraw) {
    SendMessage(BM_SETSTYLE, style, redraw ? 1 : 0);
}

// Image type 0 is IMAGE_BITMAP, 1 an icon. The previous handle comes back, and freeing it is left
// to the caller.
HBITMAP CButton::SetBitmap(HBITMAP bitmap) {
    return reinterpret_cast<HBITMAP>(SendMessage(BM_SETIMAGE, 0, reinterpret_cast<LPARAM>(bitmap)));
}

HBITMAP CButton::GetBitmap() const {
    return reinterpret_cast<HBITMAP>(SendMessage(BM_GETIMAGE, 0, 0));
}

HICON CButton::SetIcon(HICON icon) {
    return reinterpret_cast<HICON>(SendMessage(BM_SETIMAGE, 1, reinterpret_cast<LPARAM>(icon)));
}

HICON CButton::GetIcon() const {
    return reinterpret_cast<HICON>(SendMessage(BM_GETIMAGE, 1, 0));
}

// Draws nothing unless a derived class overrides it.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

void CButton::drawOwnItem(UINT controlType, DRAWITEMSTRUCT* item) {
    if (controlType == ODT_BUTTON) DrawItem(item);
}
