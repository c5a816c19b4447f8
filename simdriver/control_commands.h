#pragma once
// The wlansim control commands (plug, unplug, state, signal, fault, restart, log, scenario,
// list), run against a SimDriver. The service runs them for `wlansim <command>`; tests run
// them directly. Arguments are outside input: each is checked, and a bad one gets a usage
// message and exit code 2 without changing anything.

#include <string>
#include <vector>

#include "simdriver/sim_driver.h"

namespace skyglass::simdriver {

struct ControlResult {
    int exitCode = 0;  // 0 done, 1 refused (no such adapter ...), 2 usage error
    std::string text;
};

// args[0] is the command name.
ControlResult runControlCommand(SimDriver& driver, const std::vector<std::string>& args);

// The names of the control commands, and the help text of one ("" when unknown).
const std::vector<std::string>& controlCommandNames();
std::string controlHelp(const std::string& command);

}  // namespace skyglass::simdriver
