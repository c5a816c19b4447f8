/*
 * Fills the About page from the driver's registry key, the main dialog's version and MAC queries,
 * and the program's own version and build date. OnInitDialog sets the labels, calls RefreshInfo
 * and starts the logo; ReloadForAdapter repeats the labels and RefreshInfo. RefreshInfo works in a
 * fixed order and stops at the first failed query, so fields filled earlier keep their new text.
 * The build date goes through a member and UpdateData, while the other fields are written straight
 * to their controls.
 */
#include "monitor/about_page.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "adapter/driver_codes.h"
#include "adapter/version_record.h"
#include "monitor/about_formats.h"
#include "monitor/animated_picture.h"
#include "monitor/build_date.h"
#include "monitor/globals.h"
#include "monitor/language_file.h"
#include "monitor/main_dialog.h"
#include "monitor/monitor_ids.h"
#include "platform/afx/cdc.h"
#include "platform/afx/data_exchange_functions.h"
#include "platform/afx/message_box.h"
#include "platform/win32/registry.h"
#include "resources/resources.h"

namespace {

// Buffers of the driver key's three texts, zero included.
constexpr DWORD kDeviceNameBuffer = 30;
constexpr DWORD kDeviceIdBuffer = 260;
constexpr DWORD kDateBuffer = 9;

// A string value as a buffer of `bufferSize` bytes holds it: its characters up to the
// first zero, at most bufferSize - 1 of them. nullopt when the value is missing or not a
// string, so that nothing unread reaches the screen.
std::optional<std::string> ReadString(HKEY key, const char* name, DWORD bufferSize) {
    DWORD type = 0;
    DWORD size = 0;
    // The first call asks only for type and size; the second fetches the data and checks the type
    // again, since the value can change in between. One that has grown fails there with
    // ERROR_MORE_DATA and gives nullopt.
    if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return std::nullopt;
    // The extra zero byte covers strings stored without a terminator and keeps the vector from
    // being empty at size 0.
    std::vector<BYTE> data(size + 1, 0);
    if (RegQueryValueExA(key, name, nullptr, &type, data.data(), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return std::nullopt;
    const char* chars = reinterpret_cast<const char*>(data.data());
    // With the date's buffer of 9, a stored "05032002xyz" is cut to "05032002".
    const std::size_t limit = std::min<std::size_t>(size, bufferSize - 1);
    return std::string(chars, ::strnlen(chars, limit));
}

CString VersionText(DWORD a, DWORD b, DWORD c, DWORD d) {
    CString text;
    text.Format("%d.%d.%d.%d", static_cast<int>(a), static_cast<int>(b), static_cast<int>(c),
                static_cast<int>(d));
    return text;
}

}  // namespace

CAboutPage::CAboutPage()
    : CMonitorPage(IDD_ABOUT_PAGE, PAGE_ABOUT), m_pszBuildDateText(ProgramBuildDateText()) {}

// The map is built once, on the first call, and chains to the base page's map for messages not
// listed here.
const MessageMap* CAboutPage::GetMessageMap() const {
    static const MessageMap map{CMonitorPage::GetMessageMap(),
                                {
                                    msgmap::onPaint(&CAboutPage::OnPaint),
                                }};
    return &map;
}

void CAboutPage::DoDataExchange(CDataExchange* dx) {
    CMonitorPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_ABOUT_LOGO, g_aboutLogo);
    DDX_Control(dx, IDC_ABOUT_DRV_VERSION_LABEL, m_lblDriverVersion);
    DDX_Control(dx, IDC_ABOUT_FW_VERSION_LABEL, m_lblFirmwareVersion);
    DDX_Control(dx, IDC_ABOUT_APP_VERSION_LABEL, m_lblAppVersion);
    DDX_Control(dx, IDC_ABOUT_DRV_VERSION, m_txtDriverVersion);
    DDX_Control(dx, IDC_ABOUT_FW_VERSION, m_txtFirmwareVersion);
    DDX_Control(dx, IDC_ABOUT_APP_VERSION, m_txtAppVersion);
    DDX_Control(dx, IDC_ABOUT_HW_REVISION, m_txtHwRevision);
    DDX_Control(dx, IDC_ABOUT_DEVICE_NAME, m_txtDeviceName);
    DDX_Control(dx, IDC_ABOUT_REG_DOMAIN, m_txtRegDomain);
    DDX_Control(dx, IDC_ABOUT_MAC, m_txtMacAddress);
    DDX_Control(dx, IDC_ABOUT_DRV_DATE, m_txtDriverDate);
    DDX_Text(dx, IDC_ABOUT_BUILD_DATE, m_strBuildDate);
}

BOOL CAboutPage::OnInitDialog() {
    CMonitorPage::OnInitDialog();
    InitLabels();
    if (RefreshInfo()) {
        ShowWindow(SW_SHOW);
    } else {
        AfxMessageBox(g_languageFile.GetUiText("FailedToGetVersionInfoErrorMessage",
                                               "Failed to get version information"),
                      MB_OK);
    }
    RestartLogo();
    // FALSE tells the dialog manager not to set the focus itself.
    return FALSE;
}

void CAboutPage::RestartLogo() {
    if (g_aboutLogo.LoadFromResource(skyglass::resources::kLogoGif, "GIF")) g_aboutLogo.Start();
}

void CAboutPage::InitLabels() {
    m_lblDriverVersion.SetWindowText(g_languageFile.GetUiText("DriverVer", "Driver Version :"));
    m_lblFirmwareVersion.SetWindowText(g_languageFile.GetUiText("FwVer", "Firmware Version :"));
    m_lblAppVersion.SetWindowText(g_languageFile.GetUiText("AppVer", "Version :"));
}

// A value that is missing leaves its field's text as it is, and a key that cannot be opened leaves
// all three fields alone.
void CAboutPage::ShowRegistryFacts() {
    CMainDialog& dialog = Dialog();
    if (!dialog.BuildDriverKeyPath()) return;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, dialog.m_szDriverKeyPath.c_str(), 0, KEY_ALL_ACCESS,
                      &key) != ERROR_SUCCESS)
        return;

    const auto name = ReadString(key, "DriverDesc", kDeviceNameBuffer);
    const auto id = ReadString(key, "MatchingDeviceId", kDeviceIdBuffer);
    const auto date = ReadString(key, "Date", kDateBuffer);
    // The three texts are copies, so the key can be closed before they are shown.
    RegCloseKey(key);

    if (name && !name->empty()) m_txtDeviceName.SetWindowText(name->c_str());
    if (id) {
        if (const auto revision = HardwareRevision(*id)) {
            CString text;
            text.Format("%s", revision->c_str());
            m_txtHwRevision.SetWindowText(text);
        }
    }
    if (date) {
        if (const auto shown = FormatDriverDate(*date)) m_txtDriverDate.SetWindowText(shown->c_str());
    }
}

// Returns TRUE only when both the version and the MAC address were read. OnInitDialog turns FALSE
// into a message box; ReloadForAdapter ignores the result.
BOOL CAboutPage::RefreshInfo() {
    CMainDialog& dialog = Dialog();
    ShowRegistryFacts();

    if (const auto domain = FindRegDomain(dialog.m_regDomain)) {
        CString text;
        text.Format("%s", domain->name);
        m_txtRegDomain.SetWindowText(text);
    }

    VersionRecord version;
    if (!dialog.QueryVersion(&version)) {
        // Stays hidden until the page is made again.
        ShowWindow(SW_HIDE);
        return FALSE;
    }
    m_txtDriverVersion.SetWindowText(version.FormatDriverVersion().c_str());
    m_txtFirmwareVersion.SetWindowText(version.FormatFirmwareVersion().c_str());
    m_txtAppVersion.SetWindowText(VersionText(kMonitorVersion[0], kMonitorVersion[1],
                                              kMonitorVersion[2], kMonitorVersion[3]));
    ShowWindow(SW_SHOW);

    BYTE mac[kMacAddressSize] = {};
    // The page is already visible here with the new version texts; on failure the MAC and
    // build-date fields stay as they were.
    if (!dialog.QueryMacAddress(mac)) return FALSE;
    m_txtMacAddress.SetWindowText(FormatMacAddress(mac).c_str());

    // FormatBuildDate takes a std::string, which must not be made from a null pointer.
    m_strBuildDate = FormatBuildDate(m_pszBuildDateText ? m_pszBuildDateText : "").c_str();
    UpdateData(FALSE);
    return TRUE;
}

// CPaintDC validates the update region; without it Windows would keep sending WM_PAINT. Its own
// block ends the painting before the logo is loaded and started again.
void CAboutPage::OnPaint() {
    { CPaintDC dc(this); }
    RestartLogo();
}

// Clears the member alone; the control follows only at the next UpdateData(FALSE).
void CAboutPage::ResetState() {
    m_strBuildDate.Empty();
}

void CAboutPage::ReloadForAdapter() {
    InitLabels();
    RefreshInfo();
}
