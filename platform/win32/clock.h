#pragma once
// The one clock of the layer. Every Sleep, wait, timer and tick count goes through it.
//
// Contract:
// - now() returns milliseconds since an arbitrary origin; it never goes back.
// - waitUntil(lock, ready, deadline) blocks the calling thread until ready() returns
//   true (then true) or the clock reaches deadline (then false). `lock` must hold
//   mutex(); ready() is evaluated with it held. Whoever changes what a ready()
//   predicate reads does so under mutex() and then calls notifyAll().
// - Real clock: the system's monotonic clock.
// - Test clock: virtual. Time moves only when every participating thread is blocked in
//   waitUntil and none is ready; it then jumps to the earliest deadline and wakes that
//   waiter alone (ties: the one that started waiting first). A thread participates from
//   its first waitUntil (or from its creation by CreateThread) until it ends. If every
//   participant waits with no deadline, the deadlock handler runs (default: abort with
//   a message), so a test fails instead of hanging. The thread that switches to the test
//   clock, and every thread that creates one, participates from then on as well.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>

namespace skyglass::platform {

class Clock {
public:
    using Ms = std::uint64_t;
    static constexpr Ms kForever = ~Ms{0};

    static Clock& instance();

    // Switches to the virtual clock at `startMs`, or back to the real one. Only while no
    // other thread waits (a test's set-up).
    void useTestClock(Ms startMs = 0);
    void useRealClock();
    bool isTest() const { return m_test; }

    Ms now();
    // Deadline `ms` from now; INFINITE-like values give kForever.
    Ms deadlineAfter(std::uint64_t ms);

    std::mutex& mutex() { return m_mutex; }
    bool waitUntil(std::unique_lock<std::mutex>& lock, const std::function<bool()>& ready,
                   Ms deadline);
    void notifyAll();

    // Thread participation (test clock). enrolThread counts a thread about to start, so the
    // clock cannot move before it first runs; the started thread calls adoptEnrolment().
    void enrolThread();
    void adoptEnrolment();
    void leaveThread();

    // Runs when every participant waits forever on the test clock, with mutex() held (it
    // must not call the clock); the earliest waiter's wait then fails as timed out.
    void setDeadlockHandler(std::function<void()> handler);

private:
    Clock() = default;
    struct Waiter {
        Ms deadline;
        std::uint64_t order;
        bool granted = false;
    };
    void registerCurrentThread();
    void maybeAdvance();  // m_mutex held
    Ms realNow() const;

    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_test = false;
    Ms m_virtualNow = 0;
    std::chrono::steady_clock::time_point m_origin = std::chrono::steady_clock::now();
    int m_participants = 0;
    std::list<Waiter*> m_waiters;
    std::list<std::function<bool()> const*> m_readyChecks;
    std::uint64_t m_nextOrder = 0;
    std::function<void()> m_deadlockHandler;
};

// Test fixtures: the test clock for the life of the object, the real one after.
class ScopedTestClock {
public:
    explicit ScopedTestClock(Clock::Ms startMs = 0) { Clock::instance().useTestClock(startMs); }
    ~ScopedTestClock() { Clock::instance().useRealClock(); }
    ScopedTestClock(const ScopedTestClock&) = delete;
    ScopedTestClock& operator=(const ScopedTestClock&) = delete;
};

}  // namespace skyglass::platform
