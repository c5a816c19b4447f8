#pragma once
// CAboutPage: the last tab of the main dialog. It shows facts about the current adapter
// and the program: the device name, hardware revision and driver date from the driver's
// registry key, the regional domain the main dialog read, the driver and firmware
// versions (VersionRecord), the MAC address, and the monitor's own version and build
// date. The main frame's poll refreshes it while it is the page shown.
//
// Contract:
// - RefreshInfo(): true when the version record and the MAC address were read and shown.
//   A version record that cannot be read hides the page window (until it is made again);
//   a MAC address that cannot be read leaves the build date as it stood.
// - A field the page cannot fill keeps what it shows (the template's "Static" at first):
//   the driver key missing; a "DriverDesc", "MatchingDeviceId" or "Date" that is missing,
//   not a string or too short for what the field shows; a domain or device identifier
//   the tables do not know. The page never shows bytes it did not read.
// - m_strBuildDate keeps its value between creations of the window.

#include "monitor/monitor_page.h"
#include "platform/afx/cstatic.h"
#include "platform/afx/cstring.h"

// Controls of the About page.
inline constexpr int IDC_ABOUT_DRV_VERSION_LABEL = 1063;
inline constexpr int IDC_ABOUT_FW_VERSION_LABEL = 1064;
inline constexpr int IDC_ABOUT_APP_VERSION_LABEL = 1065;
inline constexpr int IDC_ABOUT_DRV_VERSION = 1066;
inline constexpr int IDC_ABOUT_FW_VERSION = 1067;
inline constexpr int IDC_ABOUT_APP_VERSION = 1068;
inline constexpr int IDC_ABOUT_HW_REVISION = 1069;
inline constexpr int IDC_ABOUT_DEVICE_NAME = 1070;
inline constexpr int IDC_ABOUT_REG_DOMAIN = 1071;
inline constexpr int IDC_ABOUT_MAC = 1072;
inline constexpr int IDC_ABOUT_DRV_DATE = 1074;
inline constexpr int IDC_ABOUT_BUILD_DATE = 1093;
inline constexpr int IDC_ABOUT_LOGO = 1107;

// The monitor's own file version.
inline constexpr int kMonitorVersion[4] = {3, 1, 4, 8};

class CAboutPage : public CMonitorPage {
  public:
    CAboutPage();

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    const MessageMap* GetMessageMap() const override;
    // Enter: the framework's default (exchange the data, end the dialog: the page hides).
    // Escape does nothing.
    void OnCancel() override {}
    void OnPaint();

    // The labels of the driver version, firmware version and program version.
    void InitLabels();
    BOOL RefreshInfo();

    // Hooks of the main dialog and the poll.
    void OnPollRefresh() override { RefreshInfo(); }
    void ReloadForAdapter() override;

    CStatic m_lblDriverVersion;    // 1063
    CStatic m_lblFirmwareVersion;  // 1064
    CStatic m_lblAppVersion;       // 1065
    CStatic m_txtDriverVersion;    // 1066
    CStatic m_txtFirmwareVersion;  // 1067
    CStatic m_txtAppVersion;       // 1068
    CStatic m_txtHwRevision;       // 1069
    CStatic m_txtDeviceName;       // 1070
    CStatic m_txtRegDomain;        // 1071
    CStatic m_txtMacAddress;       // 1072
    CStatic m_txtDriverDate;       // 1074
    // The text of 1093, exchanged with the control.
    CString m_strBuildDate;
    // Where the build date comes from: the program's build-date text (tests give another).
    const char* m_pszBuildDateText;
    // m_strBuildDate as the page is made (ResetMonitorState); m_pszBuildDateText is the
    // program's for its whole run and stays.
    void ResetState();

  private:
    // The three facts of the driver's key; fields whose value cannot be used keep their text.
    void ShowRegistryFacts();
    void RestartLogo();
};

// The one About page of the program (globals.cpp).
extern CAboutPage g_aboutPage;
