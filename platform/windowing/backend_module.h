#pragma once
// Backends kept in modules of their own and loaded when chosen, as a toolkit loads its
// platform plugins: a program that runs headless never maps the GTK libraries.
//
// Contract:
// - registerBackendModule(name, file) registers `name` (backend_choice.h) as a backend
//   whose code is in the shared module `file`. Nothing is loaded then. The module is
//   loaded (dlopen) the first time the choice asks whether the backend can run here or
//   makes it: from the folder the program runs from, else from the installed library
//   folder (<program folder>/../<libdir>/skyglass), else from $SKYGLASS_BACKEND_DIR when
//   set (looked in first).
// - A module that cannot be found or loaded, or lacks the entry below, leaves the backend
//   unusable: one message on standard error names the file, the folders searched and the
//   loader's reason; the choice then behaves as for a backend that cannot run here (the
//   automatic choice takes headless, --backend=NAME fails with its message).
// - A module exports `extern "C" const skyglass::platform::BackendModule*
//   skyglassBackendModule()`; the program's own libraries (window manager, drawing, the
//   system layer) are the module's: the program exports their symbols to it.

#include <memory>
#include <string>
#include <vector>

namespace skyglass::platform {

class Backend;
struct BackendOptions;

struct BackendModule {
    // Whether the backend can run here (a display it can open).
    bool (*usable)();
    // A new backend, or null when it cannot start.
    std::unique_ptr<Backend> (*create)(const BackendOptions& options);
};

using BackendModuleEntry = const BackendModule* (*)();
inline constexpr const char* kBackendModuleEntry = "skyglassBackendModule";

void registerBackendModule(const std::string& name, const std::string& file);

// The folders a module is looked for in, in order (see above).
std::vector<std::string> backendModuleFolders();

// Whether the module registered under `name` was loaded in this process (tests, the
// program's diagnostics).
bool backendModuleLoaded(const std::string& name);

}  // namespace skyglass::platform
