/*
 * Checks sleeping, waiting, events and threads, mostly on a test clock where a long sleep ends at
 * once and the tick count jumps to its deadline; one test uses real time. sleeper() is the common
 * thread body: it sleeps, logs its name with the tick count and may signal an event. Its arguments
 * and log live on the test's stack, so a test that starts threads must wait for them before it
 * returns.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/clock.h"
#include "platform/win32/sync.h"

using skyglass::platform::Clock;
using skyglass::platform::ScopedTestClock;

namespace {

struct SleeperArgs {
    DWORD sleepMs;
    std::vector<std::string>* log;
    std::string name;
    // May be null, in which case nothing is signalled.
    HANDLE done;
};

// The sleep time doubles as the thread's exit code.
DWORD sleeper(LPVOID p) {
    auto* a = static_cast<SleeperArgs*>(p);
    Sleep(a->sleepMs);
    // Logged before the event is set, so whoever waits for the event finds the entry there. An
    // entry looks like "b@100".
    a->log->push_back(a->name + "@" + std::to_string(GetTickCount()));
    if (a->done) SetEvent(a->done);
    return a->sleepMs;
}

TEST(TestClock, SleepAdvancesVirtualTimeAtOnce) {
    ScopedTestClock clock(1000);
    EXPECT_EQ(GetTickCount(), 1000u);
    Sleep(20000);
    EXPECT_EQ(GetTickCount(), 21000u);
}

TEST(TestClock, SleepersWakeInDeadlineOrderAcrossThreads) {
    // The same interleaving on every run, whatever order the threads start in.
    for (int run = 0; run < 20; ++run) {
        ScopedTestClock clock;
        std::vector<std::string> log;
        // Created in the order a, b, c with deadlines 300, 100 and 200, so only waking by deadline
        // gives b, c, a.
        SleeperArgs a{300, &log, "a", nullptr}, b{100, &log, "b", nullptr}, c{200, &log, "c", nullptr};
        HANDLE ta = CreateThread(nullptr, 0, sleeper, &a, 0, nullptr);
        HANDLE tb = CreateThread(nullptr, 0, sleeper, &b, 0, nullptr);
        HANDLE tc = CreateThread(nullptr, 0, sleeper, &c, 0, nullptr);
        for (HANDLE t : {ta, tb, tc}) {
            EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
            CloseHandle(t);
        }
        EXPECT_EQ(log, (std::vector<std::string>{"b@100", "c@200", "a@300"}));
    }
}

TEST(TestClock, WaitTimesOutAtItsDeadlineWhileAWorkerSleepsLonger) {
    ScopedTestClock clock;
    std::vector<std::string> log;
    HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    SleeperArgs a{5000, &log, "worker", done};
    HANDLE t = CreateThread(nullptr, 0, sleeper, &a, 0, nullptr);
    // The wait's deadline of 1000 comes before the worker's 5000, so time stops at 1000 first. The
    // endless wait below then lets it go on to 5000.
    EXPECT_EQ(WaitForSingleObject(done, 1000), WAIT_TIMEOUT);
    EXPECT_EQ(GetTickCount(), 1000u);
    EXPECT_EQ(WaitForSingleObject(done, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(GetTickCount(), 5000u);
    EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
    CloseHandle(t);
    CloseHandle(done);
}

TEST(TestClock, DeadlockIsReportedNotHung) {
    ScopedTestClock clock;
    bool reported = false;
    // The handler refers to a local variable, so it is taken out again before the test returns.
    Clock::instance().setDeadlockHandler([&] { reported = true; });
    HANDLE never = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // No other thread of this test could set the event and no deadline lies ahead, so even an
    // endless wait comes back with a timeout.
    EXPECT_EQ(WaitForSingleObject(never, INFINITE), WAIT_TIMEOUT);
    EXPECT_TRUE(reported);
    Clock::instance().setDeadlockHandler(nullptr);
    CloseHandle(never);
}

TEST(Events, ManualAndAutoResetAndInitialState) {
    ScopedTestClock clock;
    HANDLE manual = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    // A timeout of 0 only asks for the state and does not wait.
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0) << "manual reset stays signalled";
    ResetEvent(manual);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);

    HANDLE autoEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_TIMEOUT);
    SetEvent(autoEvent);
    EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_TIMEOUT) << "auto reset clears on a wait";
    CloseHandle(manual);
    CloseHandle(autoEvent);
}

TEST(Threads, SuspendedThreadRunsOnResumeAndReportsExitCode) {
    ScopedTestClock clock;
    std::vector<std::string> log;
    SleeperArgs a{0, &log, "t", nullptr};
    HANDLE t = CreateThread(nullptr, 0, sleeper, &a, CREATE_SUSPENDED, nullptr);
    DWORD code = 0;
    // The thread would sleep for 0 ms, so only its suspension can make this wait time out.
    EXPECT_EQ(WaitForSingleObject(t, 50), WAIT_TIMEOUT);
    ASSERT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_TRUE(log.empty());
    ResumeThread(t);
    EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_TRUE(CloseHandle(t));
    // No handle is opened in between, so the old value cannot have been given out again.
    EXPECT_FALSE(CloseHandle(t)) << "a closed handle is gone";
    EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_FAILED);
}

TEST(RealClock, SleepWaitsRealTime) {
    auto before = GetTickCount();
    Sleep(30);
    // One millisecond of slack below the 30 asked for.
    EXPECT_GE(GetTickCount() - before, 29u);
}

}  // namespace
