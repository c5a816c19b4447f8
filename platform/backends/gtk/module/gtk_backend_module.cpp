// The GTK backend's module entry: what a program that registered the module finds with
// dlsym when the backend is chosen (platform/windowing/backend_module.h).

#include "platform/backends/gtk/gtk_backend_factory.h"
#include "platform/windowing/backend_module.h"

extern "C" __attribute__((visibility("default"))) const skyglass::platform::BackendModule*
skyglassBackendModule() {
    static const skyglass::platform::BackendModule module{skyglass::platform::gtkBackendUsable,
                                                          skyglass::platform::makeGtkBackend};
    return &module;
}
