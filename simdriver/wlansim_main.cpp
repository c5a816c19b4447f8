// wlansim: the simulated adapter driver as a service, and the command line that controls it.
//
//   wlansim serve [--scenario FILE]        serve until interrupted
//   wlansim list|plug|unplug|state|signal|fault|restart|log|scenario ...
// Global options: --state-root=DIR, --windows=NAME (or $SKYGLASS_STATE_ROOT, $SKYGLASS_WINDOWS).

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/layer_options.h"
#include "platform/win32/state_root.h"
#include "platform/win32/version.h"
#include "simdriver/control_commands.h"
#include "simdriver/driver_service.h"
#include "simdriver/sim_driver.h"
#include "w32n/socket_transport.h"
#include "w32n/transport.h"

using namespace skyglass;

namespace {

// Goes to stdout when help was asked for, and to stderr with exit status 2 when the command is
// missing or unknown.
const char kUsage[] =
    "usage: wlansim [--state-root=DIR] [--windows=VERSION] COMMAND [ARGS]\n"
    "       wlansim --help | --version\n"
    "\n"
    "  --state-root=DIR     folder of the registry and sockets (default\n"
    "                       $SKYGLASS_STATE_ROOT, else ~/.local/state/skyglass)\n"
    "  --windows=VERSION    95, 98, me, nt4, 2000, xp, nt351, vista or unknown (default\n"
    "                       $SKYGLASS_WINDOWS, else 2000)\n"
    "\n"
    "  serve [--scenario FILE]   run the simulated driver for the programs of this desktop\n"
    "  list                      the adapters and their state\n"
    "  plug ADAPTER              plug an adapter in again\n"
    "  unplug ADAPTER            unplug an adapter\n"
    "  state ADAPTER [CODE|clear] show an adapter, or force its station state\n"
    "  signal ADAPTER PERCENT|clear   set the signal of its network\n"
    "  fault ADAPTER OID KIND [ARG]   inject a fault (fail, short, long, level, value, delay, "
    "drop)\n"
    "  restart                   restart the driver (parameters are read again)\n"
    "  log [--last N] [--clear]  the requests received\n"
    "  scenario FILE|--default|--show   load a radio environment\n"
    "\n"
    "Every command takes --help. The commands other than serve talk to a running service.\n"
    "The programs share one service per state root: the first program that finds none\n"
    "starts 'wlansim serve --idle-exit 30' with its own state root and Windows version.\n";

const char kServeHelp[] =
    "usage: wlansim serve [--scenario FILE] [--idle-exit SECONDS]\n"
    "\n"
    "Runs the simulated driver until interrupted (Ctrl-C, SIGTERM). The adapters are\n"
    "written into the registry of the state root, and the programs of this user find the\n"
    "service on the socket wlansim.sock in the state root's runtime folder.\n"
    "--scenario FILE loads a scenario file instead of the built-in one.\n"
    "--idle-exit SECONDS ends the service once no program has been connected for that\n"
    "long (the programs start the desktop's service so when none runs).\n";

// Takes the words after "serve". Returns 0 for help or an ordered stop, 1 when the scenario file
// or the service fails, and 2 for a wrong argument.
int serve(const std::vector<std::string>& args) {
    simdriver::Scenario scenario = simdriver::Scenario::builtIn();
    long idleExit = 0;  // seconds; 0: serve until stopped
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            std::fputs(kServeHelp, stdout);
            return 0;
        }
        // As the last word, without a value, the option fails this test and ends at the "unknown
        // argument" message below.
        if (args[i] == "--scenario" && i + 1 < args.size()) {
            std::string error;
            if (!simdriver::loadScenarioFile(args[++i], &scenario, &error)) {
                std::fprintf(stderr, "wlansim serve: %s\n", error.c_str());
                return 1;
            }
            continue;
        }
        if (args[i] == "--idle-exit" && i + 1 < args.size()) {
            char* end = nullptr;
            idleExit = std::strtol(args[++i].c_str(), &end, 10);
            // "30s" leaves end on the 's' and is refused. An empty text parses as 0 and an
            // overflow as LONG_MAX, so the range check refuses both.
            if (!end || *end || idleExit < 1 || idleExit > 86400) {
                std::fprintf(stderr, "wlansim serve: --idle-exit takes 1 to 86400 seconds\n");
                return 2;
            }
            continue;
        }
        std::fprintf(stderr, "wlansim serve: unknown argument '%s'\n%s", args[i].c_str(),
                     kServeHelp);
        return 2;
    }
    // Signals are taken by sigwait below, not by whichever thread they hit.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    // Has to come before the driver and the service start, because a new thread inherits the
    // signal mask of its creator. A thread with SIGTERM unblocked could take the signal's default
    // action and end the process before the cleanup below.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    simdriver::SimDriver driver;
    driver.reset(scenario);
    std::string error;
    // A driver that fails to start is only reported and the service is started all the same,
    // whereas a failure of the service itself ends the program.
    if (!driver.start(&error)) std::fprintf(stderr, "wlansim serve: %s\n", error.c_str());
    simdriver::DriverService service(driver);
    if (!service.start(&error)) {
        std::fprintf(stderr, "wlansim serve: %s\n", error.c_str());
        return 1;
    }
    std::printf("wlansim: serving %zu adapter(s) on %s (Windows %s)\n", scenario.adapters.size(),
                service.socketPath().c_str(),
                std::string(platform::windowsVersionName(platform::windowsVersion())).c_str());
    // stdout is fully buffered when it goes to a pipe or a file. Without the flush, a reader would
    // not see this line until the service ends.
    std::fflush(stdout);
    // Who to stop: `kill $(cat <runtime folder>/wlansim.pid)`.
    const std::filesystem::path pidFile =
        platform::StateRoot::instance().runtimeDir() / "wlansim.pid";
    // Written only after the service has started, so a start that failed above leaves an existing
    // pid file as it is. The temporary stream closes at the end of the statement, which puts the
    // number in the file before the wait begins.
    std::ofstream(pidFile) << ::getpid() << "\n";
    int signal = 0;
    if (idleExit == 0) {
        sigwait(&stopSignals, &signal);
    } else {
        // Checked once a second (real time: the service runs on the real clock).
        long idle = 0;
        const timespec second{1, 0};
        while (idle < idleExit) {
            // Returns the signal's number when one arrives and -1 when the second runs out, so a
            // pass that goes on to the next line stands for about one idle or busy second.
            if (sigtimedwait(&stopSignals, nullptr, &second) > 0) break;
            // Counts seconds in a row. With --idle-exit 30, a program seen connected at the 29th
            // check sets the count back to 0, and another 30 free checks are needed.
            idle = service.activeConnections() == 0 ? idle + 1 : 0;
        }
        // A signal breaks out while idle is still below the limit, so this line is printed only
        // for an idle exit.
        if (idle >= idleExit) std::printf("wlansim: no program for %ld s\n", idleExit);
    }
    service.stop();
    std::error_code ignored;
    // The error_code overload reports a failure through its argument instead of throwing, so the
    // service still ends with status 0.
    std::filesystem::remove(pidFile, ignored);
    std::printf("wlansim: stopped\n");
    return 0;
}

// Expects the command word in args[0], which main guarantees by calling it only for a known
// command name. The vector is taken by value because a scenario path is replaced by the file's
// text before sending.
int control(std::vector<std::string> args) {
    const std::string& cmd = args[0];
    for (const auto& a : args)
        if (a == "--help" || a == "-h") {
            // Answered before any socket is used, so the help of a command works without a running
            // service.
            std::fputs(simdriver::controlHelp(cmd).c_str(), stdout);
            return 0;
        }
    // A scenario file is read here, so that its path means what it says in this shell.
    if (cmd == "scenario" && args.size() == 2 && args[1].rfind("--", 0) != 0) {
        std::ifstream in(args[1], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "wlansim scenario: cannot open %s\n", args[1].c_str());
            return 1;
        }
        // The extra parentheses around the first iterator keep the line from being parsed as a
        // function declaration.
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A text of exactly kMaxArg bytes still passes.
        if (text.size() > w32n::wire::kMaxArg) {
            std::fprintf(stderr, "wlansim scenario: %s is too large\n", args[1].c_str());
            return 1;
        }
        args = {"scenario", "--text", text};
    }
    w32n::SocketTransport service(w32n::serviceSocketPath());
    w32n::wire::ControlReply reply;
    std::string error;
    if (!service.control(args, &reply, &error)) {
        std::fprintf(stderr, "wlansim %s: no service: %s\n(start one with: wlansim serve)\n",
                     cmd.c_str(), error.c_str());
        return 1;
    }
    // A command that the service answers with a failure still arrives as a reply: its text goes to
    // stderr and its code becomes the exit status.
    std::fputs(reply.text.c_str(), reply.exitCode == 0 ? stdout : stderr);
    return static_cast<int>(reply.exitCode);
}

}  // namespace

// Global options count only before the command word. After it every word is kept for the command,
// so "wlansim list --windows=xp" hands --windows=xp to list.
int main(int argc, char** argv) {
    std::vector<std::string> args;
    std::optional<std::string> stateRoot;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Accepts "--name=VALUE" and "--name VALUE"; the second form moves i past the value. With
        // no value following it returns false, and the word is then refused as an unknown option.
        auto value = [&](const std::string& name, std::string* out) {
            if (a.rfind(name + "=", 0) == 0) {
                *out = a.substr(name.size() + 1);
                return true;
            }
            if (a == name && i + 1 < argc) {
                *out = argv[++i];
                return true;
            }
            return false;
        };
        std::string v;
        // args.empty() is tested first, so value() cannot swallow a word that belongs to the
        // command.
        if (args.empty() && value("--state-root", &v)) {
            stateRoot = v;  // made only once the whole command line is known good
        } else if (args.empty() && value("--windows", &v)) {
            auto version = platform::parseWindowsVersion(v);
            if (!version) {
                std::fprintf(stderr, "wlansim: unknown Windows version '%s'\n", v.c_str());
                return 2;
            }
            platform::setWindowsVersion(*version);
        } else if (args.empty() && a == "--version") {
            std::printf("wlansim %s\n", std::string(platform::suiteVersion()).c_str());
            return 0;
        } else if (args.empty() && a.size() > 1 && a[0] == '-' && a != "--help" && a != "-h") {
            // Only the part before '=' is shown: "--colour=red" is reported as "--colour". A lone
            // "-" and the help options do not come here but are kept as words.
            std::fprintf(stderr, "wlansim: unknown option %s (see wlansim --help)\n",
                         a.substr(0, a.find('=')).c_str());
            return 2;
        } else {
            args.push_back(a);
        }
    }
    if (stateRoot) {
        std::string error;
        // Has to happen before serve, which takes the folder for its pid file from this same
        // instance.
        if (!platform::StateRoot::instance().use(*stateRoot, &error)) {
            std::fprintf(stderr, "wlansim: %s\n", error.c_str());
            return 1;
        }
    }
    if (args.empty() || args[0] == "help" || args[0] == "--help" || args[0] == "-h") {
        // "wlansim help plug" prints the help of plug. A name with an empty help text falls
        // through to the general usage.
        if (args.size() >= 2) {
            std::string help = args[1] == "serve" ? kServeHelp : simdriver::controlHelp(args[1]);
            if (!help.empty()) {
                std::fputs(help.c_str(), stdout);
                return 0;
            }
        }
        std::fputs(kUsage, args.empty() ? stderr : stdout);
        return args.empty() ? 2 : 0;
    }
    if (args[0] == "serve") return serve({args.begin() + 1, args.end()});
    // Unlike serve, control gets the command word too, because the service needs it to know what
    // to do.
    for (const auto& name : simdriver::controlCommandNames())
        if (args[0] == name) return control(args);
    std::fprintf(stderr, "wlansim: unknown command '%s'\n%s", args[0].c_str(), kUsage);
    return 2;
}
