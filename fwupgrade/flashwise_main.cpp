// The flashwise program: the firmware upgrade utility. With a display it shows its dialog
// through the GTK backend (when this build has it), else through the headless backend's
// console view. It talks to a wlansim service when one runs on this desktop, else to the
// simulated adapter built into the program.

#include <cstdio>
#include <string>

#include "fwupgrade/upgrade_app.h"
#include "fwupgrade/upgrade_resources.h"
#include "platform/afx/cwinapp.h"
#include "platform/afx/program_start.h"
#include "platform/backends/headless/headless_backend.h"
#ifdef SKYGLASS_WITH_NL80211
#include "nl80211/nl80211_driver.h"
#endif
#include "simdriver/embedded_driver.h"

#ifdef FLASHWISE_WITH_GTK
#include "platform/backends/gtk/gtk_backend.h"
#endif

// The application object (the one AfxWinMain runs).
CUpgradeApp theApp;

namespace {
constexpr const char kUsage[] =
    "usage: flashwise [OPTION]...\n"
    "The wireless LAN firmware upgrade utility: shows the bus type and MAC address of the\n"
    "one adapter plugged in and, on Upgrade, writes a firmware image (*.rom, at most 32768\n"
    "bytes) into it. It ends after a successful upgrade. Its texts come from res/dfu.oem\n"
    "below the current folder.\n"
    "\n"
    "  --state-root=DIR     folder of the registry, profiles and sockets\n"
    "                       (default $SKYGLASS_STATE_ROOT, else ~/.local/state/skyglass)\n"
    "  --windows=VERSION    the Windows version to behave as: 95, 98, me, nt4, 2000, xp,\n"
    "                       nt351, vista or unknown (default $SKYGLASS_WINDOWS, else 2000)\n"
    "  --backend=NAME       gtk or headless (default: gtk when a display is present)\n"
    "  --console            print the dialogs and message boxes as text lines (headless)\n"
    "  --script=FILE        drive the program from a script of actions and checks\n"
    "  --help               show this text\n"
    "  --version            show the program's version\n"
    "\n"
    "  --driver=NAME        shared (default), service, embedded or nl80211 (the real\n"
    "                       wireless interfaces, which it refuses to flash);\n"
    "                       --interface=NAME: only that interface; --scenario=FILE: the\n"
    "                       embedded driver plays this scenario file\n"
    "\n"
    "The adapter is the desktop's shared driver (the monitor's too): the running 'wlansim\n"
    "serve' of this state root, started by the first program when none ran. A script on\n"
    "the test clock or --driver=embedded uses a driver inside the program instead.\n";
}  // namespace

int main(int argc, char** argv) {
    skyglass::platform::ProgramStart start;
    start.name = "flashwise";
    start.usage = kUsage;
    start.prepare = [] {
        skyglass::platform::registerHeadlessBackend();
#ifdef FLASHWISE_WITH_GTK
        skyglass::platform::registerGtkBackendModule();
#endif
        skyglass::simdriver::installEmbeddedDriver();
#ifdef SKYGLASS_WITH_NL80211
        skyglass::nl80211::installDriver();
#endif
        RegisterUpgradeResources();
        return true;
    };
    return skyglass::platform::RunProgram(argc, argv, start);
}
