#pragma once
// Drawing objects: bitmaps and brushes.
//
// Contract: a handle names its object until DeleteObject. Bitmaps are 32-bit colour
// surfaces (compatible bitmaps are opaque; device-independent sections loaded from files
// may carry alpha). A bitmap selected into a device context cannot be deleted
// (DeleteObject fails and leaves it). System brushes and stock objects ignore deletion.
// Every call is safe from any thread; drawing on one surface from two threads at once is
// the callers' to serialise.

#include "platform/gdi/colors.h"
#include "platform/win32/win32_types.h"

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};

inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;

// A colour bitmap of cx by cy pixels for drawing with `hdc` (null on failure, or when a
// side is not positive or beyond 16384). Its pixels start black.
HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy);
HBRUSH CreateSolidBrush(COLORREF color);
HGDIOBJ GetStockObject(int kind);
BOOL DeleteObject(HGDIOBJ object);
// Fills a BITMAP for a bitmap handle (returns its size in bytes), 0 for anything else.
int GetObjectA(HGDIOBJ object, int size, LPVOID out);

// Handles convert to HGDIOBJ and back as on the platform.
inline HGDIOBJ toGdiObject(HBITMAP h) {
    return reinterpret_cast<HGDIOBJ>(h);
}
inline HGDIOBJ toGdiObject(HBRUSH h) {
    return reinterpret_cast<HGDIOBJ>(h);
}
