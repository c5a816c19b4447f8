#pragma once
// The message queue of each thread: posting, sending, retrieving and dispatching
// messages, the quit message, timers and registered messages.
//
// Contract:
// - Every thread has its own queue, made on first use. A window belongs to the thread
//   that created it; its messages go to that thread's queue.
// - PostMessageA queues and returns at once (FALSE for an unknown window). A null window
//   posts to the calling thread (as PostThreadMessage does).
// - SendMessageA to a window of the calling thread calls its procedure directly. To a
//   window of another thread it queues the call and waits (on the layer's clock) until
//   that thread retrieves messages (GetMessage, PeekMessage, a modal loop) and has run
//   it; while waiting, the sender runs messages sent to its own thread. 0 when the
//   window is unknown or is destroyed before the call runs.
// - Retrieval order: sent messages (run inside the call, never returned), posted
//   messages in order, WM_QUIT once PostQuitMessage was called and no posted message is
//   left, WM_PAINT for a window needing paint, WM_TIMER for a timer that is due.
// - GetMessageA waits through the presentation backend (its loop wait) and returns 0 for
//   WM_QUIT, -1 for a bad filter window, otherwise nonzero. PeekMessageA never waits.
// - SetTimer: WM_TIMER for (window, id) every `elapse` ms of the layer's clock (real or
//   test). At most one WM_TIMER per timer is pending; the next one is due `elapse` ms
//   after the previous one was retrieved. Setting an existing id replaces it. A timer
//   with a callback calls it from DispatchMessage instead of the window procedure.
//   KillTimer removes it (and any pending WM_TIMER of it) and returns FALSE if unknown.
// - RegisterWindowMessageA gives an id in 0xC000..0xFFFF, the same for the same name
//   (without regard to case) in every process of the desktop (one table under the state
//   root's runtime folder, guarded by a file lock). 0 for an empty name.

#include <functional>

#include "platform/win32/win32_types.h"
#include "platform/windowing/window_messages.h"

inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;
inline constexpr UINT PM_NOYIELD = 0x0002;

using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// Turns a WM_KEYDOWN of a character key into a following WM_CHAR (the layer's input
// already posts WM_CHAR for typed text, so this only reports whether it was a key).
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
void PostQuitMessage(int exitCode);
// Waits until the calling thread's queue has something to retrieve.
BOOL WaitMessage();
// True while a message sent from another thread is being run (the platform's
// InSendMessage).
BOOL InSendMessage();
UINT RegisterWindowMessageA(LPCSTR name);
// A period below 10 ms is held at 10, one above 0x7FFFFFFF ms at 0x7FFFFFFF, as the
// platform does.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);
DWORD GetMessageTime();
DWORD GetQueueStatus(UINT flags);

inline BOOL PostMessage(HWND h, UINT m, WPARAM w, LPARAM l) {
    return PostMessageA(h, m, w, l);
}
inline LRESULT SendMessage(HWND h, UINT m, WPARAM w, LPARAM l) {
    return SendMessageA(h, m, w, l);
}
inline BOOL GetMessage(LPMSG msg, HWND h, UINT a, UINT b) {
    return GetMessageA(msg, h, a, b);
}
inline BOOL PeekMessage(LPMSG msg, HWND h, UINT a, UINT b, UINT r) {
    return PeekMessageA(msg, h, a, b, r);
}
inline LRESULT DispatchMessage(const MSG* msg) {
    return DispatchMessageA(msg);
}
inline UINT RegisterWindowMessage(LPCSTR name) {
    return RegisterWindowMessageA(name);
}

namespace skyglass::platform {

// Runs the calling thread's messages (retrieve, translate, dispatch; no dialog keyboard
// handling) until done() is true or WM_QUIT arrives; WM_QUIT is put back for the outer
// loop and the call returns false. done() is evaluated with Clock::mutex() held, so what
// it reads must be changed under that mutex (then Clock::notifyAll()). Nested loops of
// the layer and the backends (pop-up menu, message box) use it, so timers keep firing.
bool pumpMessagesUntil(const std::function<bool()>& done);

// Runs every message that is ready now (without waiting); false if WM_QUIT was seen
// (and put back).
bool pumpReadyMessages();

// Queue state for automation: the thread waits for messages with nothing to retrieve
// up to the clock time `at` (posted, sent, quit, paint or a timer due at or before `at`).
// Read with Clock::mutex() held.
bool threadIsIdle(DWORD threadId, std::uint64_t at);

// A busy loop that drains the thread's queue (PumpMessages) is where it takes a person's
// input while it is not idle. threadPostedCount counts the messages ever posted to the
// thread; threadHasPumped is true once an unfiltered removing peek found the queue empty
// after the first `posted` of them had been taken and handled, and no call is waiting.
// Read with Clock::mutex() held.
std::uint64_t threadPostedCount(DWORD threadId);
bool threadHasPumped(DWORD threadId, std::uint64_t posted);

// Runs fn on the thread `threadId` the next time it retrieves messages, and waits until
// it has run (as a sent message does). Runs fn directly when called on that thread.
// False when the thread has no queue or ends before running it.
// `evenAsleep`: fn only reads, and may also run while that thread sleeps in Sleep.
bool runOnThread(DWORD threadId, const std::function<void()>& fn, bool evenAsleep = false);

// The thread that owns the window (any thread may ask: a table lookup); 0 when unknown.
DWORD windowThread(HWND hwnd);

// Runs only the messages sent to this thread from others (and runOnThread closures),
// waiting on the clock between them, until done() is true (evaluated with Clock::mutex()
// held). Posted messages stay queued. For a thread that has left its loop but must still
// answer callers until they are finished with it.
void serveSentMessagesUntil(const std::function<bool()>& done);

// Forgets the registered-message ids cached by this process (tests switch state roots).
void forgetRegisteredMessages();

}  // namespace skyglass::platform
