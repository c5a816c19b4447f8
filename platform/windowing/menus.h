#pragma once
// Menus: pop-up menus built at run time, window system menus, and TrackPopupMenu.
//
// Contract: an HMENU names a menu of the layer until DestroyMenu. TrackPopupMenu shows
// the menu through the backend, which runs the thread's messages while it is open (so
// timers keep firing), and returns when a command is chosen or the menu is dismissed:
// with TPM_RETURNCMD it returns the command id (0 when dismissed); otherwise it posts
// WM_COMMAND with the id to `owner` and returns TRUE when one was chosen, FALSE when
// dismissed. Grayed and disabled items cannot be chosen. A command of a window's system
// menu is posted as WM_SYSCOMMAND instead.

#include <string>
#include <vector>

#include "platform/win32/win32_types.h"
#include "platform/windowing/backend.h"
#include "platform/windowing/geometry.h"

inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_UNCHECKED = 0x0000;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_SEPARATOR = 0x0800;

inline constexpr UINT TPM_LEFTBUTTON = 0x0000;
inline constexpr UINT TPM_RIGHTBUTTON = 0x0002;
inline constexpr UINT TPM_LEFTALIGN = 0x0000;
inline constexpr UINT TPM_CENTERALIGN = 0x0004;
inline constexpr UINT TPM_RIGHTALIGN = 0x0008;
inline constexpr UINT TPM_TOPALIGN = 0x0000;
inline constexpr UINT TPM_VCENTERALIGN = 0x0010;
inline constexpr UINT TPM_BOTTOMALIGN = 0x0020;
inline constexpr UINT TPM_NONOTIFY = 0x0080;
inline constexpr UINT TPM_RETURNCMD = 0x0100;

inline constexpr UINT MENU_ITEM_NOT_FOUND = 0xFFFFFFFFu;

HMENU CreatePopupMenu();
HMENU CreateMenu();
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrSubmenu, LPCSTR text);
BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSubmenu, LPCSTR text);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
// Previous check state (MF_CHECKED / MF_UNCHECKED), or MENU_ITEM_NOT_FOUND.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
// Previous state (MF_GRAYED / MF_DISABLED bits), or MENU_ITEM_NOT_FOUND.
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);  // 0xFFFFFFFF for a submenu or none
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags);
HMENU GetSubMenu(HMENU menu, int position);
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                    const RECT* rect);
// The window's system menu (made on first use: Restore, Move, Size, Minimize, Maximize,
// a separator and Close for a frame; Move, a separator and Close for a dialog); with
// revert TRUE it is put back to that and null is returned.
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
HMENU GetMenu(HWND hwnd);
BOOL SetMenu(HWND hwnd, HMENU menu);

namespace skyglass::platform {
// The items of a menu as the backend shows them.
std::vector<MenuItemView> menuItems(HMENU menu);
// The menu being tracked on `threadId` now (null if none): automation and scripts pick
// from it with chooseTrackedMenuItem (0 dismisses). False when no menu is open or the id
// is not a choosable item.
HMENU trackedMenu(DWORD threadId);
bool chooseTrackedMenuItem(DWORD threadId, UINT id);
// For backends' trackPopupMenu: whether the menu tracked on `threadId` was chosen from or
// dismissed (read with Clock::mutex() held, as a pumpMessagesUntil predicate), and the
// command chosen (0: dismissed).
bool trackedMenuDone(DWORD threadId);
UINT trackedMenuChoice(DWORD threadId);
// The window manager, when a top-level window of the calling thread becomes active: a
// menu that thread tracks for another owner ends as dismissed, as the platform's menu
// does when its owner loses activation to a new window.
void dismissTrackedMenuOnActivation(HWND activated);
}  // namespace skyglass::platform
