#pragma once
// Reading pixels back, and the surfaces that stand for windows' client areas.
//
// Tests check drawing pixel by pixel through these; the GTK backend shows window surfaces
// and icons from them. A Pixels value is a copy taken at the time of the call.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/gdi/colors.h"
#include "platform/win32/win32_types.h"

namespace skyglass::platform::gdi {

struct Pixels {
    int width = 0;
    int height = 0;
    int stride = 0;  // bytes per row
    // Row-major, 0xAARRGGBB per pixel, alpha premultiplied (opaque surfaces have 0xFF).
    std::vector<std::uint32_t> argb;

    bool empty() const { return width <= 0 || height <= 0; }
    // The colour at x, y (alpha undone); 0 outside.
    COLORREF colorAt(int x, int y) const;
    std::uint8_t alphaAt(int x, int y) const;
};

// The pixels of a bitmap; empty for a bad handle.
Pixels bitmapPixels(HBITMAP bitmap);
// The pixels of the surface a DC draws on (its selected bitmap, or its window's surface).
Pixels dcPixels(HDC hdc);
// The pixels of an icon (the image nearest `preferredSize`, or the one the handle was
// made with when 0); empty for a bad handle.
Pixels iconPixels(HICON icon, int preferredSize = 0);

// Window surfaces. Each window has one, created or resized (cleared to the button face)
// when a DC is asked for with another size, forgotten with the window.
HDC windowDC(HWND hwnd, int width, int height);
Pixels windowPixels(HWND hwnd);
void forgetWindowSurface(HWND hwnd);

// Tells GetDC the client size of a window; the window framework installs it. Without
// it, or when it returns false, GetDC uses the surface the window already has (or 0x0).
void setClientSizeProvider(std::function<bool(HWND, SIZE*)> provider);

// Number of live bitmaps, brushes, DCs and icons (tests check that nothing leaks).
std::size_t liveObjectCount();

}  // namespace skyglass::platform::gdi

// A DC for the window's client area; release it with ReleaseDC.
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);
