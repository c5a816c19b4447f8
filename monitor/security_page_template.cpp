/*
 * Builds the in-memory dialog template of the Security page: PageTemplate gives the frame, and one
 * list of items gives the controls. Four style constants hold what labels, lists, key boxes and
 * radio buttons share, and single items add flags to them. Items without WS_VISIBLE, such as the
 * authentication list and its label, start hidden until page code shows them.
 */
#include "monitor/security_page_template.h"

#include "monitor/page_template.h"
#include "monitor/security_page.h"
#include "platform/windowing/dialog_template.h"
#include "platform/windowing/window_styles.h"

using skyglass::platform::dialogItem;

// The radio button ids run 1098, 1051, 1063, 1052 for keys 1 to 4, so an id can't be computed from
// a key's index.
skyglass::platform::DialogTemplate SecurityPageTemplate() {
    constexpr DWORD kLabel = WS_VISIBLE | SS_LEFT;
    // WS_VISIBLE is left out, so a list with this style alone starts hidden; only the key length
    // list adds the flag.
    constexpr DWORD kList = WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
    // ES_AUTOHSCROLL lets a key run on past the right edge; without it the box would refuse
    // characters once its width is full.
    constexpr DWORD kKeyBox = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
    // Automatic radio buttons clear the others of their group. Only the first one adds WS_GROUP,
    // so the four stay one group although key boxes lie between them.
    constexpr DWORD kRadio = WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON;

    skyglass::platform::DialogTemplate d = PageTemplate(15, 30, 226, 168);
    // In tab order.
    d.items = {
        dialogItem(IDC_SEC_ENABLE, "Button", "   Enable Encryption (WEP Key)", 17, 15, 133, 8,
                   WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX),
        dialogItem(IDC_SEC_AUTH, "ComboBox", "", 107, 111, 72, 62, kList),
        dialogItem(IDC_SEC_KEY_LENGTH, "ComboBox", "", 78, 31, 72, 43, WS_VISIBLE | kList),
        dialogItem(IDC_SEC_RADIO1, "Button", "", 18, 56, 8, 8, kRadio | WS_GROUP),
        dialogItem(IDC_SEC_KEY1, "Edit", "", 78, 52, 112, 12, kKeyBox),
        dialogItem(IDC_SEC_RADIO2, "Button", "", 17, 72, 16, 8, kRadio),
        dialogItem(IDC_SEC_KEY2, "Edit", "", 78, 68, 112, 12, kKeyBox),
        dialogItem(IDC_SEC_RADIO3, "Button", "", 17, 88, 16, 8, kRadio),
        dialogItem(IDC_SEC_KEY3, "Edit", "", 78, 84, 112, 12, kKeyBox),
        dialogItem(IDC_SEC_RADIO4, "Button", "", 17, 104, 16, 8, kRadio),
        dialogItem(IDC_SEC_KEY4, "Edit", "", 78, 100, 112, 12, kKeyBox),
        dialogItem(IDC_SEC_DEFAULT_KEY_LIST, "ComboBox", "", 118, 128, 72, 56, kList | WS_DISABLED),
        dialogItem(IDC_SEC_WEP_MODE, "ComboBox", "", 117, 143, 72, 43, kList | WS_DISABLED),
        dialogItem(IDC_SEC_KEY_LENGTH_LABEL, "Static", "Key Length :", 17, 35, 50, 8, kLabel),
        dialogItem(IDC_SEC_KEY1_LABEL, "Static", "Key 1 :", 35, 56, 35, 8, kLabel),
        dialogItem(IDC_SEC_KEY2_LABEL, "Static", "Key 2 :", 34, 72, 35, 8, kLabel),
        dialogItem(IDC_SEC_KEY3_LABEL, "Static", "Key 3 :", 34, 88, 35, 8, kLabel),
        dialogItem(IDC_SEC_KEY4_LABEL, "Static", "Key 4 :", 34, 104, 35, 8, kLabel),
        dialogItem(-1, "Button", "", 7, 3, 212, 116, WS_VISIBLE | BS_GROUPBOX),
        dialogItem(IDC_SEC_DEFAULT_KEY_LABEL, "Static", "Default Key", 34, 132, 74, 8,
                   SS_LEFT | WS_DISABLED),
        dialogItem(IDC_SEC_WEP_MODE_LABEL, "Static", "Mode", 34, 146, 74, 8, SS_LEFT | WS_DISABLED),
        dialogItem(IDC_SEC_AUTH_LABEL, "Static", "Authentication Type :", 25, 114, 74, 8, SS_LEFT),
        dialogItem(-1, "Button", "Note", 7, 122, 212, 41, WS_VISIBLE | BS_GROUPBOX),
        dialogItem(-1, "Static",
                   "  Please put all the security information the\nsame as in the Access Point or "
                   "other Stations.",
                   34, 135, 161, 20, WS_VISIBLE | SS_CENTER),
        dialogItem(IDOK, "Button", "OK", 191, 140, 19, 16, BS_PUSHBUTTON | WS_DISABLED),
    };
    return d;
}
