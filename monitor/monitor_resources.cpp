#include "monitor/monitor_resources.h"

#include <cstdint>
#include <span>
#include <string>

#include "monitor/about_page_template.h"
#include "monitor/config_page_template.h"
#include "monitor/monitor_ids.h"
#include "monitor/security_page_template.h"
#include "monitor/site_survey_page_template.h"
#include "monitor/status_page_template.h"
#include "platform/afx/cframewnd.h"
#include "platform/afx/resources.h"
#include "platform/gdi/icons.h"
#include "platform/windowing/window_styles.h"
#include "resources/resources.h"

namespace {

using skyglass::platform::dialogItem;
using skyglass::platform::DialogTemplate;
using skyglass::platform::ResourceTable;
using skyglass::platform::VersionInfo;

// Shared by the two top-level dialogs only; the tab pages are child windows and take their style
// from PageTemplate.
constexpr DWORD kPopupDialog = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
// BS_PUSHBUTTON is zero, so an item can add BS_DEFPUSHBUTTON to this style and become the default
// button, as the about box does for OK.
constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

// Positions and sizes are dialog units, which scale with the dialog font. Items numbered -1 are
// fixed decoration that no handler needs to address.
DialogTemplate aboutBox() {
    DialogTemplate d;
    d.style = kPopupDialog;
    d.cx = 235;
    d.cy = 55;
    d.caption = "About Skyglass";
    // A static control with SS_ICON reads its text as a resource name, so "#128" picks the icon
    // numbered 128 instead of being shown as text.
    d.items = {
        dialogItem(-1, "Static", "#128", 11, 17, 20, 20, WS_VISIBLE | SS_ICON),
        dialogItem(-1, "Static", "Skyglass Version 1.0", 40, 10, 119, 8,
                   WS_VISIBLE | SS_LEFT | SS_NOPREFIX),
        dialogItem(-1, "Static", "Copyright (C) 2001 Kovix", 40, 25, 119, 8, WS_VISIBLE | SS_LEFT),
        dialogItem(IDOK, "Button", "OK", 178, 7, 50, 14, kButton | WS_GROUP | BS_DEFPUSHBUTTON),
    };
    return d;
}

DialogTemplate mainDialog() {
    DialogTemplate d;
    // System-modal: the dialog stays above other windows.
    d.style = kPopupDialog | DS_SYSMODAL;
    d.cx = 257;
    d.cy = 269;
    d.caption = "Solvane QX300 USB Adapter Utility";
    // The tab control ends at 6 + 241 = 247, and the buttons run from 252 to 266 inside the height
    // of 269; keep these in step when resizing.
    d.items = {
        dialogItem(IDC_PAGE_TAB, "SysTabControl32", "", 10, 6, 235, 241, WS_VISIBLE | WS_TABSTOP),
        dialogItem(IDC_OK_BUTTON, "Button", "OK", 87, 252, 50, 14, kButton),
        dialogItem(IDCANCEL, "Button", "Cancel", 141, 252, 50, 14, kButton),
        dialogItem(IDC_APPLY, "Button", "Apply", 195, 252, 50, 14, kButton),
        // Hidden and disabled: the monitor works on the first accepted adapter.
        dialogItem(IDC_ADAPTER_COMBO, "ComboBox", "", 180, 1, 76, 43,
                   WS_DISABLED | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST),
    };
    return d;
}

// Only the view changes type, no byte is copied, so the result is valid just as long as the data
// behind it.
std::span<const std::uint8_t> asBytes(std::span<const std::byte> data) {
    return {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()};
}

}  // namespace

void RegisterMonitorResources() {
    using skyglass::resources::Kind;
    using skyglass::resources::Program;
    auto& table = ResourceTable::instance();

    table.addDialog(IDD_ABOUTBOX, aboutBox());
    table.addDialog(IDD_MAIN_DIALOG, mainDialog());
    // The pages, one line each.
    table.addDialog(IDD_STATUS_PAGE, StatusPageTemplate());
    table.addDialog(IDD_CONFIG_PAGE, ConfigPageTemplate());
    table.addDialog(IDD_SECURITY_PAGE, SecurityPageTemplate());
    table.addDialog(IDD_SITE_SURVEY_PAGE, SiteSurveyPageTemplate());
    table.addDialog(IDD_ABOUT_PAGE, AboutPageTemplate());

    table.addString(AFX_IDS_APP_TITLE, "Skyglass");
    table.addString(IDP_SOCKETS_INIT_FAILED, "Windows sockets initialization failed.");
    // Window title, document name, new-file name; no filter and no file extension.
    table.addString(IDR_MAINFRAME,
                    "Skyglass\n\nSkyglass\n\n\nSkyglass.Document\nSkyglass Document");
    table.addString(ID_INDICATOR_EXT, "EXT");
    table.addString(ID_INDICATOR_CAPS, "CAP");
    table.addString(ID_INDICATOR_NUM, "NUM");
    table.addString(ID_INDICATOR_SCRL, "SCRL");

    // What the tray icons mean, for a person at the console.
    skyglass::platform::gdi::setIconLabel(std::to_string(IDI_TRAY_OK), "ok");
    skyglass::platform::gdi::setIconLabel(std::to_string(IDI_TRAY_WEAK), "weak");
    skyglass::platform::gdi::setIconLabel(std::to_string(IDI_TRAY_NOTOK), "not ok");
    for (UINT id : {IDR_MAINFRAME, IDI_TRAY_WEAK, IDI_TRAY_OK, IDI_TRAY_NOTOK})
        table.addIcon(id, asBytes(skyglass::resources::find(Program::Monitor, Kind::Icon,
                                                            static_cast<int>(id))));
    table.addCustom("GIF", skyglass::resources::kLogoGif,
                    asBytes(skyglass::resources::find(Program::Monitor, Kind::Gif,
                                                      skyglass::resources::kLogoGif)));

    VersionInfo version;
    const WORD number[4] = {3, 1, 4, 8};
    for (int i = 0; i < 4; ++i) {
        version.fileVersion[i] = number[i];
        version.productVersion[i] = number[i];
    }
    version.strings = {
        {"CompanyName", "Kovix"},
        {"FileDescription", "Skyglass wireless LAN monitor"},
        {"FileVersion", "3, 1, 4, 8"},
        {"InternalName", "Skyglass"},
        {"OriginalFilename", "Skyglass.EXE"},
        {"ProductName", "Skyglass"},
        {"ProductVersion", "3, 1, 4, 8"},
    };
    table.setVersion(std::move(version));
}
