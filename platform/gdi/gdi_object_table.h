#pragma once
// Internal: the table behind HBITMAP, HBRUSH, HDC and HICON handles, and the cairo
// surfaces the objects draw on. Not for the programs.
//
// Table operations and every change to a DC's selection take tableMutex(); drawing takes
// shared references to the surfaces under it and draws after letting go, so a surface
// outlives any draw that started on it.

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gdi/colors.h"
#include "platform/win32/win32_types.h"

namespace skyglass::platform::gdi {

using SurfacePtr = std::shared_ptr<cairo_surface_t>;
// Wraps a surface the caller created (takes its reference); null if it is in error.
SurfacePtr adoptSurface(cairo_surface_t* surface);
// A new opaque (RGB24) or alpha (ARGB32) surface cleared to 0; null on failure.
SurfacePtr makeSurface(int width, int height, bool alpha);
int surfaceWidth(const SurfacePtr& s);
int surfaceHeight(const SurfacePtr& s);

enum class ObjectKind { Bitmap, Brush, Dc, Icon };

struct GdiObject {
    explicit GdiObject(ObjectKind k) : kind(k) {}
    virtual ~GdiObject() = default;
    const ObjectKind kind;
    bool stock = false;  // deletion leaves it
};

struct BitmapObject final : GdiObject {
    BitmapObject() : GdiObject(ObjectKind::Bitmap) {}
    SurfacePtr surface;
    bool dibSection = false;
    int selectedIn = 0;  // DCs holding it
};

struct BrushObject final : GdiObject {
    BrushObject() : GdiObject(ObjectKind::Brush) {}
    COLORREF color = 0;
    int systemIndex = -1;  // a system colour brush follows the scheme
    bool hollow = false;
    COLORREF currentColor() const;
};

struct DcObject final : GdiObject {
    DcObject() : GdiObject(ObjectKind::Dc) {}
    std::shared_ptr<BitmapObject> bitmap;  // memory DC
    HGDIOBJ bitmapHandle = nullptr;
    std::shared_ptr<BrushObject> brush;
    HGDIOBJ brushHandle = nullptr;
    SurfacePtr windowSurface;  // window DC
    HWND window = nullptr;
    SurfacePtr target() const {
        return window ? windowSurface : bitmap ? bitmap->surface : nullptr;
    }
};

struct IconObject final : GdiObject {
    IconObject() : GdiObject(ObjectKind::Icon) {}
    std::vector<SurfacePtr> images;  // ARGB32
    std::size_t primary = 0;
    std::string name;  // where it came from, for people reading a trace (iconName)
    SurfacePtr nearest(int size) const;
};

std::mutex& tableMutex();
// All with tableMutex() held.
std::uintptr_t insertObject(std::shared_ptr<GdiObject> object);
std::shared_ptr<GdiObject> findObject(std::uintptr_t handle);
bool eraseObject(std::uintptr_t handle);
std::size_t objectCount();

template <class T>
std::shared_ptr<T> findAs(const void* handle, ObjectKind kind) {
    auto object = findObject(reinterpret_cast<std::uintptr_t>(handle));
    if (!object || object->kind != kind) return nullptr;
    return std::static_pointer_cast<T>(object);
}

template <class H>
H toHandle(std::uintptr_t id) {
    return reinterpret_cast<H>(id);
}

// The stock 1 x 1 bitmap of new memory DCs (tableMutex() held).
std::shared_ptr<BitmapObject> defaultBitmap(HGDIOBJ* handle);

// Colour scheme access for brushes (colors.cpp).
bool systemColor(int index, COLORREF* color);
HBRUSH makeSystemBrush(int index);

// Copies a surface's pixels out (flushes it first).
struct Pixels;
Pixels snapshot(const SurfacePtr& surface);

// Sets a cairo source colour from a COLORREF.
void setSourceColor(cairo_t* cr, COLORREF color);

}  // namespace skyglass::platform::gdi
