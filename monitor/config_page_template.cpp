/*
 * Describes the Configuration tab's dialog as data: a frame from PageTemplate filled with a list
 * of controls, sorted into a network box and an advanced box. No window is created here; the
 * caller gets the description by value, and the control ids tie its entries to the page that works
 * with them.
 */
#include "monitor/config_page_template.h"

#include "monitor/config_page.h"
#include "monitor/page_template.h"
#include "platform/afx/csliderctrl.h"
#include "platform/windowing/dialog_template.h"
#include "platform/windowing/window_styles.h"

using skyglass::platform::dialogItem;

skyglass::platform::DialogTemplate ConfigPageTemplate() {
    constexpr DWORD kLabel = WS_VISIBLE | SS_LEFT;
    // A drop-down list's height in a template includes the opened list, so 40, 70 and 90 set how
    // far each one unfolds; WS_VSCROLL lets longer lists, such as 14 channels, scroll.
    constexpr DWORD kList = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
    constexpr DWORD kGroup = WS_VISIBLE | BS_GROUPBOX;
    constexpr DWORD kSlider = WS_VISIBLE | WS_TABSTOP | TBS_AUTOTICKS | TBS_HORZ;

    // Both group boxes must fit the frame: they reach x = 5 + 213 = 218 of 221, and the lower one
    // ends at y = 100 + 108 = 208 of 215.
    skyglass::platform::DialogTemplate d = PageTemplate(15, 30, 221, 215);
    // Entries that share the id -1 cannot be told apart by id, so a label that code must reach
    // needs an id of its own, as the preamble and threshold labels have.
    d.items = {
        dialogItem(-1, "Button", "Network", 5, 2, 213, 92, kGroup),
        dialogItem(-1, "Static", "Network Mode :", 14, 17, 80, 8, kLabel),
        dialogItem(IDC_CONFIG_MODE, "ComboBox", "", 100, 15, 110, 40, kList),
        dialogItem(-1, "Static", "Network Name (SSID) :", 14, 36, 84, 8, kLabel),
        dialogItem(IDC_CONFIG_SSID, "Edit", "", 100, 34, 110, 12,
                   WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL),
        dialogItem(-1, "Static", "Transmit Rate :", 14, 55, 80, 8, kLabel),
        dialogItem(IDC_CONFIG_RATE, "ComboBox", "", 100, 53, 110, 70, kList),
        dialogItem(-1, "Static", "Channel :", 14, 74, 80, 8, kLabel),
        dialogItem(IDC_CONFIG_CHANNEL, "ComboBox", "", 100, 72, 110, 90, kList),

        dialogItem(-1, "Button", "Advanced", 5, 100, 213, 108, kGroup),
        dialogItem(IDC_CONFIG_PREAMBLE_LABEL, "Static", "Preamble Type :", 14, 115, 80, 8, kLabel),
        dialogItem(IDC_CONFIG_PREAMBLE, "ComboBox", "", 100, 113, 110, 40, kList),
        dialogItem(IDC_CONFIG_FRAG_LABEL, "Static", "Fragmentation Threshold :", 14, 134, 92, 8,
                   kLabel),
        dialogItem(IDC_CONFIG_FRAG_VALUE, "Static", "", 110, 134, 30, 8, kLabel),
        dialogItem(IDC_CONFIG_FRAG_ONOFF, "Static", "", 145, 134, 65, 8, kLabel),
        dialogItem(IDC_CONFIG_FRAG_SLIDER, "msctls_trackbar32", "", 10, 145, 203, 16, kSlider),
        dialogItem(IDC_CONFIG_RTS_LABEL, "Static", "RTS/CTS Threshold :", 14, 168, 92, 8, kLabel),
        dialogItem(IDC_CONFIG_RTS_VALUE, "Static", "", 110, 168, 30, 8, kLabel),
        dialogItem(IDC_CONFIG_RTS_ONOFF, "Static", "", 145, 168, 65, 8, kLabel),
        dialogItem(IDC_CONFIG_RTS_SLIDER, "msctls_trackbar32", "", 10, 179, 203, 16, kSlider),

        // Hidden: Enter on the page reaches OnOK through it.
        dialogItem(IDOK, "Button", "OK", 190, 2, 20, 10, BS_DEFPUSHBUTTON),
    };
    return d;
}
