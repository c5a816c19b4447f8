#pragma once
// Windows at the platform's level: creation and destruction, relations, text, state,
// position, painting, focus, and finding a window by title across processes.
//
// Contract:
// - Calls that change a window made by another thread are sent to that thread (as
//   WM_SETTEXT for SetWindowTextA), so the change happens there, in order.
// - DestroyWindow sends WM_DESTROY to the window, then to its children (depth first),
//   then WM_NCDESTROY to each, children first; destroys owned top-level windows first.
//   Afterwards the handle is invalid (IsWindow FALSE) and calls on it fail.
// - ShowWindow returns whether the window was visible before. EnableWindow returns
//   whether it was disabled before and sends WM_ENABLE on a change.
// - SetWindowPos: HWND_TOPMOST / HWND_NOTOPMOST / HWND_TOP / HWND_BOTTOM or a window to
//   put it after; SWP_NOSIZE, SWP_NOMOVE, SWP_NOZORDER, SWP_NOACTIVATE, SWP_SHOWWINDOW,
//   SWP_HIDEWINDOW are honoured. Topmost sets WS_EX_TOPMOST.
// - FindWindowA(class, title) looks among the calling process's top-level windows, then
//   among every process of the desktop through the title locks (a lock file per title
//   under the state root's runtime folder, held with flock while the window has that
//   title, so it dies with its process). Titles match without regard to ASCII case; a
//   class name is honoured only for windows of this process. A window of another process
//   comes back as a handle that names it (IsWindow TRUE while its lock is held) but takes
//   no messages.
// - GetCursorPos asks the backend.

#include "platform/win32/win32_types.h"
#include "platform/windowing/geometry.h"
#include "platform/windowing/window_messages.h"
#include "platform/windowing/window_object.h"
#include "platform/windowing/window_styles.h"

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct CREATESTRUCTA {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};
using CREATESTRUCT = CREATESTRUCTA;
using LPCREATESTRUCT = CREATESTRUCTA*;

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

// Creates a window of a registered class (see window_record.h). `menu` is the control id
// of a child. WM_NCCREATE and WM_CREATE go to the window's procedure (the attached
// object, when one is being created, see skyglass::platform::attachOnCreate); a -1 from
// WM_CREATE destroys it and gives null.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);
HWND GetParent(HWND hwnd);  // parent of a child, owner of a top-level window
HWND SetParent(HWND hwnd, HWND newParent);
HWND GetWindow(HWND hwnd, UINT relation);
HWND GetDesktopWindow();
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND hwnd);

BOOL SetWindowTextA(HWND hwnd, LPCSTR text);
int GetWindowTextA(HWND hwnd, LPSTR buffer, int size);  // copies at most size-1 bytes
int GetWindowTextLengthA(HWND hwnd);
BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);

BOOL ShowWindow(HWND hwnd, int command);
BOOL IsWindowVisible(HWND hwnd);  // the window and all its ancestors are visible
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
LONG GetWindowLongA(HWND hwnd, int index);
LONG SetWindowLongA(HWND hwnd, int index, LONG value);

HWND SetFocus(HWND hwnd);  // returns the previous focus of the thread
HWND GetFocus();           // the calling thread's focus window
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
BOOL BringWindowToTop(HWND hwnd);

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL GetWindowRect(HWND hwnd, LPRECT rect);  // screen coordinates
BOOL GetClientRect(HWND hwnd, LPRECT rect);  // origin 0,0
BOOL ClientToScreen(HWND hwnd, LPPOINT point);
BOOL ScreenToClient(HWND hwnd, LPPOINT point);
BOOL MapDialogRect(HWND dialog, LPRECT rect);

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL UpdateWindow(HWND hwnd);  // sends WM_PAINT now if the window needs painting
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The dialog class's own procedure (default dialog behaviour).
LRESULT DefDlgProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Handles the dialog keys of `msg` for `dialog` (Enter, Escape); TRUE when it took it.
BOOL IsDialogMessageA(HWND dialog, LPMSG msg);
BOOL EndDialog(HWND dialog, INT_PTR result);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

HWND FindWindowA(LPCSTR className, LPCSTR windowName);
BOOL GetCursorPos(LPPOINT point);

inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;
inline constexpr int SM_CXSMICON = 49;
inline constexpr int SM_CYSMICON = 50;
int GetSystemMetrics(int index);

inline BOOL SetWindowText(HWND h, LPCSTR t) {
    return SetWindowTextA(h, t);
}
inline HWND FindWindow(LPCSTR c, LPCSTR t) {
    return FindWindowA(c, t);
}
inline LRESULT DefWindowProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProcA(h, m, w, l);
}

namespace skyglass::platform {

// The next window this thread creates is attached to `object` before its first message
// (CWnd::CreateEx uses it, so WM_CREATE reaches the object's message map).
void attachOnCreate(WindowObject* object);
// Forgets the window-title locks and proxy handles of this process (tests).
void releaseTitleLocks();

}  // namespace skyglass::platform
