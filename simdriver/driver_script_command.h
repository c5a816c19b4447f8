#pragma once
// The script and console command "driver COMMAND [ARGS]": a wlansim control command (plug,
// unplug, state, signal, fault, restart, log, scenario, list) run against the driver this
// program uses, the in-process one or the service, printing what the command prints.

#include <string>
#include <vector>

namespace skyglass::simdriver {

// Registers "driver" with the headless backend's scripts and console.
void registerDriverScriptCommand();

// Runs one control command (args[0] the command) against the program's driver. True when
// it ran and succeeded (exit code 0); its text in `output`. False with the reason in
// `error`: no driver, an unknown command, or the command's own refusal.
bool runDriverCommand(const std::vector<std::string>& args, std::string* output,
                      std::string* error);

}  // namespace skyglass::simdriver
