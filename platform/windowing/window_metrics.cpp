// The cursor, system metrics and calling a window procedure.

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

// Answers three small window-system queries that need no window record: the cursor position comes
// from the backend, the metrics are fixed numbers, and a window procedure is called directly.
BOOL GetCursorPos(LPPOINT point) {
    if (!point) return FALSE;
    *point = backend().cursorPos();
    return TRUE;
}

// The screen always measures 1024 by 768 here, whatever the backend shows; an index without a case
// gives 0.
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

// A null procedure gives 0, so the message counts as handled with no effect.
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}
