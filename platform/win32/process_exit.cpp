/*
 * Collects callbacks under a mutex and, at exit, runs them newest first before flushing output and
 * calling _exit.
 */
#include "platform/win32/process_exit.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <mutex>
#include <vector>

namespace skyglass::platform {

namespace {
struct ExitHandlers {
    std::mutex mutex;
    std::vector<std::function<void()>> handlers;
};
ExitHandlers& handlers() {
    // Allocated once and not deleted, so no static destructor can remove it while threads use it.
    static ExitHandlers* h = new ExitHandlers();
    return *h;
}
}  // namespace

void atExitProcess(std::function<void()> handler) {
    std::lock_guard lk(handlers().mutex);
    handlers().handlers.push_back(std::move(handler));
}

}  // namespace skyglass::platform

void ExitProcess(UINT exitCode) {
    std::vector<std::function<void()>> run;
    {
        std::lock_guard lk(skyglass::platform::handlers().mutex);
        // Emptying the list here lets handlers run unlocked, so one calling atExitProcess does not
        // deadlock.
        run.swap(skyglass::platform::handlers().handlers);
    }
    for (auto it = run.rbegin(); it != run.rend(); ++it) (*it)();
    std::cout.flush();
    std::cerr.flush();
    // _exit skips stdio's own flush, so buffered output would be lost without this.
    std::fflush(nullptr);
    ::_exit(static_cast<int>(exitCode & 0xFF));
}
