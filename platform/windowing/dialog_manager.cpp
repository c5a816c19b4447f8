// Dialogs at the platform's level: creation from templates, the dialog procedure, the
// dialog keys and the tab order.

#include <cstdio>
#include <set>

#include "platform/gdi/gdi.h"
#include "platform/win32/sync.h"
#include "platform/windowing/message_queue.h"
#include "platform/windowing/thread_queue.h"
#include "platform/windowing/window_functions.h"
#include "platform/windowing/window_internal.h"

using namespace skyglass::platform;

namespace {

bool isPushButton(HWND h) {
    WindowRecord* r = windowRecord(h);
    if (!r || !r->cls || r->cls->kind != WindowKind::Button) return false;
    // The type bits hold one number, not separate flags, so they are masked and compared whole.
    // Check boxes and radio buttons are kinds of Button too and fail here.
    DWORD type = r->style & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

bool isDefPushButton(HWND h) {
    WindowRecord* r = windowRecord(h);
    return r && r->cls && r->cls->kind == WindowKind::Button &&
           (r->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

// Controls a person can tab to, in tab order (creation order), below `dialog`.
void tabStops(HWND dialog, std::vector<HWND>& out) {
    WindowRecord* r = windowRecord(dialog);
    if (!r) return;
    for (HWND c : r->children) {
        WindowRecord* cr = windowRecord(c);
        // This also drops a hidden or disabled nested page together with everything on it.
        if (!cr || !(cr->style & WS_VISIBLE) || (cr->style & WS_DISABLED)) continue;
        // A nested page is not a stop itself; its own stops take its place in the order. Children
        // A, page (B, C), D give A, B, C, D.
        if (cr->isDialog && (cr->exStyle & WS_EX_CONTROLPARENT)) {
            tabStops(c, out);
            continue;
        }
        if (cr->style & WS_TABSTOP) out.push_back(c);
    }
}

// Class names already reported, so a missing class is reported once and not for each control.
std::set<std::string> g_warnedClasses;

}  // namespace

namespace skyglass::platform {

HWND createDialogWindow(const DialogTemplate& dialog, HWND parentOrOwner, WindowObject* object,
                        LPARAM initParam, bool hidden) {
    bool child = (dialog.style & WS_CHILD) != 0;
    SIZE base = backend().dialogBaseUnits(dialog.fontFace, dialog.fontPointSize);
    // With a base of 6 by 13, x 10 and cx 50 give a left edge of 10 * 6 / 4 = 15 and a right edge
    // of 60 * 6 / 4 = 90, so the window is 75 pixels wide.
    RECT px = dialogUnitsToPixels(
        RECT{dialog.x, dialog.y, dialog.x + dialog.cx, dialog.y + dialog.cy}, base);
    if (!child && parentOrOwner) {
        // A pop-up dialog is placed relative to its owner's client area.
        POINT origin{0, 0};
        ClientToScreen(parentOrOwner, &origin);
        px.left += origin.x;
        px.right += origin.x;
        px.top += origin.y;
        px.bottom += origin.y;
    }
    // Created hidden, so the controls and WM_INITDIALOG are finished before anything shows; the
    // template's own WS_VISIBLE is looked at again at the end.
    DWORD style = dialog.style & ~WS_VISIBLE;
    DWORD exStyle = dialog.exStyle;
    if (dialog.style & DS_SYSMODAL) exStyle |= WS_EX_TOPMOST;
    if (object) attachOnCreate(object);
    HWND hwnd =
        CreateWindowExA(exStyle, "#32770", dialog.caption.c_str(), style, px.left, px.top,
                        px.right - px.left, px.bottom - px.top, parentOrOwner,
                        child ? reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(0)) : nullptr,
                        nullptr, nullptr);
    if (!hwnd) {
        // Takes back the object offered above, so that a window created later is not attached to
        // it.
        attachOnCreate(nullptr);
        return nullptr;
    }
    WindowRecord* r = windowRecord(hwnd);
    r->isDialog = true;
    // Kept for MapDialogRect, which has to convert with the same base as the controls.
    r->baseUnits = base;
    r->fontFace = dialog.fontFace;
    r->fontPointSize = dialog.fontPointSize;
    for (const auto& item : dialog.items) {
        RECT ipx =
            dialogUnitsToPixels(RECT{item.x, item.y, item.x + item.cx, item.y + item.cy}, base);
        const char* cls = item.className.c_str();
        if (!findWindowClass(cls)) {
            if (g_warnedClasses.insert(item.className).second)
                std::fprintf(stderr,
                             "dialog: no window class \"%s\"; its controls are plain windows\n",
                             cls);
            cls = kFallbackClass;
        }
        HWND c = CreateWindowExA(item.exStyle, cls, item.text.c_str(), item.style | WS_CHILD,
                                 ipx.left, ipx.top, ipx.right - ipx.left, ipx.bottom - ipx.top,
                                 hwnd, reinterpret_cast<HMENU>(static_cast<std::intptr_t>(item.id)),
                                 nullptr, nullptr);
        if (!c) {
            // Takes the controls made so far down with the dialog, so a failure leaves no
            // half-built window.
            DestroyWindow(hwnd);
            return nullptr;
        }
        // After a fallback the record still carries the class name the template asked for.
        if (WindowRecord* cr = windowRecord(c)) cr->className = item.className;
    }
    std::vector<HWND> stops;
    tabStops(hwnd, stops);
    HWND first = stops.empty() ? nullptr : stops.front();
    r->inDialogInit = true;
    LRESULT wantFocus =
        deliverMessage(hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), initParam);
    // The dialog procedure may have destroyed the window while handling the message, so the handle
    // is tested and the record looked up again before either is used.
    if (!IsWindow(hwnd)) return nullptr;
    r = windowRecord(hwnd);
    r->inDialogInit = false;
    const bool hidItself = r->initShowCommand == SW_HIDE;
    // A zero answer to WM_INITDIALOG means the procedure has placed the focus itself. Otherwise
    // the stops are gathered again, since it may have hidden or disabled some of them.
    if (wantFocus && first && IsWindow(first)) {
        // The first tab stop that is still enabled after initialisation.
        stops.clear();
        tabStops(hwnd, stops);
        if (!stops.empty()) SetFocus(stops.front());
    }
    // A child page is shown without being activated, so it does not take activation from the
    // window it sits in.
    if ((dialog.style & WS_VISIBLE) && !hidden && !hidItself) ShowWindow(hwnd, child ? SW_SHOWNA : SW_SHOWNORMAL);
    return hwnd;
}

}  // namespace skyglass::platform

LRESULT DefDlgProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* r = windowRecord(hwnd);
    if (!r) return 0;
    switch (message) {
        case WM_CLOSE: {
            // Closing becomes a Cancel command, and the window is not destroyed here. A disabled
            // Cancel button blocks closing; with no such button the command still goes out, with a
            // null lParam.
            HWND cancel = GetDlgItem(hwnd, IDCANCEL);
            if (cancel && !IsWindowEnabled(cancel)) return 0;
            SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                         reinterpret_cast<LPARAM>(cancel));
            return 0;
        }
        case DM_GETDEFID: {
            // An id set by DM_SETDEFID comes first, then the first child with the default button
            // style, then IDOK. Zero means none was set, so DM_SETDEFID with 0 brings the search
            // back.
            if (r->defaultId)
                return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(r->defaultId), DC_HASDEFID));
            for (HWND c : r->children)
                if (isDefPushButton(c))
                    return static_cast<LRESULT>(
                        MAKELONG(static_cast<WORD>(GetDlgCtrlID(c)), DC_HASDEFID));
            return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(IDOK), DC_HASDEFID));
        }
        case DM_SETDEFID:
            r->defaultId = static_cast<UINT>(wParam);
            return TRUE;
        case WM_NEXTDLGCTL: {
            // A nonzero lParam makes wParam the window to focus; otherwise wParam gives the
            // direction, nonzero for the previous stop.
            HWND target = lParam ? reinterpret_cast<HWND>(wParam)
                                 : GetNextDlgTabItem(hwnd, GetFocus(), wParam != 0);
            if (target) SetFocus(target);
            return 0;
        }
        case WM_ERASEBKGND: {
            RECT rc;
            GetClientRect(hwnd, &rc);
            FillRect(reinterpret_cast<HDC>(wParam), &rc, GetSysColorBrush(COLOR_BTNFACE));
            return 1;
        }
        case WM_INITDIALOG:
            return TRUE;
        default:
            return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

BOOL IsDialogMessageA(HWND dialog, LPMSG msg) {
    // TRUE means the key was used up here, and the message loop must not dispatch it as well.
    if (!msg || !dialog || msg->message != WM_KEYDOWN) return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
    UINT key = static_cast<UINT>(msg->wParam);
    if (key != VK_RETURN && key != VK_ESCAPE && key != VK_TAB) return FALSE;
    if (msg->hwnd != dialog) {
        // The focused control is asked first, so one that handles Enter, Escape or Tab itself
        // still receives the key.
        LRESULT code =
            SendMessageA(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
        if (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) return FALSE;
        if (key == VK_TAB && (code & DLGC_WANTTAB)) return FALSE;
    }
    if (key == VK_TAB) {
        bool shift = false;
        HWND next = GetNextDlgTabItem(dialog, GetFocus(), shift ? TRUE : FALSE);
        if (next) SetFocus(next);
        return TRUE;
    }
    if (key == VK_ESCAPE) {
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        // A disabled Cancel button swallows Escape: the key counts as handled, but no command is
        // sent.
        if (cancel && !IsWindowEnabled(cancel)) return TRUE;
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(cancel));
        return TRUE;
    }
    // Enter: the focused push button, else the default button, else IDOK.
    HWND focus = msg->hwnd;
    int id;
    if (focus != dialog && GetParent(focus) == dialog && isPushButton(focus)) {
        id = GetDlgCtrlID(focus);
    } else {
        // Sent as a message so that the dialog's own procedure can name the default. The high word
        // shows whether it did: a plain 0 lacks DC_HASDEFID and leads to IDOK.
        LRESULT def = SendMessageA(dialog, DM_GETDEFID, 0, 0);
        id = HIWORD(static_cast<std::uintptr_t>(def)) == DC_HASDEFID
                 ? LOWORD(static_cast<std::uintptr_t>(def))
                 : IDOK;
    }
    HWND control = GetDlgItem(dialog, id);
    if (control && !IsWindowEnabled(control)) return TRUE;
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                 reinterpret_cast<LPARAM>(control));
    return TRUE;
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
    WindowRecord* r = windowRecord(dialog);
    if (!r || r->thread != GetCurrentThreadId()) return FALSE;
    // Only records the end and the result; the window is not destroyed here. A modeless dialog is
    // hidden at once, and the notification wakes threads waiting on the clock so they can see the
    // flag.
    r->dialogEnded = true;
    r->dialogResult = static_cast<int>(result);
    if (!r->modal) ShowWindow(dialog, SW_HIDE);
    Clock::instance().notifyAll();
    return TRUE;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> stops;
    tabStops(dialog, stops);
    if (stops.empty()) return nullptr;
    auto it = std::find(stops.begin(), stops.end(), control);
    // A control that is not a stop, or a null one, starts at an end of the list. Otherwise the
    // order wraps: among A, B, C the next after C is A, and the one before A is C.
    if (it == stops.end()) return previous ? stops.back() : stops.front();
    if (previous) return it == stops.begin() ? stops.back() : *(it - 1);
    return it + 1 == stops.end() ? stops.front() : *(it + 1);
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    WindowRecord* r = windowRecord(dialog);
    if (!r) return nullptr;
    // The group of `control`: from the last WS_GROUP at or before it to the next WS_GROUP.
    const auto& kids = r->children;
    auto it = std::find(kids.begin(), kids.end(), control);
    if (it == kids.end()) return nullptr;
    auto begin = it;
    // The first child starts a group even without WS_GROUP. With A and C marked among A, B, C, D,
    // the group of B is A, B.
    while (begin != kids.begin() &&
           !(GetWindowLongA(*begin, GWL_STYLE) & static_cast<LONG>(WS_GROUP)))
        --begin;
    auto end = it + 1;
    while (end != kids.end() && !(GetWindowLongA(*end, GWL_STYLE) & static_cast<LONG>(WS_GROUP)))
        ++end;
    std::vector<HWND> group(begin, end);
    auto pos = std::find(group.begin(), group.end(), control);
    for (size_t step = 1; step <= group.size(); ++step) {
        size_t n = group.size();
        size_t index = static_cast<size_t>(pos - group.begin());
        // Adding n first keeps the unsigned value from going below zero: with n 3, index 0 and
        // step 1, going back gives (0 + 3 - 1) % 3 = 2. The last step, n, comes round to the
        // control itself.
        size_t next = previous ? (index + n - step % n) % n : (index + step) % n;
        HWND h = group[next];
        if (IsWindowVisible(h) && IsWindowEnabled(h)) return h;
    }
    return control;
}

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
    WindowRecord* r = windowRecord(dialog);
    if (!r || !rect) return FALSE;
    // A window not made from a template has no base units and gets this one, where 4 by 8 dialog
    // units become 6 by 13 pixels.
    SIZE base = r->baseUnits.cx ? r->baseUnits : SIZE{6, 13};
    *rect = dialogUnitsToPixels(*rect, base);
    return TRUE;
}
