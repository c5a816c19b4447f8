#pragma once
// Ending the process with an exit code.

#include <functional>

#include "platform/win32/win32_types.h"

// Ends the process at once with `exitCode` (its low 8 bits, as Linux keeps them): runs the
// handlers registered below (last registered first), flushes the standard streams, and
// exits without running static destructors, since other threads may still be using those
// objects (the original ended every thread first). Never returns.
[[noreturn]] void ExitProcess(UINT exitCode);

namespace skyglass::platform {

// A handler run by ExitProcess before the process ends (a backend flushing its output, a
// service letting go of what it holds). It must not call ExitProcess.
void atExitProcess(std::function<void()> handler);

}  // namespace skyglass::platform
