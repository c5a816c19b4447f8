#pragma once
// The desktop a test runs on, with the headless backend; with it the automation API
// that drives it (platform/automation/automation.h).

#include "platform/automation/automation.h"
#include "platform/win32/state_root.h"

namespace skyglass::platform::headless {

// A test's desktop: a fresh state root, the test clock (unless told otherwise), the
// headless backend (no console), empty message box / tray / beep records and answer
// queues; undone at the end (windows still open on the calling thread are destroyed).
class TestDesktop {
  public:
    explicit TestDesktop(bool testClock = true);
    ~TestDesktop();
    TestDesktop(const TestDesktop&) = delete;
    TestDesktop& operator=(const TestDesktop&) = delete;

  private:
    ScopedTempStateRoot m_root;
    bool m_testClock;
};

}  // namespace skyglass::platform::headless
