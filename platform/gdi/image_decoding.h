#pragma once
// Internal: decoding picture files into cairo surfaces through gdk-pixbuf.

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/gdi/gdi_object_table.h"

namespace skyglass::platform::gdi {

enum class ImageFormat { Unknown, Gif, Png, Bmp, Ico, Jpeg };

ImageFormat sniffFormat(std::span<const std::uint8_t> data);

// Decodes a whole file's bytes (any format gdk-pixbuf reads) into an ARGB32 surface.
// Null when the data cannot be decoded. For a GIF this is the first image, cut to its
// own rectangle (its descriptor's position and size) within the logical screen.
SurfacePtr decodeImage(std::span<const std::uint8_t> data);

// Every image of an .ico file, in directory order; empty when the data is no icon file.
std::vector<SurfacePtr> decodeIconImages(std::span<const std::uint8_t> data);

// Whether the surface has any pixel that is not fully opaque.
bool hasTransparency(const SurfacePtr& surface);

}  // namespace skyglass::platform::gdi
