/*
 * Keeps one process-wide table of named script handlers behind a mutex. A lookup hands out a copy,
 * so a handler runs without the lock held and may itself register or look up extensions.
 */
#include "platform/win32/script_extensions.h"

#include <map>
#include <mutex>

namespace skyglass::platform {

namespace {
struct Extensions {
    std::mutex mutex;
    std::map<std::string, ScriptExtension> byName;
};
Extensions& extensions() {
    static Extensions* e = new Extensions();  // outlives every static user
    return *e;
}
}  // namespace

void registerScriptExtension(const std::string& name, ScriptExtension extension) {
    std::lock_guard lk(extensions().mutex);
    extensions().byName[name] = std::move(extension);
}

std::optional<ScriptExtension> scriptExtension(const std::string& name) {
    std::lock_guard lk(extensions().mutex);
    auto it = extensions().byName.find(name);
    if (it == extensions().byName.end()) return std::nullopt;
    return it->second;
}

std::vector<std::string> scriptExtensionUsages() {
    std::lock_guard lk(extensions().mutex);
    std::vector<std::string> usages;
    // The map is ordered by name, so the help lines come out sorted by command whatever the order
    // of registration.
    for (const auto& [name, e] : extensions().byName) usages.push_back(e.usage);
    return usages;
}

}  // namespace skyglass::platform
