/*
 * Connects each standard window class with its procedure and state type, and gives those
 * procedures their common ways to reach the parent, the focus and the window's measurements. The
 * helpers find the window through its record at each call and fall back to a neutral result when
 * it has none. Messages to the parent are sent synchronously, so a caller must expect its window
 * to have changed, or to be gone, when a helper returns.
 */
#include "platform/controls/standard_controls.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/gdi/surfaces.h"
#include "platform/controls/button_control.h"
#include "platform/controls/combo_box_control.h"
#include "platform/controls/edit_control.h"
#include "platform/controls/list_view_control.h"
#include "platform/windowing/message_queue.h"
#include "platform/controls/progress_control.h"
#include "platform/controls/slider_control.h"
#include "platform/controls/static_control.h"
#include "platform/controls/tab_control.h"
#include "platform/windowing/window_functions.h"

namespace skyglass::platform {
namespace {

// The lambda captures nothing and makes a new State at each call, so windows of one class do not
// share state.
template <class State>
void add(const char* name, WindowKind kind, WNDPROC proc) {
    WindowClassInfo info;
    info.name = name;
    info.kind = kind;
    info.proc = proc;
    info.makeState = [] { return std::make_unique<State>(); };
    registerWindowClass(std::move(info));
}

}  // namespace

void registerStandardControls() {
    // Controls paint on surfaces of their client size (pictures, bars, sliders); the
    // drawing layer learns that size from the window records.
    gdi::setClientSizeProvider([](HWND hwnd, SIZE* size) {
        // False tells the drawing layer that no size is known, either because the handle has no
        // record or because its client area could not be read.
        if (!windowRecord(hwnd)) return false;
        RECT rc{};
        if (!GetClientRect(hwnd, &rc)) return false;
        *size = SIZE{rc.right - rc.left, rc.bottom - rc.top};
        return true;
    });
    add<StaticState>("Static", WindowKind::Static, &staticProc);
    add<ButtonState>("Button", WindowKind::Button, &buttonProc);
    add<EditState>("Edit", WindowKind::Edit, &editProc);
    add<ComboState>("ComboBox", WindowKind::ComboBox, &comboProc);
    add<ListState>("SysListView32", WindowKind::ListView, &listProc);
    add<TabState>("SysTabControl32", WindowKind::Tab, &tabProc);
    add<ProgressState>("msctls_progress32", WindowKind::Progress, &progressProc);
    add<SliderState>("msctls_trackbar32", WindowKind::Slider, &sliderProc);
}

DWORD ControlState::style() const {
    WindowRecord* r = windowRecord(hwnd);
    // A state not yet tied to a window, or whose record is gone, reads as having no style bits.
    return r ? r->style : 0;
}

LRESULT notifyParentCommand(HWND control, WORD code) {
    WindowRecord* r = windowRecord(control);
    if (!r || !r->parent) return 0;
    // WM_COMMAND has room for 16 bits of the id; notifyParent passes the id uncut.
    return SendMessageA(r->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(r->id), code),
                        reinterpret_cast<LPARAM>(control));
}

// The header must be the first member of any larger record, because the parent casts this one
// address to the full type.
LRESULT notifyParent(HWND control, NMHDR& header) {
    WindowRecord* r = windowRecord(control);
    if (!r || !r->parent) return 0;
    header.hwndFrom = control;
    header.idFrom = r->id;
    return SendMessageA(r->parent, WM_NOTIFY, static_cast<WPARAM>(r->id),
                        reinterpret_cast<LPARAM>(&header));
}

int averageCharWidth(HWND control) {
    for (HWND h = control; h;) {
        WindowRecord* r = windowRecord(h);
        if (!r) break;
        if (r->isDialog && r->baseUnits.cx > 0) return r->baseUnits.cx;
        // The climb ends at the first window that is not a child, so the window owning a popup is
        // not asked for its units.
        if (!(r->style & WS_CHILD)) break;
        h = r->parent;
    }
    return 6;
}

int clientWidth(HWND control) {
    // Zeroed first, so a failed call yields a width of 0.
    RECT rc{};
    GetClientRect(control, &rc);
    return rc.right - rc.left;
}

bool isFocus(HWND hwnd) {
    return hwnd && GetFocus() == hwnd;
}

void focusOnClick(HWND control) {
    // A control that already has the focus is left alone, which spares it another round of focus
    // handling.
    if (!isFocus(control)) SetFocus(control);
}

int copyToBuffer(const std::string& text, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    // One byte is kept for the NUL: "hello" into 4 bytes stores "hel" and returns 3. The cut
    // counts bytes, not characters. A null buffer or a size below 1 writes nothing.
    size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

}  // namespace skyglass::platform

namespace skyglass::platform {

// The parent's handler sets text colour and background mode on this same DC, so callers read them
// from it after this returns.
HBRUSH askParentColors(HWND control, HDC dc, UINT message) {
    WindowRecord* r = windowRecord(control);
    if (!r || !r->parent || !dc) return nullptr;
    return reinterpret_cast<HBRUSH>(SendMessageA(r->parent, message, reinterpret_cast<WPARAM>(dc),
                                                 reinterpret_cast<LPARAM>(control)));
}

bool sendDrawItem(HWND control, UINT controlType, HDC dc, UINT itemState, DRAWITEMSTRUCT& drawn) {
    WindowRecord* r = windowRecord(control);
    drawn = DRAWITEMSTRUCT{};
    if (!r) return false;
    drawn.CtlType = controlType;
    drawn.CtlID = static_cast<UINT>(r->id);
    drawn.itemAction = ODA_DRAWENTIRE;
    drawn.itemState = itemState;
    if (r->style & WS_DISABLED) drawn.itemState |= ODS_DISABLED;
    if (isFocus(control)) drawn.itemState |= ODS_FOCUS;
    drawn.hwndItem = control;
    drawn.hDC = dc;
    GetClientRect(control, &drawn.rcItem);
    // Checked after the record is filled, so a caller that gets false for want of a parent can
    // still draw from `drawn`.
    if (!r->parent) return false;
    return SendMessageA(r->parent, WM_DRAWITEM, static_cast<WPARAM>(r->id),
                        reinterpret_cast<LPARAM>(&drawn)) != 0;
}

}  // namespace skyglass::platform
