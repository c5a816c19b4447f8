#pragma once
// What the GTK backend's registration and its module share: whether it can run here
// (GTK opens the display) and a new backend (null when it cannot start).

#include <memory>

#include "platform/windowing/backend.h"
#include "platform/windowing/backend_choice.h"

namespace skyglass::platform {

bool gtkBackendUsable();
std::unique_ptr<Backend> makeGtkBackend(const BackendOptions& options);

}  // namespace skyglass::platform
