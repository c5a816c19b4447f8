/*
 * Keeps device contexts as objects in the shared handle table and paints on the cairo surface
 * behind each one. Selection changes which bitmap or brush a DC holds and keeps, in the bitmap, a
 * count of the DCs holding it. The drawing calls look up the target surface under the table's
 * mutex, release it, then paint through a shared pointer, so painting itself runs unlocked. That
 * mutex is not recursive, so helpers that lock it must be called with it free.
 */
#include "platform/gdi/device_context.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>

#include "platform/gdi/gdi_object_table.h"
#include "platform/win32/kernel_objects.h"

using namespace skyglass::platform::gdi;

namespace {

// Null for a bad handle. The returned pointer shares ownership, so the surface outlives a DeleteDC
// or a bitmap swap made on another thread once the lock is dropped.
SurfacePtr targetOf(HDC hdc) {
    std::lock_guard lk(tableMutex());
    auto dc = findAs<DcObject>(hdc, ObjectKind::Dc);
    return dc ? dc->target() : nullptr;
}

void fillSurface(const SurfacePtr& surface, int x, int y, int cx, int cy, COLORREF color) {
    cairo_t* cr = cairo_create(surface.get());
    // SOURCE replaces the pixels, alpha included, instead of blending, so a filled area ends up
    // fully opaque.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    setSourceColor(cr, color);
    cairo_rectangle(cr, x, y, cx, cy);
    cairo_fill(cr);
    cairo_destroy(cr);
}

}  // namespace

HDC CreateCompatibleDC(HDC) {
    auto dc = std::make_shared<DcObject>();
    std::lock_guard lk(tableMutex());
    dc->bitmap = defaultBitmap(&dc->bitmapHandle);
    dc->bitmap->selectedIn++;
    // Null stands for the white brush: SelectObject reports white as the previous one, and PATCOPY
    // paints white.
    dc->brushHandle = nullptr;
    return toHandle<HDC>(insertObject(std::move(dc)));
}

namespace {

struct DcDeletedHook {
    std::mutex mutex;
    std::function<void(HDC)> hook;
};
// Never destroyed, so a DC deleted during static destruction can still reach the mutex and the
// hook.
DcDeletedHook& dcDeletedHook() {
    static auto* hook = new DcDeletedHook();
    return *hook;
}

}  // namespace

void skyglass::platform::gdi::setDcDeletedHook(std::function<void(HDC)> hook) {
    std::lock_guard lk(dcDeletedHook().mutex);
    dcDeletedHook().hook = std::move(hook);
}

BOOL DeleteDC(HDC hdc) {
    {
        std::lock_guard lk(tableMutex());
        auto dc = findAs<DcObject>(hdc, ObjectKind::Dc);
        if (!dc) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        // Without this the bitmap would still count as held, and SelectObject would refuse to put
        // it into another DC.
        if (dc->bitmap) dc->bitmap->selectedIn--;
        eraseObject(reinterpret_cast<std::uintptr_t>(hdc));
    }
    // Copied out and called with neither lock held, so the hook may use GDI calls or replace
    // itself without deadlock. By then the handle no longer resolves and serves only as a key.
    std::function<void(HDC)> hook;
    {
        std::lock_guard lk(dcDeletedHook().mutex);
        hook = dcDeletedHook().hook;
    }
    if (hook) hook(hdc);
    return TRUE;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    HGDIOBJ white = GetStockObject(WHITE_BRUSH);  // what a new DC holds
    std::lock_guard lk(tableMutex());
    auto dc = findAs<DcObject>(hdc, ObjectKind::Dc);
    auto found = findObject(reinterpret_cast<std::uintptr_t>(object));
    if (!dc || !found) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (found->kind == ObjectKind::Bitmap) {
        auto bitmap = std::static_pointer_cast<BitmapObject>(found);
        if (dc->window) return nullptr;  // only memory DCs hold bitmaps
        // Selecting the bitmap already held must succeed; the count test below would refuse it, as
        // this DC itself keeps selectedIn above 0.
        if (bitmap == dc->bitmap) return object;
        // A bitmap can be in one DC at a time (the stock one in any number).
        if (!bitmap->stock && bitmap->selectedIn > 0) return nullptr;
        HGDIOBJ previous = dc->bitmapHandle;
        if (dc->bitmap) dc->bitmap->selectedIn--;
        dc->bitmap = std::move(bitmap);
        dc->bitmap->selectedIn++;
        dc->bitmapHandle = object;
        return previous;
    }
    if (found->kind == ObjectKind::Brush) {
        HGDIOBJ previous = dc->brushHandle ? dc->brushHandle : white;
        dc->brush = std::static_pointer_cast<BrushObject>(found);
        dc->brushHandle = object;
        return previous;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT kind) {
    std::lock_guard lk(tableMutex());
    auto dc = findAs<DcObject>(hdc, ObjectKind::Dc);
    if (!dc) return nullptr;
    if (kind == OBJ_BITMAP) return dc->bitmapHandle;
    if (kind == OBJ_BRUSH) return dc->brushHandle;
    return nullptr;
}

BOOL BitBlt(HDC dest, int x, int y, int cx, int cy, HDC src, int xSrc, int ySrc, DWORD rop) {
    SurfacePtr to = targetOf(dest);
    if (!to) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (cx <= 0 || cy <= 0) return TRUE;
    if (rop == BLACKNESS || rop == WHITENESS) {
        fillSurface(to, x, y, cx, cy, rop == BLACKNESS ? RGB(0, 0, 0) : RGB(255, 255, 255));
        return TRUE;
    }
    if (rop == PATCOPY) {
        COLORREF color = RGB(255, 255, 255);
        bool hollow = false;
        {
            std::lock_guard lk(tableMutex());
            auto dc = findAs<DcObject>(dest, ObjectKind::Dc);
            if (dc && dc->brush) {
                color = dc->brush->currentColor();
                hollow = dc->brush->hollow;
            }
        }
        if (!hollow) fillSurface(to, x, y, cx, cy, color);
        return TRUE;
    }
    if (rop != SRCCOPY) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    SurfacePtr from = targetOf(src);
    if (!from) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    cairo_surface_flush(from.get());
    SurfacePtr source = from;
    int sx = xSrc;
    int sy = ySrc;
    // Surfaces are compared, not DC handles, so two DCs sharing one surface take this path too.
    if (from == to) {
        // Overlapping copy within one surface: copy from a snapshot of it.
        source = makeSurface(surfaceWidth(from), surfaceHeight(from), true);
        if (!source) return FALSE;
        cairo_t* c = cairo_create(source.get());
        cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(c, from.get(), 0, 0);
        cairo_paint(c);
        cairo_destroy(c);
    }
    // Only the part that lies inside the source surface is copied.
    int left = std::max(x, x - sx);
    int top = std::max(y, y - sy);
    // With x = 10, cx = 20, xSrc = -3 and a source 8 wide, left is 13 and right is min(30, 21) =
    // 21: 8 pixels are copied across and the rest of the destination rectangle keeps what it had.
    int right = std::min(x + cx, x - sx + surfaceWidth(source));
    int bottom = std::min(y + cy, y - sy + surfaceHeight(source));
    if (right <= left || bottom <= top) return TRUE;
    cairo_t* cr = cairo_create(to.get());
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_rectangle(cr, left, top, right - left, bottom - top);
    cairo_set_source_surface(cr, source.get(), x - sx, y - sy);
    // Set after the source, because cairo_set_source_surface installs a new pattern with the
    // default filter.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_mark_dirty(to.get());
    return TRUE;
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    if (!rect) return 0;
    COLORREF color = 0;
    bool hollow = false;
    auto value = reinterpret_cast<std::uintptr_t>(brush);
    // A value of 16 means index 15, COLOR_BTNFACE. Table handles start at 0x10000, so the two
    // ranges cannot meet. Values 26 to 64 pass this test, but systemColor rejects them and the
    // call returns 0.
    if (value >= 1 && value <= 64) {
        if (!systemColor(static_cast<int>(value) - 1, &color)) return 0;
    } else {
        std::lock_guard lk(tableMutex());
        auto b = findAs<BrushObject>(brush, ObjectKind::Brush);
        if (!b) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        color = b->currentColor();
        hollow = b->hollow;
    }
    SurfacePtr to = targetOf(hdc);
    if (!to) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // An empty or reversed rectangle, like a hollow brush, paints nothing and still returns 1.
    if (!hollow && rect->right > rect->left && rect->bottom > rect->top)
        fillSurface(to, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
                    color);
    return 1;
}

// Only the two size queries depend on the DC; for a bad handle the null surface measures 0.
int GetDeviceCaps(HDC hdc, int index) {
    SurfacePtr target = targetOf(hdc);
    switch (index) {
        case LOGPIXELSX:
        case LOGPIXELSY:
            return kLogicalPixelsPerInch;
        case BITSPIXEL:
            return 32;
        case PLANES:
            return 1;
        case HORZRES:
            return surfaceWidth(target);
        case VERTRES:
            return surfaceHeight(target);
        default:
            return 0;
    }
}

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    long long product = static_cast<long long>(number) * numerator;
    long long d = denominator;
    // Round half away from zero.
    bool negative = (product < 0) != (d < 0);
    // Works on magnitudes, so adding half the divisor rounds away from zero for both signs: 7 * 1
    // / 2 gives (7 + 1) / 2 = 4, and -7 gives -4. The product of two ints is at most 2^62 in size,
    // so neither it nor the added half overflows.
    long long a = std::llabs(product);
    long long b = std::llabs(d);
    long long q = (a + b / 2) / b;
    long long result = negative ? -q : q;
    if (result > std::numeric_limits<int>::max() || result < std::numeric_limits<int>::min())
        return -1;
    return static_cast<int>(result);
}
