#pragma once
// GTK's headers for the backend's files. GLib defines TRUE and FALSE as macros, which
// would break the layer's own constants of those names: the layer's types come first.

#include "platform/win32/win32_types.h"
// (keep this order)
#include <gtk/gtk.h>
