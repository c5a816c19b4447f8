// Focus, activation and the foreground window.

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/gdi/gdi.h"
#include "platform/win32/sync.h"
#include "platform/windowing/menus.h"
#include "platform/windowing/message_queue.h"
#include "platform/windowing/person_input.h"
#include "platform/windowing/thread_queue.h"
#include "platform/windowing/title_locks.h"
#include "platform/windowing/window_functions.h"
#include "platform/windowing/window_internal.h"
#include "platform/windowing/window_state_internal.h"

using namespace skyglass::platform;
using namespace skyglass::platform::window_state;

namespace {

// One value for the whole process, while focus and active are kept per thread queue. It may still
// name a destroyed window, so GetForegroundWindow checks it on reading.
HWND foreground = nullptr;  // guarded by Clock::mutex()

}  // namespace

namespace skyglass::platform::window_state {

void activate(HWND hwnd) {
    WindowRecord* r = windowRecord(hwnd);
    if (!r || isChildStyle(r)) return;
    ThreadQueue& q = currentQueue();
    q.active = hwnd;
    dismissTrackedMenuOnActivation(hwnd);
    std::lock_guard lk(Clock::instance().mutex());
    foreground = hwnd;
}

}  // namespace skyglass::platform::window_state

HWND SetFocus(HWND hwnd) {
    ThreadQueue& q = currentQueue();
    HWND previous = q.focus;
    if (hwnd) {
        WindowRecord* r = windowRecord(hwnd);
        if (!sameThread(r) || (r->style & WS_DISABLED)) return nullptr;
    }
    if (hwnd == previous) return previous;
    if (previous && IsWindow(previous))
        deliverMessage(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    q.focus = hwnd;
    if (previous) notifyPeer(previous, aspect::kFocus);
    if (hwnd) {
        HWND top = hwnd;
        for (WindowRecord* r = windowRecord(top); r && isChildStyle(r); r = windowRecord(top))
            top = r->parent;
        q.active = top;
        dismissTrackedMenuOnActivation(top);
        deliverMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
        notifyPeer(hwnd, aspect::kFocus);
    }
    return previous;
}

HWND GetFocus() {
    return currentQueue().focus;
}

HWND SetActiveWindow(HWND hwnd) {
    ThreadQueue& q = currentQueue();
    HWND previous = q.active;
    WindowRecord* r = windowRecord(hwnd);
    if (!sameThread(r) || isChildStyle(r)) return nullptr;
    activate(hwnd);
    return previous;
}

HWND GetActiveWindow() {
    return currentQueue().active;
}

// Runs on the window's own thread, so that activate updates that thread's queue and not the
// caller's.
BOOL SetForegroundWindow(HWND hwnd) {
    return onOwner<BOOL>(hwnd, FALSE, [&]() -> BOOL {
        WindowRecord* r = windowRecord(hwnd);
        if (isChildStyle(r)) return FALSE;
        placeTopLevel(hwnd, HWND_TOP);
        activate(hwnd);
        notifyPeer(hwnd, aspect::kZOrder);
        return TRUE;
    });
}

HWND GetForegroundWindow() {
    std::lock_guard lk(Clock::instance().mutex());
    return IsWindow(foreground) ? foreground : nullptr;
}

BOOL BringWindowToTop(HWND hwnd) {
    // The two flags make the four zeros ignored, so only the stacking changes position.
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}
