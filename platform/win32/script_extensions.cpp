/*
 * Keeps one process-wide table of script commands by name and one list of names to hide, both
 * behind a single mutex. The holder is made on first use, so a registration during static
 * initialisation finds it ready.
 */
#include "platform/win32/script_extensions.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace skyglass::platform {

namespace {
struct Extensions {
    std::mutex mutex;
    std::map<std::string, ScriptExtension> byName;
    std::vector<std::string> omitted;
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

// Hands back a copy, so the caller can run the handler with the mutex released, and a later
// registration under that name does not disturb it.
std::optional<ScriptExtension> scriptExtension(const std::string& name) {
    std::lock_guard lk(extensions().mutex);
    auto it = extensions().byName.find(name);
    if (it == extensions().byName.end()) return std::nullopt;
    return it->second;
}

// The lines come out sorted by command name, the map's order, whatever the order of registration.
std::vector<std::string> scriptExtensionUsages() {
    std::lock_guard lk(extensions().mutex);
    std::vector<std::string> usages;
    for (const auto& [name, e] : extensions().byName) usages.push_back(e.usage);
    return usages;
}

// Replaces the whole list; a second call does not add to the first.
void omitScriptCommands(std::vector<std::string> names) {
    std::lock_guard lk(extensions().mutex);
    extensions().omitted = std::move(names);
}

bool scriptCommandOmitted(const std::string& name) {
    std::lock_guard lk(extensions().mutex);
    const auto& o = extensions().omitted;
    return std::find(o.begin(), o.end(), name) != o.end();
}

}  // namespace skyglass::platform
