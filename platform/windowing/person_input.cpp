/*
 * Delivers a person's clicks, edits and keys to windows through the message queues of their
 * threads. An action is stored in a process-wide map under a new number, and the posted
 * kWmPersonAction carries only that number; the code handling the message looks the action up with
 * it, and forgetPersonAction drops the entry afterwards. One mutex guards both map and counter.
 * Keys need no entry, since the message holds all of their content. Focus and active window are
 * read by a closure run on the thread that owns them.
 */
#include "platform/windowing/person_input.h"

#include <map>
#include <mutex>

#include "platform/windowing/message_queue.h"
#include "platform/windowing/thread_queue.h"
#include "platform/windowing/window_internal.h"

namespace skyglass::platform {
namespace {

std::mutex g_mutex;
std::map<WPARAM, PersonAction>& actions() {
    // Never deleted, so threads still running while the process exits do not meet a destroyed map.
    static auto* map = new std::map<WPARAM, PersonAction>();
    return *map;
}
// Changed under g_mutex. Starting at 1 leaves a wParam of 0 without an action.
WPARAM g_next = 1;

}  // namespace

const char* personActionName(PersonActionKind kind) {
    switch (kind) {
        case PersonActionKind::Click:
            return "click";
        case PersonActionKind::DoubleClick:
            return "double-click";
        case PersonActionKind::RightClick:
            return "right-click";
        case PersonActionKind::Focus:
            return "focus";
        case PersonActionKind::Type:
            return "type";
        case PersonActionKind::OpenList:
            return "open-list";
        case PersonActionKind::Pick:
            return "pick";
        case PersonActionKind::SelectRow:
            return "select-row";
        case PersonActionKind::DoubleClickRow:
            return "double-click-row";
        case PersonActionKind::Drag:
            return "drag";
        case PersonActionKind::Release:
            return "release";
        case PersonActionKind::Custom:
            return "custom";
    }
    return "action";
}

bool postPersonAction(HWND hwnd, const PersonAction& action) {
    if (!windowThread(hwnd)) return false;
    bool reachable = false;
    // If the closure does not run, reachable stays false and the action is refused.
    onWindowThread(hwnd, [&] { reachable = reachableByPerson(hwnd); });
    if (!reachable) return false;
    WPARAM id;
    {
        // Stored before posting, because the window's thread may handle the message before
        // PostMessageA returns.
        std::lock_guard lk(g_mutex);
        id = g_next++;
        actions()[id] = action;
    }
    if (!PostMessageA(hwnd, kWmPersonAction, id, 0)) {
        std::lock_guard lk(g_mutex);
        actions().erase(id);
        return false;
    }
    return true;
}

const PersonAction* personAction(WPARAM wParam) {
    std::lock_guard lk(g_mutex);
    auto it = actions().find(wParam);
    // The pointer outlives the lock: map nodes stay in place while other ids come and go, until
    // this id is erased.
    return it == actions().end() ? nullptr : &it->second;
}

// Forgets an action once its message was handled.
void forgetPersonAction(WPARAM wParam) {
    std::lock_guard lk(g_mutex);
    actions().erase(wParam);
}

bool postKey(HWND target, UINT virtualKey) {
    if (!windowThread(target)) return false;
    if (!PostMessageA(target, WM_KEYDOWN, virtualKey, 1)) return false;
    // The key down may already have closed the window (Escape): its key up goes nowhere.
    PostMessageA(target, WM_KEYUP, virtualKey, static_cast<LPARAM>(0xC0000001u));
    return true;
}

bool postChar(HWND target, char ch) {
    if (!windowThread(target)) return false;
    // Without the cast a signed char such as 0xE9 would be sign-extended; with it wParam is 233.
    return PostMessageA(target, WM_CHAR, static_cast<unsigned char>(ch), 1) != FALSE;
}

HWND focusOfThread(DWORD threadId) {
    HWND focus = nullptr;
    // runOnThread returns after the closure has run, so capturing a local by reference works; if
    // it fails, the result stays null.
    runOnThread(threadId, [&] { focus = currentQueue().focus; });
    return focus;
}

HWND activeWindowOfThread(DWORD threadId) {
    HWND active = nullptr;
    runOnThread(threadId, [&] { active = currentQueue().active; });
    return active;
}

}  // namespace skyglass::platform
