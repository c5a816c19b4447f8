/*
 * Drives a static control's text, bitmap and icon through window messages, and routes owner
 * drawing from the base class hook to the virtual DrawItem.
 */
#include "platform/afx/cstatic.h"

using namespace skyglass::platform;

BOOL CStatic::Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("Static", text, style, rect, parent, id);
}

HBITMAP CStatic::SetBitmap(HBITMAP bitmap) {
    // Returns the bitmap shown before, or null, so the caller can decide what becomes of it.
    return reinterpret_cast<HBITMAP>(
        SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
}

HBITMAP CStatic::GetBitmap() const {
    return reinterpret_cast<HBITMAP>(SendMessage(STM_GETIMAGE, IMAGE_BITMAP, 0));
}

HICON CStatic::SetIcon(HICON icon) {
    return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(icon), 0));
}

HICON CStatic::GetIcon() const {
    return reinterpret_cast<HICON>(SendMessage(STM_GETICON, 0, 0));
}

// Does nothing by default; a derived class overrides it to paint.
void CStatic::DrawItem(LPDRAWITEMSTRUCT) {}

void CStatic::drawOwnItem(UINT controlType, DRAWITEMSTRUCT* item) {
    // Requests for other control types are ignored.
    if (controlType == ODT_STATIC) DrawItem(item);
}
