#pragma once
// CConfigPage: the Configuration tab. The user edits the network settings (mode, name,
// rate, channel) and the advanced ones (preamble, fragmentation and RTS/CTS
// thresholds). Edits stay in g_pendingConfig across page switches; the main dialog's
// Apply sends them as one DeviceConfigRecord and then writes the registry. Only the
// page's own OK (Enter on the page) sends something at once: the advanced settings.
//
// Contract with the main dialog (monitor_page.h):
// - OnLeavePage / TakeOverForApply: SaveToPending; never refused.
// - BuildConfigStepRecord: m_config with the pending fields copied in.
// - ReloadForAdapter: InitLabels, then LoadConfig(TRUE).
// A list with no entry selected keeps the record's value for that field (a channel the
// regulatory domain does not list, a rate or mode the driver reported out of range).

#include "adapter/device_config_record.h"
#include "monitor/monitor_page.h"
#include "platform/afx/cbutton.h"
#include "platform/afx/ccombobox.h"
#include "platform/afx/cedit.h"
#include "platform/afx/csliderctrl.h"
#include "platform/afx/cstatic.h"

class CDC;

// Controls of the Configuration page.
inline constexpr int IDC_CONFIG_FRAG_SLIDER = 1052;
inline constexpr int IDC_CONFIG_RTS_SLIDER = 1053;
inline constexpr int IDC_CONFIG_PREAMBLE_LABEL = 1054;
inline constexpr int IDC_CONFIG_RTS_LABEL = 1057;
inline constexpr int IDC_CONFIG_FRAG_LABEL = 1058;
inline constexpr int IDC_CONFIG_FRAG_VALUE = 1059;
inline constexpr int IDC_CONFIG_FRAG_ONOFF = 1060;
inline constexpr int IDC_CONFIG_RTS_VALUE = 1061;
inline constexpr int IDC_CONFIG_RTS_ONOFF = 1062;
inline constexpr int IDC_CONFIG_PREAMBLE = 1094;
inline constexpr int IDC_CONFIG_MODE = 1095;
inline constexpr int IDC_CONFIG_RATE = 1097;
inline constexpr int IDC_CONFIG_CHANNEL = 1098;
inline constexpr int IDC_CONFIG_SSID = 1100;

class CConfigPage : public CMonitorPage {
  public:
    CConfigPage();

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    const MessageMap* GetMessageMap() const override;
    // Enter on the page: sends m_config with the edited preamble and thresholds, then
    // writes those three to the registry. The network group and the pending state stay.
    void OnOK() override;
    // Escape on the page does nothing (the main dialog's Escape closes the dialog).
    void OnCancel() override {}

    void InitLabels();
    // fromDriver false: fills from the Status page's last record and the pending edits;
    // true: reads the record from the driver (another adapter was chosen). False when
    // that read failed (the lists and the name box are then empty).
    BOOL LoadConfig(BOOL fromDriver);
    // Copies the controls into g_pendingConfig. "ANY" (any case) as the name empties the
    // box and stands for an empty SSID.
    void SaveToPending();
    // The record the configuration step of Apply sends.
    void BuildApplyRecord(DeviceConfigRecord* out) const;

    void OnNetworkModeChange();
    void OnSettingChange();
    void OnThresholdDraw(UINT id, NMHDR* header, LRESULT* result);
    void OnThresholdScroll(UINT code, UINT position, CScrollBar* bar);
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);

    // Hooks of the main dialog.
    bool OnLeavePage(bool mayRefuse) override;
    bool TakeOverForApply() override;
    bool BuildConfigStepRecord(DeviceConfigRecord* config) override;
    void ReloadForAdapter() override;

    DeviceConfigRecord m_config;
    CString m_strDisabled;
    CString m_strEnabled;
    CString m_strSsid;
    // The members above as the page is made (ResetMonitorState).
    void ResetState();

    CComboBox m_cboMode;      // 1095
    CEdit m_editSsid;         // 1100
    CComboBox m_cboRate;      // 1097
    CComboBox m_cboChannel;   // 1098
    CComboBox m_cboPreamble;  // 1094
    CSliderCtrl m_sldFrag;    // 1052
    CSliderCtrl m_sldRts;     // 1053
    CStatic m_txtFragValue;   // 1059
    CStatic m_txtFragOnOff;   // 1060
    CStatic m_txtRtsValue;    // 1061
    CStatic m_txtRtsOnOff;    // 1062
    CStatic m_lblPreamble;    // 1054
    CStatic m_lblFrag;        // 1058
    CStatic m_lblRts;         // 1057

  private:
    // The record the page starts from: the Status page's last one, else the driver's.
    void TakeStatusRecord();
    void SetUpSliders(WORD frag, WORD rts);
    void ShowThreshold(CSliderCtrl& slider, CStatic& value, CStatic& onOff, int offPosition);
    void FillNetworkGroup(const DeviceConfigRecord& from, bool usePending);
    void ClearNetworkGroup();
    int SelectedOr(const CComboBox& list, int fallback) const;
};

// The one Configuration page of the program (globals.cpp).
extern CConfigPage g_configPage;
