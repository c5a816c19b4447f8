/*
 * Supplies the numeric vocabulary that window procedures, dialogs and the message queue share,
 * plus the helpers that pack two 16-bit values into one message parameter and take them out again.
 * A message travels as an MSG, and its number decides how wParam and lParam are read: as key
 * codes, packed words, flags or a pointer. Notification, scroll and command codes are meaningful
 * only together with their message, and several groups reuse the same small numbers. Since
 * programs store these values, changing one breaks them without a compile error.
 */
#pragma once
// Window messages, notification codes, key codes and the message record, with the
// platform's numbers (programs compare and store them).

#include "platform/win32/win32_types.h"

using INT_PTR = std::intptr_t;
using LONG_PTR = std::intptr_t;

// One queued message. The meaning of wParam and lParam depends wholly on the message number; time
// and pt describe the moment it was made, not the moment it is handled.
struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
using LPMSG = MSG*;

// Word packing helpers as the platform defines them.
constexpr WORD LOWORD(std::uintptr_t v) {
    // Keeps bits 0 to 15: 0x00120034 gives 0x0034.
    return static_cast<WORD>(v & 0xFFFF);
}
// Keeps bits 16 to 31: 0x00120034 gives 0x0012. Bits above 31 of a wider value are dropped.
constexpr WORD HIWORD(std::uintptr_t v) {
    return static_cast<WORD>((v >> 16) & 0xFFFF);
}
// Inverse of LOWORD and HIWORD: lo 0x0034 and hi 0x0012 give 0x00120034. Widening hi to DWORD
// before the shift keeps it unsigned; as a promoted int, a hi of 0x8000 or more would reach the
// sign bit.
constexpr DWORD MAKELONG(WORD lo, WORD hi) {
    return static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16);
}
constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) {
    return MAKELONG(lo, hi);
}
// The packed value passes through an unsigned DWORD, so where LPARAM is 64 bits wide two words of
// 0xFFFF give 0xFFFFFFFF and not -1.
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) {
    return static_cast<LPARAM>(MAKELONG(lo, hi));
}
// Going through short restores the sign, which plain LOWORD loses: a low word of 0xFFF6 is -10,
// not 65526. Coordinates can be negative, for instance on a screen left of the primary one.
constexpr int GET_X_LPARAM(LPARAM l) {
    return static_cast<short>(LOWORD(static_cast<std::uintptr_t>(l)));
}
constexpr int GET_Y_LPARAM(LPARAM l) {
    return static_cast<short>(HIWORD(static_cast<std::uintptr_t>(l)));
}

inline constexpr UINT WM_NULL = 0x0000;
// Sent after WM_NCCREATE with a CREATESTRUCTA pointer in lParam. That record sits on the creator's
// stack, so a handler must copy what it wants to keep.
inline constexpr UINT WM_CREATE = 0x0001;
// The window and its children still exist at this point; a parent gets it before its children.
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_ENABLE = 0x000A;
inline constexpr UINT WM_SETREDRAW = 0x000B;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_ACTIVATEAPP = 0x001C;
inline constexpr UINT WM_CANCELMODE = 0x001F;
inline constexpr UINT WM_SETCURSOR = 0x0020;
inline constexpr UINT WM_NEXTDLGCTL = 0x0028;
inline constexpr UINT WM_DRAWITEM = 0x002B;
inline constexpr UINT WM_SETFONT = 0x0030;
inline constexpr UINT WM_GETFONT = 0x0031;
inline constexpr UINT WM_QUERYDRAGICON = 0x0037;
inline constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
inline constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
inline constexpr UINT WM_NOTIFY = 0x004E;
inline constexpr UINT WM_CONTEXTMENU = 0x007B;
inline constexpr UINT WM_GETICON = 0x007F;
inline constexpr UINT WM_SETICON = 0x0080;
inline constexpr UINT WM_NCCREATE = 0x0081;
// Last message of a window's life, sent to children before their parent; the handle is invalid
// soon after the handler returns.
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_GETDLGCODE = 0x0087;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
// Carries a character, while WM_KEYDOWN and WM_KEYUP carry a virtual key code; the two numberings
// must not be mixed.
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_HSCROLL = 0x0114;
inline constexpr UINT WM_VSCROLL = 0x0115;
inline constexpr UINT WM_INITMENUPOPUP = 0x0117;
inline constexpr UINT WM_MENUSELECT = 0x011F;
inline constexpr UINT WM_ENTERIDLE = 0x0121;
inline constexpr UINT WM_CTLCOLORMSGBOX = 0x0132;
inline constexpr UINT WM_CTLCOLOREDIT = 0x0133;
inline constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
inline constexpr UINT WM_CTLCOLORBTN = 0x0135;
inline constexpr UINT WM_CTLCOLORDLG = 0x0136;
inline constexpr UINT WM_CTLCOLORSCROLLBAR = 0x0137;
inline constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
// Start of the range whose meaning belongs to the window class. The same number can mean different
// things to two classes, so such a message suits only a window of known class.
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;

// Dialog messages.
inline constexpr UINT DM_GETDEFID = WM_USER + 0;
// WM_USER + 1 is 0x0401, which has this meaning only for a dialog window.
inline constexpr UINT DM_SETDEFID = WM_USER + 1;
// Sits in the high word of the DM_GETDEFID answer to show that a default button exists: id 1 comes
// back as 0x534B0001.
inline constexpr WORD DC_HASDEFID = 0x534B;

// WM_GETDLGCODE answers.
inline constexpr UINT DLGC_WANTARROWS = 0x0001;
inline constexpr UINT DLGC_WANTTAB = 0x0002;
// Shares the value 0x0004 with DLGC_WANTMESSAGE, so a test of the bit cannot tell the two apart.
inline constexpr UINT DLGC_WANTALLKEYS = 0x0004;
inline constexpr UINT DLGC_WANTMESSAGE = 0x0004;
inline constexpr UINT DLGC_HASSETSEL = 0x0008;
inline constexpr UINT DLGC_DEFPUSHBUTTON = 0x0010;
inline constexpr UINT DLGC_UNDEFPUSHBUTTON = 0x0020;
inline constexpr UINT DLGC_RADIOBUTTON = 0x0040;
inline constexpr UINT DLGC_WANTCHARS = 0x0080;
inline constexpr UINT DLGC_STATIC = 0x0100;
inline constexpr UINT DLGC_BUTTON = 0x2000;

// Command notification codes (high word of WM_COMMAND's wParam).
inline constexpr WORD BN_CLICKED = 0;
// Codes are unique only within one kind of control: 5 is also CBN_EDITCHANGE, and 0 is both
// BN_CLICKED and STN_CLICKED. A WM_COMMAND handler has to check the control id as well.
inline constexpr WORD BN_DOUBLECLICKED = 5;
inline constexpr WORD EN_SETFOCUS = 0x0100;
inline constexpr WORD EN_KILLFOCUS = 0x0200;
inline constexpr WORD EN_CHANGE = 0x0300;
inline constexpr WORD EN_UPDATE = 0x0400;
inline constexpr WORD EN_MAXTEXT = 0x0501;
inline constexpr WORD CBN_SELCHANGE = 1;
inline constexpr WORD CBN_DBLCLK = 2;
inline constexpr WORD CBN_SETFOCUS = 3;
inline constexpr WORD CBN_KILLFOCUS = 4;
inline constexpr WORD CBN_EDITCHANGE = 5;
inline constexpr WORD CBN_DROPDOWN = 7;
inline constexpr WORD CBN_CLOSEUP = 8;
inline constexpr WORD CBN_SELENDOK = 9;
inline constexpr WORD CBN_SELENDCANCEL = 10;
inline constexpr WORD STN_CLICKED = 0;

// WM_NOTIFY: the header every notification record starts with, and the common codes.
struct NMHDR {
    // Larger notification records place this header first, so lParam can be read as an NMHDR
    // before the code tells which record it really is.
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
using LPNMHDR = NMHDR*;

// Unsigned, so the subtractions below wrap in a defined way: NM_CLICK is 0xFFFFFFFE. Compare the
// codes as UINT; held in a wider signed type they would not equal -2.
inline constexpr UINT NM_FIRST = 0u;
inline constexpr UINT NM_CLICK = NM_FIRST - 2;
inline constexpr UINT NM_DBLCLK = NM_FIRST - 3;
inline constexpr UINT NM_RETURN = NM_FIRST - 4;
inline constexpr UINT NM_RCLICK = NM_FIRST - 5;
inline constexpr UINT NM_RDBLCLK = NM_FIRST - 6;
inline constexpr UINT NM_SETFOCUS = NM_FIRST - 7;
inline constexpr UINT NM_KILLFOCUS = NM_FIRST - 8;
inline constexpr UINT NM_CUSTOMDRAW = NM_FIRST - 12;

// Scroll codes of WM_HSCROLL / WM_VSCROLL (low word of wParam).
inline constexpr UINT SB_LINELEFT = 0;
// The numbers serve both directions: in WM_VSCROLL left reads as up and right as down.
inline constexpr UINT SB_LINERIGHT = 1;
inline constexpr UINT SB_PAGELEFT = 2;
inline constexpr UINT SB_PAGERIGHT = 3;
inline constexpr UINT SB_THUMBPOSITION = 4;
inline constexpr UINT SB_THUMBTRACK = 5;
inline constexpr UINT SB_LEFT = 6;
inline constexpr UINT SB_RIGHT = 7;
inline constexpr UINT SB_ENDSCROLL = 8;

// System commands (WM_SYSCOMMAND's wParam, low four bits are the platform's own).
inline constexpr UINT SC_SIZE = 0xF000;
// Mask the low four bits before comparing: 0xF012 & 0xFFF0 gives 0xF010, which is SC_MOVE.
inline constexpr UINT SC_MOVE = 0xF010;
inline constexpr UINT SC_MINIMIZE = 0xF020;
inline constexpr UINT SC_MAXIMIZE = 0xF030;
inline constexpr UINT SC_CLOSE = 0xF060;
inline constexpr UINT SC_RESTORE = 0xF120;

// WM_SETICON / WM_GETICON.
inline constexpr WPARAM ICON_SMALL = 0;
inline constexpr WPARAM ICON_BIG = 1;

// WM_ACTIVATE.
inline constexpr WORD WA_INACTIVE = 0;
inline constexpr WORD WA_ACTIVE = 1;

// Virtual key codes.
inline constexpr UINT VK_BACK = 0x08;
inline constexpr UINT VK_TAB = 0x09;
inline constexpr UINT VK_RETURN = 0x0D;
inline constexpr UINT VK_SHIFT = 0x10;
inline constexpr UINT VK_CONTROL = 0x11;
// The Alt key, despite the name.
inline constexpr UINT VK_MENU = 0x12;
inline constexpr UINT VK_ESCAPE = 0x1B;
inline constexpr UINT VK_SPACE = 0x20;
// Page Up; VK_NEXT is Page Down.
inline constexpr UINT VK_PRIOR = 0x21;
inline constexpr UINT VK_NEXT = 0x22;
inline constexpr UINT VK_END = 0x23;
inline constexpr UINT VK_HOME = 0x24;
inline constexpr UINT VK_LEFT = 0x25;
inline constexpr UINT VK_UP = 0x26;
inline constexpr UINT VK_RIGHT = 0x27;
inline constexpr UINT VK_DOWN = 0x28;
inline constexpr UINT VK_DELETE = 0x2E;
inline constexpr UINT VK_F1 = 0x70;
inline constexpr UINT VK_F4 = 0x73;

// Standard dialog command ids.
inline constexpr int IDOK = 1;
// Also the id a dialog receives for Escape, so it can arrive without a Cancel button having been
// pressed.
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
// Shared by controls that are never addressed, so it cannot pick out one of them. As a 16-bit id
// it reads 0xFFFF.
inline constexpr int IDC_STATIC = -1;

namespace skyglass::platform {

// The layer's own message for a person's action on a window (see input.h). Lies in the
// platform's reserved range, so no program message collides with it.
inline constexpr UINT kWmPersonAction = 0x03A0;
// Runs a closure on the window's thread (automation); wParam names it.
inline constexpr UINT kWmRunOnThread = 0x03A1;

}  // namespace skyglass::platform
