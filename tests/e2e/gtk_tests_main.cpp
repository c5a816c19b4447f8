// Runs the GTK backend's tests with the backend chosen by the test desktops.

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
    return RUN_ALL_TESTS();
}
