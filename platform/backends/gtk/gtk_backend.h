#pragma once
// The GTK 3 presentation backend: real windows on an X11 (or Wayland) desktop.
//
// registerGtkBackend() registers it under "gtk" (a program's main calls it before
// AfxWinMain, beside registerHeadlessBackend). It is usable when GTK can open the
// display; the backend choice (platform/windowing/backend.h) then takes it automatically
// when $DISPLAY or $WAYLAND_DISPLAY is set, or when asked with --backend=gtk or
// $SKYGLASS_BACKEND=gtk.
//
// $SKYGLASS_GTK_TRACE=1 makes the backend print one line per thing it shows or is asked
// to do ("gtk-trace: ...") on standard error; the desktop end-to-end test waits on them.

#include <cstddef>

namespace skyglass::platform {

void registerGtkBackend();

// How many windows the GTK backend has shown (made peers for) in this process; a test
// that must run on this backend checks that it did.
std::size_t gtkPeersMade();

}  // namespace skyglass::platform
