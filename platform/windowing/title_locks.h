#pragma once
// Window titles visible to every process of the desktop: each top-level window with a
// title holds a lock file for it under <runtime>/titles/<hash of the title>/, locked
// with flock for as long as the window has that title. The kernel drops the lock with
// the process, so a crashed program's titles vanish; stale files are removed by the
// next search.

#include <string>

#include "platform/win32/win32_types.h"

namespace skyglass::platform {

// Holds (or, for an empty title, drops) the title lock of `hwnd`.
void setTitleLock(HWND hwnd, const std::string& title);
void dropTitleLock(HWND hwnd);
// True when a process other than this one holds a window titled `title` (ASCII case
// ignored).
bool titleHeldElsewhere(const std::string& title);
// Drops every lock of this process (tests).
void dropAllTitleLocks();

}  // namespace skyglass::platform
