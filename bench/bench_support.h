#pragma once
// What the window framework's benchmarks share: the headless backend, chosen once.

#include "platform/afx/afx.h"
#include "platform/backends/headless/headless_backend.h"

namespace bench_support {

inline void useHeadless() {
    static bool done = [] {
        skyglass::platform::registerHeadlessBackend();
        skyglass::platform::BackendOptions o;
        o.name = "headless";
        o.consoleChosen = true;
        return skyglass::platform::chooseBackend(o);
    }();
    (void)done;
}

}  // namespace bench_support
