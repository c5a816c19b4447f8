// The setup program: starts the installer "SetUp.EXE" in the folder "Utility" below the
// current folder, hidden, and ends with exit code 0 whatever came of it.

#include <cstdio>
#include <string>

#include "platform/afx/cwinapp.h"
#include "platform/backends/headless/headless_backend.h"
#include "platform/win32/layer_options.h"
#include "setup/setup_app.h"
#include "setup/setup_resources.h"

namespace {
constexpr const char kUsage[] =
    "usage: setup [OPTION]...\n"
    "Starts the installer Utility/SetUp.EXE (the names in any case) from the current\n"
    "folder, hidden, and ends at once. Nothing is shown and the exit code is 0, whether\n"
    "or not the installer could be started. The installer is never looked for elsewhere.\n"
    "\n"
    "  --state-root=DIR     folder of the registry, profiles and sockets\n"
    "                       (default $SKYGLASS_STATE_ROOT, else ~/.local/state/skyglass)\n"
    "  --windows=VERSION    the Windows version to behave as (default 2000)\n"
    "  --help               show this text\n"
    "\n"
    "The launcher talks to no driver.\n";
}  // namespace

int main(int argc, char** argv) {
    if (skyglass::platform::helpAsked(argc, argv)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // Brings the application object (and its library) into the program.
    if (AfxGetApp() != &theSetupApp) {
        std::fprintf(stderr, "setup: the application object is missing\n");
        return 0;
    }
    // A hidden frame needs no display: the launcher never loads a desktop backend.
    skyglass::platform::registerHeadlessBackend();
    RegisterSetupResources();
    int code = AfxWinMain(argc, argv);
    if (code != 0) std::fprintf(stderr, "setup: ended with %d; exit code 0 all the same\n", code);
    return 0;
}
