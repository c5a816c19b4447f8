// Showing, hiding, enabling a window, and its style words.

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

BOOL ShowWindow(HWND hwnd, int command) {
    return onOwner<BOOL>(hwnd, FALSE, [&]() -> BOOL {
        WindowRecord* r = windowRecord(hwnd);
        if (r->inDialogInit) r->initShowCommand = command;
        bool was = (r->style & WS_VISIBLE) != 0;
        DWORD style = r->style;
        switch (command) {
            case SW_HIDE:
                style &= ~WS_VISIBLE;
                break;
            case SW_MINIMIZE:
            case SW_SHOWMINIMIZED:
            case SW_SHOWMINNOACTIVE:
                style = (style | WS_VISIBLE | WS_MINIMIZE) & ~WS_MAXIMIZE;
                break;
            case SW_SHOWMAXIMIZED:
                style = (style | WS_VISIBLE | WS_MAXIMIZE) & ~WS_MINIMIZE;
                break;
            case SW_RESTORE:
            case SW_SHOWNORMAL:
                style = (style | WS_VISIBLE) & ~(WS_MINIMIZE | WS_MAXIMIZE);
                break;
            default:
                style |= WS_VISIBLE;
                break;
        }
        // The peer shows the change after WM_SHOWWINDOW was handled.
        PeerNotice shown;
        if (style != r->style) shown = r->setStyle(style, aspect::kVisible | aspect::kStyle);
        bool now = (style & WS_VISIBLE) != 0;
        if (was != now) deliverMessage(hwnd, WM_SHOWWINDOW, now ? TRUE : FALSE, 0);
        r = windowRecord(hwnd);
        if (!r) return was ? TRUE : FALSE;
        shown.send();
        if (now && !was) invalidateTree(hwnd);
        if (!now && was) {
            ThreadQueue& q = currentQueue();
            if (q.focus && (q.focus == hwnd || IsChild(hwnd, q.focus))) q.focus = nullptr;
        }
        bool activates = command == SW_SHOW || command == SW_SHOWNORMAL || command == SW_RESTORE ||
                         command == SW_SHOWMAXIMIZED;
        if (now && activates && !isChildStyle(r)) activate(hwnd);
        return was ? TRUE : FALSE;
    });
}

// A child counts as visible when its own bit and those of its parents, up to the first non-child
// window, are set. The loop also ends where no record is found; proxyAlive then decides for the
// handle that was asked about.
BOOL IsWindowVisible(HWND hwnd) {
    for (WindowRecord* r = windowRecord(hwnd); r; r = windowRecord(r->parent)) {
        if (!(r->style & WS_VISIBLE)) return FALSE;
        if (!isChildStyle(r)) return TRUE;
    }
    return proxyAlive(hwnd, nullptr) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    return onOwner<BOOL>(hwnd, FALSE, [&]() -> BOOL {
        WindowRecord* r = windowRecord(hwnd);
        bool wasDisabled = (r->style & WS_DISABLED) != 0;
        // Nothing is sent when the state already matches: for a disabled window and enable FALSE
        // both sides are true, and TRUE is returned for "was disabled".
        if (wasDisabled == !enable) return wasDisabled ? TRUE : FALSE;
        // The peer shows the change after WM_ENABLE was handled.
        PeerNotice shown = r->setStyle(enable ? r->style & ~WS_DISABLED : r->style | WS_DISABLED,
                                       aspect::kEnabled);
        if (!enable) {
            ThreadQueue& q = currentQueue();
            // Cleared before WM_ENABLE is delivered, so a new focus chosen by the handler is kept.
            if (q.focus == hwnd) q.focus = nullptr;
        }
        deliverMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
        shown.send();
        return wasDisabled ? TRUE : FALSE;
    });
}

BOOL IsWindowEnabled(HWND hwnd) {
    WindowRecord* r = windowRecord(hwnd);
    return r && !(r->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
    WindowRecord* r = windowRecord(hwnd);
    return r && (r->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
    WindowRecord* r = windowRecord(hwnd);
    return r && (r->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

LONG GetWindowLongA(HWND hwnd, int index) {
    WindowRecord* r = windowRecord(hwnd);
    if (!r) return 0;
    switch (index) {
        case GWL_STYLE:
            return static_cast<LONG>(r->style);
        case GWL_EXSTYLE:
            return static_cast<LONG>(r->exStyle);
        case GWL_ID:
            return static_cast<LONG>(r->id);
        default:
            return 0;
    }
}

LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
    WindowRecord* r = windowRecord(hwnd);
    if (!sameThread(r)) return 0;
    LONG old = GetWindowLongA(hwnd, index);
    // Replacing the whole style word can flip WS_VISIBLE and WS_DISABLED as well, so the peer is
    // told of all three aspects.
    const unsigned shownAspects = aspect::kStyle | aspect::kVisible | aspect::kEnabled;
    switch (index) {
        case GWL_STYLE:
            r->setStyle(static_cast<DWORD>(value), shownAspects);
            break;
        case GWL_EXSTYLE:
            r->setExStyle(static_cast<DWORD>(value), shownAspects);
            break;
        case GWL_ID:
            r->id = static_cast<UINT_PTR>(value);
            // The id is written straight into the record, not through a setter as the style words
            // are, so the peer is notified here.
            notifyPeer(hwnd, shownAspects);
            break;
        default:
            return 0;
    }
    return old;
}
