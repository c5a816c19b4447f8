/*
 * Keeps the process's tray icons in one table keyed by window and id, and carries traffic between
 * the programs that own them and the presentation backend. Shell_NotifyIconA checks a request,
 * applies it to the table and logs the outcome; after releasing the mutex it passes the change,
 * and then a balloon if there is one, to the backend. trayMouse goes the other way: it looks up an
 * icon's callback message and posts mouse messages to the owner window. The remaining functions
 * read, reset or drop this shared state.
 */
#include "platform/windowing/tray.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>

#include "platform/windowing/message_queue.h"
#include "platform/windowing/tray_internal.h"
#include "platform/windowing/window_functions.h"

namespace skyglass::platform {
namespace {

// Guards the three variables below. It is not recursive, so backend calls and posts are made after
// it is released, working on copies; a backend that calls trayIcons() from trayChanged would
// otherwise deadlock.
std::mutex g_mutex;
std::vector<TrayIconView> g_icons;
std::deque<TrayCallRecord> g_calls;
// How many further calls to fail on purpose. Calls already failing for a bad size or unknown
// window do not use one up.
int g_refusals = 0;

// Call with g_mutex held; the iterator lasts only until g_icons next changes.
std::vector<TrayIconView>::iterator findIcon(HWND hwnd, UINT id) {
    return std::find_if(g_icons.begin(), g_icons.end(),
                        [&](const TrayIconView& v) { return v.hwnd == hwnd && v.id == id; });
}

// The tip as the shell takes it: up to the terminator, at most 63 bytes.
std::string tipOf(const NOTIFYICONDATAA& data) {
    size_t n = 0;
    while (n < sizeof data.szTip - 1 && data.szTip[n]) ++n;
    return std::string(data.szTip, n);
}

// A text field as the shell takes it: up to the terminator or the field's end.
template <std::size_t N>
std::string fieldText(const CHAR (&field)[N]) {
    // N comes from the array's type, so an unterminated 64-byte field gives 63 characters and the
    // scan cannot leave the field.
    size_t n = 0;
    while (n < N - 1 && field[n]) ++n;
    return std::string(field, n);
}

}  // namespace

std::vector<TrayIconView> trayIcons() {
    std::lock_guard lk(g_mutex);
    return g_icons;
}

std::vector<TrayCallRecord> recordedTrayCalls() {
    std::lock_guard lk(g_mutex);
    return {g_calls.begin(), g_calls.end()};
}

void clearRecordedTrayCalls() {
    std::lock_guard lk(g_mutex);
    g_calls.clear();
}

// Leaves the call log alone and, unlike dropTrayIcons, does not tell the backend.
void resetTray() {
    std::lock_guard lk(g_mutex);
    g_icons.clear();
    g_refusals = 0;
}

void refuseTrayCalls(int count) {
    std::lock_guard lk(g_mutex);
    g_refusals = count > 0 ? count : 0;
}

void dropTrayIcons() {
    std::vector<TrayIconView> removed;
    {
        std::lock_guard lk(g_mutex);
        removed.swap(g_icons);
    }
    if (haveBackend())
        for (auto& icon : removed) backend().trayChanged(TrayChange::Deleted, icon);
}

void forgetTrayIconsOf(HWND hwnd) {
    std::vector<TrayIconView> removed;
    {
        std::lock_guard lk(g_mutex);
        for (auto it = g_icons.begin(); it != g_icons.end();) {
            if (it->hwnd == hwnd) {
                removed.push_back(*it);
                it = g_icons.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (haveBackend())
        for (auto& icon : removed) backend().trayChanged(TrayChange::Deleted, icon);
}

bool trayMouse(HWND hwnd, UINT id, TrayMouse action) {
    UINT callback = 0;
    {
        std::lock_guard lk(g_mutex);
        auto it = findIcon(hwnd, id);
        // Zero means the icon was set up without NIF_MESSAGE, so there is no message to post.
        if (it == g_icons.end() || it->callbackMessage == 0) return false;
        callback = it->callbackMessage;
    }
    // The owner receives the icon id in wParam and the mouse message in lParam. The && chains
    // below keep the order and stop at the first post that fails.
    auto post = [&](UINT mouse) {
        return PostMessageA(hwnd, callback, id, static_cast<LPARAM>(mouse)) != FALSE;
    };
    switch (action) {
        case TrayMouse::Click:
            return post(WM_LBUTTONDOWN) && post(WM_LBUTTONUP);
        case TrayMouse::DoubleClick:
            return post(WM_LBUTTONDOWN) && post(WM_LBUTTONUP) && post(WM_LBUTTONDBLCLK) &&
                   post(WM_LBUTTONUP);
        case TrayMouse::RightClick:
            return post(WM_RBUTTONDOWN) && post(WM_RBUTTONUP);
    }
    return false;
}

}  // namespace skyglass::platform

using namespace skyglass::platform;

BOOL Shell_NotifyIconA(DWORD message, PNOTIFYICONDATAA data) {
    if (!data) return FALSE;
    TrayCallRecord call;
    call.message = message;
    call.size = data->cbSize;
    call.hwnd = data->hWnd;
    call.id = data->uID;
    call.flags = data->uFlags;
    // Fields whose flag is absent are recorded as zero, null or empty, whatever the caller's
    // struct holds there.
    call.callbackMessage = (data->uFlags & NIF_MESSAGE) ? data->uCallbackMessage : 0;
    call.icon = (data->uFlags & NIF_ICON) ? data->hIcon : nullptr;
    if (data->uFlags & NIF_TIP) call.tip = tipOf(*data);
    call.at = Clock::instance().now();
    // The info fields are read only when cbSize covers the whole struct; a V1-sized one ends
    // before them.
    const bool balloon = (data->uFlags & NIF_INFO) && data->cbSize == sizeof(NOTIFYICONDATAA) &&
                         (message == NIM_ADD || message == NIM_MODIFY);
    if (balloon) {
        call.infoTitle = fieldText(data->szInfoTitle);
        call.info = fieldText(data->szInfo);
    }

    bool sizeOk =
        data->cbSize == NOTIFYICONDATAA_V1_SIZE || data->cbSize == sizeof(NOTIFYICONDATAA);
    std::optional<std::pair<TrayChange, TrayIconView>> change;
    std::optional<TrayIconView> balloonOn;
    {
        std::lock_guard lk(g_mutex);
        auto it = findIcon(data->hWnd, data->uID);
        bool ok = sizeOk && IsWindow(data->hWnd);
        if (ok && g_refusals > 0) {
            --g_refusals;
            ok = false;
        }
        if (ok) {
            switch (message) {
                case NIM_ADD:
                    if (it != g_icons.end()) {
                        ok = false;
                        break;
                    }
                    // Unflagged fields are already blank in the record, so the new icon starts
                    // with them blank.
                    g_icons.push_back(TrayIconView{data->hWnd, data->uID, call.callbackMessage,
                                                   call.icon, call.tip});
                    change.emplace(TrayChange::Added, g_icons.back());
                    if (balloon) balloonOn.emplace(g_icons.back());
                    break;
                case NIM_MODIFY:
                    if (it == g_icons.end()) {
                        ok = false;
                        break;
                    }
                    // Unflagged fields keep their earlier values. With no flags at all the call
                    // succeeds and the backend hears nothing.
                    if (data->uFlags & NIF_MESSAGE) it->callbackMessage = call.callbackMessage;
                    if (data->uFlags & NIF_ICON) it->icon = call.icon;
                    if (data->uFlags & NIF_TIP) it->tip = call.tip;
                    // A balloon alone changes nothing about the icon.
                    if (data->uFlags & ~NIF_INFO) change.emplace(TrayChange::Modified, *it);
                    else if (balloon) balloonOn.emplace(*it);
                    break;
                case NIM_DELETE:
                    if (it == g_icons.end()) {
                        ok = false;
                        break;
                    }
                    // Copied before the erase, which invalidates the iterator.
                    change.emplace(TrayChange::Deleted, *it);
                    g_icons.erase(it);
                    break;
                default:
                    ok = false;
                    break;
            }
        }
        // Logged on success and failure alike, so refused calls show up too.
        call.result = ok;
        g_calls.push_back(call);
        while (g_calls.size() > kMaxTrayCalls) g_calls.pop_front();
    }
    if (change) backend().trayChanged(change->first, change->second);
    // A modify with NIF_TIP and NIF_INFO took the change branch above and left balloonOn empty; it
    // is filled here so the balloon follows the updated icon.
    if (balloon && change && change->first == TrayChange::Modified) balloonOn = change->second;
    if (balloonOn) backend().trayBalloon(*balloonOn, call.infoTitle, call.info);
    return call.result ? TRUE : FALSE;
}
