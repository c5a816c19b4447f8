#pragma once
// Inside the window state functions (window_relations, window_text, window_visibility,
// window_focus, window_position, window_painting, window_metrics): what they share.

#include <functional>
#include <string>
#include <vector>

#include "platform/win32/sync.h"
#include "platform/windowing/window_internal.h"

namespace skyglass::platform::window_state {

inline bool sameThread(const WindowRecord* r) {
    return r && r->thread == GetCurrentThreadId();
}

// Runs fn on the window's thread (at once when it is this one); `failed` for an unknown
// window.
template <class R>
R onOwner(HWND hwnd, R failed, const std::function<R()>& fn) {
    WindowRecord* r = windowRecord(hwnd);
    if (!r) return failed;
    if (sameThread(r)) return fn();
    R result = failed;
    onWindowThread(hwnd, [&] { result = fn(); });
    return result;
}

inline bool isChildStyle(const WindowRecord* r) {
    return (r->style & WS_CHILD) != 0;
}

// True while `hwnd` stands for a window of another process (found by title); its title.
bool proxyAlive(HWND hwnd, std::string* title);
// Invalidates a visible window and its visible descendants.
void invalidateTree(HWND hwnd);
// Makes hwnd the active window of its thread and the foreground window (top-level only).
void activate(HWND hwnd);
// What a change of the topmost band means to a peer.
inline constexpr unsigned kBandAspects = aspect::kZOrder | aspect::kStyle;
// Makes hwnd and the windows it owns topmost (or not), as the platform does; `changed`
// collects the notices of the windows whose band changed, for the caller to send once the
// stacking order is settled.
void setTopmost(HWND hwnd, bool on, std::vector<PeerNotice>& changed);

}  // namespace skyglass::platform::window_state
