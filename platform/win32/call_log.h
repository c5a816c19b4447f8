#pragma once
// The request log: every call a program makes into the driver's request library and every
// device name it defines, each as one line of text with the program's clock time, so that
// a script or a person at the console can follow what the program asked of the driver.
//
// Contract: logDriverCall(text) records `text` at Clock::instance().now(); the log keeps
// the latest kMaxCalls lines (older ones are dropped). driverCalls() returns them oldest
// first; clearDriverCalls() empties it. Thread-safe; never throws.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/win32/clock.h"

namespace skyglass::platform {

struct DriverCall {
    Clock::Ms at = 0;
    std::string text;
    std::string blocks;  // the call's request and completion blocks on entry, if it has them
};

inline constexpr std::size_t kMaxCalls = 4096;

void logDriverCall(std::string text, std::string blocks = {});
std::vector<DriverCall> driverCalls();
void clearDriverCalls();

}  // namespace skyglass::platform
