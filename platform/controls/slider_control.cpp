/*
 * Keeps a slider's range, position and tics, turns people's drags and keys into scroll messages
 * for the parent, and paints the parts with the parent's say at each stage. Window messages enter
 * through sliderProc; position changes go through moveTo, or through setRange when the range
 * itself moves. Input handlers change the state first, repaint next and send the scroll message
 * last. Messages to the parent run inside the call, so its handler may destroy the slider; code
 * that continues after one checks IsWindow or no longer uses the state.
 */
#include "platform/controls/slider_control.h"

#include <algorithm>

#include "platform/gdi/gdi.h"
#include "platform/windowing/person_input.h"

namespace skyglass::platform {
namespace {

// A top below the bottom is raised to it, which keeps low <= high, the condition std::clamp needs
// here and in moveTo. Unlike moveTo, this tells the peer and repaints even when nothing changed.
void setRange(HWND hwnd, SliderState* s, int low, int high, bool redraw) {
    s->low = low;
    s->high = std::max(low, high);
    s->position = std::clamp(s->position, s->low, s->high);
    notifyPeer(hwnd, aspect::kContent);
    if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
}

// Moves the thumb; the change repaints (and so custom-draws) the slider.
bool moveTo(HWND hwnd, SliderState* s, int position, bool redraw) {
    // Clamping comes before the comparison, so a request beyond an end where the thumb already
    // rests counts as no change: no peer notice and no repaint.
    position = std::clamp(position, s->low, s->high);
    if (position == s->position) return false;
    s->position = position;
    notifyPeer(hwnd, aspect::kContent);
    if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
    return true;
}

// The position travels in the high word of wParam, so 16 bits arrive: -10 is sent as 0xFFF6 and
// must be read back as signed. A parent with a wider range asks with TBM_GETPOS instead.
void scroll(HWND hwnd, UINT code, int position) {
    WindowRecord* r = windowRecord(hwnd);
    if (!r || !r->parent) return;
    UINT message = (r->style & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    SendMessageA(r->parent, message,
                 MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(position)),
                 reinterpret_cast<LPARAM>(hwnd));
}

// One custom-draw stage to the parent.
LRESULT customDraw(HWND hwnd, DWORD stage, HDC dc, const RECT& rc, DWORD_PTR item) {
    // Without a parent the answer is 0, which paint takes as "draw everything yourself". The
    // record begins with its NMHDR, so the parent can cast the header it receives back to
    // NMCUSTOMDRAW.
    NMCUSTOMDRAW info{};
    info.hdr.code = NM_CUSTOMDRAW;
    info.dwDrawStage = stage;
    info.hdc = dc;
    info.rc = rc;
    info.dwItemSpec = item;
    if (isFocus(hwnd)) info.uItemState |= CDIS_FOCUS;
    return notifyParent(hwnd, info.hdr);
}

// System colour brushes belong to the system, so the brush is not deleted here.
void fill(HDC dc, const RECT& rc, int sysColor) {
    FillRect(dc, &rc, GetSysColorBrush(sysColor));
}

// All geometry is worked out before the first message to the parent; after that the state is not
// touched, because the handler may have destroyed the window together with it.
void paint(HWND hwnd, SliderState* s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc) {
        ++s->customDraws;
        RECT client{};
        GetClientRect(hwnd, &client);
        bool vertical = (s->style() & TBS_VERT) != 0;
        int length = vertical ? client.bottom - client.top : client.right - client.left;
        // An empty range (low equal to high) would divide by zero; a span of 1 puts the thumb at
        // the start.
        int span = std::max(1, s->high - s->low);
        // The thumb is 8 pixels long, so its start travels over length - 8. With a length of 208,
        // range 0 to 100 and position 25, it starts at 200 * 25 / 100 = 50 and ends at 58; at
        // position 100 it covers 200 to 208, flush with the end.
        int at = (length - 8) * (s->position - s->low) / span;
        RECT channel = client, thumb = client, tics = client;
        if (vertical) {
            channel.left = (client.right - 4) / 2;
            channel.right = channel.left + 4;
            thumb.top = at;
            thumb.bottom = at + 8;
        } else {
            channel.top = (client.bottom - 4) / 2;
            channel.bottom = channel.top + 4;
            thumb.left = at;
            thumb.right = at + 8;
        }
        LRESULT answer = customDraw(hwnd, CDDS_PREPAINT, dc, client, 0);
        if (!(answer & CDRF_SKIPDEFAULT)) {
            bool items = (answer & CDRF_NOTIFYITEMDRAW) != 0;
            struct Part {
                DWORD_PTR partId;
                RECT rc;
                int color;
            };
            // The order matters: the tics part covers the whole client area and serves as the
            // background, so it must be filled before the channel, and the thumb comes last to lie
            // on top.
            const Part parts[] = {{TBCD_TICS, tics, COLOR_BTNFACE},
                                  {TBCD_CHANNEL, channel, COLOR_BTNSHADOW},
                                  {TBCD_THUMB, thumb, COLOR_BTNHIGHLIGHT}};
            for (const auto& part : parts) {
                if (!IsWindow(hwnd)) break;
                LRESULT partAnswer =
                    items ? customDraw(hwnd, CDDS_ITEMPREPAINT, dc, part.rc, part.partId) : 0;
                // Skipping the default for one part suppresses just its fill; the parent still
                // gets the post-paint stage of that part if it asked for it.
                if (!(partAnswer & CDRF_SKIPDEFAULT)) fill(dc, part.rc, part.color);
                if (items && (partAnswer & CDRF_NOTIFYPOSTPAINT) && IsWindow(hwnd))
                    customDraw(hwnd, CDDS_ITEMPOSTPAINT, dc, part.rc, part.partId);
            }
        }
        if ((answer & CDRF_NOTIFYPOSTPAINT) && IsWindow(hwnd))
            customDraw(hwnd, CDDS_POSTPAINT, dc, client, 0);
    }
    if (IsWindow(hwnd)) EndPaint(hwnd, &ps);
}

// A person moved the thumb: the slider repaints at once.
void repaintNow(HWND hwnd) {
    if (IsWindow(hwnd)) UpdateWindow(hwnd);
}

// The scroll message goes out even when the clamped value leaves the thumb where it was, since the
// result of moveTo is not used.
void personDrag(HWND hwnd, int value) {
    focusOnClick(hwnd);
    // The state is looked up after the focus change, because focus handlers run inside it and may
    // destroy the slider.
    SliderState* s = controlStateOf<SliderState>(hwnd);
    if (!s) return;
    s->tracking = true;
    moveTo(hwnd, s, value, true);
    // Copied before the repaint, whose custom-draw messages could lead the parent to destroy the
    // window and its state.
    int position = s->position;
    repaintNow(hwnd);
    scroll(hwnd, TB_THUMBTRACK, position);
}

void personRelease(HWND hwnd) {
    SliderState* s = controlStateOf<SliderState>(hwnd);
    if (!s) return;
    // A release without a drag before it sends TB_ENDTRACK alone. The flag is cleared before the
    // parent is told, so a handler that looks at the slider sees the drag as finished.
    if (s->tracking) {
        s->tracking = false;
        notifyPeer(hwnd, aspect::kContent);
        scroll(hwnd, TB_THUMBPOSITION, s->position);
        if (!IsWindow(hwnd)) return;
    }
    scroll(hwnd, TB_ENDTRACK, 0);
}

// The code names the key, not the distance moved: at position 95 of 0 to 100 with a page of 20,
// Page Down aims at 115, moveTo stops at 100, and TB_PAGEDOWN is sent all the same. The message
// carries 0 as position, so the parent reads the new one with TBM_GETPOS.
void personKey(HWND hwnd, SliderState* s, UINT key) {
    UINT code;
    int target;
    switch (key) {
        case VK_LEFT:
        case VK_UP:
            code = TB_LINEUP;
            target = s->position - s->lineSize;
            break;
        case VK_RIGHT:
        case VK_DOWN:
            code = TB_LINEDOWN;
            target = s->position + s->lineSize;
            break;
        case VK_PRIOR:
            code = TB_PAGEUP;
            target = s->position - s->page();
            break;
        case VK_NEXT:
            code = TB_PAGEDOWN;
            target = s->position + s->page();
            break;
        case VK_HOME:
            code = TB_TOP;
            target = s->low;
            break;
        case VK_END:
            code = TB_BOTTOM;
            target = s->high;
            break;
        default:
            // Leaving before keyHeld is set means that a key the slider does not use causes no
            // TB_ENDTRACK on release.
            return;
    }
    s->keyHeld = true;
    moveTo(hwnd, s, target, true);
    repaintNow(hwnd);
    if (IsWindow(hwnd)) scroll(hwnd, code, 0);
}

}  // namespace

// Computed at each call, so an unset page follows the range: 20 for 0 to 100, and 1 for 0 to 3,
// where the division gives 0. Any negative pageSize selects this; an explicit 0 is kept.
int SliderState::page() const {
    return pageSize >= 0 ? pageSize : std::max(1, (high - low) / 5);
}

void SliderState::describe(ControlDescription& out) const {
    out.kind = "slider";
    out.position = position;
    out.rangeMin = low;
    out.rangeMax = high;
    out.extra["tic-frequency"] = std::to_string(ticFrequency);
    if (tracking) out.extra["tracking"] = "yes";
}

const SliderState* sliderState(HWND hwnd) {
    return controlStateOf<SliderState>(hwnd);
}

LRESULT sliderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    SliderState* s = controlStateOf<SliderState>(hwnd);
    if (!s) return DefWindowProcA(hwnd, message, wParam, lParam);
    int value = static_cast<int>(lParam);
    switch (message) {
        case TBM_GETPOS:
            return s->position;
        case TBM_GETRANGEMIN:
            return s->low;
        case TBM_GETRANGEMAX:
            return s->high;
        case TBM_SETPOS:
            moveTo(hwnd, s, value, wParam != 0);
            return 0;
        case TBM_SETRANGE: {
            // Both bounds are packed into lParam as signed 16-bit words: 0x0064FFF6 gives low -10
            // and high 100.
            auto l = static_cast<std::uintptr_t>(lParam);
            setRange(hwnd, s, static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l)),
                     wParam != 0);
            return 0;
        }
        case TBM_SETRANGEMIN:
            // A bottom above the top pulls the top along: 150 on a range of 0 to 100 gives 150 to
            // 150, and the position becomes 150. TBM_SETRANGEMAX does the same downwards.
            setRange(hwnd, s, value, std::max(value, s->high), wParam != 0);
            return 0;
        case TBM_SETRANGEMAX:
            setRange(hwnd, s, std::min(value, s->low), value, wParam != 0);
            return 0;
        case TBM_SETTICFREQ:
            // At least 1, because TBM_GETNUMTICS divides by it.
            s->ticFrequency = std::max(1, static_cast<int>(static_cast<std::intptr_t>(wParam)));
            notifyPeer(hwnd, aspect::kContent);
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case TBM_SETTIC:
            // The ends are refused because TBM_GETNUMTICS adds them as 2 to the stored tics.
            // Sorting keeps the index of TBM_GETTIC in ascending order of position; a repeated
            // value is stored again.
            if (value <= s->low || value >= s->high) return FALSE;
            s->tics.push_back(value);
            std::sort(s->tics.begin(), s->tics.end());
            notifyPeer(hwnd, aspect::kContent);
            return TRUE;
        case TBM_CLEARTICS:
            s->tics.clear();
            notifyPeer(hwnd, aspect::kContent);
            if (wParam) InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case TBM_GETNUMTICS:
            if (s->style() & TBS_NOTICKS) return 0;
            // Counts the tic at the bottom, and one more for the top when the spacing does not
            // land on it: 0 to 100 with a spacing of 30 gives 3 + 1 + 1 = 5 (0, 30, 60, 90, 100).
            if (s->style() & TBS_AUTOTICKS)
                return (s->high - s->low) / s->ticFrequency + 1 +
                       ((s->high - s->low) % s->ticFrequency ? 1 : 0);
            return static_cast<LRESULT>(s->tics.size()) + 2;
        case TBM_GETTIC:
            if (wParam >= s->tics.size()) return -1;
            return s->tics[wParam];
        case TBM_SETPAGESIZE: {
            // Returns the size in effect, so the first call on a range of 0 to 100 answers 20 and
            // not the internal -1.
            int old = s->page();
            s->pageSize = value;
            return old;
        }
        case TBM_GETPAGESIZE:
            return s->page();
        case TBM_SETLINESIZE: {
            int old = s->lineSize;
            s->lineSize = value;
            return old;
        }
        case TBM_GETLINESIZE:
            return s->lineSize;
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS;
        case WM_KEYDOWN:
            personKey(hwnd, s, static_cast<UINT>(wParam));
            return 0;
        case WM_KEYUP:
            // Key repeat sends several WM_KEYDOWN for one release; the flag makes that a single
            // TB_ENDTRACK.
            if (s->keyHeld) {
                s->keyHeld = false;
                scroll(hwnd, TB_ENDTRACK, 0);
            }
            return 0;
        case WM_PAINT:
            paint(hwnd, s);
            return 0;
        case kWmPersonAction: {
            const PersonAction* action = personAction(wParam);
            if (!action) return 0;
            switch (action->kind) {
                case PersonActionKind::Drag:
                    personDrag(hwnd, action->value);
                    break;
                case PersonActionKind::Release:
                    personRelease(hwnd);
                    break;
                // A plain click takes the focus and leaves the thumb where it is.
                case PersonActionKind::Click:
                case PersonActionKind::Focus:
                    focusOnClick(hwnd);
                    break;
                default:
                    break;
            }
            return 0;
        }
        default:
            return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace skyglass::platform
