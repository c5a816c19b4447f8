// Creating and destroying windows.

#include <cstdio>

#include "platform/gdi/surfaces.h"
#include "platform/win32/sync.h"
#include "platform/windowing/message_queue.h"
#include "platform/windowing/thread_queue.h"
#include "platform/windowing/title_locks.h"
#include "platform/windowing/tray_internal.h"
#include "platform/windowing/window_functions.h"
#include "platform/windowing/window_internal.h"

using namespace skyglass::platform;

namespace {

// One-shot slot, one per thread: attachOnCreate fills it and the next CreateWindowExA on the same
// thread empties it.
thread_local WindowObject* t_attachNext = nullptr;

// Both defaults apply together when the width is CW_USEDEFAULT; the height the caller passed is
// then ignored.
constexpr int kDefaultWidth = 400;
constexpr int kDefaultHeight = 300;

// Climbs parent links while the window has WS_CHILD. A top-level or unknown handle comes back
// unchanged.
HWND topLevelAncestor(HWND h) {
    for (WindowRecord* r = windowRecord(h); r && (r->style & WS_CHILD); r = windowRecord(r->parent))
        h = r->parent;
    return h;
}

// First pass of destruction, parent before children. The destroying mark goes up before
// WM_DESTROY, so a handler that calls DestroyWindow on the same window gets TRUE at once and no
// second pass starts. The record is looked up again afterwards because the handler may have
// removed it.
void sendDestroyTree(HWND hwnd) {
    WindowRecord* r = windowRecord(hwnd);
    if (!r) return;
    r->destroying = true;
    deliverMessage(hwnd, WM_DESTROY, 0, 0);
    r = windowRecord(hwnd);
    if (!r) return;
    // Iterates over a copy, since handlers run inside the loop and may change the child list.
    std::vector<HWND> children = r->children;
    for (HWND c : children) sendDestroyTree(c);
}

// Second pass, children first: sends WM_NCDESTROY while the handle still resolves, then takes the
// record out of the table. Expects sendDestroyTree to have run over the same tree.
void finishTree(HWND hwnd) {
    WindowRecord* r = windowRecord(hwnd);
    if (!r) return;
    std::vector<HWND> children = r->children;
    for (HWND c : children) finishTree(c);
    r = windowRecord(hwnd);
    if (!r) return;
    r->peer.reset();
    forgetTrayIconsOf(hwnd);
    deliverMessage(hwnd, WM_NCDESTROY, 0, 0);
    r = windowRecord(hwnd);
    if (!r) return;
    // Everything needed after removeRecord is read out now, because the record is freed before the
    // last steps.
    DWORD thread = r->thread;
    HWND parent = (r->style & WS_CHILD) ? r->parent : nullptr;
    ThreadQueue& q = currentQueue();
    if (q.focus == hwnd) q.focus = nullptr;
    if (q.active == hwnd) q.active = nullptr;
    WindowObject* object = r->object;
    dropTitleLock(hwnd);
    auto record = removeRecord(hwnd);
    if (parent) {
        if (WindowRecord* p = windowRecord(parent)) p->removeChild(hwnd);
    }
    forgetWindowMessages(thread, hwnd);
    gdi::forgetWindowSurface(hwnd);
    if (record && record->wrapper) record->wrapper->bindWindow(nullptr);
    record.reset();
    // The object is told last, through the pointer saved above; nothing here touches it after
    // windowGone.
    if (object) {
        object->bindWindow(nullptr);
        object->windowGone();
    }
}

}  // namespace

namespace skyglass::platform {
void attachOnCreate(WindowObject* object) {
    t_attachNext = object;
}
}  // namespace skyglass::platform

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
    // Taken and cleared before any check, so neither a failed creation nor a window created inside
    // WM_CREATE picks up this object.
    WindowObject* attach = t_attachNext;
    t_attachNext = nullptr;
    const WindowClassInfo* cls = findWindowClass(className ? className : kFallbackClass);
    if (!cls) {
        SetLastError(1407);  // ERROR_CANNOT_FIND_WND_CLASS
        return nullptr;
    }
    bool child = (style & WS_CHILD) != 0;
    WindowRecord* parentRecord = windowRecord(parent);
    if (child && !parentRecord) {
        SetLastError(1406);  // ERROR_TLW_WITH_WSCHILD
        return nullptr;
    }
    auto record = std::make_unique<WindowRecord>();
    record->thread = GetCurrentThreadId();
    record->cls = cls;
    record->className = className ? className : kFallbackClass;
    // One parameter, two meanings: a control id for a child, a menu handle for a top-level window.
    if (child) {
        record->id = reinterpret_cast<UINT_PTR>(menu);
    } else {
        record->owner = parent ? topLevelAncestor(parent) : nullptr;
        record->menu = menu;
        if (record->owner) {
            WindowRecord* o = windowRecord(record->owner);
            if (o && (o->exStyle & WS_EX_TOPMOST)) exStyle |= WS_EX_TOPMOST;
        }
    }
    // A default x also zeroes y: x = CW_USEDEFAULT, y = 50, size 200 by 100 gives the rectangle 0,
    // 0, 200, 100.
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) {
        width = kDefaultWidth;
        height = kDefaultHeight;
    }
    record->initShown(windowName ? windowName : "", style, exStyle, child ? parent : nullptr,
                      RECT{x, y, x + std::max(0, width), y + std::max(0, height)});
    if (cls->makeState) record->state = cls->makeState();
    currentQueue();
    HWND hwnd = insertRecord(std::move(record));
    if (child) {
        parentRecord->addChild(hwnd);
    } else {
        addTopLevel(hwnd);
        publishTitle(hwnd, windowName ? windowName : "", true);
    }
    // Must precede WM_NCCREATE, or the object would miss its first messages.
    if (attach) setWindowObject(hwnd, attach);

    CREATESTRUCTA cs{
        param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
        windowName, className, exStyle};
    // Zero refuses here, whereas WM_CREATE below refuses only with -1.
    if (!deliverMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    // The handler may have destroyed the window itself.
    if (!IsWindow(hwnd)) return nullptr;
    if (deliverMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    WindowRecord* r = windowRecord(hwnd);
    if (!r) return nullptr;
    r->created = true;
    createPeers(hwnd);
    if (r->style & WS_VISIBLE) InvalidateRect(hwnd, nullptr, TRUE);
    return hwnd;
}

// Works only on the window's own thread. Owned windows go first, then the whole tree gets
// WM_DESTROY before finishTree invalidates the first handle.
BOOL DestroyWindow(HWND hwnd) {
    WindowRecord* r = windowRecord(hwnd);
    if (!r || r->thread != GetCurrentThreadId()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (r->destroying) return TRUE;
    // Owned windows go first.
    for (HWND w : topLevelWindows()) {
        WindowRecord* o = windowRecord(w);
        if (o && o->owner == hwnd && o->thread == GetCurrentThreadId()) DestroyWindow(w);
    }
    // Handlers of the owned windows may have destroyed this one already, which counts as success.
    r = windowRecord(hwnd);
    if (!r) return TRUE;
    bool wasVisible = (r->style & WS_VISIBLE) != 0;
    if (wasVisible && !(r->style & WS_CHILD)) {
        r->setStyle(r->style & ~WS_VISIBLE, aspect::kVisible);
    }
    sendDestroyTree(hwnd);
    finishTree(hwnd);
    return TRUE;
}
