#include "platform/controls/button_control.h"

#include <algorithm>

#include "platform/windowing/person_input.h"

namespace skyglass::platform {
namespace {

bool isPush(DWORD type) {
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

bool isThreeState(DWORD type) {
    return type == BS_3STATE || type == BS_AUTO3STATE;
}

// Clears every other radio button of hwnd's group.
void clearGroup(HWND hwnd) {
    WindowRecord* r = windowRecord(hwnd);
    if (!r || !r->parent) return;
    WindowRecord* p = windowRecord(r->parent);
    if (!p) return;
    const std::vector<HWND> kids = p->children;
    auto it = std::find(kids.begin(), kids.end(), hwnd);
    if (it == kids.end()) return;
    auto begin = it;
    while (begin != kids.begin()) {
        WindowRecord* b = windowRecord(*begin);
        if (b && (b->style & WS_GROUP)) break;
        --begin;
    }
    auto end = it + 1;
    while (end != kids.end()) {
        WindowRecord* e = windowRecord(*end);
        if (e && (e->style & WS_GROUP)) break;
        ++end;
    }
    for (auto i = begin; i != end; ++i) {
        if (*i == hwnd) continue;
        WindowRecord* o = windowRecord(*i);
        if (!o || !o->cls || o->cls->kind != WindowKind::Button) continue;
        if (!isRadioType(buttonType(o->style))) continue;
        ButtonState* os = controlStateOf<ButtonState>(*i);
        if (os && os->check != BST_UNCHECKED) {
            os->check = BST_UNCHECKED;
            InvalidateRect(*i, nullptr, TRUE);
            notifyPeer(*i, aspect::kContent);
        }
    }
}

// A click as a person's (or BM_CLICK): focus, the auto check change, BN_CLICKED.
void click(HWND hwnd, ButtonState* s) {
    DWORD type = buttonType(s->style());
    if (type == BS_GROUPBOX) return;
    focusOnClick(hwnd);
    if (!IsWindow(hwnd)) return;
    s = controlStateOf<ButtonState>(hwnd);
    if (!s) return;
    bool changed = false;
    if (type == BS_AUTOCHECKBOX) {
        s->check = s->check == BST_UNCHECKED ? BST_CHECKED : BST_UNCHECKED;
        changed = true;
    } else if (type == BS_AUTO3STATE) {
        s->check = (s->check + 1) % 3;
        changed = true;
    } else if (type == BS_AUTORADIOBUTTON) {
        if (s->check != BST_CHECKED) changed = true;
        s->check = BST_CHECKED;
        clearGroup(hwnd);
    }
    if (changed) {
        InvalidateRect(hwnd, nullptr, TRUE);
        notifyPeer(hwnd, aspect::kContent);
    }
    notifyParentCommand(hwnd, BN_CLICKED);
}

void paint(HWND hwnd, ButtonState* s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    DWORD type = buttonType(s->style());
    if (dc) {
        UINT msg = (isPush(type) || type == BS_OWNERDRAW) ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC;
        askParentColors(hwnd, dc, msg);
        if (type == BS_OWNERDRAW) {
            UINT state = s->pushed ? ODS_SELECTED : 0;
            if (s->check == BST_CHECKED) state |= ODS_CHECKED;
            DRAWITEMSTRUCT drawn;
            if (!sendDrawItem(hwnd, ODT_BUTTON, dc, state, drawn)) {
                if (WindowObject* object = attachedObject(hwnd))
                    object->drawOwnItem(ODT_BUTTON, &drawn);
            }
        }
    }
    EndPaint(hwnd, &ps);
}

}  // namespace

DWORD buttonType(DWORD style) {
    return style & BS_TYPEMASK;
}

bool isCheckBoxType(DWORD type) {
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || isThreeState(type);
}

bool isRadioType(DWORD type) {
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

void ButtonState::describe(ControlDescription& out) const {
    DWORD type = buttonType(style());
    switch (type) {
        case BS_DEFPUSHBUTTON:
            out.kind = "default button";
            break;
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE:
            out.kind = "check box";
            break;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            out.kind = "radio button";
            break;
        case BS_GROUPBOX:
            out.kind = "group box";
            break;
        case BS_OWNERDRAW:
            out.kind = "owner-drawn button";
            break;
        default:
            out.kind = "button";
            break;
    }
    if (isCheckBoxType(type) || isRadioType(type)) out.checked = static_cast<int>(check);
    if (pushed) out.extra["pushed"] = "yes";
}

const ButtonState* buttonState(HWND hwnd) {
    return controlStateOf<ButtonState>(hwnd);
}

LRESULT buttonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ButtonState* s = controlStateOf<ButtonState>(hwnd);
    if (!s) return DefWindowProcA(hwnd, message, wParam, lParam);
    DWORD type = buttonType(s->style());
    switch (message) {
        case BM_GETCHECK:
            return (isCheckBoxType(type) || isRadioType(type)) ? s->check : BST_UNCHECKED;
        case BM_SETCHECK: {
            if (!isCheckBoxType(type) && !isRadioType(type)) return 0;
            UINT value = static_cast<UINT>(wParam);
            if (!isThreeState(type)) value = value ? BST_CHECKED : BST_UNCHECKED;
            if (value > BST_INDETERMINATE) value = BST_INDETERMINATE;
            if (value != s->check) {
                s->check = value;
                InvalidateRect(hwnd, nullptr, TRUE);
                notifyPeer(hwnd, aspect::kContent);
            }
            return 0;
        }
        case BM_GETSTATE: {
            UINT state = (isCheckBoxType(type) || isRadioType(type)) ? s->check : 0;
            if (s->pushed) state |= BST_PUSHED;
            if (isFocus(hwnd)) state |= BST_FOCUS;
            return state;
        }
        case BM_SETSTATE:
            if (s->pushed != (wParam != 0)) {
                s->pushed = wParam != 0;
                InvalidateRect(hwnd, nullptr, TRUE);
                notifyPeer(hwnd, aspect::kContent);
            }
            return 0;
        case BM_SETSTYLE: {
            WindowRecord* r = windowRecord(hwnd);
            r->setStyle((r->style & ~0xFFFFu) | (static_cast<DWORD>(wParam) & 0xFFFFu),
                        aspect::kStyle | aspect::kContent);
            if (LOWORD(static_cast<std::uintptr_t>(lParam))) InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        }
        case BM_CLICK:
            if (IsWindowEnabled(hwnd)) click(hwnd, s);
            return 0;
        case BM_SETIMAGE: {
            LRESULT old = 0;
            if (wParam == 0) {  // IMAGE_BITMAP
                old = reinterpret_cast<LRESULT>(s->bitmap);
                s->bitmap = reinterpret_cast<HBITMAP>(lParam);
            } else if (wParam == 1) {  // IMAGE_ICON
                old = reinterpret_cast<LRESULT>(s->icon);
                s->icon = reinterpret_cast<HICON>(lParam);
            }
            InvalidateRect(hwnd, nullptr, TRUE);
            notifyPeer(hwnd, aspect::kContent);
            return old;
        }
        case BM_GETIMAGE:
            return wParam == 0   ? reinterpret_cast<LRESULT>(s->bitmap)
                   : wParam == 1 ? reinterpret_cast<LRESULT>(s->icon)
                                 : 0;
        case WM_GETDLGCODE:
            if (type == BS_GROUPBOX) return DLGC_STATIC;
            if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
            if (type == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
            if (isRadioType(type)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
            return DLGC_BUTTON;
        case WM_SETTEXT: {
            LRESULT r = DefWindowProcA(hwnd, message, wParam, lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return r;
        }
        case WM_KEYDOWN:
            if (wParam == VK_SPACE && type != BS_GROUPBOX && !s->pushed) {
                s->pushed = true;
                notifyPeer(hwnd, aspect::kContent);
            }
            return 0;
        case WM_KEYUP:
            if (wParam == VK_SPACE && s->pushed) {
                s->pushed = false;
                notifyPeer(hwnd, aspect::kContent);
                click(hwnd, s);
            }
            return 0;
        case WM_KILLFOCUS:
            if (s->pushed) {
                s->pushed = false;
                notifyPeer(hwnd, aspect::kContent);
            }
            return DefWindowProcA(hwnd, message, wParam, lParam);
        case WM_PAINT:
            paint(hwnd, s);
            return 0;
        case kWmPersonAction: {
            const PersonAction* action = personAction(wParam);
            if (!action) return 0;
            switch (action->kind) {
                case PersonActionKind::Click:
                    click(hwnd, s);
                    break;
                case PersonActionKind::DoubleClick:
                    // Two clicks; BS_NOTIFY buttons also report the double-click.
                    click(hwnd, s);
                    if (!IsWindow(hwnd) || !IsWindowEnabled(hwnd)) break;
                    if (auto* again = controlStateOf<ButtonState>(hwnd)) {
                        if ((again->style() & BS_NOTIFY) || isRadioType(type) ||
                            type == BS_OWNERDRAW)
                            notifyParentCommand(hwnd, BN_DOUBLECLICKED);
                        else
                            click(hwnd, again);
                    }
                    break;
                case PersonActionKind::Focus:
                    if (type != BS_GROUPBOX) focusOnClick(hwnd);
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

using namespace skyglass::platform;

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND h = GetDlgItem(dialog, id);
    if (!h) return FALSE;
    SendMessageA(h, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND h = GetDlgItem(dialog, id);
    return h ? static_cast<UINT>(SendMessageA(h, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
    bool found = false;
    for (int id = first; id <= last; ++id) {
        HWND h = GetDlgItem(dialog, id);
        if (!h) continue;
        found = true;
        SendMessageA(h, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return found ? TRUE : FALSE;
}
