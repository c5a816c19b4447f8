// Relations between windows: parents, children, owners, dialog items, and finding a window
// by its title (also windows of other processes).

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/gdi/gdi.h"
#include "platform/win32/sync.h"
#include "platform/win32/text.h"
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

// Answers questions about how windows relate by walking the window records, and finds windows by
// title even in other processes. Parent, child and sibling queries follow the parent field and the
// child lists, which SetParent changes together. A title held by another process gets a proxy
// handle, which has no record here: FindWindowA makes it and IsWindow recognises it through
// proxyAlive. This mutex guards both the proxy table and the counter below.
std::mutex proxyMutex;
std::map<HWND, std::string> proxies;  // windows of other processes found by title
// Advanced by 4 for each new proxy: 0x7F000000, then 0x7F000004.
std::uintptr_t nextProxy = 0x7F000000;

}  // namespace

namespace skyglass::platform::window_state {

// Tells only that the handle is in the table; IsWindow also asks whether the title is still held.
// The title is copied out under the lock.
bool proxyAlive(HWND hwnd, std::string* title) {
    std::lock_guard lk(proxyMutex);
    auto it = proxies.find(hwnd);
    if (it == proxies.end()) return false;
    if (title) *title = it->second;
    return true;
}

}  // namespace skyglass::platform::window_state

BOOL IsWindow(HWND hwnd) {
    if (windowThread(hwnd) != 0) return TRUE;
    std::string title;
    if (proxyAlive(hwnd, &title)) return titleHeldElsewhere(title) ? TRUE : FALSE;
    return FALSE;
}

// Climbs from hwnd through its parents and stops at the first top-level window, so a window is not
// its own child.
BOOL IsChild(HWND parent, HWND hwnd) {
    for (WindowRecord* r = windowRecord(hwnd); r && isChildStyle(r); r = windowRecord(r->parent))
        if (r->parent == parent) return TRUE;
    return FALSE;
}

HWND GetParent(HWND hwnd) {
    WindowRecord* r = windowRecord(hwnd);
    if (!r) return nullptr;
    if (isChildStyle(r)) return r->parent;
    // Only a popup reports its owner; another top-level window gives null even when it has one.
    return (r->style & WS_POPUP) ? r->owner : nullptr;
}

HWND SetParent(HWND hwnd, HWND newParent) {
    WindowRecord* r = windowRecord(hwnd);
    if (!sameThread(r) || !isChildStyle(r)) return nullptr;
    WindowRecord* np = windowRecord(newParent);
    // Checked before anything changes, so a failed call leaves the old parent in place.
    if (!np) return nullptr;
    HWND old = r->parent;
    if (WindowRecord* op = windowRecord(old)) op->removeChild(hwnd);
    // Kept until the function returns, so the peer re-reads the geometry once the new parent lists
    // the child.
    PeerNotice moved = r->setParent(newParent);
    np->addChild(hwnd);
    return old;
}

// Siblings are the parent's children or, for a top-level window, all top-level windows, top first.
// Among A, B, C, the next of B is C and the previous is A; past either end the answer is null.
HWND GetWindow(HWND hwnd, UINT relation) {
    WindowRecord* r = windowRecord(hwnd);
    if (!r) return nullptr;
    if (relation == GW_OWNER) return isChildStyle(r) ? nullptr : r->owner;
    if (relation == GW_CHILD) return r->children.empty() ? nullptr : r->children.front();
    std::vector<HWND> siblings;
    if (isChildStyle(r)) {
        if (WindowRecord* p = windowRecord(r->parent)) siblings = p->children;
    } else {
        siblings = topLevelWindows();
    }
    auto it = std::find(siblings.begin(), siblings.end(), hwnd);
    if (it == siblings.end()) return nullptr;
    switch (relation) {
        case GW_HWNDFIRST:
            return siblings.front();
        case GW_HWNDLAST:
            return siblings.back();
        case GW_HWNDNEXT:
            return it + 1 == siblings.end() ? nullptr : *(it + 1);
        case GW_HWNDPREV:
            return it == siblings.begin() ? nullptr : *(it - 1);
        default:
            return nullptr;
    }
}

HWND GetDesktopWindow() {
    return nullptr;
}

HWND GetDlgItem(HWND dialog, int id) {
    WindowRecord* r = windowRecord(dialog);
    if (!r) return nullptr;
    // Only direct children are searched, and of two with the same id the upper one wins.
    for (HWND c : r->children) {
        WindowRecord* cr = windowRecord(c);
        if (cr && static_cast<int>(cr->id) == id) return c;
    }
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
    WindowRecord* r = windowRecord(hwnd);
    return r && isChildStyle(r) ? static_cast<int>(r->id) : 0;
}

HWND FindWindowA(LPCSTR className, LPCSTR windowName) {
    for (auto& [hwnd, title] : publishedTitles()) {
        if (windowName && !equalsNoCase(title, windowName)) continue;
        if (className) {
            WindowRecord* r = windowRecord(hwnd);
            if (!r || !equalsNoCase(r->className, className)) continue;
        }
        return hwnd;
    }
    if (!windowName || !*windowName || className) return nullptr;
    if (!titleHeldElsewhere(windowName)) return nullptr;
    std::lock_guard lk(proxyMutex);
    for (auto& [h, t] : proxies)
        if (equalsNoCase(t, windowName)) return h;
    HWND proxy = reinterpret_cast<HWND>(nextProxy);
    nextProxy += 4;
    proxies[proxy] = windowName;
    return proxy;
}
