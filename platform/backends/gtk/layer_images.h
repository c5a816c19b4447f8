#pragma once
// The layer's pictures (window surfaces, icons) as GTK and cairo take them.

#include "platform/backends/gtk/gtk_headers.h"
#include "platform/gdi/surfaces.h"
#include "platform/win32/win32_types.h"

namespace skyglass::platform::gtkbackend {

// A cairo image of `pixels` (a copy); null when empty. The caller destroys it.
cairo_surface_t* cairoImage(const gdi::Pixels& pixels);

// The icon's image nearest `size` pixels as a pixbuf; null for a bad icon. The caller
// unrefs it.
GdkPixbuf* iconPixbuf(HICON icon, int size);

// Paints the window's surface at the origin of `cr` (nothing when it has none).
void paintWindowSurface(HWND hwnd, cairo_t* cr);

}  // namespace skyglass::platform::gtkbackend
