#include "monitor/pump_messages.h"

#include "platform/windowing/message_queue.h"

BOOL PumpMessages() {
    MSG msg{};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Exit chosen while a wait runs: hand the quit on to the loop outside.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return FALSE;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return TRUE;
}
