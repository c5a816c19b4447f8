// Window text and the dialog item shortcuts to it.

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

// Setting a title goes through WM_SETTEXT, so the window's own procedure handles the change, and a
// zero answer from it becomes FALSE. A handle without a record is refused before any message is
// sent, and a null text is sent as an empty string.
BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
    if (!windowRecord(hwnd)) return FALSE;
    return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE
                                                                                         : FALSE;
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    // Terminated up front, so the caller gets an empty string even if the WM_GETTEXT handler
    // writes nothing.
    buffer[0] = '\0';
    std::string title;
    if (proxyAlive(hwnd, &title)) {
        // One byte is kept for the terminator: with size 5 the title "Monitor" is cut to "Moni"
        // and 4 is returned.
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
    if (!c) {
        if (buffer && size > 0) buffer[0] = '\0';
        return 0;
    }
    return static_cast<UINT>(GetWindowTextA(c, buffer, size));
}

// The same 32 bits print differently: 0xFFFFFFFF becomes "-1" when signed and "4294967295" when
// not.
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    char buf[32];
    if (isSigned)
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(value));
    else
        std::snprintf(buf, sizeof buf, "%u", value);
    return SetDlgItemTextA(dialog, id, buf);
}

// Zero is also a valid number, so translated is what tells a failure apart. A missing item leaves
// buf empty and counts as a failure.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    char buf[64];
    GetDlgItemTextA(dialog, id, buf, sizeof buf);
    char* end = nullptr;
    const char* p = buf;
    while (*p == ' ') ++p;
    long long v = std::strtoll(p, &end, 10);
    // Without digits, end stays at p. " 42 " gives 42, while "42x" and, when unsigned, "-5" give 0
    // with translated FALSE.
    bool ok = end != p && (isSigned || v >= 0);
    while (ok && end && *end == ' ') ++end;
    ok = ok && end && *end == '\0';
    if (translated) *translated = ok ? TRUE : FALSE;
    return ok ? static_cast<UINT>(v) : 0;
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND c = GetDlgItem(dialog, id);
    return c ? SendMessageA(c, message, wParam, lParam) : 0;
}
