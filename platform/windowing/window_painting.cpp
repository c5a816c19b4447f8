// Invalidation and painting.

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/gdi/gdi.h"
#include "platform/win32/sync.h"
#include "platform/windowing/message_queue.h"
#include "platform/windowing/person_input.h"
#include "platform/windowing/thread_queue.h"
#include "platform/windowing/title_locks.h"
#include "platform/windowing/window_functions.h"
#include "platform/windowing/window_internal.h"
#include "platform/windowing/window_state_internal.h"

using namespace skyglass::platform;
using namespace skyglass::platform::window_state;

// Turns invalidation into WM_PAINT and brackets the drawing that answers it. InvalidateRect bumps
// the window's paint serial and queues it on its owning thread; UpdateWindow delivers a queued
// paint at once, and BeginPaint takes the window off the queue before drawing starts. Rectangles
// passed in are ignored, so the whole window is always meant. UpdateWindow and BeginPaint work
// only on the window's own thread.
BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL erase) {
    DWORD thread = windowThread(hwnd);
    if (!thread) return hwnd ? FALSE : TRUE;
    bumpPaintSerial(hwnd);
    if (erase && thread == GetCurrentThreadId()) {
        if (WindowRecord* r = windowRecord(hwnd)) r->eraseBackground = true;
    }
    queuePaint(thread, hwnd);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT*) {
    DWORD thread = windowThread(hwnd);
    if (!thread) return FALSE;
    dropPaint(thread, hwnd);
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
    WindowRecord* r = windowRecord(hwnd);
    if (!sameThread(r)) return FALSE;
    bool pending = false;
    {
        // The lock covers only the search and ends before WM_PAINT runs program code.
        std::lock_guard lk(Clock::instance().mutex());
        if (ThreadQueue* q = findQueue(r->thread))
            pending =
                std::find(q->needPaint.begin(), q->needPaint.end(), hwnd) != q->needPaint.end();
    }
    if (pending && IsWindowVisible(hwnd)) {
        // Taken before painting, so an invalidation made by the WM_PAINT handler leaves a newer
        // serial than the one finishPaint gets.
        unsigned serial = paintSerial(hwnd);
        deliverMessage(hwnd, WM_PAINT, 0, 0);
        finishPaint(hwnd, serial);
    }
    return TRUE;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
    WindowRecord* r = windowRecord(hwnd);
    if (!sameThread(r) || !paint) return nullptr;
    *paint = PAINTSTRUCT{};
    HDC dc = GetDC(hwnd);
    paint->hdc = dc;
    GetClientRect(hwnd, &paint->rcPaint);
    // Flag and queue entry are cleared before WM_ERASEBKGND goes out, so an invalidation from that
    // handler stays pending.
    bool erase = r->eraseBackground;
    r->eraseBackground = false;
    ValidateRect(hwnd, nullptr);
    if (erase && dc)
        paint->fErase =
            deliverMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
    if (paint && paint->hdc) ReleaseDC(hwnd, paint->hdc);
    notifyPeer(hwnd, aspect::kSurface);
    return TRUE;
}
