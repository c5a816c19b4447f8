/*
 * Turns icon and bitmap data, from files or from a resource lookup, into handles in the shared
 * object table, and names, draws and destroys the icons. LoadImageA gathers the bytes, then hands
 * them to makeIcon or bitmapFromBytes, which decode first and take the table's mutex only to
 * insert the finished object. That mutex is not recursive, so functions that lock it must not be
 * called while it is held. Names belong to icon objects, while labels are kept by name in a
 * separate map under the same mutex.
 */
#include "platform/gdi/icons.h"

#include <map>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/gdi/gdi_object_table.h"
#include "platform/gdi/image_decoding.h"
#include "platform/win32/kernel_objects.h"
#include "platform/win32/paths.h"

namespace skyglass::platform::gdi {
namespace {

// The lookup has its own mutex, apart from the table's, so setting or copying it never waits for
// table work.
struct Lookup {
    std::mutex mutex;
    ResourceImageLookup lookup;
};
Lookup& resourceLookup() {
    // Allocated once and never destroyed, so it stays usable while other statics are torn down at
    // exit.
    static Lookup* l = new Lookup();
    return *l;
}

// Stretches to a square, each axis by its own factor: a 32 x 16 image asked for at 48 is scaled by
// 1.5 across and 3 down.
SurfacePtr scaled(const SurfacePtr& image, int size) {
    SurfacePtr out = makeSurface(size, size, true);
    if (!out) return nullptr;
    cairo_t* cr = cairo_create(out.get());
    // The scale must be set before the source, because cairo fixes a source to the coordinate
    // system in force when it is set.
    cairo_scale(cr, static_cast<double>(size) / surfaceWidth(image),
                static_cast<double>(size) / surfaceHeight(image));
    cairo_set_source_surface(cr, image.get(), 0, 0);
    // The filter belongs to the pattern that the line above created, so it cannot be set earlier.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_destroy(cr);
    return out;
}

// Picks the image nearest to `size` as the primary one. With `exactSize`, a nearest image of other
// dimensions gets a scaled copy, appended so the originals stay: a lone 32 pixel image asked for
// at 40 gives two images with primary 1. If scaling fails, the nearest one remains primary.
HICON makeIcon(std::vector<SurfacePtr> images, int size, bool exactSize) {
    if (images.empty()) return nullptr;
    auto icon = std::make_shared<IconObject>();
    icon->images = std::move(images);
    SurfacePtr best = icon->nearest(size);
    // The search compares surface pointers and has no bound of its own, so `nearest` must return
    // an element of `images`. The empty case has already returned above.
    std::size_t index = 0;
    while (icon->images[index] != best) ++index;
    icon->primary = index;
    if (exactSize && (surfaceWidth(best) != size || surfaceHeight(best) != size)) {
        // Asked for a size the file does not hold: scale the nearest one, as the platform does.
        if (SurfacePtr s = scaled(best, size)) {
            icon->images.push_back(std::move(s));
            icon->primary = icon->images.size() - 1;
        }
    }
    std::lock_guard lk(tableMutex());
    return toHandle<HICON>(insertObject(std::move(icon)));
}

std::span<const std::uint8_t> bytes(const void* data, std::size_t size) {
    if (!data) return {};
    return {static_cast<const std::uint8_t*>(data), size};
}

// Appends the whole file to `out` in chunks. A missing name, anything but a regular file, a read
// error and an empty file all give false; after a read error `out` may hold part of the data.
bool readFile(LPCSTR name, std::vector<std::uint8_t>* out) {
    if (!name || !*name) return false;
    std::error_code ec;
    auto path = resolvePath(name);
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::uint8_t buffer[16384];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        out->insert(out->end(), buffer, buffer + n);
    // Must be read before fclose, after which the stream is gone.
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok && !out->empty();
}

}  // namespace

std::string iconName(HICON icon) {
    std::lock_guard lk(tableMutex());
    auto object = findAs<IconObject>(icon, ObjectKind::Icon);
    return object ? object->name : std::string();
}

void setIconName(HICON icon, std::string name) {
    std::lock_guard lk(tableMutex());
    if (auto object = findAs<IconObject>(icon, ObjectKind::Icon)) object->name = std::move(name);
}

namespace {
std::map<std::string, std::string>& iconLabels() {
    static std::map<std::string, std::string> labels;  // guarded by tableMutex()
    return labels;
}
}  // namespace

// Labels are keyed by name, not by handle, so one may be set before its icon is loaded, and all
// icons of that name share it.
void setIconLabel(const std::string& name, std::string label) {
    std::lock_guard lk(tableMutex());
    iconLabels()[name] = std::move(label);
}

std::string iconLabel(HICON icon) {
    std::lock_guard lk(tableMutex());
    auto object = findAs<IconObject>(icon, ObjectKind::Icon);
    if (!object) return {};
    auto it = iconLabels().find(object->name);
    return it == iconLabels().end() ? std::string() : it->second;
}

std::string resourceNameText(LPCSTR name) {
    const auto value = reinterpret_cast<std::uintptr_t>(name);
    // A value below 65536 is a resource number, not an address, and must not be dereferenced: 101
    // becomes "101".
    return (value >> 16) == 0 ? std::to_string(value) : std::string(name);
}

// Never scales: the stored image nearest to the preferred size becomes primary at its own size.
// The icon gets no name here.
HICON iconFromBytes(const void* data, std::size_t size, int preferredSize) {
    return makeIcon(decodeIconImages(bytes(data, size)),
                    preferredSize > 0 ? preferredSize : kSystemIconSize, false);
}

HBITMAP bitmapFromBytes(const void* data, std::size_t size) {
    auto span = bytes(data, size);
    if (sniffFormat(span) != ImageFormat::Bmp) return nullptr;
    SurfacePtr image = decodeImage(span);
    if (!image) return nullptr;
    auto bitmap = std::make_shared<BitmapObject>();
    bitmap->dibSection = true;
    // Only an image with real transparency keeps its alpha surface. Any other is painted onto an
    // opaque one, like a compatible bitmap.
    if (hasTransparency(image)) {
        bitmap->surface = image;
    } else {
        bitmap->surface = makeSurface(surfaceWidth(image), surfaceHeight(image), false);
        if (!bitmap->surface) return nullptr;
        cairo_t* cr = cairo_create(bitmap->surface.get());
        cairo_set_source_surface(cr, image.get(), 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    std::lock_guard lk(tableMutex());
    return toHandle<HBITMAP>(insertObject(std::move(bitmap)));
}

void setResourceImageLookup(ResourceImageLookup lookup) {
    std::lock_guard lk(resourceLookup().mutex);
    resourceLookup().lookup = std::move(lookup);
}

}  // namespace skyglass::platform::gdi

using namespace skyglass::platform::gdi;

HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
    // `data` may point into this buffer, so the buffer has to live until decoding is done.
    std::vector<std::uint8_t> owned;
    std::span<const std::uint8_t> data;
    if (flags & LR_LOADFROMFILE) {
        if (!readFile(name, &owned)) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return nullptr;
        }
        data = owned;
    } else {
        ResourceImageLookup lookup;
        {
            std::lock_guard lk(resourceLookup().mutex);
            // The callback is copied under the lock and called after it is released, so it may run
            // long or set a new lookup without deadlock.
            lookup = resourceLookup().lookup;
        }
        if (!lookup) return nullptr;
        auto found = lookup(instance, name, type);
        data = {reinterpret_cast<const std::uint8_t*>(found.data()), found.size()};
    }
    if (data.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    HANDLE result = nullptr;
    if (type == IMAGE_ICON) {
        int size = cx > 0 ? cx : kSystemIconSize;
        // With cx 24 the icon is made exactly 24 x 24. With cx 0 the system size guides the
        // choice, but is enforced only with LR_DEFAULTSIZE.
        bool exact = cx > 0 || (flags & LR_DEFAULTSIZE) != 0;
        (void)cy;  // icons are square here
        result = makeIcon(decodeIconImages(data), size, exact);
        // Naming takes the table's mutex again, which works because makeIcon has already released
        // it.
        if (result)
            setIconName(static_cast<HICON>(result), (flags & LR_LOADFROMFILE)
                                                        ? "file:" + std::string(name)
                                                        : resourceNameText(name));
    } else if (type == IMAGE_BITMAP) {
        result = bitmapFromBytes(data.data(), data.size());
    }
    // Also reached for a type that is neither icon nor bitmap.
    if (!result) SetLastError(ERROR_BAD_FORMAT);
    return result;
}

BOOL DestroyIcon(HICON icon) {
    std::lock_guard lk(tableMutex());
    if (!findAs<IconObject>(icon, ObjectKind::Icon)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Drops the table's reference only; a DrawIcon already under way holds its own reference to
    // the image and can finish.
    eraseObject(reinterpret_cast<std::uintptr_t>(icon));
    return TRUE;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) {
    SurfacePtr image;
    SurfacePtr target;
    {
        std::lock_guard lk(tableMutex());
        auto i = findAs<IconObject>(icon, ObjectKind::Icon);
        auto dc = findAs<DcObject>(hdc, ObjectKind::Dc);
        if (!i || !dc) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        image = i->nearest(0);
        target = dc->target();
    }
    // A valid DC may still have no surface to draw on; that gives FALSE without setting the last
    // error.
    if (!image || !target) return FALSE;
    cairo_t* cr = cairo_create(target.get());
    // Places the image's top left corner at (x, y). It is painted at its own size and blended by
    // its alpha.
    cairo_set_source_surface(cr, image.get(), x, y);
    cairo_paint(cr);
    cairo_destroy(cr);
    return TRUE;
}
