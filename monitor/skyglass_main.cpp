// The skyglass program: the tray monitor. With a display it shows itself through the GTK
// backend (when this build has it), else through the headless backend's console view,
// which prints each tray change with its tooltip. It talks to the desktop's shared wlansim
// service, starting one when none runs.

#include <cstdio>
#include <string>

#include "monitor/globals.h"
#include "monitor/link_watch.h"
#include "monitor/monitor_resources.h"
#include "monitor/skyglass_app.h"
#include "platform/afx/cwinapp.h"
#include "platform/afx/program_start.h"
#include "platform/backends/headless/headless_backend.h"
#include "platform/win32/layer_options.h"
#ifdef SKYGLASS_WITH_NL80211
#include "nl80211/nl80211_driver.h"
#endif
#include "simdriver/embedded_driver.h"

#ifdef SKYGLASS_MONITOR_WITH_GTK
#include "platform/backends/gtk/gtk_backend.h"
#endif

namespace {
constexpr const char kUsage[] =
    "usage: skyglass [OPTION]...\n"
    "The wireless LAN monitor: keeps an icon in the tray that shows the adapter's link\n"
    "and signal, and opens the adapter's status and settings from it (double-click).\n"
    "Only one monitor runs per desktop; a second start beeps and ends.\n"
    "\n"
    "  --state-root=DIR     folder of the registry, profiles and sockets\n"
    "                       (default $SKYGLASS_STATE_ROOT, else ~/.local/state/skyglass)\n"
    "  --windows=VERSION    the Windows version to behave as: 95, 98, me, nt4, 2000, xp,\n"
    "                       nt351, vista or unknown (default $SKYGLASS_WINDOWS, else 2000)\n"
    "  --backend=NAME       gtk or headless (default: gtk when a display is present)\n"
    "  --console            print the tray and dialogs as text lines (headless)\n"
    "  --script=FILE        drive the program from a script of actions and checks\n"
    "                       (with --console on a terminal and no script: type them)\n"
    "  --driver=NAME        shared (default), service, embedded or nl80211 (default\n"
    "                       $SKYGLASS_DRIVER); see below\n"
    "  --interface=NAME     with --driver=nl80211: only this wireless interface\n"
    "                       (default $SKYGLASS_INTERFACE, else every one)\n"
    "  --scenario=FILE      the embedded driver plays this scenario file\n"
    "  --link-log=FILE      append one JSON line per poll to FILE (docs/link-log.md;\n"
    "                       draw it with skyglass-history)\n"
    "  --notifications      say when the link comes up, is lost or fails, the adapter\n"
    "                       goes or a firmware upgrade takes it (tray balloons)\n"
    "  --help               show this text\n"
    "  --version            show the program's version\n"
    "\n"
    "The adapter is the desktop's shared driver: the running 'wlansim serve' of this state\n"
    "root, which the first program started (with the same state root and Windows version)\n"
    "when none ran. --driver=embedded, a scenario file or a script on the test clock use a\n"
    "driver inside the program instead; when there is no driver, there is no adapter.\n"
    "--driver=nl80211 shows the machine's real wireless interfaces (docs/real-adapters.md).\n";
}  // namespace

int main(int argc, char** argv) {
    skyglass::platform::ProgramStart start;
    start.name = "skyglass";
    start.usage = kUsage;
    start.options = {
        {"link-log", true,
         [](std::string_view value, std::string* why) {
             if (value.empty()) {
                 *why = "--link-log needs a file name";
                 return false;
             }
             g_linkWatchOptions.linkLogPath = std::string(value);
             return true;
         }},
        {"notifications", false,
         [](std::string_view, std::string*) { return g_linkWatchOptions.notifications = true; }},
    };
    start.prepare = [] {
        // The application object lives in the monitor's library with the other static
        // objects. This use of it brings them into the program at any optimisation level
        // (an unused mention is dropped at -O2, and the linker then leaves them out).
        if (AfxGetApp() != &theApp) {
            std::fprintf(stderr, "skyglass: the application object is missing\n");
            return false;
        }
        skyglass::platform::registerHeadlessBackend();
#ifdef SKYGLASS_MONITOR_WITH_GTK
        skyglass::platform::registerGtkBackendModule();
#endif
        skyglass::simdriver::installEmbeddedDriver();
#ifdef SKYGLASS_WITH_NL80211
        skyglass::nl80211::installDriver();
#endif
        RegisterMonitorResources();
        return true;
    };
    return skyglass::platform::RunProgram(argc, argv, start);
}
