/*
 * Builds events, threads and Sleep on the shared Clock, whose mutex guards the state that changes
 * after an object is made. A change follows one pattern: find the object by its handle, alter it
 * under Clock::mutex(), let go, then call notifyAll() so that waiting threads test their
 * conditions again. A new thread is enrolled with the clock by its creator and takes that
 * enrolment over as its first act.
 */
#include "platform/win32/sync.h"

#include <atomic>
#include <memory>
#include <thread>

#include "platform/win32/clock.h"

using skyglass::platform::Clock;
using skyglass::platform::KernelObject;

namespace {

class Event final : public KernelObject {
public:
    Event(bool manual, bool initial) : m_manual(manual), m_signaled(initial) {}
    bool signaled() const override { return m_signaled; }
    // An auto-reset event drops its signal here, so one SetEvent satisfies one wait; a
    // manual-reset event stays signalled until ResetEvent.
    void consumeSignal() override {
        if (!m_manual) m_signaled = false;
    }
    void set(bool on) { m_signaled = on; }
    bool manual() const { return m_manual; }

private:
    bool m_manual;
    bool m_signaled;
};

class Thread final : public KernelObject {
public:
    bool signaled() const override { return m_finished; }
    LPTHREAD_START_ROUTINE start = nullptr;
    LPVOID parameter = nullptr;
    bool suspended = false;  // guarded by the clock's mutex
    bool m_finished = false;
    // GetExitCodeThread reports this value until the start routine has returned.
    DWORD exitCode = STILL_ACTIVE;
    DWORD id = 0;
};

// Shared by CreateThread and GetCurrentThreadId, so ids from both never clash; counting from 1000
// leaves 0 free to mean "no id yet" in t_threadId.
std::atomic<DWORD> g_nextThreadId{1000};
thread_local DWORD t_threadId = 0;

// Null also when the handle names an object of another type, so SetEvent on a thread's handle
// fails with ERROR_INVALID_HANDLE.
template <class T>
std::shared_ptr<T> lookup(HANDLE h) {
    return std::dynamic_pointer_cast<T>(skyglass::platform::lookupHandle(h));
}

}  // namespace

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR) {
    return skyglass::platform::insertHandle(
        std::make_shared<Event>(manualReset != FALSE, initialState != FALSE));
}

static BOOL setEventState(HANDLE h, bool on) {
    auto event = lookup<Event>(h);
    if (!event) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    auto& clock = Clock::instance();
    {
        std::lock_guard lk(clock.mutex());
        event->set(on);
    }
    clock.notifyAll();
    return TRUE;
}

BOOL SetEvent(HANDLE event) { return setEventState(event, true); }
BOOL ResetEvent(HANDLE event) { return setEventState(event, false); }

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD flags, LPDWORD threadId) {
    auto thread = std::make_shared<Thread>();
    thread->start = start;
    thread->parameter = parameter;
    thread->suspended = (flags & CREATE_SUSPENDED) != 0;
    thread->id = g_nextThreadId++;
    if (threadId) *threadId = thread->id;
    HANDLE handle = skyglass::platform::insertHandle(thread);
    auto& clock = Clock::instance();
    // Must come before the std::thread is made: the clock then counts the thread even while the
    // system has yet to run it.
    clock.enrolThread();
    // The lambda's shared_ptr keeps the Thread object alive while it runs, whatever happens to the
    // handle.
    std::thread([thread] {
        auto& c = Clock::instance();
        c.adoptEnrolment();
        t_threadId = thread->id;
        {
            std::unique_lock lk(c.mutex());
            c.waitUntil(lk, [&] { return !thread->suspended; }, Clock::kForever);
        }
        DWORD code = thread->start(thread->parameter);
        {
            // Code and flag change under one lock, so whoever sees the thread finished also reads
            // its final exit code.
            std::lock_guard lk(c.mutex());
            thread->exitCode = code;
            thread->m_finished = true;
        }
        c.notifyAll();
    }).detach();
    return handle;
}

DWORD ResumeThread(HANDLE h) {
    auto thread = lookup<Thread>(h);
    if (!thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0xFFFFFFFF;
    }
    auto& clock = Clock::instance();
    DWORD previous;
    {
        std::lock_guard lk(clock.mutex());
        // Suspension is a flag, not a count: the first resume of a CREATE_SUSPENDED thread returns
        // 1, a further one 0.
        previous = thread->suspended ? 1 : 0;
        thread->suspended = false;
    }
    clock.notifyAll();
    return previous;
}

BOOL GetExitCodeThread(HANDLE h, LPDWORD exitCode) {
    auto thread = lookup<Thread>(h);
    if (!thread || !exitCode) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard lk(Clock::instance().mutex());
    *exitCode = thread->exitCode;
    return TRUE;
}

DWORD GetCurrentThreadId() {
    // Threads not started by CreateThread, such as the main one, get their id on first asking.
    if (t_threadId == 0) t_threadId = g_nextThreadId++;
    return t_threadId;
}

namespace {
SleepCalls g_sleepCalls;  // guarded by Clock::mutex()
}  // namespace

void Sleep(DWORD milliseconds) {
    auto& clock = Clock::instance();
    if (milliseconds == 0 && !clock.isTest()) {
        std::this_thread::yield();
        return;
    }
    // Fixed once before the loop, so serving calls does not restart the sleep: Sleep(100)
    // interrupted after 40 ms has 60 ms left, less the time spent serving.
    Clock::Ms deadline =
        milliseconds == INFINITE ? Clock::kForever : clock.deadlineAfter(milliseconds);
    const DWORD self = GetCurrentThreadId();
    std::unique_lock lk(clock.mutex());
    const SleepCalls calls = g_sleepCalls;
    auto pending = [&] { return calls.pending && calls.pending(self); };
    // True means a call is pending and the deadline may still lie ahead; false ends the sleep. The
    // lock is dropped around serve() because the served code may need the clock's mutex itself.
    while (clock.waitUntil(lk, pending, deadline)) {
        lk.unlock();
        calls.serve(self);
        lk.lock();
    }
}

bool describeEvent(HANDLE handle, bool* manualReset, bool* signalled) {
    auto event = std::dynamic_pointer_cast<Event>(skyglass::platform::lookupHandle(handle));
    if (!event) return false;
    std::lock_guard lk(Clock::instance().mutex());
    if (manualReset) *manualReset = event->manual();
    if (signalled) *signalled = event->signaled();
    return true;
}

void setSleepCalls(SleepCalls calls) {
    std::lock_guard lk(Clock::instance().mutex());
    g_sleepCalls = calls;
}

// The cast keeps the low 32 bits, so the count wraps after about 49.7 days; unsigned subtraction
// of two counts still gives the right interval across one wrap.
DWORD GetTickCount() { return static_cast<DWORD>(Clock::instance().now()); }
