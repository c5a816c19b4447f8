#pragma once
// Text attributes of a device context (colour, background colour and mode), kept per HDC
// by the layer, so that a WM_CTLCOLOR* handler can set them on a control's DC and the
// control reads them when it paints.

#include "platform/win32/win32_types.h"

inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);

namespace skyglass::platform {
struct TextAttributes {
    COLORREF textColor = 0;           // black
    COLORREF backColor = 0x00FFFFFF;  // white
    int backMode = OPAQUE;
};
TextAttributes textAttributes(HDC hdc);
// Forgets the attributes of a DC that is gone.
void dropTextAttributes(HDC hdc);
}  // namespace skyglass::platform
