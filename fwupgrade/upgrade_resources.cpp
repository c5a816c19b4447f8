/*
 * Builds the two dialog templates in code and puts them, with the strings, the program icon and
 * the version data, into the one process-wide ResourceTable. aboutBox and upgradeDialog only fill
 * in and return DialogTemplate values; RegisterUpgradeResources is what hands them to the table.
 * The control ids set here are the link to the dialog code, so an id must mean the same control on
 * both sides.
 */
#include "fwupgrade/upgrade_resources.h"

#include <cstdint>
#include <span>

#include "fwupgrade/upgrade_ids.h"
#include "platform/afx/cframewnd.h"
#include "platform/afx/resources.h"
#include "platform/windowing/window_styles.h"
#include "resources/resources.h"

namespace {

using skyglass::platform::dialogItem;
using skyglass::platform::DialogTemplate;
using skyglass::platform::ResourceTable;
using skyglass::platform::VersionInfo;

// BS_PUSHBUTTON is zero, so adding BS_DEFPUSHBUTTON to this set gives a clean default button.
// Button types are values, not flags, and two nonzero ones must not be combined.
constexpr DWORD kPushButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
// ES_READONLY blocks typing but lets the user select and copy the text, such as the MAC address;
// the program can still set it.
constexpr DWORD kReadOnlyEdit = WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | ES_READONLY;
constexpr DWORD kGroupBox = WS_VISIBLE | BS_GROUPBOX;
constexpr DWORD kLabel = WS_VISIBLE | SS_LEFT;

DialogTemplate aboutBox() {
    DialogTemplate d;
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    d.cx = 235;
    d.cy = 55;
    d.caption = "About Flashwise";
    // For an SS_ICON static the text names an icon resource: "#128" means ordinal 128, the value
    // of IDR_MAINFRAME, so the two must change together.
    d.items = {
        dialogItem(-1, "Static", "#128", 11, 17, 20, 20, WS_VISIBLE | SS_ICON),
        dialogItem(-1, "Static", "Flashwise Version 1.0", 40, 10, 119, 8,
                   WS_VISIBLE | SS_LEFT | SS_NOPREFIX),
        dialogItem(IDOK, "Button", "OK", 178, 7, 50, 14, kPushButton | WS_GROUP | BS_DEFPUSHBUTTON),
    };
    return d;
}

DialogTemplate upgradeDialog() {
    DialogTemplate d;
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    d.exStyle = WS_EX_APPWINDOW;  // shown in the taskbar
    d.cx = 214;
    d.cy = 191;
    d.caption = "Wireless LAN F/W Upgrade Utility";
    // The order of the items is the tab order, so Upgrade comes first. With IDOK and IDCANCEL as
    // their ids, the standard dialog handling makes Enter act as Upgrade and Escape as Exit.
    d.items = {
        dialogItem(IDOK, "Button", "Upgrade", 96, 150, 50, 14, kPushButton | BS_DEFPUSHBUTTON),
        dialogItem(IDCANCEL, "Button", "Exit", 151, 151, 50, 14, kPushButton),
        dialogItem(IDC_BUS_TYPE_LABEL, "Static", "Bus Type", 29, 20, 55, 8, kLabel),
        dialogItem(IDC_BUS_TYPE, "Edit", "", 110, 18, 73, 12, kReadOnlyEdit | WS_TABSTOP),
        dialogItem(IDC_MAC_ADDRESS_LABEL, "Static", "MAC Address", 29, 38, 55, 8, kLabel),
        dialogItem(IDC_MAC_ADDRESS, "Edit", "", 110, 36, 73, 12, kReadOnlyEdit | WS_TABSTOP),
        dialogItem(IDC_STATUS, "Edit", "", 23, 74, 168, 12, kReadOnlyEdit | WS_TABSTOP),
        dialogItem(IDC_PROGRESS, "msctls_progress32", "", 23, 107, 168, 9, WS_VISIBLE | WS_BORDER),
        dialogItem(IDC_CARD_INFO_BORDER, "Button", "Card Info", 7, 3, 200, 54, kGroupBox),
        dialogItem(-1, "Button", "", 7, 96, 200, 27, kGroupBox),
        dialogItem(IDC_LOGO, "Static", "", 14, 143, 65, 28, WS_VISIBLE | SS_BITMAP),
        dialogItem(IDC_STATUS_BORDER, "Button", "Status", 7, 61, 200, 32, kGroupBox),
        dialogItem(-1, "Button", "", 88, 138, 119, 32, kGroupBox),
    };
    return d;
}

}  // namespace

void RegisterUpgradeResources() {
    using skyglass::resources::Kind;
    using skyglass::resources::Program;
    auto& table = ResourceTable::instance();

    table.addDialog(IDD_ABOUTBOX, aboutBox());
    table.addDialog(IDD_UPGRADE_DIALOG, upgradeDialog());

    table.addString(AFX_IDS_APP_TITLE, "Flashwise");
    table.addString(IDS_ABOUTBOX, "&About Flashwise...");
    table.addString(IDP_SOCKETS_INIT_FAILED, "Windows sockets initialization failed.");

    const auto icon = skyglass::resources::find(Program::Flashwise, Kind::Icon,
                                                skyglass::resources::kProgramIcon);
    table.addIcon(IDR_MAINFRAME,
                  std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(icon.data()),
                                                icon.size()));

    VersionInfo version;
    // These numbers and the FileVersion and ProductVersion strings below are separate copies: a
    // new version has to be entered in both.
    const WORD file[4] = {2, 0, 2, 2};
    const WORD product[4] = {2, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        version.fileVersion[i] = file[i];
        version.productVersion[i] = product[i];
    }
    version.strings = {
        {"CompanyName", "Kovix"},
        {"FileDescription", "Wireless LAN F/W Upgrade Utility"},
        {"FileVersion", "2, 0, 2, 2"},
        {"InternalName", "Flashwise"},
        {"OriginalFilename", "Flashwise.EXE"},
        {"ProductName", "Flashwise Application"},
        {"ProductVersion", "2, 0, 0, 0"},
    };
    table.setVersion(std::move(version));
}
