/*
 * Builds the Status page's layout as data: it takes a base template from PageTemplate, sets its
 * item list and returns the result by value. The item ids come from status_page.h, so a control
 * and the page code that looks it up must keep the same number. Positions and sizes are in dialog
 * units, which scale with the dialog font.
 */
#include "monitor/status_page_template.h"

#include "monitor/page_template.h"
#include "monitor/status_page.h"
#include "platform/windowing/dialog_template.h"
#include "platform/windowing/window_styles.h"

using skyglass::platform::dialogItem;

skyglass::platform::DialogTemplate StatusPageTemplate() {
    // The styles carry WS_VISIBLE because a dialog control without it starts hidden. SS_LEFT is
    // zero and only names the alignment.
    constexpr DWORD kLabel = WS_VISIBLE | SS_LEFT;
    constexpr DWORD kRightLabel = WS_VISIBLE | SS_RIGHT;
    // A read-only edit still lets the user select and copy its text, and ES_AUTOHSCROLL lets a
    // long text scroll.
    constexpr DWORD kField = WS_VISIBLE | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL;
    constexpr DWORD kBar = WS_VISIBLE | WS_BORDER;
    constexpr DWORD kGroup = WS_VISIBLE | BS_GROUPBOX;

    skyglass::platform::DialogTemplate d = PageTemplate(15, 30, 221, 215);
    // In the upper frame (y 39 to 136) labels start at x 11 and fields at x 72, in rows 16 units
    // apart from y 54 to 118. In the lower one (y 138 to 204) a bar ends at 72 + 118 = 190, where
    // its percentage begins. Id -1 is shared by items that need no number of their own.
    d.items = {
        dialogItem(IDC_STATUS_LOGO, "Static", "", 23, 0, 160, 40, WS_VISIBLE),
        dialogItem(IDC_STATUS_LINK_LABEL, "Static", "Connected to :", 11, 58, 47, 8, kLabel),
        dialogItem(IDC_STATUS_LINK, "Edit", "", 72, 54, 140, 12, kField),
        dialogItem(IDC_STATUS_MODE_LABEL, "Static", "Network Mode :", 11, 74, 56, 8, kLabel),
        dialogItem(IDC_STATUS_MODE, "Edit", "", 72, 70, 90, 12, kField),
        dialogItem(IDC_STATUS_CHANNEL_LABEL, "Static", "Channel :", 11, 90, 47, 8, kLabel),
        dialogItem(IDC_STATUS_CHANNEL, "Edit", "", 72, 86, 90, 12, kField),
        dialogItem(IDC_STATUS_RATE_LABEL, "Static", "Transmit  Rate :", 11, 106, 57, 8, kLabel),
        dialogItem(IDC_STATUS_RATE, "Edit", "", 72, 102, 90, 12, kField),
        dialogItem(-1, "Static", "Encryption :", 11, 121, 47, 8, kLabel),
        dialogItem(IDC_STATUS_ENCRYPTION, "Edit", "", 72, 118, 90, 12, kField),
        dialogItem(-1, "Button", "", 5, 39, 213, 97, kGroup),
        dialogItem(IDC_STATUS_SENT_LABEL, "Static", "Data Transmitted :   ", 9, 148, 59, 8,
                   kRightLabel),
        dialogItem(IDC_STATUS_SENT, "Static", "", 72, 147, 34, 9, kRightLabel | SS_SUNKEN),
        dialogItem(IDC_STATUS_RECEIVED_LABEL, "Static", "Data Received :    ", 118, 148, 54, 8,
                   kRightLabel),
        dialogItem(IDC_STATUS_RECEIVED, "Static", "", 177, 147, 34, 9, kRightLabel | SS_SUNKEN),
        dialogItem(IDC_STATUS_SIGNAL_LABEL, "Static", "Signal Strength :", 11, 165, 57, 8, kLabel),
        dialogItem(IDC_STATUS_SIGNAL_BAR, "msctls_progress32", "", 72, 165, 118, 8, kBar),
        dialogItem(IDC_STATUS_SIGNAL_TEXT, "Static", "", 190, 165, 23, 8, kRightLabel),
        dialogItem(IDC_STATUS_QUALITY_LABEL, "Static", "Link Quality :", 11, 182, 57, 8, kLabel),
        dialogItem(IDC_STATUS_QUALITY_BAR, "msctls_progress32", "", 72, 182, 118, 8, kBar),
        dialogItem(IDC_STATUS_QUALITY_TEXT, "Static", "", 190, 182, 23, 8, kRightLabel),
        dialogItem(-1, "Button", "", 5, 138, 213, 66, kGroup),
    };
    return d;
}
