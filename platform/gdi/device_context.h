#pragma once
// Device contexts: a memory DC draws on the bitmap selected into it; a window DC draws on
// the window's own surface (see surfaces.h).
//
// Contract: CreateCompatibleDC gives a memory DC holding a 1 x 1 stock bitmap;
// SelectObject puts a bitmap or brush into it and returns the one it held (null on a bad
// handle or kind). DeleteDC releases the DC, not the objects selected into it. BitBlt and
// FillRect clip to the destination surface and return FALSE on a bad handle.
// Whatever a layer above keeps per DC (text colours and modes) it drops through the
// deleted-DC hook, which DeleteDC (and so ReleaseDC and EndPaint) calls.

#include <functional>

#include "platform/gdi/gdi_objects.h"
#include "platform/win32/win32_types.h"

inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr DWORD PATCOPY = 0x00F00021;
inline constexpr DWORD BLACKNESS = 0x00000042;
inline constexpr DWORD WHITENESS = 0x00FF0062;

inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int PLANES = 14;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;

// The screen's resolution: 96 logical pixels per inch, both ways.
inline constexpr int kLogicalPixelsPerInch = 96;

HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);

namespace skyglass::platform::gdi {
// Called with each DC that DeleteDC released, outside the object table's lock. One hook;
// a later call replaces it.
void setDcDeletedHook(std::function<void(HDC)> hook);
}  // namespace skyglass::platform::gdi
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC hdc, UINT kind);
BOOL BitBlt(HDC dest, int x, int y, int cx, int cy, HDC src, int xSrc, int ySrc, DWORD rop);
// Fills the rectangle (right and bottom excluded). The brush may also be a system colour
// index plus one, as the platform allows.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
int GetDeviceCaps(HDC hdc, int index);

inline constexpr UINT OBJ_BRUSH = 2;
inline constexpr UINT OBJ_BITMAP = 7;

// number * numerator / denominator with 64-bit intermediate, rounded half away from zero;
// -1 when denominator is 0 or the result does not fit.
int MulDiv(int number, int numerator, int denominator);
