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

#include "platform/windowing/backend_module.h"

namespace skyglass::platform {

void registerGtkBackend();

// The backend's own module (libskyglass-backend-gtk.so, backend_module.h): the programs
// register it with registerGtkBackendModule() and so map GTK only when it is chosen.
inline constexpr const char* kGtkBackendModuleFile = "libskyglass-backend-gtk.so";
inline void registerGtkBackendModule() {
    registerBackendModule("gtk", kGtkBackendModuleFile);
}

// How many windows the GTK backend has shown (made peers for) in this process; a test
// that must run on this backend checks that it did.
std::size_t gtkPeersMade();

}  // namespace skyglass::platform
