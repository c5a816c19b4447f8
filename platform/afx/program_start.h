#pragma once
// The start-up the suite's windowed programs share: --help and --version, the command
// line checked whole before anything is made (an unknown option or a bad value ends the
// program with exit code 2 and a message naming it: no state root, service or window),
// then the layer's options applied (state root, Windows version, driver choice), the
// program's backends and resources registered, and AfxWinMain, which chooses the backend.
//
// The common options and their values are parsed where they are applied:
// applyLayerOptions (platform/win32/layer_options.h) and parseBackendOptions
// (platform/windowing/backend_choice.h); this helper only runs them on a copy first.

#include <functional>
#include <vector>

#include "platform/win32/layer_options.h"

namespace skyglass::platform {

struct ProgramStart {
    const char* name = "";   // the program's name, first word of its messages
    const char* usage = "";  // the --help text
    const char* version = nullptr;  // what --version prints after the name; null: the suite's
    bool desktopOptions = true;  // takes --backend, --console, --no-console, --script
    bool driverOptions = true;   // takes --driver, --interface and --scenario
    // The program's own options, taken (and applied) first; their handlers only keep the
    // values, so that a refused command line still changes nothing outside the process.
    std::vector<CommandLineOption> options;
    // After the options were applied: registers the backends, the in-process driver and
    // the resources. False ends the program with exit code 1 (a message already shown).
    std::function<bool()> prepare;
    // Turns AfxWinMain's result into the program's exit code (none: as it is).
    std::function<int(int code)> ended;
};

// What main returns.
int RunProgram(int argc, char** argv, const ProgramStart& start);

}  // namespace skyglass::platform
