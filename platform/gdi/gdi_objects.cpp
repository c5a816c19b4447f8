/*
 * Creates, describes and deletes the bitmaps and brushes that programs hold by handle. The two
 * Create calls build their object first and take tableMutex() just to insert it, and the id they
 * get back becomes the handle. Stock objects are made on first use under that lock and keep their
 * handles in statics. DeleteObject reads the stock flag and the selectedIn count before it removes
 * an entry.
 */
#include "platform/gdi/gdi_objects.h"

#include <array>
#include <cstring>

#include "platform/gdi/gdi_object_table.h"
#include "platform/win32/kernel_objects.h"

using namespace skyglass::platform::gdi;

namespace skyglass::platform::gdi {

// The 1 x 1 bitmap every memory DC starts with.
std::shared_ptr<BitmapObject> defaultBitmap(HGDIOBJ* handle) {
    // The caller's tableMutex() guards both statics; std::mutex is not recursive, so taking it
    // again here would deadlock.
    static std::shared_ptr<BitmapObject> bitmap;
    static HGDIOBJ id = nullptr;
    if (!bitmap) {
        bitmap = std::make_shared<BitmapObject>();
        bitmap->surface = makeSurface(1, 1, false);
        bitmap->stock = true;
        id = toHandle<HGDIOBJ>(insertObject(bitmap));
    }
    if (handle) *handle = id;
    return bitmap;
}

}  // namespace skyglass::platform::gdi

HBITMAP CreateCompatibleBitmap(HDC, int cx, int cy) {
    auto bitmap = std::make_shared<BitmapObject>();
    bitmap->surface = makeSurface(cx, cy, false);
    if (!bitmap->surface) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::lock_guard lk(tableMutex());
    return toHandle<HBITMAP>(insertObject(std::move(bitmap)));
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto brush = std::make_shared<BrushObject>();
    // Keeps the low three bytes alone: 0xFF112233 is stored as 0x00112233.
    brush->color = color & 0x00FFFFFF;
    std::lock_guard lk(tableMutex());
    return toHandle<HBRUSH>(insertObject(std::move(brush)));
}

HGDIOBJ GetStockObject(int kind) {
    static constexpr std::array<COLORREF, 5> kColors = {
        RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128), RGB(64, 64, 64), RGB(0, 0, 0)};
    static std::array<HGDIOBJ, 6> stock{};
    // This check keeps both array lookups in range. kColors has five entries for kinds 0 to 4, and
    // kind 5, NULL_BRUSH, takes the hollow branch without reading it.
    if (kind < WHITE_BRUSH || kind > NULL_BRUSH) return nullptr;
    std::lock_guard lk(tableMutex());
    auto& slot = stock[static_cast<std::size_t>(kind)];
    if (!slot) {
        auto brush = std::make_shared<BrushObject>();
        brush->stock = true;
        if (kind == NULL_BRUSH)
            brush->hollow = true;
        else
            brush->color = kColors[static_cast<std::size_t>(kind)];
        slot = toHandle<HGDIOBJ>(insertObject(std::move(brush)));
    }
    return slot;
}

BOOL DeleteObject(HGDIOBJ object) {
    std::lock_guard lk(tableMutex());
    auto found = findObject(reinterpret_cast<std::uintptr_t>(object));
    if (!found || (found->kind != ObjectKind::Bitmap && found->kind != ObjectKind::Brush)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (found->stock) return TRUE;
    if (found->kind == ObjectKind::Bitmap &&
        std::static_pointer_cast<BitmapObject>(found)->selectedIn > 0)
        return FALSE;  // still selected into a DC
    // Removes only the table's reference; a DC that still holds the brush through its shared_ptr
    // keeps it alive.
    eraseObject(reinterpret_cast<std::uintptr_t>(object));
    return TRUE;
}

int GetObjectA(HGDIOBJ object, int size, LPVOID out) {
    SurfacePtr surface;
    {
        std::lock_guard lk(tableMutex());
        auto bitmap = findAs<BitmapObject>(object, ObjectKind::Bitmap);
        if (!bitmap) return 0;
        surface = bitmap->surface;
    }
    // A null buffer asks for the size needed, but only after the handle has proved to be a bitmap.
    if (!out) return static_cast<int>(sizeof(BITMAP));
    if (size < static_cast<int>(sizeof(BITMAP))) return 0;
    BITMAP bm{};
    bm.bmWidth = surfaceWidth(surface);
    bm.bmHeight = surfaceHeight(surface);
    // Four bytes a pixel, so a bitmap 10 wide reports 40. bmType and bmBits stay zero from the
    // initialiser.
    bm.bmWidthBytes = bm.bmWidth * 4;
    bm.bmPlanes = 1;
    bm.bmBitsPixel = 32;
    std::memcpy(out, &bm, sizeof bm);
    return static_cast<int>(sizeof(BITMAP));
}
