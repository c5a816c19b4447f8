// The default window procedure: what a window does with a message its own procedure
// leaves alone.

#include <algorithm>
#include <cstring>

#include "platform/gdi/gdi.h"
#include "platform/windowing/message_queue.h"
#include "platform/windowing/person_input.h"
#include "platform/windowing/text_attributes.h"
#include "platform/windowing/window_functions.h"
#include "platform/windowing/window_internal.h"

using namespace skyglass::platform;

// Each case does the least a window needs, so a control's own procedure can pass a message on here
// and add its extras around the call. A handle without a record gets 0.
LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* r = windowRecord(hwnd);
    if (!r) return 0;
    switch (message) {
        case WM_NCCREATE:
            // TRUE lets creation go on; 0 would make the platform give up the window.
            return TRUE;
        case WM_SETTEXT: {
            // A null text counts as empty. The notice is held in a variable until the case ends,
            // so it outlives the publishTitle call for windows that are not children.
            PeerNotice shown = r->setText(lParam ? reinterpret_cast<LPCSTR>(lParam) : "");
            if (!(r->style & WS_CHILD)) publishTitle(hwnd, r->text, true);
            return TRUE;
        }
        case WM_GETTEXT: {
            auto* buffer = reinterpret_cast<LPSTR>(lParam);
            if (!buffer || wParam == 0) return 0;
            // wParam counts the terminator: with room for 5, "window" is copied as "wind" and 4 is
            // returned. The zero test above keeps wParam - 1 from wrapping round.
            size_t n = std::min(r->text.size(), static_cast<size_t>(wParam - 1));
            std::memcpy(buffer, r->text.data(), n);
            buffer[n] = '\0';
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(r->text.size());
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // Beginning and ending a paint validates the update region; without it WM_PAINT would
            // keep coming.
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND: {
            RECT rc;
            GetClientRect(hwnd, &rc);
            int color =
                (r->cls && r->cls->kind == WindowKind::Generic) ? COLOR_WINDOW : COLOR_BTNFACE;
            FillRect(reinterpret_cast<HDC>(wParam), &rc, GetSysColorBrush(color));
            return 1;
        }
        case WM_SYSCOMMAND:
            // The platform uses the low four bits itself, so they are masked off before the
            // comparison.
            switch (wParam & 0xFFF0) {
                case SC_CLOSE:
                    // Sent as a message, not destroyed directly, so that the window's own
                    // procedure can still refuse to close.
                    SendMessageA(hwnd, WM_CLOSE, 0, 0);
                    break;
                case SC_MINIMIZE:
                    ShowWindow(hwnd, SW_MINIMIZE);
                    break;
                case SC_MAXIMIZE:
                    ShowWindow(hwnd, SW_SHOWMAXIMIZED);
                    break;
                case SC_RESTORE:
                    ShowWindow(hwnd, SW_RESTORE);
                    break;
                default:
                    break;
            }
            return 0;
        case WM_SETICON: {
            HICON icon = reinterpret_cast<HICON>(lParam);
            // The old icon must be read before setIcon replaces it, since it is the result.
            HICON old = wParam == ICON_BIG ? r->bigIcon : r->smallIcon;
            r->setIcon(wParam == ICON_BIG, icon);
            return reinterpret_cast<LRESULT>(old);
        }
        case WM_GETICON:
            return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? r->bigIcon : r->smallIcon);
        case WM_SETFONT:
            r->setFont(reinterpret_cast<HFONT>(wParam));
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(r->font);
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            // Edit and list boxes get window colours, the rest the button face. An edit box that
            // is read-only or disabled asks with WM_CTLCOLORSTATIC and so gets the button face.
            bool edit = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
            SetBkColor(dc, GetSysColor(edit ? COLOR_WINDOW : COLOR_BTNFACE));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(edit ? COLOR_WINDOW : COLOR_BTNFACE));
        }
        case kWmPersonAction: {
            const PersonAction* action = personAction(wParam);
            if (action && action->kind == PersonActionKind::Focus) SetFocus(hwnd);
            return 0;
        }
        default:
            return 0;
    }
}
