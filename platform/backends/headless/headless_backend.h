#pragma once
// The headless backend: shows nothing, records what would be shown and, with the console
// view, prints one line for each tray change, message box and window opening or closing.
// Tests and scripts act through the automation API (automation.h).

#include <cstdio>
#include <string>
#include <vector>

#include "platform/backends/backend.h"

namespace skyglass::platform {

// Registers the headless backend under "headless" (a program's main calls it before
// AfxWinMain; tests' TestDesktop does it for them).
void registerHeadlessBackend();

namespace headless {

// What the backend saw, oldest first: "open dialog \"About\"", "tray add ...", ... (the
// console view's lines, recorded whether or not they are printed). Thread-safe.
std::vector<std::string> consoleLines();
void clearConsoleLines();
// Prints the console view to `stream` from now on (null: stop printing).
void setConsoleOutput(std::FILE* stream);

}  // namespace headless
}  // namespace skyglass::platform
