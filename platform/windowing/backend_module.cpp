// Loading a backend's module on first use.

#include "platform/windowing/backend_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/windowing/backend.h"
#include "platform/windowing/backend_choice.h"

#ifndef SKYGLASS_INSTALL_LIBDIR
// Taken relative to the parent of the program's folder, unless the build defines an absolute path,
// which then replaces that prefix.
#define SKYGLASS_INSTALL_LIBDIR "lib"
#endif

namespace fs = std::filesystem;

namespace skyglass::platform {
namespace {

// `tried` with a null `entry` records a failed load, so that it is neither repeated nor reported
// again.
struct LoadedModule {
    bool tried = false;
    const BackendModule* entry = nullptr;
};

// May be taken while the registry's mutex is held, as choose() calls `usable` under it. Code that
// runs under this one must therefore not call into the registry.
std::mutex g_modulesMutex;
std::map<std::string, LoadedModule>& modules() {
    static auto* map = new std::map<std::string, LoadedModule>();
    return *map;
}

// The module of `name` in `file`, loaded on the first call; null (with its message
// printed once) when it cannot be.
const BackendModule* load(const std::string& name, const std::string& file) {
    std::lock_guard lk(g_modulesMutex);
    LoadedModule& module = modules()[name];
    if (module.tried) return module.entry;
    module.tried = true;
    std::string searched, reason = "not found";
    // The first folder that has the file decides. If that file fails to load, the search ends
    // instead of going on to a later folder.
    for (const std::string& folder : backendModuleFolders()) {
        const fs::path path = fs::path(folder) / file;
        if (!searched.empty()) searched += ", ";
        searched += folder;
        std::error_code ec;
        // With `ec` given, a folder that cannot be read counts as lacking the file and throws
        // nothing.
        if (!fs::exists(path, ec)) continue;
        // Bound now, so that a module built for another program fails here, not later.
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = ::dlerror();
            reason = why ? why : "cannot be loaded";
            break;
        }
        auto entry = reinterpret_cast<BackendModuleEntry>(::dlsym(handle, kBackendModuleEntry));
        const BackendModule* made = entry ? entry() : nullptr;
        if (!made) {
            reason = path.string() + " has no entry " + kBackendModuleEntry;
            ::dlclose(handle);
            break;
        }
        module.entry = made;  // the module stays loaded for the life of the process
        return made;
    }
    std::fprintf(stderr, "backend \"%s\": cannot load its module %s (looked in %s): %s\n",
                 name.c_str(), file.c_str(), searched.c_str(), reason.c_str());
    return nullptr;
}

}  // namespace

std::vector<std::string> backendModuleFolders() {
    std::vector<std::string> folders;
    if (const char* own = std::getenv("SKYGLASS_BACKEND_DIR"); own && *own) folders.emplace_back(own);
    std::error_code ec;
    // Gives the program's real path whatever the working directory; if it cannot be read, only the
    // environment's folder is searched.
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path folder = program.parent_path();
        folders.push_back(folder.string());
        // For a program /opt/app/bin/demo and libdir "lib" this gives /opt/app/lib/skyglass.
        folders.push_back(
            (folder.parent_path() / SKYGLASS_INSTALL_LIBDIR / "skyglass").lexically_normal().string());
    }
    return folders;
}

void registerBackendModule(const std::string& name, const std::string& file) {
    // Both callbacks go through load(), so asking `usable` and then creating opens the module
    // once. The cache is keyed by name alone: `file` matters only on the first load.
    registerBackend(
        name,
        [name, file](const BackendOptions& options) -> std::unique_ptr<Backend> {
            const BackendModule* module = load(name, file);
            return module ? module->create(options) : nullptr;
        },
        [name, file] {
            const BackendModule* module = load(name, file);
            return module && module->usable();
        });
}

bool backendModuleLoaded(const std::string& name) {
    std::lock_guard lk(g_modulesMutex);
    // Uses find, not [], so that asking adds no entry; a module never tried and one that failed
    // both give false.
    auto it = modules().find(name);
    return it != modules().end() && it->second.entry != nullptr;
}

}  // namespace skyglass::platform
