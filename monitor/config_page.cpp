/*
 * Fills the network and advanced settings controls from a DeviceConfigRecord, keeps the user's
 * edits and hands them on for sending. LoadConfig picks the source, either the Status page's
 * record with the pending edits or a fresh driver read, and drives SetUpSliders and
 * FillNetworkGroup. On a page switch or Apply, SaveToPending copies the controls into
 * g_pendingConfig, and BuildConfigStepRecord lays those fields over m_config. m_config therefore
 * stays the base record, which also supplies the value for a list without a selection. OnOK is the
 * one path that bypasses g_pendingConfig and sends m_config directly.
 */
#include "monitor/config_page.h"

#include <cstdlib>
#include <iterator>

#include "adapter/driver_codes.h"
#include "monitor/globals.h"
#include "monitor/language_file.h"
#include "monitor/main_dialog.h"
#include "monitor/monitor_ids.h"
#include "platform/afx/cdc.h"
#include "platform/afx/data_exchange_functions.h"
#include "platform/afx/message_box.h"
#include "platform/gdi/gdi_objects.h"

namespace {

constexpr int kTickEvery = 100;
constexpr COLORREF kOnOffColour = RGB(0, 0, 255);

// One list entry: the key looked up in the language file and the English text passed along with
// it. The order of the tables below matters, because an entry's position is the value stored in
// the record: rate 2 selects "5.5 Mbps", and choosing that entry saves 2.
struct ListText {
    const char* key;
    const char* text;
};
constexpr ListText kModeTexts[] = {{"AdHoc", "802.11 Ad-Hoc"},
                                   {"Infrastructure", "Infrastructure"}};
constexpr ListText kRateTexts[] = {{"1Mbps", "1 Mbps"},
                                   {"2Mbps", "2 Mbps"},
                                   {"55Mbps", "5.5 Mbps"},
                                   {"11Mbps", "11 Mbps"},
                                   {"Auto", "Auto"}};
constexpr ListText kPreambleTexts[] = {{"Long", "Long"}, {"Short", "Short"}};

// Emptying the list first keeps a refill from doubling its entries. It also drops the selection,
// so callers set the current entry after this call, not before.
template <std::size_t N>
void FillList(CComboBox& list, const ListText (&texts)[N]) {
    list.ResetContent();
    for (const auto& t : texts) list.AddString(g_languageFile.GetUiText(t.key, t.text));
}

CString Number(int value) {
    CString text;
    text.Format("%d", value);
    return text;
}

}  // namespace

CConfigPage::CConfigPage() : CMonitorPage(IDD_CONFIG_PAGE, PAGE_CONFIG) {}

const MessageMap* CConfigPage::GetMessageMap() const {
    // Built once, on the first call, and chained to the base page's map. The custom-draw range
    // covers exactly the two sliders because their identifiers, 1052 and 1053, are adjacent.
    static const MessageMap map{
        CMonitorPage::GetMessageMap(),
        {
            msgmap::onCbnSelChange(IDC_CONFIG_MODE, &CConfigPage::OnNetworkModeChange),
            msgmap::onEnUpdate(IDC_CONFIG_SSID, &CConfigPage::OnSettingChange),
            msgmap::onCbnSelChange(IDC_CONFIG_RATE, &CConfigPage::OnSettingChange),
            msgmap::onCbnSelChange(IDC_CONFIG_CHANNEL, &CConfigPage::OnSettingChange),
            msgmap::onCbnSelChange(IDC_CONFIG_PREAMBLE, &CConfigPage::OnSettingChange),
            msgmap::onNotifyRange(NM_CUSTOMDRAW, IDC_CONFIG_FRAG_SLIDER, IDC_CONFIG_RTS_SLIDER,
                                  &CConfigPage::OnThresholdDraw),
            msgmap::onHScroll(&CConfigPage::OnThresholdScroll),
            msgmap::onCtlColor(&CConfigPage::OnCtlColor),
        }};
    return &map;
}

void CConfigPage::DoDataExchange(CDataExchange* dx) {
    CMonitorPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_CONFIG_MODE, m_cboMode);
    DDX_Control(dx, IDC_CONFIG_SSID, m_editSsid);
    DDX_Control(dx, IDC_CONFIG_RATE, m_cboRate);
    DDX_Control(dx, IDC_CONFIG_CHANNEL, m_cboChannel);
    DDX_Control(dx, IDC_CONFIG_PREAMBLE, m_cboPreamble);
    DDX_Control(dx, IDC_CONFIG_FRAG_SLIDER, m_sldFrag);
    DDX_Control(dx, IDC_CONFIG_RTS_SLIDER, m_sldRts);
    DDX_Control(dx, IDC_CONFIG_FRAG_VALUE, m_txtFragValue);
    DDX_Control(dx, IDC_CONFIG_FRAG_ONOFF, m_txtFragOnOff);
    DDX_Control(dx, IDC_CONFIG_RTS_VALUE, m_txtRtsValue);
    DDX_Control(dx, IDC_CONFIG_RTS_ONOFF, m_txtRtsOnOff);
    DDX_Control(dx, IDC_CONFIG_PREAMBLE_LABEL, m_lblPreamble);
    DDX_Control(dx, IDC_CONFIG_FRAG_LABEL, m_lblFrag);
    DDX_Control(dx, IDC_CONFIG_RTS_LABEL, m_lblRts);
    DDX_Text(dx, IDC_CONFIG_SSID, m_strSsid);
    // Belongs directly after the DDX_Text of the same control, since a failed check returns the
    // focus to the control exchanged last. When saving, a name that is too long makes UpdateData
    // fail, which OnOK tests.
    DDV_MaxChars(dx, m_strSsid, kSsidMax);
}

BOOL CConfigPage::OnInitDialog() {
    // The base writes the members to the controls (and limits the name box to 32).
    CMonitorPage::OnInitDialog();
    // Both words must be loaded before LoadConfig, because SetUpSliders writes m_strDisabled to
    // the controls.
    m_strDisabled = g_languageFile.GetUiText("Disabled", "(Disabled)");
    m_strEnabled = g_languageFile.GetUiText("Enabled", "(Enabled)");
    InitLabels();

    LoadConfig(FALSE);
    TakeStatusRecord();
    ShowWindow(SW_SHOW);

    // Filling the name box marked the settings changed; put back what the page switch had.
    Dialog().RestoreApplyAfterFill();
    return TRUE;
}

void CConfigPage::InitLabels() {
    m_lblPreamble.SetWindowText(g_languageFile.GetUiText("PreambleType", "Preamble Type :"));
    m_lblFrag.SetWindowText(g_languageFile.GetUiText("FragThresh", "Fragmentation Threshold :"));
    m_lblRts.SetWindowText(g_languageFile.GetUiText("RTSThresh", "RTS/CTS Threshold :"));
}

void CConfigPage::TakeStatusRecord() {
    CMonitorPage* status = Dialog().GetPage(PAGE_STATUS);
    if (status && status->LastConfigRecord(&m_config)) return;
    // No record read by the Status page in this run (the dialog opened on About): the
    // driver's own record, so the page never shows or sends a blank one.
    CMainDialog& dialog = Dialog();
    (void)dialog.QueryConfig(&m_config);
}

BOOL CConfigPage::LoadConfig(BOOL fromDriver) {
    if (fromDriver) {
        CMainDialog& dialog = Dialog();
        if (!dialog.QueryConfig(&m_config)) {
            // Returns before the sliders are touched, so after a failed read they keep their
            // positions while the lists and the name box are empty.
            ClearNetworkGroup();
            return FALSE;
        }
        SetUpSliders(m_config.GetFragThreshold(), m_config.GetRtsThreshold());
        // Another adapter: its own settings, not the edits made for the last one.
        m_strSsid = m_config.GetSsidText().c_str();
        FillNetworkGroup(m_config, false);
        // Writes m_strSsid to the name box, which is why that member was set first: otherwise the
        // name from an earlier exchange would replace the one FillNetworkGroup just showed.
        UpdateData(FALSE);
        ShowWindow(SW_SHOW);
        return TRUE;
    }

    TakeStatusRecord();
    // Read before the flag is set below. With the flag clear, the controls show the record itself;
    // once it is set, later loads show the edits that SaveToPending stored.
    const bool pending = g_bConfigLoaded != FALSE;
    SetUpSliders(pending ? g_pendingConfig.GetFragThreshold() : m_config.GetFragThreshold(),
                 pending ? g_pendingConfig.GetRtsThreshold() : m_config.GetRtsThreshold());
    FillNetworkGroup(m_config, pending);
    g_bConfigLoaded = TRUE;
    ShowWindow(SW_SHOW);
    return TRUE;
}

// The range is set before the position because a slider limits its position to its range. The
// number shown is read back from the slider, so it matches the thumb even when the record holds a
// value outside the range.
void CConfigPage::SetUpSliders(WORD frag, WORD rts) {
    m_sldFrag.SetRange(FRAG_THRESHOLD_MIN, FRAG_THRESHOLD_OFF, TRUE);
    m_sldFrag.SetPos(frag);
    m_txtFragValue.SetWindowText(Number(m_sldFrag.GetPos()));
    m_sldFrag.SetTicFreq(kTickEvery);
    if (m_config.GetFragThreshold() == FRAG_THRESHOLD_OFF)
        m_txtFragOnOff.SetWindowText(m_strDisabled);

    m_sldRts.SetRange(RTS_THRESHOLD_MIN, RTS_THRESHOLD_OFF, TRUE);
    m_sldRts.SetPos(rts);
    m_txtRtsValue.SetWindowText(Number(m_sldRts.GetPos()));
    m_sldRts.SetTicFreq(kTickEvery);
    if (m_config.GetRtsThreshold() == RTS_THRESHOLD_OFF) m_txtRtsOnOff.SetWindowText(m_strDisabled);
}

void CConfigPage::FillNetworkGroup(const DeviceConfigRecord& from, bool usePending) {
    const DeviceConfigRecord& chosen = usePending ? g_pendingConfig : from;

    FillList(m_cboPreamble, kPreambleTexts);
    m_cboPreamble.SetCurSel(chosen.GetPreamble());

    FillList(m_cboMode, kModeTexts);
    const BYTE mode = chosen.GetNetworkMode();
    m_cboMode.SetCurSel(mode);
    // The channel can be chosen only outside infrastructure mode. A mode that is neither of the
    // two leaves the box enabled or disabled as it was.
    if (mode == NETWORK_ADHOC || mode == NETWORK_INFRASTRUCTURE)
        m_cboChannel.EnableWindow(mode != NETWORK_INFRASTRUCTURE);

    m_cboChannel.ResetContent();
    const int wanted = chosen.GetChannel();
    // Channels are matched by number, not by position, as the list depends on the regulatory
    // domain. If the wanted channel is not in it, nothing is selected and SaveToPending keeps the
    // channel of m_config.
    for (int channel : ChannelsOfDomain(Dialog().m_regDomain)) {
        const int index = m_cboChannel.AddString(Number(channel));
        if (channel == wanted) m_cboChannel.SetCurSel(index);
    }

    // A pending name of length 0 does not count as an edit here: the box then shows the name from
    // the record.
    if (usePending && g_pendingConfig.GetSsidLength() != 0) {
        m_editSsid.SetWindowText(g_pendingConfig.GetSsidText().c_str());
    } else {
        m_editSsid.SetWindowText(from.GetSsidText().c_str());
    }

    FillList(m_cboRate, kRateTexts);
    m_cboRate.SetCurSel(chosen.GetRate());
}

void CConfigPage::ClearNetworkGroup() {
    m_cboMode.ResetContent();
    m_cboRate.ResetContent();
    m_cboChannel.ResetContent();
    m_cboPreamble.ResetContent();
    m_editSsid.SetWindowText("");
}

// GetCurSel gives -1 when nothing is selected. Cast to a BYTE that would become 255, so the
// record's own value is used instead.
int CConfigPage::SelectedOr(const CComboBox& list, int fallback) const {
    const int selected = list.GetCurSel();
    return selected >= 0 ? selected : fallback;
}

void CConfigPage::SaveToPending() {
    g_pendingConfig.SetPreamble(
        static_cast<BYTE>(SelectedOr(m_cboPreamble, m_config.GetPreamble())));
    g_pendingConfig.SetFragThreshold(static_cast<WORD>(m_sldFrag.GetPos()));
    g_pendingConfig.SetRtsThreshold(static_cast<WORD>(m_sldRts.GetPos()));
    g_pendingConfig.SetNetworkMode(
        static_cast<BYTE>(SelectedOr(m_cboMode, m_config.GetNetworkMode())));

    // No channel entry selected (the record's channel is not in the domain's list): the
    // record's channel stays.
    BYTE channel = m_config.GetChannel();
    // The number comes from the entry's text because its position is not the channel: in a list of
    // 10 and 11, choosing 11 gives position 1 but must store 11.
    if (const int selected = m_cboChannel.GetCurSel(); selected >= 0) {
        CString text;
        m_cboChannel.GetLBText(selected, text);
        channel = static_cast<BYTE>(std::atoi(text));
    }
    g_pendingConfig.SetChannel(channel);

    CString ssid;
    m_editSsid.GetWindowText(ssid);
    if (ssid.CompareNoCase("ANY") == 0) {
        m_editSsid.SetWindowText("");
        ssid.Empty();
    }
    g_pendingConfig.SetSsid(ssid.str());

    g_pendingConfig.SetRate(static_cast<BYTE>(SelectedOr(m_cboRate, m_config.GetRate())));
}

// Starts from the whole of m_config so that fields this page does not edit go out as they were
// read. The edits come from g_pendingConfig, not from the controls, so SaveToPending must have run
// first.
void CConfigPage::BuildApplyRecord(DeviceConfigRecord* out) const {
    *out = m_config;
    out->SetNetworkMode(g_pendingConfig.GetNetworkMode());
    out->SetChannel(g_pendingConfig.GetChannel());
    out->SetSsid(g_pendingConfig.GetSsid());
    out->SetRate(g_pendingConfig.GetRate());
    out->SetPreamble(g_pendingConfig.GetPreamble());
    out->SetFragThreshold(g_pendingConfig.GetFragThreshold());
    out->SetRtsThreshold(g_pendingConfig.GetRtsThreshold());
}

// Nothing is sent if the exchange fails, and the registry is written only after SendConfig
// succeeds. The base OnOK is not called, so Enter does not end the dialog.
void CConfigPage::OnOK() {
    if (!UpdateData(TRUE)) return;
    m_config.SetPreamble(static_cast<BYTE>(SelectedOr(m_cboPreamble, m_config.GetPreamble())));
    m_config.SetFragThreshold(static_cast<WORD>(m_sldFrag.GetPos()));
    m_config.SetRtsThreshold(static_cast<WORD>(m_sldRts.GetPos()));
    CMainDialog& dialog = Dialog();
    if (dialog.SendConfig(m_config)) {
        dialog.SaveAdvancedToRegistry(m_config);
    } else {
        AfxMessageBox(
            g_languageFile.GetUiText("FailedToSetErrorMessage", "Failed to set parameters"), MB_OK);
    }
}

// With no mode selected, GetCurSel gives -1, which differs from infrastructure, so the channel box
// is enabled.
void CConfigPage::OnNetworkModeChange() {
    Dialog().MarkSettingsModified();
    m_cboChannel.EnableWindow(m_cboMode.GetCurSel() != NETWORK_INFRASTRUCTURE);
}

void CConfigPage::OnSettingChange() {
    Dialog().MarkSettingsModified();
}

void CConfigPage::OnThresholdScroll(UINT code, UINT, CScrollBar*) {
    // The thumb let go (or a key on the slider released).
    if (code == TB_ENDTRACK) OnSettingChange();
}

void CConfigPage::ShowThreshold(CSliderCtrl& slider, CStatic& value, CStatic& onOff,
                                int offPosition) {
    const int position = slider.GetPos();
    value.SetWindowText(Number(position));
    onOff.SetWindowText(position == offPosition ? m_strDisabled : m_strEnabled);
}

// The sliders' drawing notifications keep the number and the on/off word current while the thumb
// moves; the settings are marked modified separately, in OnThresholdScroll. A slider whose member
// has no window yet is skipped.
void CConfigPage::OnThresholdDraw(UINT id, NMHDR*, LRESULT* result) {
    if (result) *result = CDRF_DODEFAULT;
    if (id == IDC_CONFIG_FRAG_SLIDER && m_sldFrag.GetSafeHwnd())
        ShowThreshold(m_sldFrag, m_txtFragValue, m_txtFragOnOff, FRAG_THRESHOLD_OFF);
    if (id == IDC_CONFIG_RTS_SLIDER && m_sldRts.GetSafeHwnd())
        ShowThreshold(m_sldRts, m_txtRtsValue, m_txtRtsOnOff, RTS_THRESHOLD_OFF);
}

HBRUSH CConfigPage::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
    const int id = wnd ? wnd->GetDlgCtrlID() : 0;
    if (id == IDC_CONFIG_FRAG_ONOFF || id == IDC_CONFIG_RTS_ONOFF) {
        dc->SetTextColor(kOnOffColour);
        dc->SetBkMode(TRANSPARENT);
        // The null brush leaves the dialog's background showing behind the blue text. It is a
        // stock object, so nobody has to delete it.
        return reinterpret_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    }
    return CMonitorPage::OnCtlColor(dc, wnd, ctlColor);
}

bool CConfigPage::OnLeavePage(bool) {
    SaveToPending();
    return true;
}

// Has to precede BuildConfigStepRecord in an Apply, since that step reads g_pendingConfig and
// would miss edits still only in the controls.
bool CConfigPage::TakeOverForApply() {
    SaveToPending();
    return true;
}

bool CConfigPage::BuildConfigStepRecord(DeviceConfigRecord* config) {
    if (!config) return false;
    BuildApplyRecord(config);
    return true;
}

// Leaves g_pendingConfig and g_bConfigLoaded alone. The two emptied words are loaded again by
// OnInitDialog.
void CConfigPage::ResetState() {
    m_config = DeviceConfigRecord{};
    m_strDisabled.Empty();
    m_strEnabled.Empty();
    m_strSsid.Empty();
}

void CConfigPage::ReloadForAdapter() {
    InitLabels();
    LoadConfig(TRUE);
}
