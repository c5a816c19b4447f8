// What the window state functions share: setting the topmost band and invalidating a tree.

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

namespace skyglass::platform::window_state {

// The walk stops at the first hidden or unknown window, so a child with WS_VISIBLE under a hidden
// parent is left alone.
void invalidateTree(HWND hwnd) {
    WindowRecord* r = windowRecord(hwnd);
    if (!r || !(r->style & WS_VISIBLE)) return;
    InvalidateRect(hwnd, nullptr, TRUE);
    // The loop runs over a copy, so it stays valid even if the child list changes during the
    // calls.
    std::vector<HWND> children = r->children;
    for (HWND c : children) invalidateTree(c);
}

void setTopmost(HWND hwnd, bool on, std::vector<PeerNotice>& changed) {
    WindowRecord* r = windowRecord(hwnd);
    if (!r) return;
    bool was = (r->exStyle & WS_EX_TOPMOST) != 0;
    // A window already in the wanted band adds no notice, but the windows it owns are still
    // visited.
    if (was != on)
        changed.push_back(r->setExStyle(
            on ? r->exStyle | WS_EX_TOPMOST : r->exStyle & ~WS_EX_TOPMOST, kBandAspects));
    // This list is a copy taken under the table's lock, which is free again before the lookups and
    // the recursion need it.
    for (HWND w : topLevelWindows()) {
        WindowRecord* o = windowRecord(w);
        if (o && o->owner == hwnd && o->thread == r->thread) setTopmost(w, on, changed);
    }
}

}  // namespace skyglass::platform::window_state
