#include "platform/windowing/application_probe.h"

#include <mutex>

namespace skyglass::platform {
namespace {

// Filled from the application object's constructor, which may run during static
// initialisation: made on first use, never destroyed.
struct State {
    std::mutex mutex;
    ApplicationProbe probe;
};
State& state() {
    static auto* s = new State();
    return *s;
}

}  // namespace

void setApplicationProbe(ApplicationProbe probe) {
    std::lock_guard lk(state().mutex);
    state().probe = std::move(probe);
}

DWORD applicationThread() {
    std::function<DWORD()> probe;
    {
        std::lock_guard lk(state().mutex);
        probe = state().probe.uiThread;
    }
    return probe ? probe() : 0;
}

HWND applicationMainWindow() {
    std::function<HWND()> probe;
    {
        std::lock_guard lk(state().mutex);
        probe = state().probe.mainWindow;
    }
    return probe ? probe() : nullptr;
}

}  // namespace skyglass::platform
