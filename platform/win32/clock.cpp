#include "platform/win32/clock.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace skyglass::platform {

namespace {
// Per-thread participation: set while the thread counts towards the test clock.
struct Participation {
    bool counted = false;
    bool enrolled = false;  // counted on its behalf by enrolThread before it ran
    ~Participation() {
        if (counted) Clock::instance().leaveThread();
    }
};
thread_local Participation t_participation;
}  // namespace

Clock& Clock::instance() {
    static Clock* clock = new Clock();  // never destroyed: threads may outlive statics
    return *clock;
}

void Clock::useTestClock(Ms startMs) {
    std::lock_guard lk(m_mutex);
    registerCurrentThread();  // the thread that sets the clock up drives the test
    m_test = true;
    m_virtualNow = startMs;
}

void Clock::useRealClock() {
    std::lock_guard lk(m_mutex);
    m_test = false;
    m_cv.notify_all();
}

Clock::Ms Clock::realNow() const {
    return static_cast<Ms>(std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - m_origin)
                               .count());
}

Clock::Ms Clock::now() {
    std::lock_guard lk(m_mutex);
    return m_test ? m_virtualNow : realNow();
}

Clock::Ms Clock::deadlineAfter(std::uint64_t ms) {
    if (ms >= 0xFFFFFFFFull) return kForever;
    return now() + ms;
}

void Clock::notifyAll() { m_cv.notify_all(); }

void Clock::setDeadlockHandler(std::function<void()> handler) {
    std::lock_guard lk(m_mutex);
    m_deadlockHandler = std::move(handler);
}

void Clock::enrolThread() {
    std::lock_guard lk(m_mutex);
    registerCurrentThread();  // the creator takes part too: it may wait on what it started
    ++m_participants;
}

void Clock::adoptEnrolment() {
    // The count was taken by enrolThread on this thread's behalf.
    t_participation.counted = true;
    t_participation.enrolled = true;
}

void Clock::leaveThread() {
    std::lock_guard lk(m_mutex);
    if (m_participants > 0) --m_participants;
    t_participation.counted = false;
    if (m_test) maybeAdvance();
    m_cv.notify_all();
}

void Clock::registerCurrentThread() {
    if (t_participation.counted) return;
    t_participation.counted = true;
    ++m_participants;  // m_mutex held by the caller
}

void Clock::maybeAdvance() {
    if (m_waiters.empty() || static_cast<int>(m_waiters.size()) < m_participants) return;
    for (auto* check : m_readyChecks)
        if ((*check)()) return;  // someone can run: it will, once woken
    for (auto* w : m_waiters)
        if (w->granted) return;  // a granted waiter has not run yet
    Waiter* next = nullptr;
    for (auto* w : m_waiters)
        if (!next || w->deadline < next->deadline ||
            (w->deadline == next->deadline && w->order < next->order))
            next = w;
    if (next->deadline == kForever) {
        if (!m_deadlockHandler) {
            std::fprintf(stderr, "test clock: every thread waits with no deadline (deadlock)\n");
            std::abort();
        }
        m_deadlockHandler();
        next->granted = true;  // its wait fails as if timed out
        m_cv.notify_all();
        return;
    }
    m_virtualNow = std::max(m_virtualNow, next->deadline);
    next->granted = true;
    m_cv.notify_all();
}

bool Clock::waitUntil(std::unique_lock<std::mutex>& lock, const std::function<bool()>& ready,
                      Ms deadline) {
    registerCurrentThread();
    if (ready()) return true;
    if (!m_test) {
        while (!ready()) {
            if (m_test) return waitUntil(lock, ready, deadline);  // switched under us
            if (deadline == kForever) {
                m_cv.wait(lock);
            } else {
                Ms nowMs = realNow();
                if (nowMs >= deadline) return ready();
                m_cv.wait_for(lock, std::chrono::milliseconds(deadline - nowMs));
            }
        }
        return true;
    }

    if (deadline != kForever && m_virtualNow >= deadline) return false;
    Waiter self{deadline, m_nextOrder++};
    m_waiters.push_back(&self);
    m_readyChecks.push_back(&ready);
    bool result = false;
    for (;;) {
        if (ready()) {
            result = true;
            break;
        }
        if (self.granted) break;
        if (!m_test) break;
        maybeAdvance();
        if (self.granted) break;
        m_cv.wait(lock);
    }
    m_waiters.remove(&self);
    m_readyChecks.remove(&ready);
    if (!m_test && !result) {
        // Switched to the real clock while waiting: carry on there.
        return waitUntil(lock, ready, deadline);
    }
    return result;
}

}  // namespace skyglass::platform
