/*
 * Gives each thread a queue of posted messages, sent calls, pending paints, timers and a quit
 * flag, and builds the Win32 message functions on top of it. Clock::mutex() guards the queues, and
 * their changes are announced through Clock::notifyAll() or wakeThread. A posted message waits
 * until retrieve hands it to the thread's loop, which dispatches it. A sent call is run by the
 * owning thread inside retrieve or a wait while the sender blocks. The waiting and drain marks
 * that retrieve leaves let other threads ask whether a thread is idle or has caught up.
 */
#include "platform/windowing/message_queue.h"

#include <algorithm>
#include <map>

#include "platform/win32/sync.h"
#include "platform/windowing/backend.h"
#include "platform/windowing/thread_queue.h"
#include "platform/windowing/window_functions.h"
#include "platform/windowing/window_internal.h"
#include "platform/windowing/window_styles.h"

namespace skyglass::platform {
namespace {

Clock& clock() {
    return Clock::instance();
}

// Every thread's queue; guarded by Clock::mutex().
std::map<DWORD, ThreadQueue*>& queues() {
    // The map is allocated once and never destroyed, so a thread that ends during static
    // destruction can still erase its entry.
    static auto* map = new std::map<DWORD, ThreadQueue*>();
    return *map;
}

// Owns the calling thread's queue; at thread end the queue is removed and every call
// still waiting on it is released with 0.
struct QueueHolder {
    std::unique_ptr<ThreadQueue> queue;
    ~QueueHolder() {
        if (!queue) return;
        // Keeps the released calls alive until after the unlock, so that a closure's captured
        // objects are not destroyed while the mutex is held.
        std::vector<std::shared_ptr<SentCall>> pending;
        {
            std::lock_guard lk(clock().mutex());
            queues().erase(queue->thread);
            queue->alive = false;
            for (auto& call : queue->sent) {
                // done is set but ran stays false and result stays 0. This is how runOnThread
                // tells a call dropped at thread end from one that was carried out.
                call->done = true;
                pending.push_back(call);
            }
            queue->sent.clear();
        }
        clock().notifyAll();
    }
};
thread_local QueueHolder t_queue;

// A window filter excludes messages with a null hwnd. Only the pair 0, 0 means no range: first =
// 0x0200 with last = 0 matches nothing, because no value is both at least 0x0200 and at most 0.
bool matches(const MSG& m, HWND hwnd, UINT first, UINT last) {
    if (hwnd && m.hwnd != hwnd) return false;
    if (first == 0 && last == 0) return true;
    return m.message >= first && m.message <= last;
}

bool inFilter(UINT message, UINT first, UINT last) {
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

// Runs one sent call on the owner thread (lock not held).
void runSent(ThreadQueue& q, const std::shared_ptr<SentCall>& call) {
    // The depth is what InSendMessage reports. It is a counter rather than a flag because a
    // handler that waits in SendMessageA can run further sent calls inside this one.
    ++q.sendDepth;
    LRESULT result = 0;
    if (call->closure) {
        call->closure();
    } else if (IsWindow(call->hwnd)) {
        // The window may have been destroyed while the call was queued. The sender then gets 0,
        // and the call still counts as run.
        result = deliverMessage(call->hwnd, call->message, call->wParam, call->lParam);
    }
    --q.sendDepth;
    {
        std::lock_guard lk(clock().mutex());
        // The result is stored under the same lock as done, so a sender that sees done also sees
        // its result.
        call->result = result;
        call->ran = true;
        call->done = true;
    }
    clock().notifyAll();
}

// Runs every call sent to this thread; true if it ran any.
bool runSentCalls(ThreadQueue& q) {
    bool any = false;
    for (;;) {
        std::shared_ptr<SentCall> call;
        {
            std::lock_guard lk(clock().mutex());
            if (q.sent.empty()) return any;
            call = q.sent.front();
            // The call leaves the queue before it runs. A handler that pumps or sends reenters
            // this function and must not find the same call again.
            q.sent.pop_front();
        }
        runSent(q, call);
        any = true;
    }
}

bool windowVisibleForPaint(HWND hwnd) {
    return IsWindow(hwnd) && IsWindowVisible(hwnd);
}

// Takes the next message if there is one; `wait` blocks until there is. Returns false
// when nothing was taken (never when waiting, except for a quit handled by the caller).
bool retrieve(MSG* out, HWND hwnd, UINT first, UINT last, bool remove, bool wait) {
    // The order is sent calls, posted messages, quit, paint, timers. Each pass starts over from
    // the top, since the mutex is released while handlers and window queries run.
    ThreadQueue& q = currentQueue();
    for (;;) {
        runSentCalls(q);
        Clock::Ms now = clock().now();
        std::unique_lock lk(clock().mutex());
        // A call can arrive between runSentCalls and the lock, and it still goes ahead of anything
        // posted.
        if (!q.sent.empty()) continue;
        // Posted messages, in order.
        for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
            if (!matches(*it, hwnd, first, last)) continue;
            *out = *it;
            if (remove) q.posted.erase(it);
            q.lastMessageTime = out->time;
            return true;
        }
        // Quit is a flag and not a queue entry, so it comes out only when no posted message
        // matches. The window filter does not hold it back, but a message range that leaves out
        // WM_QUIT does.
        if (q.quit && inFilter(WM_QUIT, first, last)) {
            *out = MSG{
                nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, static_cast<DWORD>(now), {}};
            if (remove) q.quit = false;
            return true;
        }
        // Paint: a parent before its children; hidden windows are dropped.
        if (inFilter(WM_PAINT, first, last) && !q.needPaint.empty()) {
            // Works on a copy because the mutex is released for the window queries below, and the
            // list can change meanwhile.
            std::vector<HWND> candidates = q.needPaint;
            lk.unlock();
            HWND chosen = nullptr;
            std::vector<HWND> hidden;
            for (HWND h : candidates) {
                if (hwnd && h != hwnd && !IsChild(hwnd, h)) continue;
                if (!windowVisibleForPaint(h)) {
                    hidden.push_back(h);
                    continue;
                }
                bool parentPending = false;
                // Walks up through child windows as far as the first ancestor without WS_CHILD. A
                // window that is not a child itself skips the walk, since GetParent would give its
                // owner. With child C and its frame F both pending in the order C, F, C is passed
                // over and F is chosen; C gets its turn once F has left the list.
                for (HWND p = GetParent(h);
                     p && (GetWindowLongA(h, GWL_STYLE) & static_cast<LONG>(WS_CHILD));
                     p = GetParent(p)) {
                    if (std::find(candidates.begin(), candidates.end(), p) != candidates.end() &&
                        windowVisibleForPaint(p)) {
                        parentPending = true;
                        break;
                    }
                    if (!(GetWindowLongA(p, GWL_STYLE) & static_cast<LONG>(WS_CHILD))) break;
                }
                if (!parentPending) {
                    chosen = h;
                    break;
                }
            }
            lk.lock();
            for (HWND h : hidden) std::erase(q.needPaint, h);
            // The window stays in needPaint even when remove is set. It is reported again until
            // dropPaint or forgetWindowMessages takes it off the list.
            if (chosen) {
                *out = MSG{chosen, WM_PAINT, 0, 0, static_cast<DWORD>(now), {}};
                return true;
            }
            // Dropping hidden windows needed the lock to be released and taken again, so the queue
            // is examined afresh before timers are considered.
            if (!hidden.empty()) continue;
        }
        // Timers that are due, earliest first.
        if (inFilter(WM_TIMER, first, last)) {
            // Timers are never queued; a WM_TIMER is made up here when one is due. On equal due
            // times the one earlier in the list wins, because the comparison is strict.
            TimerEntry* due = nullptr;
            for (auto& t : q.timers)
                if (t.due <= now && (!hwnd || t.hwnd == hwnd) && (!due || t.due < due->due))
                    due = &t;
            if (due) {
                *out = MSG{due->hwnd,
                           WM_TIMER,
                           due->id,
                           reinterpret_cast<LPARAM>(due->proc),
                           static_cast<DWORD>(now),
                           {}};
                // The next period counts from now and not from the old due time, so missed periods
                // do not pile up. With elapse 100 and due 1000, a timer taken at 1350 is next due
                // at 1450 and gives one message, not four. A peek without removal leaves it due.
                if (remove) due->due = now + due->elapse;
                return true;
            }
        }
        if (!wait) {
            // Only an unfiltered, removing call that found nothing proves that everything posted
            // so far has been taken. The mark is what threadHasPumped compares against, and
            // waiters are told only when it moves.
            if (remove && !hwnd && first == 0 && last == 0 && q.drainedThrough != q.postedCount) {
                q.drainedThrough = q.postedCount;
                clock().notifyAll();
            }
            return false;
        }
        Clock::Ms deadline = Clock::kForever;
        for (auto& t : q.timers)
            if (!hwnd || t.hwnd == hwnd) deadline = std::min(deadline, t.due);
        auto ready = [&q, hwnd, first, last] {
            if (!q.sent.empty() || !q.needPaint.empty()) return true;
            if (q.quit) return true;
            return std::any_of(q.posted.begin(), q.posted.end(),
                               [&](const MSG& m) { return matches(m, hwnd, first, last); });
        };
        std::function<bool()> readyFn = ready;
        // These two fields let threadIsIdle judge this thread from outside. waitReady points at a
        // local, so it must be cleared before the local goes out of scope.
        q.waiting = true;
        q.waitReady = &readyFn;
        clock().notifyAll();
        backend().waitForMessages(lk, readyFn, deadline);
        q.waiting = false;
        q.waitReady = nullptr;
    }
}

}  // namespace

// Made on first use, so a thread that has never called in here has no queue and cannot be posted
// to. It takes the mutex itself, so callers fetch the queue before they lock. The reference stays
// valid until the thread ends.
ThreadQueue& currentQueue() {
    if (!t_queue.queue) {
        auto q = std::make_unique<ThreadQueue>();
        q->thread = GetCurrentThreadId();
        std::lock_guard lk(clock().mutex());
        queues()[q->thread] = q.get();
        t_queue.queue = std::move(q);
    }
    return *t_queue.queue;
}

// Call with Clock::mutex() held. Another thread's queue may be destroyed as soon as the lock is
// released, so the pointer must not be kept.
ThreadQueue* findQueue(DWORD thread) {
    auto it = queues().find(thread);
    return it == queues().end() ? nullptr : it->second;
}

// A target may be blocked in a Clock wait or inside the backend's own wait, so both are signalled.
void wakeThread(DWORD thread) {
    clock().notifyAll();
    if (haveBackend()) backend().wake(thread);
}

void queuePaint(DWORD thread, HWND hwnd) {
    {
        std::lock_guard lk(clock().mutex());
        ThreadQueue* q = findQueue(thread);
        if (!q) return;
        // A window is listed at most once, so repeated requests before the paint is handled end in
        // one WM_PAINT.
        if (std::find(q->needPaint.begin(), q->needPaint.end(), hwnd) == q->needPaint.end())
            q->needPaint.push_back(hwnd);
    }
    // The calling thread needs no wake: it is running now and will see the entry at its next
    // retrieval.
    if (thread != GetCurrentThreadId()) wakeThread(thread);
}

void dropPaint(DWORD thread, HWND hwnd) {
    std::lock_guard lk(clock().mutex());
    if (ThreadQueue* q = findQueue(thread)) std::erase(q->needPaint, hwnd);
}

void forgetWindowMessages(DWORD thread, HWND hwnd) {
    std::lock_guard lk(clock().mutex());
    ThreadQueue* q = findQueue(thread);
    if (!q) return;
    // Calls in sent are left alone, because their senders are blocked on them; runSent answers
    // them with 0 once the window is gone. postedCount is not lowered either, so counts already
    // read by other threads stay comparable.
    std::erase(q->needPaint, hwnd);
    std::erase_if(q->timers, [hwnd](const TimerEntry& t) { return t.hwnd == hwnd; });
    std::erase_if(q->posted, [hwnd](const MSG& m) { return m.hwnd == hwnd; });
}

// done runs with Clock::mutex() held and is tested before each message, so pumping stops after the
// message that made it true. Returns false only when a quit ends the loop early.
bool pumpMessagesUntil(const std::function<bool()>& done) {
    ThreadQueue& q = currentQueue();
    for (;;) {
        {
            std::lock_guard lk(clock().mutex());
            if (done()) return true;
        }
        MSG msg{};
        // Wait for a message or for done(): done() joins the wait's predicate.
        runSentCalls(q);
        // Retrieval does not wait here, because the wait inside retrieve knows nothing of done()
        // and could sleep past it.
        if (!retrieve(&msg, nullptr, 0, 0, true, false)) {
            Clock::Ms deadline = Clock::kForever;
            std::unique_lock lk(clock().mutex());
            for (auto& t : q.timers) deadline = std::min(deadline, t.due);
            auto ready = [&] {
                return done() || !q.sent.empty() || !q.needPaint.empty() || q.quit ||
                       !q.posted.empty();
            };
            // Something may have arrived, or done() may have turned true, after retrieve gave up
            // the lock; checking again under this lock avoids sleeping through it.
            if (ready()) continue;
            std::function<bool()> readyFn = ready;
            q.waiting = true;
            q.waitReady = &readyFn;
            clock().notifyAll();
            backend().waitForMessages(lk, readyFn, deadline);
            q.waiting = false;
            q.waitReady = nullptr;
            continue;
        }
        if (msg.message == WM_QUIT) {
            // Taking WM_QUIT cleared the flag. Posting it again with the same code lets the
            // enclosing message loop end too.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Handles messages until none is ready and never blocks for new ones. False means a quit was met,
// and it has been posted again for the outer loop.
bool pumpReadyMessages() {
    MSG msg{};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return true;
}

// Keeps a thread that has left its message loop answering SendMessageA and runOnThread, so their
// callers do not hang. Posted messages, paints and timers stay untouched. done runs under
// Clock::mutex(), and whoever makes it true must call notifyAll, since the wait has no deadline.
void serveSentMessagesUntil(const std::function<bool()>& done) {
    ThreadQueue& q = currentQueue();
    {
        // Whatever is still posted or due will not be handled: to a waiter, this thread is
        // idle whenever no call is waiting for it.
        std::lock_guard lk(clock().mutex());
        q.loopEnded = true;
    }
    clock().notifyAll();
    for (;;) {
        runSentCalls(q);
        std::unique_lock lk(clock().mutex());
        if (done()) break;
        if (!q.sent.empty()) continue;
        clock().waitUntil(
            lk, [&] { return done() || !q.sent.empty(); }, Clock::kForever);
        if (done()) break;
    }
    // Leaving the loop has released its lock, so the mutex can be taken again here.
    std::lock_guard lk(clock().mutex());
    q.loopEnded = false;  // the thread may run another loop
}

// Call with Clock::mutex() held. A running thread is never idle; one blocked in a message wait is
// idle if nothing is queued and no timer is due by `at`. A timer due at 500 makes it busy for at =
// 500 but not for at = 499.
bool threadIsIdle(DWORD thread, std::uint64_t at) {
    ThreadQueue* q = findQueue(thread);
    if (!q) return true;  // a finished thread does nothing more
    if (q->loopEnded) return q->sent.empty();
    if (!q->waiting) return false;
    // The thread may still be marked as waiting although its wake condition already holds.
    if (q->waitReady && (*q->waitReady)()) return false;  // about to wake
    // Stricter than the wait's own condition: a filtered GetMessageA sleeps on while messages
    // outside its filter are queued, and such a thread is not idle.
    if (!q->sent.empty() || !q->posted.empty() || q->quit || !q->needPaint.empty()) return false;
    for (auto& t : q->timers)
        if (t.due <= at) return false;
    return true;
}

// Pairs with threadHasPumped: read the count, then ask whether the thread has drained that far.
// With a count of 7, the answer turns true once an empty retrieval records 7 or more and no sent
// call is left. Both need Clock::mutex() held.
std::uint64_t threadPostedCount(DWORD thread) {
    ThreadQueue* q = findQueue(thread);
    return q ? q->postedCount : 0;
}

bool threadHasPumped(DWORD thread, std::uint64_t posted) {
    ThreadQueue* q = findQueue(thread);
    // A thread that has ended or left its loop will take no more messages, so it counts as caught
    // up and nobody waits for it forever.
    if (!q || q->loopEnded) return true;
    return q->drainedThrough >= posted && q->sent.empty();
}

namespace {

bool sleepCallsPending(DWORD thread) {
    ThreadQueue* q = findQueue(thread);
    return q && std::any_of(q->sent.begin(), q->sent.end(),
                            [](const auto& call) { return call->evenAsleep; });
}

// Runs only the calls marked evenAsleep; the others keep their order for the next runSentCalls.
// The search restarts for each call, because the list can change while one runs without the lock.
void serveSleepCalls(DWORD thread) {
    for (;;) {
        std::shared_ptr<SentCall> call;
        ThreadQueue* q = nullptr;
        {
            std::lock_guard lk(clock().mutex());
            q = findQueue(thread);
            if (!q) return;
            auto it = std::find_if(q->sent.begin(), q->sent.end(),
                                   [](const auto& c) { return c->evenAsleep; });
            if (it == q->sent.end()) return;
            call = *it;
            q->sent.erase(it);
        }
        runSent(*q, call);
    }
}

// The value is never read; its initializer registers the two functions above with setSleepCalls
// during static initialization.
const bool g_sleepCallsInstalled = [] {
    setSleepCalls({&sleepCallsPending, &serveSleepCalls});
    return true;
}();

}  // namespace

bool runOnThread(DWORD thread, const std::function<void()>& fn, bool evenAsleep) {
    // Queueing to oneself and waiting would add nothing, so fn runs at once, and InSendMessage
    // does not count it.
    if (thread == GetCurrentThreadId()) {
        fn();
        return true;
    }
    auto call = std::make_shared<SentCall>();
    call->closure = fn;
    call->evenAsleep = evenAsleep;
    ThreadQueue& self = currentQueue();
    {
        std::lock_guard lk(clock().mutex());
        ThreadQueue* q = findQueue(thread);
        // No queue means the thread has not used messages yet or has ended. fn does not run.
        if (!q) return false;
        q->sent.push_back(call);
    }
    wakeThread(thread);
    for (;;) {
        {
            std::unique_lock lk(clock().mutex());
            // Waits for its own call and also for calls sent to this thread. If the target's
            // handler sends back here, serving that call in the loop keeps the two threads from
            // blocking each other for good.
            clock().waitUntil(
                lk, [&] { return call->done || !self.sent.empty(); }, Clock::kForever);
            // False when the target thread ended before it reached the call.
            if (call->done) return call->ran;
        }
        runSentCalls(self);
    }
}

}  // namespace skyglass::platform

using namespace skyglass::platform;

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD thread = hwnd ? windowThread(hwnd) : GetCurrentThreadId();
    if (!thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Without this a first post to the calling thread itself would find no queue below.
    if (!hwnd) currentQueue();
    POINT pt{};
    {
        Clock::Ms now = Clock::instance().now();
        std::lock_guard lk(Clock::instance().mutex());
        ThreadQueue* q = findQueue(thread);
        if (!q) return FALSE;
        // The time is that of posting, not of retrieval, and it is what GetMessageTime later
        // reports.
        q->posted.push_back(MSG{hwnd, message, wParam, lParam, static_cast<DWORD>(now), pt});
        ++q->postedCount;
    }
    wakeThread(thread);
    return TRUE;
}

BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    if (threadId == GetCurrentThreadId()) currentQueue();  // posting to oneself makes the queue
    Clock::Ms now = Clock::instance().now();
    {
        std::lock_guard lk(Clock::instance().mutex());
        ThreadQueue* q = findQueue(threadId);
        if (!q) return FALSE;
        q->posted.push_back(MSG{nullptr, message, wParam, lParam, static_cast<DWORD>(now), {}});
        ++q->postedCount;
    }
    wakeThread(threadId);
    return TRUE;
}

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD thread = windowThread(hwnd);
    if (!thread) return 0;
    // A window of the calling thread gets the message as a plain function call, ahead of anything
    // queued.
    if (thread == GetCurrentThreadId()) return deliverMessage(hwnd, message, wParam, lParam);
    auto call = std::make_shared<SentCall>();
    call->hwnd = hwnd;
    call->message = message;
    call->wParam = wParam;
    call->lParam = lParam;
    ThreadQueue& self = currentQueue();
    auto& clk = Clock::instance();
    {
        std::lock_guard lk(clk.mutex());
        ThreadQueue* q = findQueue(thread);
        if (!q) return 0;
        q->sent.push_back(call);
    }
    wakeThread(thread);
    for (;;) {
        {
            std::unique_lock lk(clk.mutex());
            // Same wait as in runOnThread, so this thread's window procedures can be entered for
            // other senders before SendMessageA returns. If the owner thread ends first, the
            // result is 0.
            clk.waitUntil(
                lk, [&] { return call->done || !self.sent.empty(); }, Clock::kForever);
            if (call->done) return call->result;
        }
        runSentCalls(self);
    }
}

BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    if (!msg) return -1;
    if (hwnd && !IsWindow(hwnd)) return -1;
    retrieve(msg, hwnd, filterMin, filterMax, true, true);
    // retrieve with wait set returns only after filling msg, so its message number alone decides
    // the result.
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (!msg) return FALSE;
    // A peek never enters the backend's wait, so the backend gets its chance to handle events
    // here.
    if (haveBackend()) backend().pollEvents();
    return retrieve(msg, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0, false) ? TRUE
                                                                                            : FALSE;
}

// Only reports whether the message is a key press; it queues nothing and leaves the message
// unchanged.
BOOL TranslateMessage(const MSG* msg) {
    return msg && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) ? TRUE : FALSE;
}

LRESULT DispatchMessageA(const MSG* msg) {
    if (!msg) return 0;
    // Handled before the window checks, because a thread timer has a null hwnd and would be
    // dropped by them. lParam carries the procedure that retrieve copied from the timer entry.
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, static_cast<UINT_PTR>(msg->wParam), msg->time);
        return 0;
    }
    if (!msg->hwnd) return 0;
    // Also drops a message whose window was destroyed after retrieval, since the window no longer
    // belongs to this thread.
    if (windowThread(msg->hwnd) != GetCurrentThreadId()) return 0;
    if (msg->message == WM_PAINT) {
        // Read before delivery, so finishPaint receives the serial as it stood before the handler
        // ran.
        unsigned serial = paintSerial(msg->hwnd);
        LRESULT r = deliverMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
        finishPaint(msg->hwnd, serial);
        return r;
    }
    if (msg->message == kWmPersonAction) {
        LRESULT r = deliverMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
        // Forgotten only after delivery, so the handler can still use the action that wParam
        // names.
        forgetPersonAction(msg->wParam);
        return r;
    }
    return deliverMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// Sets a flag that retrieve turns into WM_QUIT after the matching posted messages. A second call
// before that only replaces the exit code.
void PostQuitMessage(int exitCode) {
    ThreadQueue& q = currentQueue();
    {
        std::lock_guard lk(Clock::instance().mutex());
        q.quit = true;
        q.quitCode = exitCode;
    }
    Clock::instance().notifyAll();
}

// Takes nothing and runs no sent call; the next retrieval does both. The earliest timer bounds the
// wait.
BOOL WaitMessage() {
    ThreadQueue& q = currentQueue();
    std::unique_lock lk(Clock::instance().mutex());
    Clock::Ms deadline = Clock::kForever;
    for (auto& t : q.timers) deadline = std::min(deadline, t.due);
    auto ready = [&q] {
        return !q.sent.empty() || !q.posted.empty() || q.quit || !q.needPaint.empty();
    };
    if (ready()) return TRUE;
    std::function<bool()> readyFn = ready;
    q.waiting = true;
    q.waitReady = &readyFn;
    Clock::instance().notifyAll();
    backend().waitForMessages(lk, readyFn, deadline);
    q.waiting = false;
    q.waitReady = nullptr;
    return TRUE;
}

// True inside a message sent from another thread and also inside a runOnThread closure, as both go
// through runSent. A SendMessageA within the same thread does not count.
BOOL InSendMessage() {
    return currentQueue().sendDepth > 0 ? TRUE : FALSE;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    if (hwnd && !IsWindow(hwnd)) return 0;
    DWORD thread = hwnd ? windowThread(hwnd) : GetCurrentThreadId();
    if (thread == GetCurrentThreadId()) currentQueue();
    // The platform's bounds (USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM): a period beyond
    // them is held at the bound.
    if (elapse < 10) elapse = 10;
    // Together the bounds turn a period of 0 into 10 and 0xFFFFFFFF into 0x7FFFFFFF.
    if (elapse > 0x7FFFFFFFu) elapse = 0x7FFFFFFFu;
    Clock::Ms now = Clock::instance().now();
    {
        std::lock_guard lk(Clock::instance().mutex());
        ThreadQueue* q = findQueue(thread);
        if (!q) return 0;
        if (!hwnd && id == 0) {
            // Thread timers get a fresh id.
            UINT_PTR next = 1;
            for (auto& t : q->timers)
                if (!t.hwnd) next = std::max(next, t.id + 1);
            // One above the highest id among the thread timers: with 1 and 4 in use the new one is
            // 5. Window timers are not considered.
            id = next;
        }
        auto it = std::find_if(q->timers.begin(), q->timers.end(),
                               [&](const TimerEntry& t) { return t.hwnd == hwnd && t.id == id; });
        // An existing timer with the same window and id is replaced, which restarts its period and
        // changes its procedure instead of adding a second one.
        TimerEntry entry{hwnd, id, elapse, proc, now + elapse};
        if (it != q->timers.end())
            *it = entry;
        else
            q->timers.push_back(entry);
    }
    wakeThread(thread);
    return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    DWORD thread = hwnd ? windowThread(hwnd) : GetCurrentThreadId();
    std::lock_guard lk(Clock::instance().mutex());
    ThreadQueue* q = findQueue(thread);
    if (!q) return FALSE;
    auto before = q->timers.size();
    std::erase_if(q->timers, [&](const TimerEntry& t) { return t.hwnd == hwnd && t.id == id; });
    // retrieve never queues timers, so this removes only WM_TIMER messages that were posted
    // explicitly. They do not affect the result, which tells whether a timer was removed.
    std::erase_if(q->posted, [&](const MSG& m) {
        return m.hwnd == hwnd && m.message == WM_TIMER && m.wParam == id;
    });
    return q->timers.size() != before ? TRUE : FALSE;
}

// retrieve updates this for posted messages only, even when it just peeks; quit, paint and timer
// messages leave it as it was.
DWORD GetMessageTime() {
    return currentQueue().lastMessageTime;
}

// A count of posted messages and sent calls. Pending paints, due timers and a quit are not
// included.
DWORD GetQueueStatus(UINT) {
    ThreadQueue& q = currentQueue();
    std::lock_guard lk(Clock::instance().mutex());
    return static_cast<DWORD>(q.posted.size() + q.sent.size());
}
