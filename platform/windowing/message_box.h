#pragma once
// Message boxes. Every box is recorded, then passes through the message box hook (tests
// and scripts answer there), and only when the hook gives no answer is it shown by the
// backend, which runs the thread's messages while it is open.
//
// Contract: MessageBoxA returns the button pressed (IDOK ...), 0 when it could not be
// shown. A null caption gives "Error".

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/beep.h"  // MB_OK and the MB_ICON* values
#include "platform/win32/clock.h"
#include "platform/win32/win32_types.h"
#include "platform/windowing/window_messages.h"

inline constexpr UINT MB_OKCANCEL = 0x00000001;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
inline constexpr UINT MB_YESNOCANCEL = 0x00000003;
inline constexpr UINT MB_YESNO = 0x00000004;
inline constexpr UINT MB_RETRYCANCEL = 0x00000005;
inline constexpr UINT MB_TYPEMASK = 0x0000000F;
inline constexpr UINT MB_ICONMASK = 0x000000F0;
inline constexpr UINT MB_DEFBUTTON1 = 0x00000000;
inline constexpr UINT MB_DEFBUTTON2 = 0x00000100;
inline constexpr UINT MB_DEFBUTTON3 = 0x00000200;
inline constexpr UINT MB_APPLMODAL = 0x00000000;
inline constexpr UINT MB_SYSTEMMODAL = 0x00001000;
inline constexpr UINT MB_TASKMODAL = 0x00002000;
inline constexpr UINT MB_SETFOREGROUND = 0x00010000;
inline constexpr UINT MB_TOPMOST = 0x00040000;

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
inline int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    return MessageBoxA(owner, text, caption, type);
}

namespace skyglass::platform {

struct MessageBoxRecord {
    HWND owner = nullptr;
    std::string text;
    std::string caption;
    UINT type = 0;
    int answer = 0;  // the button that closed it
    Clock::Ms shownAt = 0;
};

// The hook sees each box before it is shown; an answer closes it at once, nullopt lets
// the backend show it. Runs on the thread that opened the box. Empty: no hook.
using MessageBoxHook = std::function<std::optional<int>(const MessageBoxRecord&)>;
void setMessageBoxHook(MessageBoxHook hook);

// Every box since the last clear, oldest first, with its answer. Thread-safe.
std::vector<MessageBoxRecord> recordedMessageBoxes();
void clearRecordedMessageBoxes();
// Number of boxes open now (shown by the backend and not yet answered).
int openMessageBoxes();

// The default answer of a box of `type` (its first button: IDOK, IDABORT, IDYES, IDRETRY).
int defaultMessageBoxAnswer(UINT type);
// "information", "exclamation", "error", "question" or "" for the icon of `type`.
const char* messageBoxIconName(UINT type);

}  // namespace skyglass::platform
