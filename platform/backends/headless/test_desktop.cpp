#include <cstdlib>

#include "platform/afx/file_dialog_hook.h"
#include "platform/afx/message_box.h"
#include "platform/afx/message_queue.h"
#include "platform/afx/title_locks.h"
#include "platform/afx/tray.h"
#include "platform/afx/window_functions.h"
#include "platform/backends/headless/automation.h"
#include "platform/backends/headless/headless_backend.h"
#include "platform/backends/headless/headless_state.h"
#include "platform/win32/beep.h"
#include "platform/win32/sync.h"

namespace skyglass::platform::headless {
namespace {

void clearRecords() {
    clearRecordedMessageBoxes();
    clearRecordedFileDialogs();
    clearRecordedTrayCalls();
    resetTray();
    clearRecordedBeeps();
    clearAnswers();
    clearConsoleLines();
    forgetRegisteredMessages();
    setCursor(POINT{0, 0});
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
    installAnswerHooks();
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
