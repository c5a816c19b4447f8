#pragma once
// The taskbar notification area (tray).
//
// Contract: Shell_NotifyIconA(NIM_ADD / NIM_MODIFY / NIM_DELETE, data) keeps one record
// per (window, id) in the layer and tells the backend. The record's size field must be
// 88 (the platform's first version of NOTIFYICONDATA, which the programs fill in) or
// sizeof(NOTIFYICONDATAA); anything else fails. NIM_ADD fails when the icon exists,
// NIM_MODIFY and NIM_DELETE when it does not. Only the members named by uFlags are taken
// (NIF_MESSAGE, NIF_ICON, NIF_TIP); the tip is read up to its terminator or 63 bytes,
// whichever comes first. Every call is recorded, failed ones too. The icons of a window
// are removed when the window is destroyed.
//
// A person's action on an icon reaches its window as the callback message, posted with
// wParam = the icon's id and lParam = the mouse message: a click is WM_LBUTTONDOWN then
// WM_LBUTTONUP; a double-click is down, up, WM_LBUTTONDBLCLK, up; a right click is
// WM_RBUTTONDOWN then WM_RBUTTONUP (trayMouse below posts them).

#include <cstddef>
#include <string>
#include <vector>

#include "platform/win32/clock.h"
#include "platform/win32/win32_types.h"
#include "platform/windowing/backend.h"

struct NOTIFYICONDATAA {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    CHAR szTip[64];
    // The later version's members: taken only when cbSize is sizeof(NOTIFYICONDATAA).
    DWORD dwState;
    DWORD dwStateMask;
    CHAR szInfo[256];
    UINT uTimeout;
    CHAR szInfoTitle[64];
    DWORD dwInfoFlags;
};
using PNOTIFYICONDATAA = NOTIFYICONDATAA*;
using NOTIFYICONDATA = NOTIFYICONDATAA;
using PNOTIFYICONDATA = NOTIFYICONDATAA*;

// The size of the record on the original platform (four 32-bit fields, two handles of
// 32 bits and the 64-byte tip), which is what the programs put in cbSize.
inline constexpr DWORD NOTIFYICONDATAA_V1_SIZE = 88;

inline constexpr DWORD NIM_ADD = 0;
inline constexpr DWORD NIM_MODIFY = 1;
inline constexpr DWORD NIM_DELETE = 2;
inline constexpr UINT NIF_MESSAGE = 0x1;
inline constexpr UINT NIF_ICON = 0x2;
inline constexpr UINT NIF_TIP = 0x4;
// A balloon on the icon: szInfoTitle over szInfo (NIM_ADD or NIM_MODIFY, full-size record
// only). The backend shows it its own way (trayBalloon); the icon itself is unchanged.
inline constexpr UINT NIF_INFO = 0x10;
inline constexpr DWORD NIIF_NONE = 0x0;
inline constexpr DWORD NIIF_INFO = 0x1;
inline constexpr DWORD NIIF_WARNING = 0x2;

BOOL Shell_NotifyIconA(DWORD message, PNOTIFYICONDATAA data);
inline BOOL Shell_NotifyIcon(DWORD message, PNOTIFYICONDATAA data) {
    return Shell_NotifyIconA(message, data);
}

namespace skyglass::platform {

// One call of Shell_NotifyIconA as it was made.
struct TrayCallRecord {
    DWORD message = 0;  // NIM_*
    DWORD size = 0;     // cbSize
    HWND hwnd = nullptr;
    UINT id = 0;
    UINT flags = 0;
    UINT callbackMessage = 0;
    HICON icon = nullptr;
    std::string tip;  // as taken (at most 63 bytes)
    std::string infoTitle;  // NIF_INFO: the balloon's title and text, as taken
    std::string info;
    bool result = false;
    Clock::Ms at = 0;
};

// The icons shown now, in the order they were added. Thread-safe.
std::vector<TrayIconView> trayIcons();
// The calls since the last clear, oldest first: the latest kMaxTrayCalls, so a program
// that runs for weeks keeps a bounded record. Thread-safe.
inline constexpr std::size_t kMaxTrayCalls = 4096;
std::vector<TrayCallRecord> recordedTrayCalls();
void clearRecordedTrayCalls();
// Removes every icon without telling anyone (tests' set-up, or a tray host that
// restarted), and ends any refusals.
void resetTray();
// The next `count` calls fail and change nothing, as while the tray host is not ready.
void refuseTrayCalls(int count);
// Every icon goes, as when the tray host (the panel) restarts: the backend is told, the
// programs are not; their next modification of a dropped icon fails.
void dropTrayIcons();

enum class TrayMouse { Click, DoubleClick, RightClick };
// A person's mouse action on the icon (hwnd, id): posts the callback messages of the
// action to the window. False when no such icon exists or it has no callback message.
bool trayMouse(HWND hwnd, UINT id, TrayMouse action);

}  // namespace skyglass::platform
