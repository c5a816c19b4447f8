#include "platform/backends/headless/test_desktop.h"

#include <cstdlib>

#include "platform/automation/automation.h"
#include "platform/automation/automation_state.h"
#include "platform/backends/headless/headless_backend.h"
#include "platform/win32/beep.h"
#include "platform/win32/sync.h"
#include "platform/windowing/file_dialog_hook.h"
#include "platform/windowing/message_box.h"
#include "platform/windowing/message_queue.h"
#include "platform/windowing/title_locks.h"
#include "platform/windowing/tray.h"
#include "platform/windowing/window_functions.h"

namespace skyglass::platform::headless {
namespace {

void clearRecords() {
    clearRecordedMessageBoxes();
    clearRecordedFileDialogs();
    clearRecordedTrayCalls();
    resetTray();
    clearRecordedBeeps();
    automation::clearAnswers();
    automation::clearConsoleLines();
    forgetRegisteredMessages();
    automation::setCursor(POINT{0, 0});
}

}  // namespace

TestDesktop::TestDesktop(bool testClock) : m_testClock(testClock) {
    if (m_testClock) Clock::instance().useTestClock(0);
    registerHeadlessBackend();
    BackendOptions options;
    options.name = "headless";
    // The same tests drive a desktop backend when the test program offers one and
    // $SKYGLASS_BACKEND names it (the automation acts through the layer either way).
    if (const char* env = std::getenv("SKYGLASS_BACKEND"); env && *env && backendRegistered(env))
        options.name = env;
    options.consoleChosen = true;
    if (!chooseBackend(options)) {
        options.name = "headless";
        chooseBackend(options);
    }
    automation::installAnswerHooks();
    clearRecords();
}

TestDesktop::~TestDesktop() {
    // Windows the test left open on this thread go now, while the backend still exists.
    for (HWND h : topLevelWindows())
        if (windowThread(h) == GetCurrentThreadId()) DestroyWindow(h);
    pumpReadyMessages();
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    dropAllTitleLocks();
    clearRecords();
    resetBackend();
    if (m_testClock) Clock::instance().useRealClock();
}

}  // namespace skyglass::platform::headless
