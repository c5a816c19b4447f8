// The thread message queue: order, quit, timers on the test clock, messages sent across
// threads and registered messages.

#include "platform/windowing/message_queue.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/automation/automation.h"
#include "platform/backends/headless/test_desktop.h"
#include "platform/win32/state_root.h"
#include "platform/win32/sync.h"
#include "tests/platform/windowing/test_windows.h"

using namespace skyglass::platform;
using afx_test::Logged;
using afx_test::LoggingWnd;
using skyglass::platform::headless::TestDesktop;

namespace {

// The windows made by the tests write to log through a pointer. As a fixture member it outlives
// them.
class MessageQueue : public ::testing::Test {
  protected:
    TestDesktop desktop;
    std::vector<Logged> log;
};

TEST_F(MessageQueue, PostedMessagesComeBackInOrderAndPeekCanLeaveThem) {
    LoggingWnd w("w", &log);
    ASSERT_TRUE(w.CreateTop("w"));
    PostMessageA(w.m_hWnd, WM_USER + 1, 1, 0);
    PostMessageA(w.m_hWnd, WM_USER + 2, 2, 0);
    MSG msg{};
    // PM_NOREMOVE leaves the message queued, so the next call returns the same one.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1);
    // The two numbers are the lowest and highest message wanted, both included; equal numbers pick
    // out one message.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER + 2, WM_USER + 2, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 2u);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_USER, WM_USER + 10, PM_REMOVE));
}

TEST_F(MessageQueue, QuitComesAfterThePostedMessages) {
    PostThreadMessageA(GetCurrentThreadId(), WM_USER, 0, 0);
    // Quit is held back until the posted messages are used up, even one posted after it. The order
    // is therefore WM_USER, WM_USER + 1, WM_QUIT.
    PostQuitMessage(7);
    PostThreadMessageA(GetCurrentThreadId(), WM_USER + 1, 0, 0);
    MSG msg{};
    EXPECT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_USER);
    EXPECT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_USER + 1);
    // GetMessageA returns FALSE for WM_QUIT, which ends a usual message loop; the exit code 7 is
    // in wParam.
    EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(MessageQueue, TimersTickOnTheTestClockUntilKilled) {
    LoggingWnd w("w", &log);
    ASSERT_TRUE(w.CreateTop("w"));
    ASSERT_EQ(w.SetTimer(130, 2000), 130u);
    bool stop = false;
    w.onMessage = [&](UINT m, WPARAM id, LPARAM, LRESULT*) {
        // With a period of 2000 the ticks come at 2000, 4000 and 6000, and the third one ends the
        // test.
        if (m == WM_TIMER && id == 130 && Clock::instance().now() >= 6000) {
            w.KillTimer(130);
            // The flag changes under the clock's mutex. It is taken after now() and KillTimer have
            // returned, so neither runs with it held.
            std::lock_guard lk(Clock::instance().mutex());
            stop = true;
        }
        return false;
    };
    pumpMessagesUntil([&] { return stop; });
    std::vector<std::uint64_t> times;
    for (const auto& l : log)
        if (l.message == WM_TIMER) times.push_back(l.at);
    EXPECT_EQ(times, (std::vector<std::uint64_t>{2000, 4000, 6000}));
    // Killed: nothing more arrives, however long we wait.
    Sleep(10000);
    EXPECT_TRUE(pumpReadyMessages());
    EXPECT_EQ(afx_test::messagesOf(log, WM_TIMER).size(), 3u);
    // Killing a timer that is already gone returns FALSE.
    EXPECT_FALSE(w.KillTimer(130));
}

TEST_F(MessageQueue, SettingATimerAgainReplacesIt) {
    LoggingWnd w("w", &log);
    ASSERT_TRUE(w.CreateTop("w"));
    w.SetTimer(1, 1000);
    // The same id on the same window restarts the timer. Had the first one survived, the wait
    // would have ended at 1000.
    w.SetTimer(1, 3000);
    bool stop = false;
    w.onMessage = [&](UINT m, WPARAM, LPARAM, LRESULT*) {
        if (m == WM_TIMER) {
            std::lock_guard lk(Clock::instance().mutex());
            stop = true;
        }
        return false;
    };
    pumpMessagesUntil([&] { return stop; });
    EXPECT_EQ(Clock::instance().now(), 3000u);
}

TEST_F(MessageQueue, TimerPeriodsAreHeldWithinThePlatformsBounds) {
    // Periods below 10 are raised to 10, and those above 0x7FFFFFFF are lowered to it.
    struct Case {
        UINT elapse;
        std::uint64_t firstTick;
    };
    // 0xFFFFFFFF is what a period of -1 becomes: held at the largest, not 49 days.
    for (const Case c :
         {Case{3, 10}, Case{0xFFFFFFFFu, 0x7FFFFFFFu}, Case{0x80000000u, 0x7FFFFFFFu}}) {
        log.clear();
        LoggingWnd w("w", &log);
        ASSERT_TRUE(w.CreateTop("w"));
        // The clock runs on from one case to the next, so the tick is measured from here and not
        // from zero.
        const std::uint64_t start = Clock::instance().now();
        w.SetTimer(1, c.elapse);
        bool stop = false;
        std::uint64_t at = 0;
        w.onMessage = [&](UINT m, WPARAM, LPARAM, LRESULT*) {
            if (m == WM_TIMER) {
                w.KillTimer(1);
                at = Clock::instance().now();
                std::lock_guard lk(Clock::instance().mutex());
                stop = true;
            }
            return false;
        };
        pumpMessagesUntil([&] { return stop; });
        EXPECT_EQ(at - start, c.firstTick) << c.elapse;
    }
}

// A worker thread sends to a window of this thread; the call waits until this thread
// pumps, and the handler runs here.
struct SendJob {
    // Shared by two threads without a lock: the worker fills in the results, and the test reads
    // them after waiting for the worker to end.
    HWND target;
    LRESULT result = 0;
    std::uint64_t returnedAt = 0;
};

DWORD sendFromWorker(LPVOID p) {
    auto* job = static_cast<SendJob*>(p);
    // Blocks until the window's thread has handled the message. The handler doubles wParam, so 21
    // comes back as 42.
    job->result = SendMessageA(job->target, WM_USER + 5, 21, 0);
    job->returnedAt = Clock::instance().now();
    return 0;
}

DWORD setTextFromWorker(LPVOID p) {
    auto* job = static_cast<SendJob*>(p);
    SetWindowTextA(job->target, "from the worker");
    job->returnedAt = Clock::instance().now();
    return 0;
}

TEST_F(MessageQueue, ASentMessageFromAnotherThreadWaitsUntilTheTargetPumps) {
    LoggingWnd w("w", &log);
    ASSERT_TRUE(w.CreateTop("w"));
    DWORD handlerThread = 0;
    w.onMessage = [&](UINT m, WPARAM wp, LPARAM, LRESULT* r) {
        if (m != WM_USER + 5) return false;
        handlerThread = GetCurrentThreadId();
        *r = static_cast<LRESULT>(wp * 2);
        return true;
    };
    SendJob job{w.m_hWnd};
    HANDLE worker = CreateThread(nullptr, 0, &sendFromWorker, &job, 0, nullptr);
    Sleep(5000);  // busy elsewhere: the worker must wait
    // A timeout of 0 only asks whether the worker has ended. It has not, since this thread has
    // slept without retrieving messages.
    EXPECT_EQ(WaitForSingleObject(worker, 0), WAIT_TIMEOUT);
    EXPECT_EQ(handlerThread, 0u);
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // retrieving runs the sent call
    EXPECT_EQ(WaitForSingleObject(worker, INFINITE), WAIT_OBJECT_0);
    CloseHandle(worker);
    // The handler ran on the thread that owns the window, not on the one that sent the message.
    EXPECT_EQ(handlerThread, GetCurrentThreadId());
    EXPECT_EQ(job.result, 42);
    // The worker was released at the moment of the peek: the test clock still stood at 5000.
    EXPECT_EQ(job.returnedAt, 5000u);
}

TEST_F(MessageQueue, SettingTextFromAWorkerHappensOnTheWindowsThread) {
    LoggingWnd w("w", &log);
    ASSERT_TRUE(w.CreateTop("w"));
    SendJob job{w.m_hWnd};
    HANDLE worker = CreateThread(nullptr, 0, &setTextFromWorker, &job, 0, nullptr);
    Sleep(1000);
    CString text;
    // The worker's call is still waiting, so the window has its old text.
    w.GetWindowText(text);
    EXPECT_EQ(text, "w");
    // Pump before waiting for the worker. The other way round, each thread would wait for the
    // other.
    pumpReadyMessages();
    WaitForSingleObject(worker, INFINITE);
    CloseHandle(worker);
    w.GetWindowText(text);
    EXPECT_EQ(text, "from the worker");
    EXPECT_EQ(afx_test::messagesOf(log, WM_SETTEXT).size(), 1u);
    EXPECT_EQ(job.returnedAt, 1000u);
}

TEST_F(MessageQueue, RegisteredMessagesAreSharedThroughTheDesktopsTable) {
    UINT a = RegisterWindowMessageA("MONITOR_ICON_PRESSED");
    UINT b = RegisterWindowMessageA("Another_Message");
    // Registered messages get numbers from 0xC000 to 0xFFFF, apart from the WM_USER range used
    // elsewhere in these tests.
    EXPECT_GE(a, 0xC000u);
    EXPECT_LE(a, 0xFFFFu);
    EXPECT_NE(a, b);
    // Names are compared without regard to case.
    EXPECT_EQ(RegisterWindowMessageA("monitor_icon_pressed"), a);
    // Another process finds them in the table, not in this one's memory.
    forgetRegisteredMessages();
    // Registered in the opposite order this time, so matching numbers must come from the table and
    // not from counting up again.
    EXPECT_EQ(RegisterWindowMessageA("Another_Message"), b);
    EXPECT_EQ(RegisterWindowMessageA("MONITOR_ICON_PRESSED"), a);
    EXPECT_EQ(RegisterWindowMessageA(""), 0u);
}

TEST_F(MessageQueue, ATableLineCutShortByAKilledWriterLosesNoLaterName) {
    UINT a = RegisterWindowMessageA("FIRST_MESSAGE");
    // The cut line has no line end and uses the number after a. A name simply added behind it
    // would join that line and be lost to the next reader, which could then give the same number
    // out twice.
    const auto table = StateRoot::instance().runtimeDir() / "registered-messages";
    // The writer died half way through its line.
    std::ofstream(table, std::ios::app) << std::to_string(a + 1) + " HALF_WRIT";
    forgetRegisteredMessages();
    UINT b = RegisterWindowMessageA("NEXT_MESSAGE");
    EXPECT_NE(b, 0u);
    // Another process: it must see NEXT_MESSAGE taken, and give a new name another id.
    forgetRegisteredMessages();
    UINT c = RegisterWindowMessageA("OTHER_MESSAGE");
    // Different numbers show that the new process saw NEXT_MESSAGE in the table.
    EXPECT_NE(c, b);
    EXPECT_EQ(RegisterWindowMessageA("NEXT_MESSAGE"), b);
    EXPECT_EQ(RegisterWindowMessageA("FIRST_MESSAGE"), a);
}

}  // namespace
