/*
 * Lays out the About page: the logo on top, a Device group of label and value pairs, and a smaller
 * group for the program itself. CAboutPage::DoDataExchange looks up each control that has an id of
 * its own here, so removing or renumbering one breaks that exchange.
 */
#include "monitor/about_page_template.h"

#include "monitor/about_page.h"
#include "monitor/page_template.h"
#include "platform/windowing/dialog_template.h"
#include "platform/windowing/window_styles.h"

using skyglass::platform::dialogItem;

skyglass::platform::DialogTemplate AboutPageTemplate() {
    constexpr DWORD kText = WS_VISIBLE | SS_LEFT;
    constexpr DWORD kGroup = WS_VISIBLE | BS_GROUPBOX;

    skyglass::platform::DialogTemplate d = PageTemplate(15, 30, 226, 215);
    // Labels with an id are those InitLabels rewrites from the language file; labels with -1 keep
    // the English text given here. The Device group runs from y 41 to 144 (41 + 103) and its last
    // row ends at 135 (126 + 9). One more row at the same step of 12 would end at 146 (138 + 8),
    // so the group would have to grow first.
    d.items = {
        dialogItem(IDC_ABOUT_LOGO, "Static", "", 23, 0, 160, 40, WS_VISIBLE),
        dialogItem(-1, "Button", "Device", 6, 41, 213, 103, kGroup),
        dialogItem(-1, "Static", "Device Name :", 28, 54, 48, 8, kText),
        dialogItem(IDC_ABOUT_DEVICE_NAME, "Static", "Static", 104, 53, 111, 8, kText),
        dialogItem(-1, "Static", "Hardware Revision :", 28, 66, 74, 8, kText),
        dialogItem(IDC_ABOUT_HW_REVISION, "Static", "Static", 104, 66, 65, 8, kText),
        dialogItem(IDC_ABOUT_FW_VERSION_LABEL, "Static", "Firmware Version :", 28, 78, 74, 8,
                   kText),
        dialogItem(IDC_ABOUT_FW_VERSION, "Static", "Static", 104, 78, 65, 8, kText),
        dialogItem(-1, "Static", "Regional Domain :", 28, 90, 74, 8, kText),
        dialogItem(IDC_ABOUT_REG_DOMAIN, "Static", "Static", 104, 90, 65, 8, kText),
        dialogItem(IDC_ABOUT_DRV_VERSION_LABEL, "Static", "Driver Version :", 28, 102, 74, 8,
                   kText),
        dialogItem(IDC_ABOUT_DRV_VERSION, "Static", "Static", 104, 102, 65, 8, kText),
        dialogItem(-1, "Static", "Driver Date :", 28, 114, 74, 8, kText),
        dialogItem(IDC_ABOUT_DRV_DATE, "Static", "Static", 104, 114, 65, 8, kText),
        dialogItem(-1, "Static", "MAC Address :", 28, 126, 74, 9, kText),
        dialogItem(IDC_ABOUT_MAC, "Static", "Static", 104, 126, 65, 8, kText),
        dialogItem(-1, "Button", "Wireless LAN Configuration Utility", 6, 149, 213, 36, kGroup),
        dialogItem(IDC_ABOUT_APP_VERSION_LABEL, "Static", "Version :", 28, 160, 41, 8, kText),
        dialogItem(IDC_ABOUT_APP_VERSION, "Static", "Static", 104, 160, 65, 8, kText),
        dialogItem(-1, "Static", "Date :", 28, 171, 41, 8, kText),
        dialogItem(IDC_ABOUT_BUILD_DATE, "Static", "Static", 104, 172, 65, 8, kText),
    };
    return d;
}
