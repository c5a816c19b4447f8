// Stacking order and geometry: SetWindowPos and the rectangle functions.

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

namespace {

// Stacking among siblings: a child moves within its parent's children (top first).
void restackChild(HWND hwnd, const WindowRecord* r, HWND insertAfter) {
    // The notice returned here ends with the statement, so the peer hears of the new order at
    // once; without a parent record the child's peer is still told.
    if (WindowRecord* p = windowRecord(r->parent))
        p->restackChild(hwnd, insertAfter);
    else
        notifyPeer(hwnd, aspect::kZOrder);
}

// Stacking of a top-level window, with the topmost band's rules for owners and owned
// windows.
void restackTopLevel(HWND hwnd, const WindowRecord* r, HWND insertAfter) {
    // The peers show the new band once the window has its place in the stacking order.
    std::vector<PeerNotice> changed;
    // The window is listed first even if its topmost bit stays as it is, because its place changes
    // anyway. Notices may move when the vector grows; the moved-from ones carry no aspects and
    // send nothing.
    changed.emplace_back(hwnd, kBandAspects);
    if (insertAfter == HWND_TOPMOST) {
        setTopmost(hwnd, true, changed);
    } else if (insertAfter == HWND_NOTOPMOST || insertAfter == HWND_BOTTOM) {
        if (r->exStyle & WS_EX_TOPMOST) {
            // Leaving the topmost band takes the owners along: the walk goes up the owner chain
            // and clears the bit where it is set, then setTopmost handles the window itself.
            // HWND_BOTTOM counts as leaving the band too.
            for (HWND o = r->owner; o; o = windowRecord(o) ? windowRecord(o)->owner : nullptr) {
                WindowRecord* orec = windowRecord(o);
                if (!orec) break;
                if (orec->exStyle & WS_EX_TOPMOST)
                    changed.push_back(
                        orec->setExStyle(orec->exStyle & ~WS_EX_TOPMOST, kBandAspects));
            }
            setTopmost(hwnd, false, changed);
        }
    }
    placeTopLevel(hwnd, insertAfter);
    // Sent only after placeTopLevel, so a peer that reads the stacking order finds the final one.
    for (PeerNotice& c : changed) c.send();
}

// Position and size: the new rectangle, then WM_MOVE and WM_SIZE for what changed.
// False when the window is gone.
bool applyGeometry(HWND hwnd, int x, int y, int cx, int cy, UINT flags) {
    WindowRecord* r = windowRecord(hwnd);
    if (!r) return false;
    RECT rect = r->rect;
    // A move keeps the size: (10,10,110,60) moved to 20,30 becomes (20,30,120,80).
    if (!(flags & SWP_NOMOVE)) {
        LONG w = rect.right - rect.left, h = rect.bottom - rect.top;
        rect = RECT{x, y, x + w, y + h};
    }
    // The size is applied from the top-left corner chosen above, and a negative width or height
    // becomes 0.
    if (!(flags & SWP_NOSIZE)) {
        rect.right = rect.left + std::max(0, cx);
        rect.bottom = rect.top + std::max(0, cy);
    }
    bool moved = rect.left != r->rect.left || rect.top != r->rect.top;
    // Widths and heights are compared, not right and bottom edges, so a pure move sends no
    // WM_SIZE.
    bool sized = (rect.right - rect.left) != (r->rect.right - r->rect.left) ||
                 (rect.bottom - rect.top) != (r->rect.bottom - r->rect.top);
    if (moved || sized) {
        // The notice is not kept, so the peer has the new rectangle before WM_MOVE and WM_SIZE are
        // delivered.
        r->setRect(rect);
        if (moved)
            deliverMessage(hwnd, WM_MOVE, 0,
                           MAKELPARAM(static_cast<WORD>(rect.left), static_cast<WORD>(rect.top)));
        // The WM_MOVE handler may have destroyed the window.
        if (sized && IsWindow(hwnd)) {
            deliverMessage(hwnd, WM_SIZE, 0,
                           MAKELPARAM(static_cast<WORD>(rect.right - rect.left),
                                      static_cast<WORD>(rect.bottom - rect.top)));
            if (IsWindowVisible(hwnd)) InvalidateRect(hwnd, nullptr, TRUE);
        }
    }
    return true;
}

}  // namespace

// Runs on the window's thread in a fixed order: stacking, geometry, showing or hiding, activation.
// An unknown window gives FALSE.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    return onOwner<BOOL>(hwnd, FALSE, [&]() -> BOOL {
        WindowRecord* r = windowRecord(hwnd);
        if (!(flags & SWP_NOZORDER)) {
            if (isChildStyle(r))
                restackChild(hwnd, r, insertAfter);
            else
                restackTopLevel(hwnd, r, insertAfter);
        }
        if (!applyGeometry(hwnd, x, y, cx, cy, flags)) return FALSE;
        // SW_SHOWNA shows without activating; whether to activate is decided below from
        // SWP_NOACTIVATE.
        if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, SW_SHOWNA);
        if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
        // Looked up again because the messages sent above may have destroyed the window.
        r = windowRecord(hwnd);
        if (r && !(flags & SWP_NOACTIVATE) && !isChildStyle(r) && (r->style & WS_VISIBLE))
            activate(hwnd);
        return TRUE;
    });
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// A child's rectangle is stored relative to its parent, so the parent's screen origin is added;
// ClientToScreen calls back here and so climbs to the top-level window. A child at (10,20,60,40)
// in a parent at 100,50 gives (110,70,160,90).
BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    WindowRecord* r = windowRecord(hwnd);
    if (!r || !rect) return FALSE;
    *rect = r->rect;
    POINT origin{0, 0};
    if (isChildStyle(r)) ClientToScreen(r->parent, &origin);
    rect->left += origin.x;
    rect->right += origin.x;
    rect->top += origin.y;
    rect->bottom += origin.y;
    return TRUE;
}

// No frame or caption is deducted: the client area is as large as the window, which is why
// ClientToScreen can use the window's top-left corner as client origin.
BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    WindowRecord* r = windowRecord(hwnd);
    if (!r || !rect) return FALSE;
    *rect = RECT{0, 0, r->rect.right - r->rect.left, r->rect.bottom - r->rect.top};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
    RECT wr{};
    if (!point || !GetWindowRect(hwnd, &wr)) return FALSE;
    point->x += wr.left;
    point->y += wr.top;
    return TRUE;
}

// Leaves the point untouched when it returns FALSE.
BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
    RECT wr{};
    if (!point || !GetWindowRect(hwnd, &wr)) return FALSE;
    point->x -= wr.left;
    point->y -= wr.top;
    return TRUE;
}
