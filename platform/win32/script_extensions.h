#pragma once
// Commands that a program's own libraries add to the script and console language of the
// headless backend (the driver's "driver COMMAND ..."), so that the layer beneath runs
// them without knowing them.
//
// Contract: a handler gets the words after the command (quotes removed), writes what it
// has to say into `output` (printed by the runner) and returns true, or false with a
// message in `error` (the script stops there; the console shows it and goes on). It runs
// on the script's thread, never on the program's user-interface thread. Registering a
// name again replaces its handler. Thread-safe.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace skyglass::platform {

struct ScriptExtension {
    std::string usage;  // one line for `help`: "driver COMMAND [ARGS]  ..."
    std::function<bool(const std::vector<std::string>& args, std::string* output,
                       std::string* error)>
        run;
};

void registerScriptExtension(const std::string& name, ScriptExtension extension);
std::optional<ScriptExtension> scriptExtension(const std::string& name);
std::vector<std::string> scriptExtensionUsages();

// Commands a program has no use for (the firmware utility has no tray and no pop-up menu):
// `help` leaves them out. Names as `help` spells them: "tray", "expect tray-tip", "print
// menu".
void omitScriptCommands(std::vector<std::string> names);
bool scriptCommandOmitted(const std::string& name);

}  // namespace skyglass::platform
