#pragma once
// Inside the message queue: the state each thread keeps. Guarded by Clock::mutex()
// (waiters look at it), except where a field says otherwise.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/win32/clock.h"
#include "platform/windowing/message_queue.h"

namespace skyglass::platform {

// A message sent from another thread, or a closure to run there (runOnThread).
struct SentCall {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::function<void()> closure;
    bool evenAsleep = false;  // a read that may run while the thread sleeps (sync.h)
    LRESULT result = 0;
    bool done = false;
    bool ran = false;
};

struct TimerEntry {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT elapse = 0;
    TIMERPROC proc = nullptr;
    Clock::Ms due = 0;
};

struct ThreadQueue {
    DWORD thread = 0;
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentCall>> sent;
    std::vector<TimerEntry> timers;
    std::vector<HWND> needPaint;  // windows to paint, in the order they were invalidated
    bool quit = false;
    int quitCode = 0;
    bool waiting = false;    // blocked in the backend's wait for messages
    bool loopEnded = false;  // its program is over: it only serves calls sent to it
    const std::function<bool()>* waitReady = nullptr;  // that wait's predicate
    // Messages ever posted, and how many of them had been taken and handled when an
    // unfiltered removing peek last found the queue empty: a busy loop's PumpMessages is
    // where the thread takes a person's input while it is not idle.
    std::uint64_t postedCount = 0;
    std::uint64_t drainedThrough = 0;
    bool alive = true;
    // Owner thread only:
    int sendDepth = 0;  // running messages sent from other threads
    HWND focus = nullptr;
    HWND active = nullptr;
    DWORD lastMessageTime = 0;
    POINT lastMessagePos{};
    HWND trackedMenuOwner = nullptr;
};

// The calling thread's queue, made on first use. Lock not needed to get it.
ThreadQueue& currentQueue();
// The queue of `thread` or null; Clock::mutex() must be held.
ThreadQueue* findQueue(DWORD thread);

// Marks `hwnd` as needing paint on its thread's queue (any thread may call).
void queuePaint(DWORD thread, HWND hwnd);
// Drops `hwnd` from the paint list (validated).
void dropPaint(DWORD thread, HWND hwnd);
// Removes the window's timers and its queued messages (window destroyed).
void forgetWindowMessages(DWORD thread, HWND hwnd);

// Wakes the thread's wait after a change made under the mutex.
void wakeThread(DWORD thread);

}  // namespace skyglass::platform
