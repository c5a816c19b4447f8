// The skyglass program: the tray monitor. With a display it shows itself through the GTK
// backend (when this build has it), else through the headless backend's console view,
// which prints each tray change with its tooltip. It talks to a wlansim service when one
// runs on this desktop, else to the simulated adapter built into the program.

#include <cstdio>
#include <string>

#include "monitor/globals.h"
#include "monitor/monitor_resources.h"
#include "monitor/skyglass_app.h"
#include "platform/afx/cwinapp.h"
#include "platform/backends/headless/headless_backend.h"
#include "platform/win32/layer_options.h"
#include "simdriver/embedded_driver.h"

#ifdef SKYGLASS_MONITOR_WITH_GTK
#include "platform/backends/gtk/gtk_backend.h"
#endif

int main(int argc, char** argv) {
    // The application object lives in the monitor's library with the other static objects;
    // naming it here brings them into the program.
    CWinApp* const app = &theApp;
    (void)app;
    std::string error;
    if (!skyglass::platform::applyLayerOptions(argc, argv, &error)) {
        std::fprintf(stderr, "skyglass: %s\n", error.c_str());
        return 2;
    }
    skyglass::platform::registerHeadlessBackend();
#ifdef SKYGLASS_MONITOR_WITH_GTK
    skyglass::platform::registerGtkBackend();
#endif
    skyglass::simdriver::installEmbeddedDriver();
    RegisterMonitorResources();
    return AfxWinMain(argc, argv);
}
