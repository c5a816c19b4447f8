#include "monitor/status_page.h"

#include <cstdio>

#include "adapter/driver_codes.h"
#include "adapter/record_requests.h"
#include "monitor/animated_picture.h"
#include "monitor/globals.h"
#include "monitor/language_file.h"
#include "monitor/link_scale.h"
#include "monitor/main_dialog.h"
#include "monitor/monitor_ids.h"
#include "platform/afx/cdc.h"
#include "platform/afx/data_exchange_functions.h"
#include "platform/afx/message_box.h"
#include "resources/resources.h"

namespace {

constexpr const char* kNotAvailable = "N/A";
constexpr COLORREF kGreyBar = RGB(128, 128, 128);
// Bar position that fills a bar of any range the page gives (a scale is at most 255
// and the bars are clamped to their range).
constexpr int kFullBar = 100;
// A counter text this long means the driver's counters are reset.
constexpr int kCounterResetDigits = 9;

// Indexed by the record's rate byte: 0 gives "1 Mbps", 4 gives "Auto", and 5 or more leaves the
// field empty.
constexpr const char* kRateTexts[] = {"1 Mbps", "2 Mbps", "5.5 Mbps", "11 Mbps", "Auto"};
// Indexed by the encryption level of the WEP record, so level 2 shows "128 bit".
constexpr const char* kEncryptionTexts[] = {"Disable", "40 / 64 bit", "128 bit"};

// Indexed by the link state byte, so entries must keep their places. Entry 5 is null because
// FormatLinkState builds that text itself; states past the end give an empty text.
constexpr const char* kLinkStateTexts[] = {
    "Initializing...",
    "Scanning...",
    "Joining...",
    "Authenticating...",
    "Associating...",
    nullptr,  // 5: the network joined
    "Out Of Range...",
    "Disassociating...",
    "Diauthenticating...",
    "Reassociating...",
    "Joinning specific BSSID...",
    "Changing Configuration...",
    "Upgrading Firmware...",
};

struct ManagementText {
    DWORD code;
    const char* key;
    const char* text;
};
// Searched by code, so the order is free. Two authentication entries share one English text but
// have their own keys, so a language file can tell them apart.
constexpr ManagementText kManagementTexts[] = {
    {MGMT_UNSPECIFIED_FAILURE, "ErrorMessage_C80211_MGMT_SC_Unspecified",
     "Association Denied. Unspecified Error."},
    {MGMT_CAPABILITIES_UNSUPPORTED, "ErrorMessage_C80211_MGMT_SC_SupportCapabilities",
     "Association Denied. Check Capabilities."},
    {MGMT_REASSOCIATION_DENIED, "ErrorMessage_C80211_MGMT_SC_ReassDenied",
     "Re-Association Denied."},
    {MGMT_ASSOCIATION_DENIED, "ErrorMessage_C80211_MGMT_SC_AssDenied", "Association Denied."},
    {MGMT_AUTH_ALGORITHM_UNSUPPORTED, "ErrorMessage_C80211_MGMT_SC_AuthAlgNotSupported ",
     "Authentication Error. Check Encryption Settings"},
    {MGMT_AUTH_SEQUENCE_OUT_OF_ORDER, "ErrorMessage_C80211_MGMT_SC_AuthTransSeqNumError",
     "Authentication Error. Lost Sequence."},
    {MGMT_CHALLENGE_FAILURE, "ErrorMessage_C80211_MGMT_SC_AuthRejectChallenge",
     "Authentication Error. Check Encryption Settings"},
    {MGMT_AUTH_TIMEOUT, "ErrorMessage_C80211_MGMT_SC_AuthRejectTimeout",
     "Authentication Error. Timeout."},
    {MGMT_AP_FULL, "ErrorMessage_C80211_MGMT_SC_AssDeniedHandleAP",
     "Association Denied. Maximum Capacity."},
    {MGMT_BASIC_RATES_UNSUPPORTED, "ErrorMessage_C80211_MGMT_SC_AssDeniedBSSRate",
     "Association Denied. Check Supported Rates."},
    {MGMT_NETWORK_NEEDS_ENCRYPTION, "ErrorMessage_WEP_Required",
     "Enable Encryption to join this BSS"},
    {MGMT_NETWORK_REFUSES_ENCRYPTION, "ErrorMessage_WEP_Not_Required",
     "Disable Encryption to join this BSS"},
};

// A code missing from the table is shown in hexadecimal: 500 gives "Management Error (0x1F4)" when
// the English text is used. GetString passes Format the plain character pointer that %s needs.
CString ManagementStatusText(DWORD code) {
    for (const auto& entry : kManagementTexts)
        if (entry.code == code) return g_languageFile.GetUiText(entry.key, entry.text);
    CString text;
    text.Format("%s (0x%X)",
                g_languageFile.GetUiText("ErrorUnknown", "Management Error").GetString(),
                static_cast<unsigned>(code));
    return text;
}

// Reads six bytes with no length check, so the caller must pass a full hardware address.
CString MacText(const BYTE* mac) {
    CString text;
    text.Format("%02X-%02X-%02X-%02X-%02X-%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    return text;
}

CString PercentText(int percent) {
    CString text;
    text.Format("%d %%", percent);
    return text;
}

CString CounterText(DWORD counter) {
    CString text;
    text.Format("%u", static_cast<unsigned>(counter));
    return text;
}

// There is no null check: g_pMainDialog must be set before this page reads from the adapter.
CMainDialog& Dialog() {
    return *g_pMainDialog;
}

}  // namespace

CStatusPage::CStatusPage() : CMonitorPage(IDD_STATUS_PAGE, PAGE_STATUS) {}

const MessageMap* CStatusPage::GetMessageMap() const {
    static const MessageMap map{CMonitorPage::GetMessageMap(),
                                {
                                    msgmap::onPaint(&CStatusPage::OnPaint),
                                }};
    return &map;
}

void CStatusPage::DoDataExchange(CDataExchange* dx) {
    CMonitorPage::DoDataExchange(dx);
    // The logo is a global object rather than a member, and it is attached afresh to each new
    // window of this page.
    DDX_Control(dx, IDC_STATUS_LOGO, g_statusLogo);
    DDX_Control(dx, IDC_STATUS_LINK, m_editLinkState);
    DDX_Control(dx, IDC_STATUS_MODE, m_editNetworkMode);
    DDX_Control(dx, IDC_STATUS_CHANNEL, m_editChannel);
    DDX_Control(dx, IDC_STATUS_RATE, m_editTxRate);
    DDX_Control(dx, IDC_STATUS_ENCRYPTION, m_editEncryption);
    DDX_Control(dx, IDC_STATUS_LINK_LABEL, m_lblLinkState);
    DDX_Control(dx, IDC_STATUS_MODE_LABEL, m_lblNetworkMode);
    DDX_Control(dx, IDC_STATUS_CHANNEL_LABEL, m_lblChannel);
    DDX_Control(dx, IDC_STATUS_RATE_LABEL, m_lblTxRate);
    DDX_Control(dx, IDC_STATUS_SIGNAL_LABEL, m_lblSignal);
    DDX_Control(dx, IDC_STATUS_QUALITY_LABEL, m_lblQuality);
    DDX_Control(dx, IDC_STATUS_SENT, m_txtSent);
    DDX_Control(dx, IDC_STATUS_RECEIVED, m_txtReceived);
    DDX_Control(dx, IDC_STATUS_SIGNAL_TEXT, m_txtSignal);
    DDX_Control(dx, IDC_STATUS_QUALITY_TEXT, m_txtQuality);
    DDX_Control(dx, IDC_STATUS_SIGNAL_BAR, m_barSignal);
    DDX_Control(dx, IDC_STATUS_QUALITY_BAR, m_barQuality);
}

BOOL CStatusPage::OnInitDialog() {
    // The base call comes first because it attaches the control members through DoDataExchange,
    // and InitLabels writes to them.
    CMonitorPage::OnInitDialog();
    InitLabels();
    const CString failed = g_languageFile.GetUiText("FailedToGetConfigurationErrorMessage ",
                                                    "Failed to get configuration");
    // On failure the page is not shown and the logo is not started; the user sees only the
    // message.
    if (!RefreshStatus()) {
        AfxMessageBox(failed, MB_OK);
        return TRUE;
    }
    ShowWindow(SW_SHOW);
    RestartLogo();
    // FALSE tells the dialog manager not to move the keyboard focus to the page's first control.
    return FALSE;
}

void CStatusPage::RestartLogo() {
    // Loads the picture again each time and starts it only when the load succeeded.
    if (g_statusLogo.LoadFromResource(skyglass::resources::kLogoGif, "GIF")) g_statusLogo.Start();
}

void CStatusPage::InitLabels() {
    CMainDialog& dialog = Dialog();
    BYTE radio = 0;
    // A failed read keeps the radio type of the last good one, and both scales below are then
    // chosen by it.
    if (QueryByte(dialog.m_channel, dialog.m_pCurAdapter, OID_PRIV_RADIO_TYPE, &radio))
        m_radioType = radio;

    m_lblNetworkMode.SetWindowText(g_languageFile.GetUiText("OperatingMode", "Network Mode :"));
    m_lblChannel.SetWindowText(g_languageFile.GetUiText("Channel", "Channel :"));
    m_lblTxRate.SetWindowText(g_languageFile.GetUiText("TxRate", "Transmit Rate :"));
    m_lblLinkState.SetWindowText(g_languageFile.GetUiText("Status", "Connected to :"));
    m_lblSignal.SetWindowText(g_languageFile.GetUiText("SignalStrength", "Signal Strength :"));
    m_lblQuality.SetWindowText(g_languageFile.GetUiText("LinkQuality", "Link Quality :"));

    m_maxRssi = SignalScaleFor(g_languageFile, m_radioType);
    // The range goes in before the position, and position and text are emptied so that no value
    // measured on another adapter's scale stays visible.
    m_barSignal.SetRange(0, m_maxRssi);
    m_barSignal.SetStep(1);
    m_barSignal.SetPos(0);
    m_txtSignal.SetWindowText("");

    m_maxLinkQuality = LinkQualityScaleFor(g_languageFile, m_radioType);
    m_txtQuality.SetWindowText("");
    if (!IsRfmdRadio(m_radioType)) m_barQuality.ShowWindow(SW_SHOW);
    m_barQuality.SetRange(0, m_maxLinkQuality);
    m_barQuality.SetStep(1);
    m_barQuality.SetPos(0);
}

// Only the link text, signal and quality are emptied; mode, channel, rate, encryption and the
// counters keep their last texts.
void CStatusPage::ClearLinkFields() {
    m_editLinkState.SetWindowText("");
    m_barSignal.SetPos(0);
    m_txtSignal.SetWindowText("");
    m_barQuality.SetPos(0);
    m_txtQuality.SetWindowText("");
}

// The two failures differ: without a configuration the link fields are emptied, while without a
// WEP record the fields stay as they were. Both return FALSE.
BOOL CStatusPage::RefreshStatus() {
    CMainDialog& dialog = Dialog();
    if (!QueryConfig(dialog.m_channel, dialog.m_pCurAdapter, &m_config)) {
        ClearLinkFields();
        return FALSE;
    }
    // Set before the WEP read, so LastConfigRecord can hand out the configuration even when that
    // read fails.
    m_bConfigRead = true;
    // QueryWep accepts only a level of 0 to 2, and leaves m_wep as it was otherwise.
    if (!QueryWep(dialog.m_channel, dialog.m_pCurAdapter, &m_wep)) return FALSE;

    CString link;
    FormatLinkState(link, m_config);
    m_editLinkState.SetWindowText(link);
    ShowSignal();
    ShowLinkQuality();
    ShowCounters();
    ShowConfigurationFields();
    return TRUE;
}

// There are three cases: not connected gives an empty bar, ad-hoc a full grey bar, both with
// "N/A", and the rest a measured percentage. With a scale of 50, a raw 35 shows 70 %.
void CStatusPage::ShowSignal() {
    const bool connected = m_config.GetLinkState() == LINK_CONNECTED;
    if (!connected) {
        m_barSignal.SetPos(0);
        m_txtSignal.SetWindowText(kNotAvailable);
    } else if (m_config.GetNetworkMode() == NETWORK_ADHOC) {
        m_barSignal.SetPos(kFullBar);
        m_barSignal.SetBarColor(kGreyBar);
        m_txtSignal.SetWindowText(kNotAvailable);
    } else {
        BYTE signal = m_config.GetSignal();
        // The raw value may lie above the scale; the bar's range holds it, while the text needs
        // the clamp on the next line to stay within 100 %.
        m_barSignal.SetPos(signal);
        if (signal > m_maxRssi) signal = m_maxRssi;
        // Stores the clamped value, so a caller of LastConfigRecord never gets a signal above the
        // scale after a full refresh.
        m_config.SetSignal(signal);
        m_txtSignal.SetWindowText(PercentText(signal * 100 / m_maxRssi));
    }
}

// For radios that don't report a percentage, the raw value is turned round. With a scale of 60, a
// raw 15 becomes 45 and shows 75 %, and a raw 80 is cut to 60, becomes 0 and shows 0 %.
void CStatusPage::ShowLinkQuality() {
    const bool connected = m_config.GetLinkState() == LINK_CONNECTED;
    const BYTE mode = m_config.GetNetworkMode();
    if (connected && mode == NETWORK_INFRASTRUCTURE) {
        BYTE quality = m_config.GetLinkQuality();
        if (IsRfmdRadio(m_radioType)) {
            // These radios report quality as a percentage already.
            m_txtQuality.SetWindowText(PercentText(quality));
        } else {
            if (quality > m_maxLinkQuality) quality = m_maxLinkQuality;
            // A low raw value is good quality.
            quality = static_cast<BYTE>(m_maxLinkQuality - quality);
            // The turned value replaces the raw one in m_config, so this method may run only once
            // for each configuration read. A second run would turn 45 back into 15 and show 25 %.
            m_config.SetLinkQuality(quality);
            m_txtQuality.SetWindowText(PercentText(quality * 100 / m_maxLinkQuality));
        }
        // Both kinds of radio end here, so the bar gets either the reported percentage or the
        // turned value.
        m_barQuality.SetPos(quality);
    } else if (connected && mode == NETWORK_ADHOC) {
        m_barQuality.SetPos(kFullBar);
        m_barQuality.SetBarColor(kGreyBar);
        m_txtQuality.SetWindowText(kNotAvailable);
    } else {
        m_barQuality.SetPos(0);
        m_txtQuality.SetWindowText(kNotAvailable);
    }
}

void CStatusPage::ShowCounters() {
    CMainDialog& dialog = Dialog();
    // A failed read hides the whole page, but RefreshStatus still goes on to fill the
    // configuration fields.
    if (!QueryStatistics(dialog.m_channel, dialog.m_pCurAdapter, &m_stats)) {
        // Stays hidden until the page is made again.
        ShowWindow(SW_HIDE);
        return;
    }
    CString sent = CounterText(m_stats.GetDataFramesSent());
    CString received = CounterText(m_stats.GetDataFramesReceived());
    // One long counter is enough to reset both. 99999999 has eight digits and is kept; 100000000
    // has nine and triggers the reset.
    if (sent.GetLength() >= kCounterResetDigits || received.GetLength() >= kCounterResetDigits) {
        // Sends the same reset as the page's OK command; the statistics are then read again so
        // that the fields show the driver's new counts.
        OnOK();
        (void)QueryStatistics(dialog.m_channel, dialog.m_pCurAdapter, &m_stats);
        sent = CounterText(m_stats.GetDataFramesSent());
        received = CounterText(m_stats.GetDataFramesReceived());
    }
    m_txtSent.SetWindowText(sent);
    m_txtReceived.SetWindowText(received);
}

void CStatusPage::ShowConfigurationFields() {
    switch (m_config.GetNetworkMode()) {
        case NETWORK_ADHOC:
            m_editNetworkMode.SetWindowText(g_languageFile.GetUiText("AdHoc", "802.11 Ad-Hoc"));
            break;
        case NETWORK_INFRASTRUCTURE:
            m_editNetworkMode.SetWindowText(
                g_languageFile.GetUiText("Infrastructure", "Infrastructure"));
            break;
        default:
            // A mode the driver does not document: nothing to name.
            m_editNetworkMode.SetWindowText("");
            break;
    }

    const BYTE channel = m_config.GetChannel();
    CString channelText;
    // A channel outside 1 to 14, such as 0, leaves the text empty.
    if (channel >= 1 && channel <= 14) channelText.Format("%d", channel);
    m_editChannel.SetWindowText(channelText);

    const BYTE rate = m_config.GetRate();
    m_editTxRate.SetWindowText(rate < std::size(kRateTexts) ? kRateTexts[rate] : "");

    const BYTE level = m_wep.GetEncryptionLevel();
    m_editEncryption.SetWindowText(level < std::size(kEncryptionTexts) ? kEncryptionTexts[level]
                                                                       : "");
}

// Returns TRUE only for a joined network, whose text is the SSID and the access point's address.
// It works from its arguments alone, so it can format a record other than m_config. A state with
// no text leaves `text` empty.
BOOL CStatusPage::FormatLinkState(CString& text, const DeviceConfigRecord& config) {
    const BYTE state = config.GetLinkState();
    text = "";
    switch (state) {
        case LINK_CONNECTED:
            // GetSsidText reads no further than the 32-byte field, whatever byte 34 says.
            text.Format("%s : %s", config.GetSsidText().c_str(),
                        MacText(config.GetBssid()).GetString());
            return TRUE;
        case LINK_JOIN_BSSID_FAILED:
            text.Format("Failed to join %s in Channel %d", MacText(config.GetBssid()).GetString(),
                        config.GetChannel());
            break;
        case LINK_RESETTING:
        case LINK_RESETTING_2:
            text = "Resetting...";
            break;
        case LINK_MANAGEMENT_ERROR:
            text = ManagementStatusText(config.GetManagementStatus());
            break;
        default:
            // The size check must come before the lookup, and the null check keeps the table's
            // empty entry from being assigned.
            if (state < std::size(kLinkStateTexts) && kLinkStateTexts[state])
                text = kLinkStateTexts[state];
            break;
    }
    return FALSE;
}

void CStatusPage::ResetStatistics() {
    CMainDialog& dialog = Dialog();
    if (!SendCommand(dialog.m_channel, dialog.m_pCurAdapter, OID_PRIV_RESET_STATISTICS))
        AfxMessageBox(g_languageFile.GetUiText("FailedToResetStatisticsErrorMessage",
                                               "Failed to reset statistics"),
                      MB_OK);
}

// Doesn't call the base method, which would end the dialog, so the page stays open after a reset.
void CStatusPage::OnOK() {
    ResetStatistics();
}

// Also stays open, and reads the status again. A failed read shows no message here, unlike in
// OnInitDialog.
void CStatusPage::OnCancel() {
    RefreshStatus();
}

// Creating and destroying the CPaintDC marks the window as painted; without it Windows would send
// the paint message again and again. The inner braces end the painting before the logo restarts.
void CStatusPage::OnPaint() {
    { CPaintDC dc(this); }
    RestartLogo();
}

// InitLabels goes first because the new adapter may have another radio type, and so other scales.
void CStatusPage::ReloadForAdapter() {
    InitLabels();
    RefreshStatus();
}

// Returns false until a configuration has been read once, and for a null pointer. A later failed
// read doesn't clear the flag.
bool CStatusPage::LastConfigRecord(DeviceConfigRecord* config) const {
    if (!m_bConfigRead || !config) return false;
    *config = m_config;
    return true;
}
