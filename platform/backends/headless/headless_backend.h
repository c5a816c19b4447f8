#pragma once
// The headless backend: shows nothing, records what would be shown and, with the console
// view, prints one line for each tray change, message box and window opening or closing.
// Tests and scripts act through the automation API (platform/automation/automation.h);
// the console view's lines are kept there (automation_state.h).

#include <cstdio>
#include <string>
#include <vector>

#include "platform/automation/automation_state.h"
#include "platform/windowing/backend.h"

namespace skyglass::platform {

// Registers the headless backend under "headless" (a program's main calls it before
// AfxWinMain; tests' TestDesktop does it for them).
void registerHeadlessBackend();

}  // namespace skyglass::platform
