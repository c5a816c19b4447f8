/*
 * Copies pixels out of bitmaps, DCs, icons and windows, and keeps one surface per window for its
 * DCs to draw on. The readers look up a surface under tableMutex() and take the snapshot after
 * letting the lock go. GetDC settles the client size, then windowDC reuses or replaces the
 * window's surface and registers a DC on it.
 */
#include "platform/gdi/surfaces.h"

#include <algorithm>
#include <map>

#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_object_table.h"

namespace skyglass::platform::gdi {
namespace {

struct Windows {
    std::map<HWND, SurfacePtr> surfaces;  // under tableMutex()
    // Guards sizeProvider alone; the surfaces have the table's lock.
    std::mutex providerMutex;
    std::function<bool(HWND, SIZE*)> sizeProvider;
};
Windows& windows() {
    static Windows* w = new Windows();
    return *w;
}

}  // namespace

Pixels bitmapPixels(HBITMAP bitmap) {
    SurfacePtr surface;
    {
        std::lock_guard lk(tableMutex());
        auto b = findAs<BitmapObject>(bitmap, ObjectKind::Bitmap);
        if (b) surface = b->surface;
    }
    return snapshot(surface);
}

Pixels dcPixels(HDC hdc) {
    SurfacePtr surface;
    {
        std::lock_guard lk(tableMutex());
        auto dc = findAs<DcObject>(hdc, ObjectKind::Dc);
        if (dc) surface = dc->target();
    }
    return snapshot(surface);
}

Pixels iconPixels(HICON icon, int preferredSize) {
    SurfacePtr surface;
    {
        std::lock_guard lk(tableMutex());
        auto i = findAs<IconObject>(icon, ObjectKind::Icon);
        if (i) surface = i->nearest(preferredSize);
    }
    return snapshot(surface);
}

HDC windowDC(HWND hwnd, int width, int height) {
    if (!hwnd) return nullptr;
    // A surface has at least one pixel each way, so the 0x0 that GetDC passes for an unknown
    // window becomes 1x1.
    width = std::max(width, 1);
    height = std::max(height, 1);
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    std::lock_guard lk(tableMutex());
    // Adds an empty entry for a new window. Being a reference, it also puts a replacement surface
    // straight into the map.
    auto& surface = windows().surfaces[hwnd];
    if (!surface || surfaceWidth(surface) != width || surfaceHeight(surface) != height) {
        surface = makeSurface(width, height, false);
        if (!surface) return nullptr;
        cairo_t* cr = cairo_create(surface.get());
        setSourceColor(cr, face);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    auto dc = std::make_shared<DcObject>();
    dc->window = hwnd;
    // The DC shares the surface, so a DC made before a resize goes on drawing on the old one.
    dc->windowSurface = surface;
    return toHandle<HDC>(insertObject(std::move(dc)));
}

Pixels windowPixels(HWND hwnd) {
    SurfacePtr surface;
    {
        std::lock_guard lk(tableMutex());
        auto it = windows().surfaces.find(hwnd);
        if (it != windows().surfaces.end()) surface = it->second;
    }
    return snapshot(surface);
}

void forgetWindowSurface(HWND hwnd) {
    std::lock_guard lk(tableMutex());
    windows().surfaces.erase(hwnd);
}

void setClientSizeProvider(std::function<bool(HWND, SIZE*)> provider) {
    std::lock_guard lk(windows().providerMutex);
    windows().sizeProvider = std::move(provider);
}

}  // namespace skyglass::platform::gdi

using namespace skyglass::platform::gdi;

HDC GetDC(HWND hwnd) {
    std::function<bool(HWND, SIZE*)> provider;
    {
        std::lock_guard lk(windows().providerMutex);
        // Copied so that the provider runs with no lock held and may itself call functions that
        // take these locks.
        provider = windows().sizeProvider;
    }
    SIZE size{0, 0};
    if (!provider || !provider(hwnd, &size)) {
        std::lock_guard lk(tableMutex());
        auto it = windows().surfaces.find(hwnd);
        if (it != windows().surfaces.end()) {
            size.cx = surfaceWidth(it->second);
            size.cy = surfaceHeight(it->second);
        }
    }
    return windowDC(hwnd, size.cx, size.cy);
}

int ReleaseDC(HWND, HDC hdc) {
    return DeleteDC(hdc) ? 1 : 0;
}
