/*
 * Builds the in-memory dialog template of the Site Survey page from a Re-Scan button, a report
 * list and a hidden cancel button.
 */
#include "monitor/site_survey_page_template.h"

#include "monitor/page_template.h"
#include "monitor/site_survey_page.h"
#include "platform/afx/clistctrl.h"
#include "platform/windowing/dialog_template.h"
#include "platform/windowing/window_styles.h"

using skyglass::platform::dialogItem;

skyglass::platform::DialogTemplate SiteSurveyPageTemplate() {
    // Includes WS_VISIBLE, so the cancel item spells out its own styles; giving it this constant
    // would put it on the screen.
    constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

    skyglass::platform::DialogTemplate d = PageTemplate(15, 25, 229, 192);
    d.items = {
        dialogItem(IDC_SURVEY_RESCAN, "Button", "&Re-Scan", 167, 145, 50, 14, kButton),
        dialogItem(IDC_SURVEY_LIST, "SysListView32", "", 5, 7, 211, 134,
                   WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_AUTOARRANGE),
        // Never shown: the cancel command comes only from the Escape key.
        dialogItem(IDCANCEL, "Button", "&Cancel", 117, 145, 50, 14, WS_TABSTOP | BS_PUSHBUTTON),
    };
    return d;
}
