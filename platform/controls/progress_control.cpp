/*
 * Keeps a progress bar's range, position, step and colours in a ProgressState, answers the PBM_
 * messages and paints the bar. progressProc unpacks each message and passes range and position
 * changes to helpers that keep the position within the range before they request a repaint.
 * WM_PAINT then derives the filled part from the state alone, so nothing about the drawing is
 * stored. Sums and differences of positions are computed in long long, because two valid int
 * values can give a result that does not fit an int.
 */
#include "platform/controls/progress_control.h"

#include <algorithm>

#include "platform/gdi/gdi.h"

namespace skyglass::platform {
namespace {

void changed(HWND hwnd) {
    notifyPeer(hwnd, aspect::kContent);
    // No background erase is requested, because paint fills the whole client area itself.
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Moves the position into the new range: 150 becomes 100 when the range turns into 0 to 100.
// Checking `high > low` first also keeps std::clamp from getting reversed bounds, which it does
// not allow.
void setRange(HWND hwnd, ProgressState* s, int low, int high) {
    s->low = low;
    s->high = high;
    // An empty or reversed range leaves the position at the bottom.
    s->position = high > low ? std::clamp(s->position, low, high) : low;
    changed(hwnd);
}

// Returns the previous position and requests a repaint only if it changed. `position` is wide so
// that a delta can overshoot an int and still be clamped correctly.
int setPosition(HWND hwnd, ProgressState* s, long long position) {
    int old = s->position;
    // With a reversed range the upper bound becomes `low`, so both bounds are equal and the
    // position stays there.
    long long top = std::max(s->low, s->high);
    s->position = static_cast<int>(std::clamp<long long>(position, s->low, top));
    if (s->position != old) changed(hwnd);
    return old;
}

int stepIt(HWND hwnd, ProgressState* s) {
    int old = s->position;
    long long next = static_cast<long long>(s->position) + s->step;
    // Wraps to the other end and drops the excess: in 0 to 100 with step 30, position 90 goes to
    // 0, not 20. Landing exactly on 100 stays there until the next step. A negative step wraps
    // from the bottom to the top.
    if (next > s->high)
        next = s->low;
    else if (next < s->low)
        next = s->high;
    s->position = static_cast<int>(next);
    if (s->position != old) changed(hwnd);
    return old;
}

// CLR_DEFAULT is looked up at each paint instead of when it is set, so the bar follows the current
// system colour.
COLORREF resolve(COLORREF color, int system) {
    return color == CLR_DEFAULT ? GetSysColor(system) : color;
}

// Paints the bar on the window's surface, so it can be read back and shown.
void paint(HWND hwnd, ProgressState* s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc) {
        RECT client{};
        GetClientRect(hwnd, &client);
        HBRUSH back = CreateSolidBrush(resolve(s->backColor, COLOR_BTNFACE));
        FillRect(dc, &client, back);
        DeleteObject(toGdiObject(back));
        long long span = static_cast<long long>(s->high) - s->low;
        // An empty or reversed range draws only the background, which also avoids dividing by zero
        // below.
        if (span > 0) {
            RECT bar = client;
            // The bar is a share of the client size, multiplied before dividing to keep precision.
            // For range 50 to 150, position 100 and a width of 200, it is 200 * 50 / 100 = 100
            // pixels. A vertical bar grows upwards from the bottom edge.
            long long done = static_cast<long long>(s->position) - s->low;
            if (s->style() & PBS_VERTICAL)
                bar.top =
                    client.bottom - static_cast<LONG>((client.bottom - client.top) * done / span);
            else
                bar.right =
                    client.left + static_cast<LONG>((client.right - client.left) * done / span);
            HBRUSH fill = CreateSolidBrush(resolve(s->barColor, COLOR_HIGHLIGHT));
            FillRect(dc, &bar, fill);
            DeleteObject(toGdiObject(fill));
        }
    }
    // Pairs with BeginPaint even when no device context came back.
    EndPaint(hwnd, &ps);
}

}  // namespace

void ProgressState::describe(ControlDescription& out) const {
    out.kind = "progress bar";
    out.position = position;
    out.rangeMin = low;
    out.rangeMax = high;
    out.extra["step"] = std::to_string(step);
    // The bar colour is listed only when the program chose one.
    if (barColor != CLR_DEFAULT)
        out.extra["bar-color"] = std::to_string(GetRValue(barColor)) + "," +
                                 std::to_string(GetGValue(barColor)) + "," +
                                 std::to_string(GetBValue(barColor));
}

const ProgressState* progressState(HWND hwnd) {
    return controlStateOf<ProgressState>(hwnd);
}

LRESULT progressProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ProgressState* s = controlStateOf<ProgressState>(hwnd);
    if (!s) return DefWindowProcA(hwnd, message, wParam, lParam);
    switch (message) {
        case PBM_SETRANGE: {
            // The old range must be packed before setRange overwrites it, low bound in the low
            // word: 0 to 100 gives 0x00640000.
            LRESULT old = MAKELONG(static_cast<WORD>(s->low), static_cast<WORD>(s->high));
            auto l = static_cast<std::uintptr_t>(lParam);
            // Each word is read as signed, so a bound of -10 sent as 0xFFF6 stays negative.
            setRange(hwnd, s, static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l)));
            return old;
        }
        case PBM_SETRANGE32: {
            LRESULT old = MAKELONG(static_cast<WORD>(s->low), static_cast<WORD>(s->high));
            setRange(hwnd, s, static_cast<int>(static_cast<std::intptr_t>(wParam)),
                     static_cast<int>(lParam));
            return old;
        }
        case PBM_GETRANGE: {
            // The structure is optional; with a null lParam the caller still gets one bound,
            // chosen by wParam.
            if (auto* range = reinterpret_cast<PBRANGE*>(lParam)) {
                range->iLow = s->low;
                range->iHigh = s->high;
            }
            return wParam ? s->low : s->high;
        }
        case PBM_SETPOS:
            return setPosition(hwnd, s, static_cast<int>(static_cast<std::intptr_t>(wParam)));
        case PBM_DELTAPOS:
            return setPosition(hwnd, s,
                               static_cast<long long>(s->position) +
                                   static_cast<int>(static_cast<std::intptr_t>(wParam)));
        case PBM_GETPOS:
            return s->position;
        case PBM_SETSTEP: {
            int old = s->step;
            s->step = static_cast<int>(static_cast<std::intptr_t>(wParam));
            // The step does not show in the drawing, so the peer is told but no repaint is
            // requested.
            notifyPeer(hwnd, aspect::kContent);
            return old;
        }
        case PBM_STEPIT:
            return stepIt(hwnd, s);
        case PBM_SETBARCOLOR: {
            COLORREF old = s->barColor;
            s->barColor = static_cast<COLORREF>(lParam);
            changed(hwnd);
            return static_cast<LRESULT>(old);
        }
        case PBM_SETBKCOLOR: {
            COLORREF old = s->backColor;
            s->backColor = static_cast<COLORREF>(lParam);
            changed(hwnd);
            return static_cast<LRESULT>(old);
        }
        case WM_PAINT:
            paint(hwnd, s);
            return 0;
        default:
            return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace skyglass::platform
