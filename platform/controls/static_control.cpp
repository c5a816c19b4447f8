/*
 * Shows text fields, pictures, icons and frames as one control whose look follows the type bits of
 * its style. Painting asks the parent for colours, keeps what it answered in the state, and then
 * draws the image or hands the drawing over; describe later reports the kept values. Images are
 * stored as plain handles that the control swaps but does not delete. Clicks reach the parent when
 * the style has SS_NOTIFY.
 */
#include "platform/controls/static_control.h"

#include "platform/gdi/gdi.h"
#include "platform/windowing/person_input.h"

namespace skyglass::platform {
namespace {

// Expects the style already masked with SS_TYPEMASK; these are values to compare, not bits, so
// other style bits left in would make the tests fail.
bool isFrameType(DWORD type) {
    return (type >= SS_BLACKRECT && type <= 0x0009) || type == SS_ETCHEDHORZ || type == 0x0011 ||
           type == SS_ETCHEDFRAME;
}

// A null handle, or one that GetObjectA cannot read as a bitmap, gives 0 by 0, which callers take
// as "nothing to draw or to size by".
SIZE bitmapSize(HBITMAP bitmap) {
    BITMAP bm{};
    if (!bitmap || !GetObjectA(toGdiObject(bitmap), sizeof bm, &bm)) return SIZE{0, 0};
    return SIZE{bm.bmWidth, bm.bmHeight};
}

void drawBitmap(HDC dc, HBITMAP bitmap, const RECT& client, bool centre) {
    SIZE size = bitmapSize(bitmap);
    if (size.cx <= 0 || size.cy <= 0) return;
    HDC memory = CreateCompatibleDC(dc);
    if (!memory) return;
    HGDIOBJ old = SelectObject(memory, toGdiObject(bitmap));
    int x = 0, y = 0;
    if (centre) {
        // In a client 100 wide, a bitmap of 40 starts at 30; one of 140 starts at -20, so it loses
        // the same amount on both sides.
        x = (client.right - client.left - size.cx) / 2;
        y = (client.bottom - client.top - size.cy) / 2;
    }
    BitBlt(dc, x, y, size.cx, size.cy, memory, 0, 0, SRCCOPY);
    // The earlier object goes back in before the DC is deleted, so the caller's bitmap does not
    // stay selected in it.
    SelectObject(memory, old);
    DeleteDC(memory);
}

void paint(HWND hwnd, StaticState* s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc) {
        ++s->paints;
        DWORD style = s->style();
        DWORD type = style & SS_TYPEMASK;
        RECT client{};
        GetClientRect(hwnd, &client);
        // Must come before the attributes are read: the parent sets them on the DC while it
        // answers this message.
        HBRUSH brush = askParentColors(hwnd, dc, WM_CTLCOLORSTATIC);
        TextAttributes attributes = textAttributes(dc);
        s->textColor = attributes.textColor;
        s->transparent = attributes.backMode == TRANSPARENT;
        if (type == SS_OWNERDRAW) {
            DRAWITEMSTRUCT drawn;
            // On false, `drawn` still holds the record that was prepared, and the attached object
            // draws from it.
            if (!sendDrawItem(hwnd, ODT_STATIC, dc, 0, drawn)) {
                // The parent left it to the control's own object (reflection).
                if (WindowObject* object = attachedObject(hwnd))
                    object->drawOwnItem(ODT_STATIC, &drawn);
            }
        } else {
            // With a transparent background mode the fill is left out, so what is already behind
            // the control stays visible.
            if (brush && !s->transparent) FillRect(dc, &client, brush);
            if (type == SS_BITMAP && s->bitmap)
                drawBitmap(dc, s->bitmap, client, (style & SS_CENTERIMAGE) != 0);
            if (type == SS_ICON && s->icon) DrawIcon(dc, 0, 0, s->icon);
        }
    }
    EndPaint(hwnd, &ps);
    // The paint may have changed the kept text colour, so the peer is told after each pass.
    notifyPeer(hwnd, aspect::kContent);
}

// Returns the previous handle, which the caller must release if it owns it. A null handle removes
// the image without resizing the control.
LRESULT setImage(HWND hwnd, StaticState* s, UINT type, LPARAM handle) {
    DWORD style = s->style();
    LRESULT old = 0;
    if (type == IMAGE_BITMAP) {
        old = reinterpret_cast<LRESULT>(s->bitmap);
        s->bitmap = reinterpret_cast<HBITMAP>(handle);
        // A bitmap control takes the size of its new picture, so a 32 by 16 bitmap makes the
        // window 32 by 16. With SS_CENTERIMAGE or SS_REALSIZECONTROL the window keeps its size.
        if ((style & SS_TYPEMASK) == SS_BITMAP && s->bitmap &&
            !(style & (SS_CENTERIMAGE | SS_REALSIZECONTROL))) {
            SIZE size = bitmapSize(s->bitmap);
            if (size.cx > 0 && size.cy > 0)
                SetWindowPos(hwnd, nullptr, 0, 0, size.cx, size.cy,
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    } else if (type == IMAGE_ICON) {
        old = reinterpret_cast<LRESULT>(s->icon);
        s->icon = reinterpret_cast<HICON>(handle);
    } else {
        // An unknown image type changes nothing, so the repaint and the peer notice are skipped.
        return 0;
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    notifyPeer(hwnd, aspect::kContent);
    return old;
}

}  // namespace

// The text colour appears after the first paint, since before that the parent has not been asked.
// If both a bitmap and an icon are stored, the bitmap is the one reported.
void StaticState::describe(ControlDescription& out) const {
    DWORD s = style();
    DWORD type = s & SS_TYPEMASK;
    if (type == SS_BITMAP)
        out.kind = "picture";
    else if (type == SS_ICON)
        out.kind = "icon";
    else if (type == SS_OWNERDRAW)
        out.kind = "owner-drawn static";
    else if (isFrameType(type))
        out.kind = "frame";
    else
        out.kind = "static";
    if (type == SS_CENTER) out.extra["align"] = "center";
    if (type == SS_RIGHT) out.extra["align"] = "right";
    if (s & SS_SUNKEN) out.extra["sunken"] = "yes";
    // The colour its text was last drawn in, as the parent's WM_CTLCOLORSTATIC set it.
    if (paints > 0)
        out.extra["text-color"] = std::to_string(GetRValue(textColor)) + "," +
                                  std::to_string(GetGValue(textColor)) + "," +
                                  std::to_string(GetBValue(textColor));
    if (bitmap) {
        SIZE size = bitmapSize(bitmap);
        out.extra["image"] = "bitmap " + std::to_string(size.cx) + "x" + std::to_string(size.cy);
    } else if (icon) {
        out.extra["image"] = "icon";
    }
}

const StaticState* staticState(HWND hwnd) {
    return controlStateOf<StaticState>(hwnd);
}

LRESULT staticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    StaticState* s = controlStateOf<StaticState>(hwnd);
    if (!s) return DefWindowProcA(hwnd, message, wParam, lParam);
    switch (message) {
        case WM_SETTEXT: {
            // The default procedure handles the new text first; the repaint is requested
            // afterwards and its answer is passed on.
            LRESULT r = DefWindowProcA(hwnd, message, wParam, lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return r;
        }
        case STM_SETIMAGE:
            return setImage(hwnd, s, static_cast<UINT>(wParam), lParam);
        case STM_GETIMAGE:
            return wParam == IMAGE_BITMAP ? reinterpret_cast<LRESULT>(s->bitmap)
                   : wParam == IMAGE_ICON ? reinterpret_cast<LRESULT>(s->icon)
                                          : 0;
        case STM_SETICON:
            // STM_SETICON carries the handle in wParam, whereas STM_SETIMAGE has the type there
            // and the handle in lParam.
            return setImage(hwnd, s, IMAGE_ICON, static_cast<LPARAM>(wParam));
        case STM_GETICON:
            return reinterpret_cast<LRESULT>(s->icon);
        case WM_PAINT:
            paint(hwnd, s);
            return 0;
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        case kWmPersonAction: {
            const PersonAction* action = personAction(wParam);
            // Without SS_NOTIFY, clicks are swallowed here and the parent hears nothing.
            if (!action || !(s->style() & SS_NOTIFY)) return 0;
            if (action->kind == PersonActionKind::Click) {
                notifyParentCommand(hwnd, STN_CLICKED);
            } else if (action->kind == PersonActionKind::DoubleClick) {
                // A double click is reported as a click and then as a double click; the handler of
                // the first may destroy the control, hence the check before the second.
                notifyParentCommand(hwnd, STN_CLICKED);
                if (IsWindow(hwnd)) notifyParentCommand(hwnd, STN_DBLCLK);
            }
            return 0;
        }
        default:
            return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace skyglass::platform
