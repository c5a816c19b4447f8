#pragma once
// Choosing the presentation backend: the registry of the backends a program offers, the
// options that choose one (command line and environment), and the chosen one.
//
// Contract: a program registers its backends before AfxWinMain; the choice is made once
// per process (a test may choose again after every window is gone).

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace skyglass::platform {

class Backend;

// Options that choose and configure the backend (from the command line and environment).
struct BackendOptions {
    std::string name;               // "headless", "gtk" or empty (automatic)
    bool console = false;           // --console: print the console view
    bool consoleChosen = false;     // --console or --no-console was given
    std::string scriptFile;         // --script FILE
    bool traceControls = false;     // --trace-controls: the console traces control changes
    std::vector<std::string> args;  // the program's own arguments, layer options removed
};

using BackendFactory = std::function<std::unique_ptr<Backend>(const BackendOptions&)>;

// Backend registry. registerBackend adds or replaces a
// factory under `name`; `usable` says whether it can run now (e.g. a display exists).
void registerBackend(const std::string& name, BackendFactory factory,
                     std::function<bool()> usable = {});
bool backendRegistered(const std::string& name);

// Takes the layer's options out of argv: --backend=NAME, --console, --no-console,
// --trace-controls, --script FILE (or --script=FILE). Other arguments stay, in order.
BackendOptions parseBackendOptions(int argc, char** argv);

// Chooses and creates the backend: options.name, else $SKYGLASS_BACKEND, else "gtk" when
// $DISPLAY or $WAYLAND_DISPLAY is set and a usable "gtk" is registered, else "headless"
// (with the console view on unless --no-console). False with a message in `error` when
// the named backend is not registered or cannot run. Replaces an earlier choice (tests).
bool chooseBackend(const BackendOptions& options, std::string* error = nullptr);

// The chosen backend; chooses automatically on first use. A process with no backend
// registered at all aborts with a message, since nothing could show its windows.
Backend& backend();
bool haveBackend();
// Drops the chosen backend (tests), after every window is gone.
void resetBackend();

}  // namespace skyglass::platform
