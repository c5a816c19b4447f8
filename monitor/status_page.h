#pragma once
// CStatusPage: the first tab of the main dialog. It only reads: the link state in words,
// network mode, channel, transmit rate, encryption, signal strength and link quality as
// bars with percentages, and the data frame counters, all from the driver's records read
// through the main dialog's channel for its current adapter. The main frame's poll
// refreshes it while it is the page shown; it has no timer of its own.
//
// Contract:
// - RefreshStatus(): true when every field was brought up to date; false when the
//   configuration record cannot be read (the link and bar fields are cleared) or the WEP
//   record cannot be read or names a level other than 0 to 2 (nothing changes). A
//   statistics record that cannot be read hides the page window and the refresh goes on.
// - m_config is the last configuration record read, with the clamped signal strength and
//   (radios other than IsRfmdRadio's) the converted link quality written back; Apply may
//   send it (LastConfigRecord).
// - FormatLinkState() fills the connection text of a record; true only for link state 5.

#include "adapter/device_config_record.h"
#include "adapter/statistics_record.h"
#include "adapter/wep_record.h"
#include "monitor/monitor_page.h"
#include "platform/afx/cedit.h"
#include "platform/afx/cprogressctrl.h"
#include "platform/afx/cstatic.h"

// Controls of the Status page.
inline constexpr int IDC_STATUS_LINK = 1003;
inline constexpr int IDC_STATUS_MODE_LABEL = 1013;
inline constexpr int IDC_STATUS_CHANNEL_LABEL = 1014;
inline constexpr int IDC_STATUS_RATE_LABEL = 1016;
inline constexpr int IDC_STATUS_SIGNAL_LABEL = 1020;
inline constexpr int IDC_STATUS_SIGNAL_BAR = 1021;
inline constexpr int IDC_STATUS_LINK_LABEL = 1022;
inline constexpr int IDC_STATUS_QUALITY_LABEL = 1023;
inline constexpr int IDC_STATUS_QUALITY_BAR = 1028;
inline constexpr int IDC_STATUS_SIGNAL_TEXT = 1031;
inline constexpr int IDC_STATUS_QUALITY_TEXT = 1032;
inline constexpr int IDC_STATUS_RATE = 1083;
inline constexpr int IDC_STATUS_RECEIVED_LABEL = 1086;
inline constexpr int IDC_STATUS_SENT = 1087;
inline constexpr int IDC_STATUS_RECEIVED = 1088;
inline constexpr int IDC_STATUS_SENT_LABEL = 1089;
inline constexpr int IDC_STATUS_MODE = 1094;
inline constexpr int IDC_STATUS_CHANNEL = 1095;
inline constexpr int IDC_STATUS_ENCRYPTION = 1101;
inline constexpr int IDC_STATUS_LOGO = 1106;

class CStatusPage : public CMonitorPage {
  public:
    CStatusPage();

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    const MessageMap* GetMessageMap() const override;
    // Enter within the page: the driver's frame counters are reset (ResetStatistics).
    void OnOK() override;
    // Escape within the page: refreshes at once; the page stays.
    void OnCancel() override;
    void OnPaint();

    // Texts, scales and bars; the radio type is read again (a failed read keeps the last).
    void InitLabels();
    BOOL RefreshStatus();
    // Query OID_PRIV_RESET_STATISTICS; a refusal shows "Failed to reset statistics".
    void ResetStatistics();
    static BOOL FormatLinkState(CString& text, const DeviceConfigRecord& config);

    // Hooks of the main dialog and the poll.
    void OnPollRefresh() override { RefreshStatus(); }
    void ReloadForAdapter() override;
    bool LastConfigRecord(DeviceConfigRecord* config) const override;

    DeviceConfigRecord m_config;
    WepRecord m_wep;
    StatisticsRecord m_stats;
    BYTE m_maxRssi = 0;
    BYTE m_maxLinkQuality = 0;
    BYTE m_radioType = 0;
    // m_config holds a record read from the driver in this run.
    bool m_bConfigRead = false;
    // The members above as the page is made (ResetMonitorState).
    void ResetState();

    CEdit m_editLinkState;       // 1003
    CEdit m_editNetworkMode;     // 1094
    CEdit m_editChannel;         // 1095
    CEdit m_editTxRate;          // 1083
    CEdit m_editEncryption;      // 1101
    CStatic m_lblLinkState;      // 1022
    CStatic m_lblNetworkMode;    // 1013
    CStatic m_lblChannel;        // 1014
    CStatic m_lblTxRate;         // 1016
    CStatic m_lblSignal;         // 1020
    CStatic m_lblQuality;        // 1023
    CStatic m_txtSent;           // 1087
    CStatic m_txtReceived;       // 1088
    CStatic m_txtSignal;         // 1031
    CStatic m_txtQuality;        // 1032
    CProgressCtrl m_barSignal;   // 1021
    CProgressCtrl m_barQuality;  // 1028

  private:
    void ClearLinkFields();
    void ShowSignal();
    void ShowLinkQuality();
    void ShowCounters();
    void ShowConfigurationFields();
    void RestartLogo();
};

// The one Status page of the program (globals.cpp).
extern CStatusPage g_statusPage;
