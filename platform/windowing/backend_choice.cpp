// The registry of presentation backends and the run-time choice among them.

#include "platform/windowing/backend_choice.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/gdi/colors.h"
#include "platform/win32/beep.h"
#include "platform/win32/layer_options.h"
#include "platform/windowing/backend.h"

namespace skyglass::platform {
namespace {

// An empty usable means the backend can always run: choose tests the function object before it
// calls it.
struct Entry {
    BackendFactory factory;
    std::function<bool()> usable;
};

// Guards the registry and g_backend. It is not recursive, so a usable check, which runs with it
// held, must not call back into the functions here.
std::mutex g_mutex;
std::map<std::string, Entry>& registry() {
    // Made on the first call, so another file's static initialiser can register a backend, and
    // never deleted, so it stays valid while the process exits.
    static auto* map = new std::map<std::string, Entry>();
    return *map;
}
std::unique_ptr<Backend> g_backend;

bool envSet(const char* name) {
    const char* v = std::getenv(name);
    // A variable set to the empty string counts as unset: DISPLAY="" does not make choose look for
    // "gtk".
    return v && *v;
}

// With `lk` (on g_mutex) held; it is released while the backend is made, since making one
// may take the clock's lock (a script asking for the test clock), and the clock's holders
// ask for the backend. An implicit choice (`implicit`) keeps a backend another thread
// installed meanwhile.
// The backend's desktop colours become the layer's scheme; after a backend that gave
// some, one that gives none gets the layer's own back.
void takeSystemColors(Backend& b) {
    // True while the scheme in force came from a backend, so a reset runs only when there is
    // something to undo.
    static bool themed = false;
    auto colors = b.systemColors();
    if (colors.empty()) {
        if (themed) gdi::resetSystemColors();
        themed = false;
        return;
    }
    std::vector<INT> indexes;
    std::vector<COLORREF> values;
    for (const auto& [index, color] : colors) {
        indexes.push_back(index);
        values.push_back(color);
    }
    themed = SetSysColors(static_cast<int>(indexes.size()), indexes.data(), values.data()) != FALSE;
}

bool choose(std::unique_lock<std::mutex>& lk, const BackendOptions& options, std::string* error,
            bool implicit = false) {
    std::string name = options.name;
    if (name.empty() && envSet("SKYGLASS_BACKEND")) name = std::getenv("SKYGLASS_BACKEND");
    bool automatic = name.empty();
    // The console default below goes into this copy and leaves the caller's options as they were.
    BackendOptions chosen = options;
    if (automatic) {
        bool display = envSet("DISPLAY") || envSet("WAYLAND_DISPLAY");
        auto gtk = registry().find("gtk");
        if (display && gtk != registry().end() && (!gtk->second.usable || gtk->second.usable())) {
            name = "gtk";
        } else {
            name = "headless";
            // No display found: show what happens on the console unless told not to.
            if (!options.consoleChosen) chosen.console = true;
        }
    }
    auto it = registry().find(name);
    if (it == registry().end()) {
        if (error) *error = "backend \"" + name + "\" is not available in this program";
        return false;
    }
    if (it->second.usable && !it->second.usable()) {
        if (error) *error = "backend \"" + name + "\" cannot run here (no display?)";
        return false;
    }
    // Copied while the lock is still held: once it is released, registerBackend may replace the
    // entry that `it` points to.
    BackendFactory factory = it->second.factory;
    lk.unlock();
    auto made = factory(chosen);
    lk.lock();
    // Tested before `made`: when two threads make their first call to backend() together, the
    // later one uses the installed backend, even if its own factory returned null.
    if (implicit && g_backend) return true;
    if (!made) {
        if (error) *error = "backend \"" + name + "\" failed to start";
        return false;
    }
    g_backend = std::move(made);
    Backend* b = g_backend.get();
    // The hook keeps a raw pointer, so it has to be set again whenever g_backend changes;
    // resetBackend clears it.
    setBeepHook([b](UINT type) { b->beep(type); });
    takeSystemColors(*b);
    return true;
}

}  // namespace

void registerBackend(const std::string& name, BackendFactory factory,
                     std::function<bool()> usable) {
    std::lock_guard lk(g_mutex);
    registry()[name] = Entry{std::move(factory), std::move(usable)};
}

bool backendRegistered(const std::string& name) {
    std::lock_guard lk(g_mutex);
    return registry().count(name) != 0;
}

BackendOptions parseBackendOptions(int argc, char** argv) {
    BackendOptions options;
    // The parser gets pointers into these copies, so the caller's argv is not rearranged. What
    // remains is copied again into options.args, which outlives them.
    std::vector<std::string> copy(argv, argv + argc);
    std::vector<char*> args;
    for (auto& s : copy) args.push_back(s.data());
    args.push_back(nullptr);
    int n = argc;
    const CommandLineOption table[] = {
        {"backend", true,
         [&](std::string_view v, std::string*) {
             options.name = v;
             return true;
         }},
        {"console", false,
         [&](std::string_view, std::string*) {
             options.console = options.consoleChosen = true;
             return true;
         }},
        {"no-console", false,
         [&](std::string_view, std::string*) {
             options.console = false;
             // Recorded apart from the value, so choose can tell an explicit --no-console from the
             // default false and does not turn the console on.
             options.consoleChosen = true;
             return true;
         }},
        {"trace-controls", false,
         [&](std::string_view, std::string*) {
             options.traceControls = true;
             return true;
         }},
        {"script", true,
         [&](std::string_view v, std::string*) {
             options.scriptFile = v;
             return true;
         }},
    };
    std::string error;
    consumeOptions(n, args.data(), table, &error);
    for (int i = 0; i < n; ++i) options.args.emplace_back(args[static_cast<size_t>(i)]);
    return options;
}

bool chooseBackend(const BackendOptions& options, std::string* error) {
    std::unique_lock lk(g_mutex);
    return choose(lk, options, error);
}

Backend& backend() {
    std::unique_lock lk(g_mutex);
    if (!g_backend) {
        std::string error;
        // Tested here so that an empty registry gets its own message instead of a complaint that
        // "headless" is missing.
        if (registry().empty()) {
            std::fprintf(stderr, "no presentation backend is linked into this program\n");
            std::abort();
        }
        BackendOptions options;
        options.consoleChosen = true;  // chosen implicitly: stay quiet
        if (!choose(lk, options, &error, true)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
    }
    // The reference outlives the lock. It holds until resetBackend or another chooseBackend
    // replaces the backend.
    return *g_backend;
}

bool haveBackend() {
    std::lock_guard lk(g_mutex);
    return g_backend != nullptr;
}

void resetBackend() {
    // Declared outside the locked block, so the old backend is destroyed last, after the lock is
    // released and the beep hook no longer points to it.
    std::unique_ptr<Backend> old;
    {
        std::lock_guard lk(g_mutex);
        old = std::move(g_backend);
    }
    setBeepHook({});
}

}  // namespace skyglass::platform
