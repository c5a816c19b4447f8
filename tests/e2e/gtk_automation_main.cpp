// The sample program's automation tests, run on the GTK backend: the same test bodies
// as the headless run, with TestDesktop choosing "gtk" through $SKYGLASS_BACKEND. Run
// under a throw-away X display (run_under_xvfb.py).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "platform/backends/gtk/gtk_backend.h"
#include "platform/backends/headless/headless_backend.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::fprintf(stderr, "no DISPLAY: run this program under run_under_xvfb.py\n");
        return 1;
    }
    setenv("SKYGLASS_BACKEND", "gtk", 1);
    skyglass::platform::registerHeadlessBackend();
    skyglass::platform::registerGtkBackend();
    int result = RUN_ALL_TESTS();
    // The tests pass on the headless backend too: make sure they did run on GTK.
    if (result == 0 && ::testing::UnitTest::GetInstance()->test_to_run_count() > 0 &&
        skyglass::platform::gtkPeersMade() == 0) {
        std::fprintf(stderr,
                     "FAILED: the tests ran, but not on the GTK backend (no window was "
                     "shown through it)\n");
        return 1;
    }
    std::printf("windows shown through GTK: %zu\n", skyglass::platform::gtkPeersMade());
    return result;
}
