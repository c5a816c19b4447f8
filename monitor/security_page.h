#pragma once
// CSecurityPage: the Security tab. It shows and edits the WEP settings (encryption on or
// off, key length, four keys, the default key). Stored keys are never shown: a key box
// holding exactly the 10- or 26-character mask of asterisks stands for the key kept in
// the driver's parameter key. Typed keys are checked when the page is left and before
// Apply; Apply's WEP step resolves masks from the registry and sends the record.
//
// Contract with the main dialog (monitor_page.h):
// - OnLeavePage(true): ValidateKeys with its messages; on success SavedSecurityState and
//   the key texts into g_strWepKey. OnLeavePage(false) checks quietly and keeps only a
//   state that passes.
// - TakeOverForApply: ValidateKeys, then SavedSecurityState (not the key texts).
// - BuildWepStepRecord: the WEP step's record, keys resolved into g_strWepKey.
// - ReloadForAdapter: InitLabels, then LoadWepInfo.
// The key boxes are marked secret for the console view (their texts are shown there by
// length only); what they show on the screen is unchanged.

#include <string>

#include "adapter/wep_record.h"
#include "monitor/monitor_page.h"
#include "platform/afx/cbutton.h"
#include "platform/afx/ccombobox.h"
#include "platform/afx/cedit.h"
#include "platform/afx/cstatic.h"

// Controls of the Security page.
inline constexpr int IDC_SEC_KEY1 = 1035;
inline constexpr int IDC_SEC_KEY2 = 1036;
inline constexpr int IDC_SEC_KEY3 = 1037;
inline constexpr int IDC_SEC_KEY4 = 1038;
inline constexpr int IDC_SEC_KEY1_LABEL = 1039;
inline constexpr int IDC_SEC_KEY2_LABEL = 1040;
inline constexpr int IDC_SEC_KEY3_LABEL = 1041;
inline constexpr int IDC_SEC_KEY4_LABEL = 1042;
inline constexpr int IDC_SEC_DEFAULT_KEY_LIST = 1043;
inline constexpr int IDC_SEC_DEFAULT_KEY_LABEL = 1044;
inline constexpr int IDC_SEC_WEP_MODE_LABEL = 1045;
inline constexpr int IDC_SEC_WEP_MODE = 1046;
inline constexpr int IDC_SEC_AUTH_LABEL = 1047;
inline constexpr int IDC_SEC_AUTH = 1048;
inline constexpr int IDC_SEC_KEY_LENGTH_LABEL = 1049;
inline constexpr int IDC_SEC_RADIO2 = 1051;
inline constexpr int IDC_SEC_RADIO4 = 1052;
inline constexpr int IDC_SEC_RADIO3 = 1063;
inline constexpr int IDC_SEC_KEY_LENGTH = 1081;
inline constexpr int IDC_SEC_RADIO1 = 1098;
inline constexpr int IDC_SEC_ENABLE = 1099;

inline constexpr const char* kWepMask10 = "**********";
inline constexpr const char* kWepMask26 = "**************************";

// The default key text of a length (level 1: 10 digits, level 2: 26), used where the
// registry holds no usable key. It comes from the language file's keys "DefaultWepKey64"
// and "DefaultWepKey128"; a value that is not exactly that many hexadecimal digits is
// ignored for the built-in text.
CString DefaultWepKeyText(BYTE level);

class CSecurityPage : public CMonitorPage {
  public:
    CSecurityPage();

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    const MessageMap* GetMessageMap() const override;
    // Escape inside the page neither closes nor hides it.
    void OnCancel() override {}

    void InitLabels();
    void FillKeyLengthList();
    BOOL LoadWepInfo();
    void ShowKeyTexts(bool firstLoad, BYTE level);
    void OnEnableEncryption();
    void OnKeyLengthChange();
    void OnDefaultKeyRadio(UINT id);
    void OnKeyTextChange(UINT id);
    void OnKeyTextUpdate(UINT id);
    // The check of m_strKey as last read. With `report` a failure focuses the box at
    // fault with its selection and shows the message; without, it only answers.
    bool ValidateKeys(bool report = true);
    // Keeps SavedSecurityState in the main dialog from the controls.
    void SaveSecurityState();
    // Fills the first 5 (level 1) or 13 (level 2) bytes of `field` from the digit pairs of
    // `text`; a pair is read up to its first non-hexadecimal character, an empty pair is 0.
    static void KeyTextToBytes(const CString& text, BYTE level, BYTE* field);

    // Hooks of the main dialog.
    bool OnLeavePage(bool mayRefuse) override;
    bool TakeOverForApply() override;
    bool BuildWepStepRecord(WepRecord* wep) override;
    void ReloadForAdapter() override;

    CString m_strKey[kWepKeyCount];
    int m_bEnable = 0;
    WepRecord m_wepRecord;
    BYTE m_radioType = 0;
    int m_nDefaultKey = 0;
    // The level the page was loaded with (the record's, or the saved one on a later load):
    // kept when the key length list has no entry for it (a 128-bit record on an adapter
    // whose list offers only 40/64 bits), so Apply never turns encryption off unasked.
    BYTE m_nLoadedLevel = 0;
    // The WEP record was read when the page was last loaded; a page without it takes no
    // part in leaving or Apply.
    bool m_bRecordRead = false;

    CButton m_chkEnable;             // 1099
    CComboBox m_cboAuthType;         // 1048
    CComboBox m_cboKeyLength;        // 1081
    CButton m_radKey[kWepKeyCount];  // 1098, 1051, 1063, 1052
    CEdit m_editKey[kWepKeyCount];   // 1035 to 1038
    CComboBox m_cboDefaultKey;       // 1043
    CComboBox m_cboWepMode;          // 1046
    CStatic m_lblKey[kWepKeyCount];  // 1039 to 1042
    CStatic m_lblDefaultKey;         // 1044
    CStatic m_lblWepMode;            // 1045
    CStatic m_lblAuthType;           // 1047
    CStatic m_lblKeyLength;          // 1049

  private:
    // Check box, radio buttons, key boxes and lists for `level` with default key `index`.
    void ShowLevel(BYTE level, BYTE index);
    void EnableKeyControls(BOOL enable);
    void EnableRadios(BOOL enable);
    // Digits a key must have now: by the key length list, else by the loaded level (0:
    // no check).
    int RequiredKeyDigits() const;
    void FailAt(int k, int start, int end, const char* key, const char* text, bool report);
};

// The one Security page of the program (globals.cpp).
extern CSecurityPage g_securityPage;
