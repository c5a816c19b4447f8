/*
 * Copies the layer's pixel buffers into cairo images, which are then painted for a window or
 * turned into a pixbuf for an icon. Both uses go through cairoImage and destroy its result
 * themselves.
 */
#include "platform/backends/gtk/layer_images.h"

#include <cstring>

namespace skyglass::platform::gtkbackend {

cairo_surface_t* cairoImage(const gdi::Pixels& pixels) {
    if (pixels.empty()) return nullptr;
    cairo_surface_t* image =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels.width, pixels.height);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return nullptr;
    }
    // Cairo wants a flush before its pixels are written directly, and a mark_dirty afterwards.
    cairo_surface_flush(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    int stride = cairo_image_surface_get_stride(image);
    // Both are premultiplied 0xAARRGGBB words in native byte order; rows may differ in
    // padding.
    int sourceWords = pixels.stride > 0 ? pixels.stride / 4 : pixels.width;
    for (int y = 0; y < pixels.height; ++y) {
        // A stride of 32 bytes is 8 words, so with a width of 7 row 2 starts at word 16.
        size_t from = static_cast<size_t>(y) * static_cast<size_t>(sourceWords);
        // Rows missing from a short buffer stay transparent, since cairo clears a new image.
        if (from + static_cast<size_t>(pixels.width) > pixels.argb.size()) break;
        std::memcpy(data + static_cast<ptrdiff_t>(y) * stride, pixels.argb.data() + from,
                    static_cast<size_t>(pixels.width) * 4);
    }
    cairo_surface_mark_dirty(image);
    return image;
}

GdkPixbuf* iconPixbuf(HICON icon, int size) {
    if (!icon) return nullptr;
    gdi::Pixels pixels = gdi::iconPixels(icon, size);
    cairo_surface_t* image = cairoImage(pixels);
    if (!image) return nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_surface(image, 0, 0, pixels.width, pixels.height);
    cairo_surface_destroy(image);
    // A 32-pixel image asked for at 24 is scaled to 24 by 24; if scaling fails, the 32-pixel one
    // is returned.
    if (pixbuf && size > 0 && (pixels.width != size || pixels.height != size)) {
        GdkPixbuf* scaled = gdk_pixbuf_scale_simple(pixbuf, size, size, GDK_INTERP_BILINEAR);
        if (scaled) {
            g_object_unref(pixbuf);
            pixbuf = scaled;
        }
    }
    return pixbuf;
}

void paintWindowSurface(HWND hwnd, cairo_t* cr) {
    cairo_surface_t* image = cairoImage(gdi::windowPixels(hwnd));
    if (!image) return;
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_paint(cr);
    // The context keeps its own reference to its source, so this one can go.
    cairo_surface_destroy(image);
}

}  // namespace skyglass::platform::gtkbackend
