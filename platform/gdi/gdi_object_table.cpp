/*
 * Maps handle values to shared GDI objects and supplies the cairo surface, brush and pixel helpers
 * that work on them. The insert, find, erase and objectCount functions take no lock: callers hold
 * tableMutex() around them, while liveObjectCount and makeSystemBrush lock it themselves and must
 * be called without it. Objects are reference counted, so erasing a handle ends its lookup but not
 * the life of an object still held elsewhere, such as a brush selected into a DC.
 */
#include "platform/gdi/gdi_object_table.h"

#include <algorithm>
#include <map>

#include "platform/gdi/surfaces.h"

namespace skyglass::platform::gdi {
namespace {
struct Table {
    std::mutex mutex;
    std::map<std::uintptr_t, std::shared_ptr<GdiObject>> objects;
    std::uintptr_t next = 0x10000;  // above the "system colour + 1" brush values
};
Table& table() {
    static Table* t = new Table();  // never destroyed: threads may draw during exit
    return *t;
}
// Caps a surface at 16384 * 16384 * 4 bytes, which is 1 GiB.
constexpr int kMaxSide = 16384;
}  // namespace

// Takes ownership at once, destroying the surface on failure. cairo reports a failed creation by
// an error surface, not by null, hence the status test.
SurfacePtr adoptSurface(cairo_surface_t* surface) {
    if (!surface) return nullptr;
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return SurfacePtr(surface, cairo_surface_destroy);
}

SurfacePtr makeSurface(int width, int height, bool alpha) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
    // Fresh image surfaces are zero-filled by cairo.
    return adoptSurface(cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24,
                                                   width, height));
}

int surfaceWidth(const SurfacePtr& s) {
    return s ? cairo_image_surface_get_width(s.get()) : 0;
}
int surfaceHeight(const SurfacePtr& s) {
    return s ? cairo_image_surface_get_height(s.get()) : 0;
}

// Looks the system colour up at each call, so a brush follows SetSysColors without being rebuilt.
COLORREF BrushObject::currentColor() const {
    COLORREF c = color;
    if (systemIndex >= 0) systemColor(systemIndex, &c);
    return c;
}

SurfacePtr IconObject::nearest(int size) const {
    if (images.empty()) return nullptr;
    if (size <= 0) return images[primary < images.size() ? primary : 0];
    SurfacePtr best;
    int bestScore = 0;
    for (const auto& image : images) {
        int side = std::max(surfaceWidth(image), surfaceHeight(image));
        // Prefer the exact size, then the nearest larger one (scaled down), then smaller.
        int score = side == size ? 0 : side > size ? side - size : 100000 + (size - side);
        // For size 24 and images of 16, 32 and 48 the scores are 100008, 8 and 24, so 32 wins. The
        // 100000 keeps a smaller image behind a larger one, and < keeps the earlier image on a
        // tie.
        if (!best || score < bestScore) {
            best = image;
            bestScore = score;
        }
    }
    return best;
}

std::mutex& tableMutex() {
    return table().mutex;
}

std::uintptr_t insertObject(std::shared_ptr<GdiObject> object) {
    auto& t = table();
    // Ids only go up (0x10000, 0x10004, ...), so a stale handle finds nothing instead of a newer
    // object.
    std::uintptr_t id = t.next;
    t.next += 4;
    t.objects.emplace(id, std::move(object));
    return id;
}

std::shared_ptr<GdiObject> findObject(std::uintptr_t handle) {
    auto& t = table();
    auto it = t.objects.find(handle);
    return it == t.objects.end() ? nullptr : it->second;
}

bool eraseObject(std::uintptr_t handle) {
    return table().objects.erase(handle) != 0;
}

std::size_t objectCount() {
    std::size_t n = 0;
    for (const auto& [id, object] : table().objects)
        if (!object->stock) ++n;
    return n;
}

std::size_t liveObjectCount() {
    std::lock_guard lk(tableMutex());
    return objectCount();
}

HBRUSH makeSystemBrush(int index) {
    auto brush = std::make_shared<BrushObject>();
    brush->systemIndex = index;
    // Stock objects are left out of objectCount.
    brush->stock = true;
    std::lock_guard lk(tableMutex());
    return toHandle<HBRUSH>(insertObject(std::move(brush)));
}

void setSourceColor(cairo_t* cr, COLORREF color) {
    cairo_set_source_rgb(cr, GetRValue(color) / 255.0, GetGValue(color) / 255.0,
                         GetBValue(color) / 255.0);
}

Pixels snapshot(const SurfacePtr& surface) {
    Pixels p;
    if (!surface) return p;
    cairo_surface_flush(surface.get());
    cairo_surface_t* s = surface.get();
    p.width = cairo_image_surface_get_width(s);
    p.height = cairo_image_surface_get_height(s);
    // Rows are packed here, while cairo's own stride may be wider, so the copy steps through the
    // source by `stride`.
    p.stride = p.width * 4;
    bool opaque = cairo_image_surface_get_format(s) == CAIRO_FORMAT_RGB24;
    const unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    p.argb.resize(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height));
    for (int y = 0; y < p.height; ++y) {
        auto* row =
            reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < p.width; ++x) {
            std::uint32_t v = row[x];
            // RGB24 leaves the top byte undefined; setting it makes alphaAt report 255.
            if (opaque) v |= 0xFF000000u;
            p.argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) +
                   static_cast<std::size_t>(x)] = v;
        }
    }
    return p;
}

COLORREF Pixels::colorAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    std::uint32_t v = argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(x)];
    unsigned a = v >> 24;
    if (a == 0) return 0;
    // Stored channels are premultiplied by alpha, so this divides it out with rounding: c = 64 at
    // a = 128 gives (16320 + 64) / 128 = 128. The cap covers a channel larger than its alpha.
    auto un = [a](unsigned c) { return static_cast<BYTE>(std::min(255u, (c * 255 + a / 2) / a)); };
    return RGB(un((v >> 16) & 0xFF), un((v >> 8) & 0xFF), un(v & 0xFF));
}

std::uint8_t Pixels::alphaAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    return static_cast<std::uint8_t>(
        argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
             static_cast<std::size_t>(x)] >>
        24);
}

}  // namespace skyglass::platform::gdi
