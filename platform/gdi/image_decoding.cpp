/*
 * Recognises picture formats by their first bytes and decodes them into premultiplied ARGB32 cairo
 * surfaces. decodeImage sends an icon file to decodeIconImages and everything else it recognises
 * to decodeWithPixbuf, then crops a GIF to its first image. Icon entries are decoded one by one,
 * plain 32-bit ones here and the rest through gdk-pixbuf. Before any data reaches that library,
 * headerSizeAcceptable checks the size its header announces, and the size-prepared signal checks
 * it again during loading. A picture that fails gives a null surface or is left out of the list.
 */
#include "platform/gdi/image_decoding.h"

#include <dlfcn.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <type_traits>
#include <vector>

namespace skyglass::platform::gdi {
namespace {

// Pictures beyond this many pixels are refused rather than allocated.
constexpr long long kMaxPixels = 4LL * 1024 * 1024;
// Both limits apply together: 4096 by 1024 is exactly kMaxPixels and passes, while 4096 by 1025 is
// refused although each side is allowed.
constexpr int kMaxSide = 4096;

// Reads little-endian whatever the host's byte order: 0x34 0x12 gives 0x1234. There is no bounds
// check, so callers first make sure that the bytes exist.
unsigned read16(std::span<const std::uint8_t> d, std::size_t at) {
    return static_cast<unsigned>(d[at]) | (static_cast<unsigned>(d[at + 1]) << 8);
}
std::uint32_t read32(std::span<const std::uint8_t> d, std::size_t at) {
    return static_cast<std::uint32_t>(read16(d, at)) |
           (static_cast<std::uint32_t>(read16(d, at + 2)) << 16);
}

// gdk-pixbuf (with GLib and GIO under it, some 2 MB resident) is loaded on the first
// picture that needs it: the tray's 32-bit icons are decoded here, so an idle program
// never maps it.
struct Pixbuf {
    // decltype does not evaluate its operand, so these pointers take their exact signatures from
    // the headers without a link-time need for the library.
    decltype(&gdk_pixbuf_loader_new_with_type) loaderNew;
    decltype(&gdk_pixbuf_loader_set_size) setSize;
    decltype(&gdk_pixbuf_loader_write) write;
    decltype(&gdk_pixbuf_loader_close) close;
    decltype(&gdk_pixbuf_loader_get_pixbuf) getPixbuf;
    decltype(&gdk_pixbuf_get_colorspace) colorspace;
    decltype(&gdk_pixbuf_get_bits_per_sample) bitsPerSample;
    decltype(&gdk_pixbuf_get_width) width;
    decltype(&gdk_pixbuf_get_height) height;
    decltype(&gdk_pixbuf_get_n_channels) channels;
    decltype(&gdk_pixbuf_get_has_alpha) hasAlpha;
    decltype(&gdk_pixbuf_read_pixels) readPixels;
    decltype(&gdk_pixbuf_get_rowstride) rowstride;
    decltype(&g_signal_connect_data) connect;
    decltype(&g_error_free) errorFree;
    decltype(&g_object_unref) unref;
};

// The library's functions, or null (said once on standard error) when it cannot be loaded.
const Pixbuf* pixbuf() {
    // One attempt is made for the whole process, and threads arriving meanwhile wait for it. A
    // failure is remembered too, so later calls return null without trying again.
    static std::once_flag once;
    static Pixbuf functions{};
    static bool loaded = false;
    std::call_once(once, [] {
        // The handle is not closed, which keeps the stored function pointers valid.
        void* handle = ::dlopen("libgdk_pixbuf-2.0.so.0", RTLD_NOW | RTLD_GLOBAL);
        if (!handle) {
            const char* why = ::dlerror();
            std::fprintf(stderr, "pictures: cannot load gdk-pixbuf: %s\n", why ? why : "");
            return;
        }
        bool all = true;
        // Casts each address to the type of its own slot. dlsym also searches the libraries that
        // the handle depends on, which is how the g_ functions are found. A single missing name
        // makes the whole table unusable.
        auto get = [&](auto& slot, const char* name) {
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(::dlsym(handle, name));
            all = all && slot != nullptr;
        };
        get(functions.loaderNew, "gdk_pixbuf_loader_new_with_type");
        get(functions.setSize, "gdk_pixbuf_loader_set_size");
        get(functions.write, "gdk_pixbuf_loader_write");
        get(functions.close, "gdk_pixbuf_loader_close");
        get(functions.getPixbuf, "gdk_pixbuf_loader_get_pixbuf");
        get(functions.colorspace, "gdk_pixbuf_get_colorspace");
        get(functions.bitsPerSample, "gdk_pixbuf_get_bits_per_sample");
        get(functions.width, "gdk_pixbuf_get_width");
        get(functions.height, "gdk_pixbuf_get_height");
        get(functions.channels, "gdk_pixbuf_get_n_channels");
        get(functions.hasAlpha, "gdk_pixbuf_get_has_alpha");
        get(functions.readPixels, "gdk_pixbuf_read_pixels");
        get(functions.rowstride, "gdk_pixbuf_get_rowstride");
        get(functions.connect, "g_signal_connect_data");
        get(functions.errorFree, "g_error_free");
        get(functions.unref, "g_object_unref");
        if (!all) std::fprintf(stderr, "pictures: gdk-pixbuf lacks a function this program uses\n");
        loaded = all;
    });
    return loaded ? &functions : nullptr;
}

// Carries the verdict of onSizePrepared back to decodeWithPixbuf, which owns it on its stack for
// as long as the loader lives.
struct SizeGuard {
    bool tooBig = false;
};

// Runs inside the loader's write or close, once the size is known and before the pixels are
// allocated. pixbuf() cannot be null here, since the loader itself came from it.
void onSizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
    auto* guard = static_cast<SizeGuard*>(data);
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        static_cast<long long>(width) * height > kMaxPixels) {
        guard->tooBig = true;
        // The signal cannot stop the load, so the picture is shrunk to one pixel and the flag
        // makes decodeWithPixbuf drop it.
        pixbuf()->setSize(loader, 1, 1);
    }
}

// Converts RGB or RGBA bytes with plain alpha into cairo's 32-bit pixels, whose colours are
// premultiplied. Any other layout gives null.
SurfacePtr surfaceFromPixbuf(const Pixbuf& gdk, GdkPixbuf* pixbuf) {
    if (gdk.colorspace(pixbuf) != GDK_COLORSPACE_RGB || gdk.bitsPerSample(pixbuf) != 8)
        return nullptr;
    int width = gdk.width(pixbuf);
    int height = gdk.height(pixbuf);
    int channels = gdk.channels(pixbuf);
    bool alpha = gdk.hasAlpha(pixbuf);
    if ((alpha && channels != 4) || (!alpha && channels != 3)) return nullptr;
    SurfacePtr surface = makeSurface(width, height, true);
    if (!surface) return nullptr;
    const guchar* src = gdk.readPixels(pixbuf);
    int srcStride = gdk.rowstride(pixbuf);
    unsigned char* dst = cairo_image_surface_get_data(surface.get());
    int dstStride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < height; ++y) {
        // Both strides are used because rows may be padded: three channels at width 5 need 15
        // bytes, but a row may take 16.
        const guchar* in = src + static_cast<std::ptrdiff_t>(y) * srcStride;
        auto* out =
            reinterpret_cast<std::uint32_t*>(dst + static_cast<std::ptrdiff_t>(y) * dstStride);
        for (int x = 0; x < width; ++x, in += channels) {
            unsigned a = alpha ? in[3] : 255u;
            // Adding 127 rounds to the nearest value: 200 at alpha 128 is 25727 / 255, which gives
            // 100. Alpha 255 leaves the colour unchanged and alpha 0 makes it 0.
            auto pre = [a](unsigned c) { return (c * a + 127) / 255; };
            out[x] = (a << 24) | (pre(in[0]) << 16) | (pre(in[1]) << 8) | pre(in[2]);
        }
    }
    // The pixels were written behind cairo's back, so it has to be told before the surface is used
    // as a source.
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

const char* loaderType(ImageFormat format) {
    switch (format) {
        case ImageFormat::Gif:
            return "gif";
        case ImageFormat::Png:
            return "png";
        case ImageFormat::Bmp:
            return "bmp";
        case ImageFormat::Ico:
            return "ico";
        case ImageFormat::Jpeg:
            return "jpeg";
        default:
            return nullptr;
    }
}

bool withinLimits(long long width, long long height) {
    // A BMP stores a negative height when its rows run top-down, so the sign is dropped. In long
    // long even -2147483648 can be negated.
    if (width < 0) width = -width;
    if (height < 0) height = -height;
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
           width * height <= kMaxPixels;
}

// The size a file's header announces, checked before any loader sees the data: a loader
// allocates for that size first, and shrinking a huge image afterwards decodes it whole.
bool headerSizeAcceptable(ImageFormat format, std::span<const std::uint8_t> d) {
    // Checks a bitmap header starting at `at`: directly after the 14-byte file header in a BMP, or
    // at the image offset in an icon.
    auto dib = [&](std::size_t at, bool icon) {
        if (d.size() < at + 12) return false;
        std::uint32_t headerSize = read32(d, at);
        // The header sizes the format defines; a loader reads (and allocates) what it says.
        if (headerSize != 12 && headerSize != 40 && headerSize != 52 && headerSize != 56 &&
            headerSize != 64 && headerSize != 108 && headerSize != 124)
            return false;
        long long w, h;
        // The 12-byte header holds 16-bit unsigned sides; the longer ones hold signed 32-bit
        // sides, hence the casts.
        if (headerSize == 12) {
            w = read16(d, at + 4);
            h = read16(d, at + 6);
        } else {
            w = static_cast<std::int32_t>(read32(d, at + 4));
            h = static_cast<std::int32_t>(read32(d, at + 8));
        }
        // A palette of more than 256 entries is none a loader should allocate for.
        if (headerSize >= 40 && (d.size() < at + 36 || read32(d, at + 32) > 256)) return false;
        // A 32 by 32 icon image announces a height of 64, and 32 is what gets checked.
        if (icon) h /= 2;  // image and mask
        return withinLimits(w, h);
    };
    switch (format) {
        case ImageFormat::Gif:
            return d.size() >= 10 && withinLimits(read16(d, 6), read16(d, 8));
        case ImageFormat::Png: {
            // The signature takes 8 bytes and the first chunk's length and type another 8, so
            // width and height are at 16 and 20 and end at 24.
            if (d.size() < 24) return false;
            auto be32 = [&](std::size_t at) {
                // PNG numbers are big-endian. Widening the top byte first keeps a value with its
                // high bit set positive, so it fails the limit instead of looking like a negative
                // size.
                return (static_cast<long long>(d[at]) << 24) | (d[at + 1] << 16) |
                       (d[at + 2] << 8) | d[at + 3];
            };
            return withinLimits(be32(16), be32(20));
        }
        case ImageFormat::Bmp:
            // The pixels must start inside the file.
            return d.size() >= 14 && read32(d, 10) < d.size() && dib(14, false);
        case ImageFormat::Ico: {
            // One entry at a time (decodeIconImages): its image follows the directory.
            if (d.size() < 22) return false;
            std::uint32_t offset = read32(d, 18);
            if (offset >= d.size()) return false;
            auto body = d.subspan(offset);
            if (sniffFormat(body) == ImageFormat::Png)
                return headerSizeAcceptable(ImageFormat::Png, body);
            return dib(offset, true);
        }
        default:
            return true;  // JPEG: the loader shrinks while decoding
    }
}

SurfacePtr decodeWithPixbuf(std::span<const std::uint8_t> data) {
    if (data.empty()) return nullptr;
    // Comes before pixbuf(), so a refused picture does not even cause the library to be loaded.
    if (!headerSizeAcceptable(sniffFormat(data), data)) return nullptr;
    // The format is known from the first bytes: ask its loader alone, so that no other
    // loader is tried on the data.
    const char* type = loaderType(sniffFormat(data));
    if (!type) return nullptr;
    const Pixbuf* gdk = pixbuf();
    if (!gdk) return nullptr;
    GdkPixbufLoader* loader = gdk->loaderNew(type, nullptr);
    if (!loader) return nullptr;
    SizeGuard guard;
    gdk->connect(loader, "size-prepared", G_CALLBACK(onSizePrepared), &guard, nullptr,
                 static_cast<GConnectFlags>(0));
    GError* error = nullptr;
    bool ok = gdk->write(loader, data.data(), data.size(), &error);
    if (error) {
        // GLib expects a null error pointer on entry to a call, so it is freed and cleared before
        // close uses it again.
        gdk->errorFree(error);
        error = nullptr;
    }
    // Close in every case: the loader must not be dropped while open.
    bool closed = gdk->close(loader, &error);
    if (error) gdk->errorFree(error);
    SurfacePtr surface;
    // The loader keeps ownership of this pixbuf, so the pixels have to be copied out before unref
    // below.
    GdkPixbuf* picture = gdk->getPixbuf(loader);
    if (ok && closed && !guard.tooBig && picture) surface = surfaceFromPixbuf(*gdk, picture);
    gdk->unref(loader);
    return surface;
}

// A 32-bit icon image (BITMAPINFOHEADER, uncompressed, bottom-up, image then mask) decoded
// here, as gdk-pixbuf decodes it: its alpha channel as it stands, the mask not used. Null
// for any other kind of image, which goes to gdk-pixbuf.
SurfacePtr decodeIcon32(std::span<const std::uint8_t> body) {
    // The fields tested are header size 40, one plane, 32 bits a pixel and compression 0. The
    // length test comes first, as the reads depend on it.
    if (body.size() < 40 || read32(body, 0) != 40 || read16(body, 12) != 1 ||
        read16(body, 14) != 32 || read32(body, 16) != 0)
        return nullptr;
    const auto width = static_cast<std::int32_t>(read32(body, 4));
    // The stored height counts image and mask together, so it has to be positive and even; 64
    // stands for 32 rows.
    const auto doubled = static_cast<std::int32_t>(read32(body, 8));
    if (width <= 0 || doubled <= 0 || doubled % 2 != 0) return nullptr;
    const int height = doubled / 2;
    if (!withinLimits(width, height)) return nullptr;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    // Only the colour rows must be present, as the mask is not read. withinLimits has already
    // bounded the product, and body.size() is at least 40, so neither side can wrap.
    if (body.size() - 40 < rowBytes * static_cast<std::size_t>(height)) return nullptr;
    SurfacePtr surface = makeSurface(width, height, true);
    if (!surface) return nullptr;
    unsigned char* dst = cairo_image_surface_get_data(surface.get());
    const int dstStride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < height; ++y) {
        // The file's last row is the top one. For a 32 by 32 image rows take 128 bytes, and y 0
        // reads from 40 + 128 * 31 = 4008.
        const std::uint8_t* in = body.data() + 40 + rowBytes * static_cast<std::size_t>(height - 1 - y);
        auto* out =
            reinterpret_cast<std::uint32_t*>(dst + static_cast<std::ptrdiff_t>(y) * dstStride);
        for (int x = 0; x < width; ++x, in += 4) {
            const unsigned a = in[3];
            auto pre = [a](unsigned c) { return (c * a + 127) / 255; };
            // The file's byte order is blue, green, red, alpha, so the indexes run opposite to
            // those in surfaceFromPixbuf.
            out[x] = (a << 24) | (pre(in[2]) << 16) | (pre(in[1]) << 8) | pre(in[0]);
        }
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

struct Rect {
    int left, top, width, height;
};

// Position and size of a GIF's first image, from its descriptor.
std::optional<Rect> firstGifImage(std::span<const std::uint8_t> d) {
    if (d.size() < 13) return std::nullopt;
    // Skips the 6-byte signature and the 7-byte screen descriptor, then the global colour table if
    // the top bit of byte 10 says there is one. Its low three bits n give 3 * (2 << n) bytes: 6
    // for n = 0, 768 for n = 7.
    std::size_t pos = 13;
    if (d[10] & 0x80) pos += 3u * (2u << (d[10] & 7));
    while (pos < d.size()) {
        // 0x2C opens an image descriptor, with left, top, width and height following as 16-bit
        // values.
        if (d[pos] == 0x2C) {
            if (pos + 9 > d.size()) return std::nullopt;
            return Rect{static_cast<int>(read16(d, pos + 1)), static_cast<int>(read16(d, pos + 3)),
                        static_cast<int>(read16(d, pos + 5)), static_cast<int>(read16(d, pos + 7))};
        }
        if (d[pos] != 0x21 || pos + 2 > d.size()) return std::nullopt;
        // Steps over an extension's marker and label, then over its data blocks, each led by its
        // length, up to the zero that ends them. With one block of 4 bytes, pos moves on by 2, 5
        // and 1.
        pos += 2;
        while (pos < d.size() && d[pos] != 0) pos += d[pos] + 1u;
        ++pos;
    }
    return std::nullopt;
}

SurfacePtr crop(const SurfacePtr& canvas, Rect r) {
    int w = surfaceWidth(canvas);
    int h = surfaceHeight(canvas);
    // Cuts the rectangle to the canvas: left 90 and width 20 on a canvas 100 wide leave 90 to 100.
    // If nothing remains, or the whole canvas does, the same surface is returned without a copy.
    int left = std::clamp(r.left, 0, w);
    int top = std::clamp(r.top, 0, h);
    int right = std::clamp(r.left + r.width, 0, w);
    int bottom = std::clamp(r.top + r.height, 0, h);
    if (right <= left || bottom <= top) return canvas;
    if (left == 0 && top == 0 && right == w && bottom == h) return canvas;
    SurfacePtr out = makeSurface(right - left, bottom - top, true);
    if (!out) return nullptr;
    cairo_t* cr = cairo_create(out.get());
    // SOURCE replaces the pixels, alpha included, instead of blending them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, canvas.get(), -left, -top);
    cairo_paint(cr);
    cairo_destroy(cr);
    return out;
}

}  // namespace

ImageFormat sniffFormat(std::span<const std::uint8_t> d) {
    // The length is passed explicitly because the icon signature contains zero bytes, which would
    // end a C string early.
    auto starts = [d](const char* magic, std::size_t n) {
        return d.size() >= n && std::memcmp(d.data(), magic, n) == 0;
    };
    if (starts("GIF8", 4)) return ImageFormat::Gif;
    if (starts("\x89PNG\r\n\x1a\n", 8)) return ImageFormat::Png;
    if (starts("BM", 2)) return ImageFormat::Bmp;
    if (starts("\0\0\1\0", 4)) return ImageFormat::Ico;
    if (starts("\xFF\xD8\xFF", 3)) return ImageFormat::Jpeg;
    return ImageFormat::Unknown;
}

SurfacePtr decodeImage(std::span<const std::uint8_t> data) {
    ImageFormat format = sniffFormat(data);
    if (format == ImageFormat::Unknown) return nullptr;
    if (format == ImageFormat::Ico) {
        auto images = decodeIconImages(data);
        if (images.empty()) return nullptr;
        // The largest image stands for the icon.
        return *std::max_element(images.begin(), images.end(), [](const auto& a, const auto& b) {
            return surfaceWidth(a) * surfaceHeight(a) < surfaceWidth(b) * surfaceHeight(b);
        });
    }
    SurfacePtr surface = decodeWithPixbuf(data);
    if (surface && format == ImageFormat::Gif) {
        // When no image descriptor can be found, the picture stays as the loader gave it.
        if (auto rect = firstGifImage(data)) surface = crop(surface, *rect);
    }
    return surface;
}

// Returns the images that could be decoded, in directory order. Unreadable entries are left out,
// so an index here need not match the entry's number in the file.
std::vector<SurfacePtr> decodeIconImages(std::span<const std::uint8_t> d) {
    std::vector<SurfacePtr> images;
    if (d.size() < 6 || read16(d, 0) != 0 || read16(d, 2) != 1) return images;
    std::size_t count = read16(d, 4);
    if (count == 0 || 6 + 16 * count > d.size()) return images;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t entry = 6 + 16 * i;
        std::uint32_t size = read32(d, entry + 8);
        std::uint32_t offset = read32(d, entry + 12);
        // The offset is tested first so that the subtraction cannot wrap; adding offset and size
        // as 32-bit values could overflow. A bad entry is skipped and the others still load.
        if (size == 0 || offset > d.size() || size > d.size() - offset) continue;
        auto body = d.subspan(offset, size);
        SurfacePtr image;
        if (sniffFormat(body) == ImageFormat::Png) {
            image = decodeWithPixbuf(body);
        } else if ((image = decodeIcon32(body))) {
            // decoded here
        } else {
            // One entry at a time, so that every size is read, not only the best one.
            std::vector<std::uint8_t> single(6 + 16 + body.size());
            // Builds an icon file with one entry: the two leading words are kept, and the count
            // becomes 1 in little-endian order.
            std::memcpy(single.data(), d.data(), 4);
            single[4] = 1;
            single[5] = 0;
            // Copies 12 of the entry's 16 bytes, up to and including the image's size, which still
            // holds. The offset in the last four is rewritten to 22, that is 6 + 16.
            std::memcpy(single.data() + 6, d.data() + entry, 12);
            single[18] = 22;  // the image follows the one entry
            single[19] = single[20] = single[21] = 0;
            std::memcpy(single.data() + 22, body.data(), body.size());
            image = decodeWithPixbuf(single);
        }
        if (image) images.push_back(std::move(image));
    }
    return images;
}

// True as soon as one pixel has alpha below 255. A null surface or a format other than ARGB32
// counts as opaque.
bool hasTransparency(const SurfacePtr& surface) {
    if (!surface || cairo_image_surface_get_format(surface.get()) != CAIRO_FORMAT_ARGB32)
        return false;
    // Finishes pending drawing, so that the memory read below is up to date.
    cairo_surface_flush(surface.get());
    int w = surfaceWidth(surface);
    int h = surfaceHeight(surface);
    int stride = cairo_image_surface_get_stride(surface.get());
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    for (int y = 0; y < h; ++y) {
        auto* row =
            reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < w; ++x)
            if ((row[x] >> 24) != 0xFF) return true;
    }
    return false;
}

}  // namespace skyglass::platform::gdi
