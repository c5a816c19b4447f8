/*
 * Records every MessageBeep in a list and sounds it through a replaceable hook, with one mutex
 * guarding both.
 */
#include "platform/win32/beep.h"

#include <unistd.h>

#include <mutex>

namespace skyglass::platform {

namespace {

void terminalBell(UINT) {
    if (::isatty(STDERR_FILENO)) {
        ssize_t ignored = ::write(STDERR_FILENO, "\a", 1);
        (void)ignored;
    }
}

struct BeepState {
    std::mutex mutex;
    std::vector<UINT> beeps;
    BeepHook hook = terminalBell;
};

BeepState& state() {
    static BeepState* s = new BeepState();
    return *s;
}

}  // namespace

std::vector<UINT> recordedBeeps() {
    std::lock_guard lk(state().mutex);
    return state().beeps;
}

void clearRecordedBeeps() {
    std::lock_guard lk(state().mutex);
    state().beeps.clear();
}

void setBeepHook(BeepHook hook) {
    std::lock_guard lk(state().mutex);
    // Calling an empty std::function throws, so the stored hook is never empty.
    state().hook = hook ? std::move(hook) : BeepHook(terminalBell);
}

}  // namespace skyglass::platform

BOOL MessageBeep(UINT type) {
    auto& s = skyglass::platform::state();
    skyglass::platform::BeepHook hook;
    {
        std::lock_guard lk(s.mutex);
        s.beeps.push_back(type);
        // The hook runs from a copy after the lock is released, so it may read the recorded beeps
        // or set another hook without deadlock.
        hook = s.hook;
    }
    hook(type);
    return TRUE;
}
