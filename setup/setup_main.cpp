// The setup program: starts the installer "SetUp.EXE" in the folder "Utility" below the
// current folder, hidden, and ends with exit code 0 whatever came of it.

#include <cstdio>
#include <string>

#include "platform/afx/cwinapp.h"
#include "platform/afx/program_start.h"
#include "platform/backends/headless/headless_backend.h"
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
    "  --windows=VERSION    the Windows version to behave as: 95, 98, me, nt4, 2000, xp,\n"
    "                       nt351, vista or unknown (default $SKYGLASS_WINDOWS, else 2000)\n"
    "  --backend=headless   the only backend: a hidden frame needs no display\n"
    "  --console            print its windows as text lines; --no-console: do not\n"
    "  --script=FILE        drive the program from a script of actions and checks\n"
    "  --help               show this text\n"
    "  --version            show the program's version\n"
    "\n"
    "The launcher talks to no driver.\n";
}  // namespace

int main(int argc, char** argv) {
    skyglass::platform::ProgramStart start;
    start.name = "setup";
    start.usage = kUsage;
    start.version = kSetupVersionText;  // its version resource's
    // The launcher talks to no driver.
    start.driverOptions = false;
    start.prepare = [] {
        // Brings the application object (and its library) into the program.
        if (AfxGetApp() != &theSetupApp) {
            std::fprintf(stderr, "setup: the application object is missing\n");
            return false;
        }
        skyglass::platform::registerHeadlessBackend();
        RegisterSetupResources();
        return true;
    };
    start.ended = [](int code) {
        if (code != 0) std::fprintf(stderr, "setup: ended with %d; exit code 0 all the same\n", code);
        return 0;
    };
    return skyglass::platform::RunProgram(argc, argv, start);
}
