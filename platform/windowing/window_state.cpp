// Window state at the platform's level: text, relations, visibility, enabling, focus,
// stacking, position and painting.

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

using namespace skyglass::platform;

namespace {

// Implements the window functions on top of the window records: text, relations, visibility,
// focus, stacking, geometry and painting. Showing, enabling, positioning and foreground changes
// are carried to the window's thread by onOwner, while SetParent, SetWindowLongA and the paint
// functions that need that thread refuse other callers. Focus and the active window live in the
// thread's queue; the foreground window is shared by all threads under the Clock mutex. Delivered
// messages run program code that may destroy the window, so ShowWindow and SetWindowPos look the
// record up again afterwards.
bool sameThread(const WindowRecord* r) {
    return r && r->thread == GetCurrentThreadId();
}

// Runs fn on the window's thread, directly when the caller is already there. An unknown window
// gives `failed` without running fn, and so does a call that never gets to run it. The result is
// captured by reference, so this relies on onWindowThread returning only once the function is
// done.
template <class R>
R onOwner(HWND hwnd, R failed, const std::function<R()>& fn) {
    WindowRecord* r = windowRecord(hwnd);
    if (!r) return failed;
    if (sameThread(r)) return fn();
    R result = failed;
    onWindowThread(hwnd, [&] { result = fn(); });
    return result;
}

// The record must not be null; callers test it first.
bool isChildStyle(const WindowRecord* r) {
    return (r->style & WS_CHILD) != 0;
}

HWND foreground = nullptr;  // guarded by Clock::mutex()
// Guards the proxy table and the counter that numbers its entries.
std::mutex proxyMutex;
std::map<HWND, std::string> proxies;  // windows of other processes found by title
std::uintptr_t nextProxy = 0x7F000000;

// Stops at a hidden window, whose descendants can't be seen either. The child list is copied so
// that the loop doesn't depend on the record's own list staying unchanged.
void invalidateTree(HWND hwnd) {
    WindowRecord* r = windowRecord(hwnd);
    if (!r || !(r->style & WS_VISIBLE)) return;
    InvalidateRect(hwnd, nullptr, TRUE);
    std::vector<HWND> children = r->children;
    for (HWND c : children) invalidateTree(c);
}

// Must run on the window's own thread, because it writes the calling thread's queue. Children and
// unknown windows are ignored, and no activation message is sent.
void activate(HWND hwnd) {
    WindowRecord* r = windowRecord(hwnd);
    if (!r || isChildStyle(r)) return;
    ThreadQueue& q = currentQueue();
    q.active = hwnd;
    std::lock_guard lk(Clock::instance().mutex());
    foreground = hwnd;
}

// Makes hwnd and the windows it owns topmost (or not), as the platform does.
void setTopmost(HWND hwnd, bool on, std::vector<HWND>& changed) {
    WindowRecord* r = windowRecord(hwnd);
    if (!r) return;
    // The old bit is kept so that only windows whose band really changes are added to `changed`.
    bool was = (r->exStyle & WS_EX_TOPMOST) != 0;
    if (on)
        r->exStyle |= WS_EX_TOPMOST;
    else
        r->exStyle &= ~WS_EX_TOPMOST;
    if (was != on) changed.push_back(hwnd);
    // Recursion carries the bit down the ownership chain: if A owns B and B owns C, a call for A
    // reaches all three. Owned windows of other threads are left alone, as their records belong to
    // those threads.
    for (HWND w : topLevelWindows()) {
        WindowRecord* o = windowRecord(w);
        if (o && o->owner == hwnd && o->thread == r->thread) setTopmost(w, on, changed);
    }
}

// A null title asks only whether the handle is in the table; otherwise the title is copied while
// the lock is held.
bool proxyAlive(HWND hwnd, std::string* title) {
    std::lock_guard lk(proxyMutex);
    auto it = proxies.find(hwnd);
    if (it == proxies.end()) return false;
    if (title) *title = it->second;
    return true;
}

// "Setup" equals "SETUP". The length test must come first because std::equal takes b's length on
// trust, and the casts keep negative char values out of tolower.
bool equalNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

// A window of this process counts as long as it has a thread; a proxy counts only while another
// process still holds its title.
BOOL IsWindow(HWND hwnd) {
    if (threadOfWindow(hwnd) != 0) return TRUE;
    std::string title;
    if (proxyAlive(hwnd, &title)) return titleHeldElsewhere(title) ? TRUE : FALSE;
    return FALSE;
}

// Each step tests the parent and then moves to it, so grandchildren count as well. The walk ends
// at a top-level window, and a window is never a child of itself.
BOOL IsChild(HWND parent, HWND hwnd) {
    for (WindowRecord* r = windowRecord(hwnd); r && isChildStyle(r); r = windowRecord(r->parent))
        if (r->parent == parent) return TRUE;
    return FALSE;
}

HWND GetParent(HWND hwnd) {
    WindowRecord* r = windowRecord(hwnd);
    if (!r) return nullptr;
    // For a child this is the parent, for a popup the owner, and for other top-level windows null.
    if (isChildStyle(r)) return r->parent;
    return (r->style & WS_POPUP) ? r->owner : nullptr;
}

HWND SetParent(HWND hwnd, HWND newParent) {
    WindowRecord* r = windowRecord(hwnd);
    // Only the window's own thread may move it, and only a child has a parent to change.
    if (!sameThread(r) || !isChildStyle(r)) return nullptr;
    WindowRecord* np = windowRecord(newParent);
    if (!np) return nullptr;
    HWND old = r->parent;
    // The old list, the parent field and the new list change together, then the peer is told. The
    // child ends up at the bottom of the new parent's stacking order.
    if (WindowRecord* op = windowRecord(old)) std::erase(op->children, hwnd);
    r->parent = newParent;
    np->children.push_back(hwnd);
    notifyPeer(hwnd, aspect::kGeometry);
    return old;
}

HWND GetWindow(HWND hwnd, UINT relation) {
    WindowRecord* r = windowRecord(hwnd);
    if (!r) return nullptr;
    if (relation == GW_OWNER) return isChildStyle(r) ? nullptr : r->owner;
    if (relation == GW_CHILD) return r->children.empty() ? nullptr : r->children.front();
    // Holds a copy of the list, top first. A child whose parent has no record gets an empty list
    // and therefore null.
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

// The desktop has no window of its own here, so callers get null.
HWND GetDesktopWindow() {
    return nullptr;
}

// Looks at direct children only, in stacking order; the first match wins when ids repeat.
HWND GetDlgItem(HWND dialog, int id) {
    WindowRecord* r = windowRecord(dialog);
    if (!r) return nullptr;
    for (HWND c : r->children) {
        WindowRecord* cr = windowRecord(c);
        if (cr && static_cast<int>(cr->id) == id) return c;
    }
    return nullptr;
}

// 0 also stands for a top-level or unknown window.
int GetDlgCtrlID(HWND hwnd) {
    WindowRecord* r = windowRecord(hwnd);
    return r && isChildStyle(r) ? static_cast<int>(r->id) : 0;
}

// The text travels as WM_SETTEXT, so the window's procedure can react to it or store it its own
// way. A null text is sent as an empty string.
BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
    if (!windowRecord(hwnd)) return FALSE;
    return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE
                                                                                         : FALSE;
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    // Emptied first, so the buffer is a valid string even if the window doesn't answer WM_GETTEXT.
    buffer[0] = '\0';
    std::string title;
    // A proxy has no procedure here to ask, so its stored title answers. With "Report" and a size
    // of 4, "Rep" and the terminator are written and 3 is returned.
    if (proxyAlive(hwnd, &title)) {
        size_t n = std::min(title.size(), static_cast<size_t>(size - 1));
        std::memcpy(buffer, title.data(), n);
        buffer[n] = '\0';
        return static_cast<int>(n);
    }
    return static_cast<int>(SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(size),
                                         reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND hwnd) {
    return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
    HWND c = GetDlgItem(dialog, id);
    return c ? SetWindowTextA(c, text) : FALSE;
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size) {
    HWND c = GetDlgItem(dialog, id);
    // The buffer is emptied for an unknown item too; GetDlgItemInt depends on this to fail cleanly
    // instead of reading an unset buffer.
    if (!c) {
        if (buffer && size > 0) buffer[0] = '\0';
        return 0;
    }
    return static_cast<UINT>(GetWindowTextA(c, buffer, size));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    char buf[32];
    // The same bits print differently: 0xFFFFFFFF becomes "-1" when signed and "4294967295" when
    // unsigned.
    if (isSigned)
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(value));
    else
        std::snprintf(buf, sizeof buf, "%u", value);
    return SetDlgItemTextA(dialog, id, buf);
}

// The whole text must be one decimal number, with spaces allowed around it: " 42 " gives 42, while
// "42a" and an empty text fail. On failure the result is 0, so only `translated` tells a real zero
// from an error.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    char buf[64];
    GetDlgItemTextA(dialog, id, buf, sizeof buf);
    char* end = nullptr;
    const char* p = buf;
    while (*p == ' ') ++p;
    long long v = std::strtoll(p, &end, 10);
    // strtoll leaves end at p when it finds no digits. A minus sign is accepted only for a signed
    // read, where -5 comes back as 4294967291 for the caller to cast to int.
    bool ok = end != p && (isSigned || v >= 0);
    while (ok && end && *end == ' ') ++end;
    ok = ok && end && *end == '\0';
    if (translated) *translated = ok ? TRUE : FALSE;
    return ok ? static_cast<UINT>(v) : 0;
}

// An unknown item gives 0, which looks the same as a 0 returned by the control.
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND c = GetDlgItem(dialog, id);
    return c ? SendMessageA(c, message, wParam, lParam) : 0;
}

// Changes the style first, then sends WM_SHOWWINDOW, then tells the peer, so program code can
// prepare the window before a person sees it. The result is whether the window was visible before,
// not whether the call worked.
BOOL ShowWindow(HWND hwnd, int command) {
    return onOwner<BOOL>(hwnd, FALSE, [&]() -> BOOL {
        WindowRecord* r = windowRecord(hwnd);
        bool was = (r->style & WS_VISIBLE) != 0;
        // The whole style is kept, not just visibility: going from minimized to maximized must
        // reach the peer although the window stays visible.
        DWORD before = r->style;
        switch (command) {
            case SW_HIDE:
                r->style &= ~WS_VISIBLE;
                break;
            case SW_MINIMIZE:
            case SW_SHOWMINIMIZED:
            case SW_SHOWMINNOACTIVE:
                r->style = (r->style | WS_VISIBLE | WS_MINIMIZE) & ~WS_MAXIMIZE;
                break;
            case SW_SHOWMAXIMIZED:
                r->style = (r->style | WS_VISIBLE | WS_MAXIMIZE) & ~WS_MINIMIZE;
                break;
            case SW_RESTORE:
            case SW_SHOWNORMAL:
                r->style = (r->style | WS_VISIBLE) & ~(WS_MINIMIZE | WS_MAXIMIZE);
                break;
            // The remaining commands, such as SW_SHOW and SW_SHOWNA, make the window visible and
            // keep its minimized or maximized state.
            default:
                r->style |= WS_VISIBLE;
                break;
        }
        bool now = (r->style & WS_VISIBLE) != 0;
        if (was != now) deliverMessage(hwnd, WM_SHOWWINDOW, now ? TRUE : FALSE, 0);
        // The WM_SHOWWINDOW handler may have destroyed the window; nothing more is done for it
        // then.
        r = windowRecord(hwnd);
        if (!r) return was ? TRUE : FALSE;
        if (r->style != before) notifyPeer(hwnd, aspect::kVisible | aspect::kStyle);
        if (now && !was) invalidateTree(hwnd);
        // A hidden window must not keep the keyboard focus, nor may one of its children. The focus
        // is cleared directly, without WM_KILLFOCUS.
        if (!now && was) {
            ThreadQueue& q = currentQueue();
            if (q.focus && (q.focus == hwnd || IsChild(hwnd, q.focus))) q.focus = nullptr;
        }
        // Minimizing and the no-activate commands leave the active window as it is.
        bool activates = command == SW_SHOW || command == SW_SHOWNORMAL || command == SW_RESTORE ||
                         command == SW_SHOWMAXIMIZED;
        if (now && activates && !isChildStyle(r)) activate(hwnd);
        return was ? TRUE : FALSE;
    });
}

// One hidden ancestor hides the window: a visible button in a hidden dialog gives FALSE. The walk
// must reach a visible top-level window to succeed; a handle without a record is visible only if
// it is a proxy.
BOOL IsWindowVisible(HWND hwnd) {
    for (WindowRecord* r = windowRecord(hwnd); r; r = windowRecord(r->parent)) {
        if (!(r->style & WS_VISIBLE)) return FALSE;
        if (!isChildStyle(r)) return TRUE;
    }
    return proxyAlive(hwnd, nullptr) ? TRUE : FALSE;
}

// Returns whether the window was disabled before, so enabling a disabled window gives TRUE.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
    return onOwner<BOOL>(hwnd, FALSE, [&]() -> BOOL {
        WindowRecord* r = windowRecord(hwnd);
        bool wasDisabled = (r->style & WS_DISABLED) != 0;
        if (enable)
            r->style &= ~WS_DISABLED;
        else
            r->style |= WS_DISABLED;
        // Already in the wanted state: neither WM_ENABLE nor a peer notice is sent.
        if (wasDisabled == !enable) return wasDisabled ? TRUE : FALSE;
        if (!enable) {
            ThreadQueue& q = currentQueue();
            // Only the window's own focus is dropped; a child that holds it keeps it.
            if (q.focus == hwnd) q.focus = nullptr;
        }
        deliverMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
        notifyPeer(hwnd, aspect::kEnabled);
        return wasDisabled ? TRUE : FALSE;
    });
}

// Reads only the window's own flag, so a control in a disabled dialog still counts as enabled.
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
    // 0 can mean an unknown window, an unsupported index or a value that really is 0.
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

// Works only on the window's own thread; a call from another one changes nothing and gives 0.
LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
    WindowRecord* r = windowRecord(hwnd);
    if (!sameThread(r)) return 0;
    // Read before the switch overwrites it, because the previous value is the result.
    LONG old = GetWindowLongA(hwnd, index);
    switch (index) {
        case GWL_STYLE:
            r->style = static_cast<DWORD>(value);
            break;
        case GWL_EXSTYLE:
            r->exStyle = static_cast<DWORD>(value);
            break;
        case GWL_ID:
            r->id = static_cast<UINT_PTR>(value);
            break;
        default:
            return 0;
    }
    // A new style word may flip visibility or enabling, so the peer re-reads those as well.
    // WM_SHOWWINDOW and WM_ENABLE are not sent on this path.
    notifyPeer(hwnd, aspect::kStyle | aspect::kVisible | aspect::kEnabled);
    return old;
}

// The old window gets WM_KILLFOCUS while it still holds the focus; then the queue changes and the
// new window gets WM_SETFOCUS. A null hwnd only takes the focus away and leaves the active window
// alone.
HWND SetFocus(HWND hwnd) {
    ThreadQueue& q = currentQueue();
    HWND previous = q.focus;
    if (hwnd) {
        WindowRecord* r = windowRecord(hwnd);
        // A disabled window or one of another thread is refused, and the focus stays where it was.
        if (!sameThread(r) || (r->style & WS_DISABLED)) return nullptr;
    }
    // Setting the focus again where it already is sends no messages.
    if (hwnd == previous) return previous;
    if (previous && IsWindow(previous))
        deliverMessage(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    q.focus = hwnd;
    if (previous) notifyPeer(previous, aspect::kFocus);
    if (hwnd) {
        // Climbs to the top-level window, which becomes the thread's active window along with the
        // focus.
        HWND top = hwnd;
        for (WindowRecord* r = windowRecord(top); r && isChildStyle(r); r = windowRecord(top))
            top = r->parent;
        q.active = top;
        deliverMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
        notifyPeer(hwnd, aspect::kFocus);
    }
    return previous;
}

// Each thread has its own focus, so a window focused in another thread isn't seen here.
HWND GetFocus() {
    return currentQueue().focus;
}

HWND SetActiveWindow(HWND hwnd) {
    ThreadQueue& q = currentQueue();
    // Read before activate replaces it. A refused call returns null, just like a call made when no
    // window was active.
    HWND previous = q.active;
    WindowRecord* r = windowRecord(hwnd);
    if (!sameThread(r) || isChildStyle(r)) return nullptr;
    activate(hwnd);
    return previous;
}

HWND GetActiveWindow() {
    return currentQueue().active;
}

// Runs on the window's thread so that activate writes that thread's queue. A child is refused,
// since only top-level windows have a place in this stacking order.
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
    // The stored handle may outlive its window, so it is checked each time it is read.
    return IsWindow(foreground) ? foreground : nullptr;
}

// The zeros are ignored because of the two flags. SWP_NOACTIVATE is not given, so a visible
// top-level window also becomes active.
BOOL BringWindowToTop(HWND hwnd) {
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Stacking comes first, then geometry with its messages, then showing or hiding, and activation
// last. Each part can be switched off by its SWP flag.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    return onOwner<BOOL>(hwnd, FALSE, [&]() -> BOOL {
        WindowRecord* r = windowRecord(hwnd);
        if (!(flags & SWP_NOZORDER)) {
            if (isChildStyle(r)) {
                if (WindowRecord* p = windowRecord(r->parent)) {
                    // The child is taken out before its new place is looked up, which keeps it
                    // from being listed twice. In A, B, C, placing C after A gives A, C, B; an
                    // unknown insertAfter puts it on top.
                    std::erase(p->children, hwnd);
                    if (insertAfter == HWND_BOTTOM)
                        p->children.push_back(hwnd);
                    else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST ||
                             insertAfter == HWND_NOTOPMOST)
                        p->children.insert(p->children.begin(), hwnd);
                    else {
                        auto it = std::find(p->children.begin(), p->children.end(), insertAfter);
                        p->children.insert(it == p->children.end() ? p->children.begin() : it + 1,
                                           hwnd);
                    }
                }
                notifyPeer(hwnd, aspect::kZOrder);
            } else {
                // Starts with the window itself, because its place changes even when no topmost
                // bit does.
                std::vector<HWND> changed{hwnd};
                if (insertAfter == HWND_TOPMOST) {
                    setTopmost(hwnd, true, changed);
                } else if (insertAfter == HWND_NOTOPMOST || insertAfter == HWND_BOTTOM) {
                    // A topmost window that leaves the band takes its owners and the windows it
                    // owns with it. Going the other way, owners are left as they are.
                    if (r->exStyle & WS_EX_TOPMOST) {
                        for (HWND o = r->owner; o;
                             o = windowRecord(o) ? windowRecord(o)->owner : nullptr) {
                            WindowRecord* orec = windowRecord(o);
                            if (!orec) break;
                            if (orec->exStyle & WS_EX_TOPMOST) changed.push_back(o);
                            orec->exStyle &= ~WS_EX_TOPMOST;
                        }
                        setTopmost(hwnd, false, changed);
                    }
                }
                placeTopLevel(hwnd, insertAfter);
                // Peers are told only after the window has its final place.
                for (HWND c : changed) notifyPeer(c, aspect::kZOrder | aspect::kStyle);
            }
        }
        // Looked up anew; a window that is gone by now gives FALSE.
        r = windowRecord(hwnd);
        if (!r) return FALSE;
        RECT rect = r->rect;
        // The size stays as it was: (10,10,110,60) moved to 20,30 becomes (20,30,120,80).
        if (!(flags & SWP_NOMOVE)) {
            LONG w = rect.right - rect.left, h = rect.bottom - rect.top;
            rect = RECT{x, y, x + w, y + h};
        }
        // Measured from the corner set above; negative sizes are clamped to 0.
        if (!(flags & SWP_NOSIZE)) {
            rect.right = rect.left + std::max(0, cx);
            rect.bottom = rect.top + std::max(0, cy);
        }
        bool moved = rect.left != r->rect.left || rect.top != r->rect.top;
        bool sized = (rect.right - rect.left) != (r->rect.right - r->rect.left) ||
                     (rect.bottom - rect.top) != (r->rect.bottom - r->rect.top);
        if (moved || sized) {
            // Stored before the messages go out, so handlers that ask for the rectangle get the
            // new one.
            r->rect = rect;
            notifyPeer(hwnd, aspect::kGeometry);
            if (moved)
                deliverMessage(
                    hwnd, WM_MOVE, 0,
                    MAKELPARAM(static_cast<WORD>(rect.left), static_cast<WORD>(rect.top)));
            // The WM_MOVE handler may have destroyed the window. WM_SIZE carries the low 16 bits
            // of width and height.
            if (sized && IsWindow(hwnd)) {
                deliverMessage(hwnd, WM_SIZE, 0,
                               MAKELPARAM(static_cast<WORD>(rect.right - rect.left),
                                          static_cast<WORD>(rect.bottom - rect.top)));
                if (IsWindowVisible(hwnd)) InvalidateRect(hwnd, nullptr, TRUE);
            }
        }
        // SW_SHOWNA leaves activation to the check below, which honours SWP_NOACTIVATE.
        if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, SW_SHOWNA);
        if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
        r = windowRecord(hwnd);
        if (r && !(flags & SWP_NOACTIVATE) && !isChildStyle(r) && (r->style & WS_VISIBLE))
            activate(hwnd);
        return TRUE;
    });
}

// The repaint argument is ignored: SetWindowPos invalidates a visible window whenever its size
// changes.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    WindowRecord* r = windowRecord(hwnd);
    if (!r || !rect) return FALSE;
    *rect = r->rect;
    POINT origin{0, 0};
    // The stored rectangle of a child is relative to its parent. ClientToScreen calls
    // GetWindowRect for the parent, so the two climb together until a top-level window gives
    // screen coordinates.
    if (isChildStyle(r)) ClientToScreen(r->parent, &origin);
    rect->left += origin.x;
    rect->right += origin.x;
    rect->top += origin.y;
    rect->bottom += origin.y;
    return TRUE;
}

// Always starts at 0,0 and spans the whole window, as no frame is deducted.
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

// The inverse of ClientToScreen: with the window at 100,50, screen point 110,70 becomes 10,20.
BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
    RECT wr{};
    if (!point || !GetWindowRect(hwnd, &wr)) return FALSE;
    point->x -= wr.left;
    point->y -= wr.top;
    return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL erase) {
    DWORD thread = threadOfWindow(hwnd);
    // A null window is accepted without doing anything; an unknown one fails.
    if (!thread) return hwnd ? FALSE : TRUE;
    bumpPaintSerial(hwnd);
    // The erase flag is part of the record, so it is set only from the window's own thread. The
    // paint itself can be queued from any thread.
    if (erase && thread == GetCurrentThreadId()) {
        if (WindowRecord* r = windowRecord(hwnd)) r->eraseBackground = true;
    }
    queuePaint(thread, hwnd);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT*) {
    DWORD thread = threadOfWindow(hwnd);
    if (!thread) return FALSE;
    dropPaint(thread, hwnd);
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
    WindowRecord* r = windowRecord(hwnd);
    if (!sameThread(r)) return FALSE;
    bool pending = false;
    {
        // Held only while searching: a WM_PAINT handler may reach activate, which takes the same
        // mutex.
        std::lock_guard lk(Clock::instance().mutex());
        if (ThreadQueue* q = findQueue(r->thread))
            pending =
                std::find(q->needPaint.begin(), q->needPaint.end(), hwnd) != q->needPaint.end();
    }
    if (pending && IsWindowVisible(hwnd)) {
        // Remembered before painting, so finishPaint gets the serial this paint started with and a
        // newer invalidation can be told apart.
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
    // The flag is cleared and the window taken off the paint queue before WM_ERASEBKGND, so an
    // invalidation made while painting stays queued.
    bool erase = r->eraseBackground;
    r->eraseBackground = false;
    ValidateRect(hwnd, nullptr);
    // fErase stays TRUE only if the handler returned 0, which tells the program to erase the
    // background itself.
    if (erase && dc)
        paint->fErase =
            deliverMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
    if (paint && paint->hdc) ReleaseDC(hwnd, paint->hdc);
    // Sent after the device context is released, when the drawing is complete.
    notifyPeer(hwnd, aspect::kSurface);
    return TRUE;
}

HWND FindWindowA(LPCSTR className, LPCSTR windowName) {
    for (auto& [hwnd, title] : publishedTitles()) {
        if (windowName && !equalNoCase(title, windowName)) continue;
        // The class name is in the record, so a title without one can't match a class search.
        if (className) {
            WindowRecord* r = windowRecord(hwnd);
            if (!r || !equalNoCase(r->className, className)) continue;
        }
        return hwnd;
    }
    // Other processes are searched by title alone, so a class name or an empty title ends the
    // search here.
    if (!windowName || !*windowName || className) return nullptr;
    if (!titleHeldElsewhere(windowName)) return nullptr;
    std::lock_guard lk(proxyMutex);
    // The same title gives the same proxy handle again instead of a second entry.
    for (auto& [h, t] : proxies)
        if (equalNoCase(t, windowName)) return h;
    HWND proxy = reinterpret_cast<HWND>(nextProxy);
    nextProxy += 4;
    proxies[proxy] = windowName;
    return proxy;
}

// The position comes from the backend; a null pointer fails before it is asked.
BOOL GetCursorPos(LPPOINT point) {
    if (!point) return FALSE;
    *point = backend().cursorPos();
    return TRUE;
}

// Fixed sizes: a 1024 by 768 screen, 32-pixel icons and 16-pixel small icons, and 0 for any other
// index.
int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN:
            return 1024;
        case SM_CYSCREEN:
            return 768;
        case SM_CXICON:
        case SM_CYICON:
            return 32;
        case SM_CXSMICON:
        case SM_CYSMICON:
            return 16;
        default:
            return 0;
    }
}

// Calls the procedure directly on the current thread, past any queue; a null one gives 0.
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}
