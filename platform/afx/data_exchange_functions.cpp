/*
 * Moves values between dialog members and controls with window calls, in the direction
 * m_bSaveAndValidate selects. DDX_ functions look their control up through the CDataExchange,
 * which remembers it. DDV_ functions take no id and rely on that remembered control, so each
 * belongs directly after the DDX_Text of the same value.
 */
#include "platform/afx/data_exchange_functions.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "platform/afx/cbutton.h"
#include "platform/afx/ccombobox.h"
#include "platform/afx/cedit.h"
#include "platform/afx/message_box.h"

namespace {

// The extra byte holds the terminator GetWindowTextA writes, and the returned count trims it:
// "abc" gets 4 bytes and ends as 3 characters.
std::string controlText(HWND h) {
    int length = GetWindowTextLengthA(h);
    std::string text(static_cast<size_t>(std::max(0, length)) + 1, '\0');
    int n = GetWindowTextA(h, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(std::max(0, n)));
    return text;
}

// Sets the control's text only when it differs, so nothing is notified for no change.
void setControlText(HWND h, const std::string& text) {
    if (controlText(h) != text) SetWindowTextA(h, text.c_str());
}

// Fail() runs after the message box has closed, so the box cannot take away the focus it sets.
void failWith(CDataExchange* dx, const std::string& message) {
    AfxMessageBox(message.c_str(), MB_OK | MB_ICONEXCLAMATION);
    dx->Fail();
}

// A decimal number with optional blanks around it; false when the text is not one or
// does not fit.
bool parseNumber(const std::string& text, long long* out) {
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) return false;
    // strtoll reports overflow through errno but never clears it; a stale ERANGE would reject a
    // good number.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(p, &end, 10);
    if (end == p || errno == ERANGE) return false;
    while (*end == ' ' || *end == '\t') ++end;
    // Anything left after the blanks rejects the text: "12 " gives 12, while "12x" and "1 2" fail.
    if (*end) return false;
    *out = v;
    return true;
}

}  // namespace

void DDX_Text(CDataExchange* dx, int id, CString& value) {
    if (!dx || dx->Failed()) return;
    HWND h = dx->PrepareEditCtrl(id);
    if (!h) return;
    if (dx->m_bSaveAndValidate)
        value = controlText(h);
    else
        setControlText(h, value.str());
}

namespace {

// A number in an edit box: written as decimal; read back only when it lies in lo..hi,
// else the exchange fails with `message`.
template <class T>
void exchangeNumber(CDataExchange* dx, int id, T& value, long long lo, long long hi,
                    const char* message) {
    if (!dx || dx->Failed()) return;
    HWND h = dx->PrepareEditCtrl(id);
    if (!h) return;
    if (!dx->m_bSaveAndValidate) {
        setControlText(h, std::to_string(value));
        return;
    }
    long long v = 0;
    // The range is checked before narrowing, so for a UINT "-1" fails instead of wrapping to a
    // huge number. On failure the member keeps its old value.
    if (!parseNumber(controlText(h), &v) || v < lo || v > hi) {
        failWith(dx, message);
        return;
    }
    value = static_cast<T>(v);
}

}  // namespace

void DDX_Text(CDataExchange* dx, int id, int& value) {
    exchangeNumber(dx, id, value, INT_MIN, INT_MAX, "Please enter an integer.");
}

void DDX_Text(CDataExchange* dx, int id, UINT& value) {
    exchangeNumber(dx, id, value, 0, UINT_MAX, "Please enter a positive integer.");
}

void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars) {
    if (!dx || dx->Failed()) return;
    if (dx->m_bSaveAndValidate) {
        // Checks the member, not the control, so DDX_Text must have stored the text first.
        if (value.GetLength() > maxChars)
            failWith(dx, "Please enter no more than " + std::to_string(maxChars) + " characters.");
    } else if (dx->m_hWndLastControl && dx->m_bEditLastControl) {
        SendMessageA(dx->m_hWndLastControl, EM_LIMITTEXT,
                     static_cast<WPARAM>(std::max(0, maxChars)), 0);
    }
}

void DDV_MinMaxInt(CDataExchange* dx, int value, int minimum, int maximum) {
    // Loading is not checked. Both bounds are allowed: with 1 to 10, 10 passes and 11 fails.
    if (!dx || dx->Failed() || !dx->m_bSaveAndValidate) return;
    if (value < minimum || value > maximum)
        failWith(dx, "Please enter an integer between " + std::to_string(minimum) + " and " +
                         std::to_string(maximum) + ".");
}

// Compares unsigned, so values above INT_MAX keep their order.
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minimum, UINT maximum) {
    if (!dx || dx->Failed() || !dx->m_bSaveAndValidate) return;
    if (value < minimum || value > maximum)
        failWith(dx, "Please enter an integer between " + std::to_string(minimum) + " and " +
                         std::to_string(maximum) + ".");
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
    if (!dx || dx->Failed()) return;
    HWND h = dx->PrepareCtrl(id);
    if (!h) return;
    if (dx->m_bSaveAndValidate) {
        value = static_cast<int>(SendMessageA(h, BM_GETCHECK, 0, 0));
    } else {
        // Out of range values are shown unchecked, as the framework does.
        int check = value >= 0 && value <= 2 ? value : 0;
        SendMessageA(h, BM_SETCHECK, static_cast<WPARAM>(check), 0);
    }
}

void DDX_Radio(CDataExchange* dx, int id, int& value) {
    if (!dx || dx->Failed()) return;
    HWND first = dx->PrepareCtrl(id);
    if (!first) return;
    if (dx->m_bSaveAndValidate) value = -1;
    // The radio buttons of the group: from `id` up to the next control starting a group.
    HWND parent = GetParent(first);
    int index = 0;
    for (HWND h = first; h; h = GetWindow(h, GW_HWNDNEXT)) {
        // The first button may carry WS_GROUP itself, so it is exempt; otherwise the loop would
        // end at once.
        if (h != first && (GetWindowLongA(h, GWL_STYLE) & static_cast<LONG>(WS_GROUP))) break;
        if (GetParent(h) != parent) break;
        // Other controls are skipped without using up an index: radio, label, radio gives 0 and 1.
        auto* state = skyglass::platform::buttonState(h);
        if (!state || !skyglass::platform::isRadioType(skyglass::platform::buttonType(
                          static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE)))))
            continue;
        if (dx->m_bSaveAndValidate) {
            if (SendMessageA(h, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
        } else {
            // Each radio button is set or cleared, so -1 or an index past the end clears the whole
            // group.
            SendMessageA(h, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++index;
    }
}

void DDX_CBIndex(CDataExchange* dx, int id, int& value) {
    if (!dx || dx->Failed()) return;
    HWND h = dx->PrepareCtrl(id);
    if (!h) return;
    // No selection reads as CB_ERR, which is -1, and loading -1 clears the selection again.
    if (dx->m_bSaveAndValidate)
        value = static_cast<int>(SendMessageA(h, CB_GETCURSEL, 0, 0));
    else
        SendMessageA(h, CB_SETCURSEL, static_cast<WPARAM>(value), 0);
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    // An object that already has a window is left alone, so repeated passes do not subclass twice.
    // The direction is not consulted: the first pass either way binds.
    if (!dx || dx->Failed() || control.m_hWnd) return;
    HWND h = dx->PrepareCtrl(id);
    if (!h) return;
    if (!control.SubclassWindow(h)) dx->Fail();
}
