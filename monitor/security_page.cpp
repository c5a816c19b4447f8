#include "monitor/security_page.h"

#include <algorithm>
#include <cctype>

#include "adapter/driver_codes.h"
#include "adapter/driver_parameters.h"
#include "adapter/record_requests.h"
#include "monitor/globals.h"
#include "monitor/language_file.h"
#include "monitor/main_dialog.h"
#include "monitor/monitor_ids.h"
#include "platform/afx/data_exchange_functions.h"
#include "platform/afx/message_box.h"

namespace {

// The three identifier tables run in parallel: entry k of each belongs to key k, which is also the
// index into m_strKey and g_strWepKey.
constexpr int kRadioIds[kWepKeyCount] = {IDC_SEC_RADIO1, IDC_SEC_RADIO2, IDC_SEC_RADIO3,
                                         IDC_SEC_RADIO4};
constexpr int kKeyIds[kWepKeyCount] = {IDC_SEC_KEY1, IDC_SEC_KEY2, IDC_SEC_KEY3, IDC_SEC_KEY4};
constexpr int kKeyLabelIds[kWepKeyCount] = {IDC_SEC_KEY1_LABEL, IDC_SEC_KEY2_LABEL,
                                            IDC_SEC_KEY3_LABEL, IDC_SEC_KEY4_LABEL};
// Key lengths in hex digits, two to a byte: 10 digits make 5 bytes (40 secret bits) and 26 make 13
// bytes (104 bits). The names use the nominal sizes, which count the 24-bit initialisation vector
// too.
constexpr int kDigits64 = 10;
constexpr int kDigits128 = 26;
// Every DDX_Text of a key box allows this many characters.
constexpr int kKeyBoxMaxChars = 26;

constexpr const char* kBuiltInKey64 = "3A9C5E7B1D";
constexpr const char* kBuiltInKey128 = "B4E2C7A9D1F38E6B2C5A7D9E1F";

// Dereferences the pointer unchecked, so the page's handlers may run only while the main dialog
// object exists.
CMainDialog& Dialog() {
    return *g_pMainDialog;
}

// The cast matters: std::isxdigit is undefined for negative values, which a plain char above 127
// can give.
bool IsHexDigit(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// True for the mask of either length. A masked box means the user has not retyped the key, so
// BuildWepStepRecord fetches the stored one.
bool IsMask(const CString& text) {
    return text == kWepMask10 || text == kWepMask26;
}

// The radio types whose adapters take 128-bit keys.
bool Offers128Bit(BYTE radioType) {
    switch (radioType) {
        case 2:
        case 3:
        case 11:
        case 12:
        case 13:
        case 21:
        case 22:
            return true;
        // For an unlisted type FillKeyLengthList offers the 64-bit entry alone, so the list can
        // lack the level the driver reports; m_nLoadedLevel covers that case.
        default:
            return false;
    }
}

// Value names count from one while the code counts from zero: "WEP64_KEY_" with k = 0 gives
// "WEP64_KEY_1".
std::string KeyValueName(const char* prefix, int k) {
    return prefix + std::to_string(k + 1);
}

}  // namespace

// Picks the text used when no stored key is available. A text from the language file counts only
// if it has exactly the digits of the level and all are hexadecimal; nine digits for a 64-bit key,
// for instance, lead to the built-in text. Any level other than ENCRYPTION_128 is treated as
// 64-bit.
CString DefaultWepKeyText(BYTE level) {
    const bool long_ = level == ENCRYPTION_128;
    const CString configured = long_ ? g_languageFile.GetUiText("DefaultWepKey128", kBuiltInKey128)
                                     : g_languageFile.GetUiText("DefaultWepKey64", kBuiltInKey64);
    const int digits = long_ ? kDigits128 : kDigits64;
    const std::string& text = configured.str();
    if (static_cast<int>(text.size()) == digits &&
        std::all_of(text.begin(), text.end(), IsHexDigit))
        return configured;
    return long_ ? kBuiltInKey128 : kBuiltInKey64;
}

CSecurityPage::CSecurityPage() : CMonitorPage(IDD_SECURITY_PAGE, PAGE_SECURITY) {}

// Each radio has a range of one identifier, so the four numbers need not be consecutive. The key
// boxes share one range, and OnKeyTextChange subtracts IDC_SEC_KEY1 to get the index, so theirs
// must be consecutive and in key order. An edit control sends EN_UPDATE before EN_CHANGE, so a
// change is marked before its text is cleaned.
const MessageMap* CSecurityPage::GetMessageMap() const {
    static const MessageMap map{
        CMonitorPage::GetMessageMap(),
        {
            msgmap::onBnClicked(IDC_SEC_ENABLE, &CSecurityPage::OnEnableEncryption),
            msgmap::onCbnSelChange(IDC_SEC_KEY_LENGTH, &CSecurityPage::OnKeyLengthChange),
            msgmap::onControlRange(BN_CLICKED, IDC_SEC_RADIO1, IDC_SEC_RADIO1,
                                   &CSecurityPage::OnDefaultKeyRadio),
            msgmap::onControlRange(BN_CLICKED, IDC_SEC_RADIO2, IDC_SEC_RADIO2,
                                   &CSecurityPage::OnDefaultKeyRadio),
            msgmap::onControlRange(BN_CLICKED, IDC_SEC_RADIO3, IDC_SEC_RADIO3,
                                   &CSecurityPage::OnDefaultKeyRadio),
            msgmap::onControlRange(BN_CLICKED, IDC_SEC_RADIO4, IDC_SEC_RADIO4,
                                   &CSecurityPage::OnDefaultKeyRadio),
            msgmap::onControlRange(EN_CHANGE, IDC_SEC_KEY1, IDC_SEC_KEY4,
                                   &CSecurityPage::OnKeyTextChange),
            msgmap::onControlRange(EN_UPDATE, IDC_SEC_KEY1, IDC_SEC_KEY4,
                                   &CSecurityPage::OnKeyTextUpdate),
        }};
    return &map;
}

void CSecurityPage::DoDataExchange(CDataExchange* dx) {
    CMonitorPage::DoDataExchange(dx);
    // The control members are usable only after the first exchange, which the base class's
    // OnInitDialog runs.
    DDX_Control(dx, IDC_SEC_ENABLE, m_chkEnable);
    DDX_Control(dx, IDC_SEC_AUTH, m_cboAuthType);
    DDX_Control(dx, IDC_SEC_KEY_LENGTH, m_cboKeyLength);
    DDX_Control(dx, IDC_SEC_DEFAULT_KEY_LIST, m_cboDefaultKey);
    DDX_Control(dx, IDC_SEC_WEP_MODE, m_cboWepMode);
    DDX_Control(dx, IDC_SEC_DEFAULT_KEY_LABEL, m_lblDefaultKey);
    DDX_Control(dx, IDC_SEC_WEP_MODE_LABEL, m_lblWepMode);
    DDX_Control(dx, IDC_SEC_AUTH_LABEL, m_lblAuthType);
    DDX_Control(dx, IDC_SEC_KEY_LENGTH_LABEL, m_lblKeyLength);
    for (int k = 0; k < kWepKeyCount; ++k) {
        DDX_Control(dx, kRadioIds[k], m_radKey[k]);
        DDX_Control(dx, kKeyIds[k], m_editKey[k]);
        DDX_Control(dx, kKeyLabelIds[k], m_lblKey[k]);
    }
    DDX_Check(dx, IDC_SEC_ENABLE, m_bEnable);
    // The key boxes last: their change handler reads every control back.
    for (int k = 0; k < kWepKeyCount; ++k) {
        DDX_Text(dx, kKeyIds[k], m_strKey[k]);
        // The limit is checked when controls are read into members; a longer text makes
        // UpdateData(TRUE) return false, and the handlers that call it then stop. A DDV call must
        // directly follow the DDX call of its control.
        DDV_MaxChars(dx, m_strKey[k], kKeyBoxMaxChars);
    }
}

BOOL CSecurityPage::OnInitDialog() {
    // Bind the controls and mark the key boxes before any key text reaches them.
    for (int k = 0; k < kWepKeyCount; ++k)
        skyglass::platform::markSecretText(::GetDlgItem(m_hWnd, kKeyIds[k]));
    CMonitorPage::OnInitDialog();
    // The lists must be filled before LoadWepInfo, which selects entries by position.
    InitLabels();
    // On failure LoadWepInfo has already hidden the page and told the user, so the limits and the
    // Apply state are left alone. TRUE only lets the dialog manager set the initial focus.
    if (!LoadWepInfo()) return TRUE;
    ShowWindow(SW_SHOW);

    // Anything but the first entry, including no selection (-1), allows the long key.
    const int limit = m_cboKeyLength.GetCurSel() == 0 ? kDigits64 : kDigits128;
    for (auto& box : m_editKey) box.LimitText(limit);

    // Loading wrote the key boxes, whose notifications marked the settings changed.
    if (g_bModifiedAtTabChange) {
        // The argument runs opposite to what one might expect: 0 goes with changed settings here
        // and in the handlers below, 1 with nothing to apply. When g_bModifiedAtTabChange is set,
        // the changed mark stays; otherwise the mark left by loading is taken back.
        Dialog().EnableApply(0);
    } else {
        Dialog().EnableApply(1);
        g_bSettingsModified = FALSE;
    }
    return TRUE;
}

// Can run repeatedly on the same window, since each list is emptied before it is filled. Emptying
// also drops the selection, so LoadWepInfo has to follow.
void CSecurityPage::InitLabels() {
    CMainDialog& dialog = Dialog();
    BYTE radio = 0;
    // A failed query keeps the previous m_radioType. This has to come before FillKeyLengthList,
    // which decides from it whether to offer 128 bits.
    if (QueryByte(dialog.m_channel, dialog.m_pCurAdapter, OID_PRIV_RADIO_TYPE, &radio))
        m_radioType = radio;

    static constexpr const char* kKeyTexts[kWepKeyCount][2] = {{"WEPkey1", "Key 1 :"},
                                                               {"WEPkey2", "Key 2 :"},
                                                               {"WEPkey3", "Key 3 :"},
                                                               {"WEPkey4", "Key 4 :"}};
    m_cboDefaultKey.ResetContent();
    for (int k = 0; k < kWepKeyCount; ++k) {
        const CString text = g_languageFile.GetUiText(kKeyTexts[k][0], kKeyTexts[k][1]);
        m_lblKey[k].SetWindowText(text);
        m_cboDefaultKey.InsertString(k, text);
    }
    m_lblDefaultKey.SetWindowText(g_languageFile.GetUiText("WEPKeyToUse", "Default Key"));
    m_lblWepMode.SetWindowText(g_languageFile.GetUiText("WEPMode", "Mode"));

    m_cboWepMode.ResetContent();
    m_cboWepMode.InsertString(0, g_languageFile.GetUiText("WEPModeMandatory", "Mandatory"));
    m_cboWepMode.InsertString(1, g_languageFile.GetUiText("WEPModeOptional", "Optional"));

    m_lblAuthType.SetWindowText(
        g_languageFile.GetUiText("AuthenticationType", "Authentication Type :"));
    // The position in this list is the authentication value itself: LoadWepInfo selects by it and
    // SaveSecurityState stores it. Reordering the entries would change what is saved.
    m_cboAuthType.ResetContent();
    m_cboAuthType.InsertString(0, g_languageFile.GetUiText("AythTypeOpenSystem", "Open System"));
    m_cboAuthType.InsertString(1, g_languageFile.GetUiText("AythTypeSharedKey", "Shared Key"));
    m_cboAuthType.InsertString(2, g_languageFile.GetUiText("AythTypeAuto", "Auto"));

    m_lblKeyLength.SetWindowText(g_languageFile.GetUiText("WEP", "Key Length :"));
    FillKeyLengthList();
}

// Positions carry meaning here too: SaveSecurityState stores position plus one as the encryption
// level, so the 64-bit entry must stay first and the 128-bit entry second.
void CSecurityPage::FillKeyLengthList() {
    m_cboKeyLength.ResetContent();
    m_cboKeyLength.InsertString(0, g_languageFile.GetUiText("WEP64Bit", "40 / 64 Bit"));
    if (Offers128Bit(m_radioType))
        m_cboKeyLength.InsertString(1, g_languageFile.GetUiText("WEP128Bit", "128 Bit"));
}

BOOL CSecurityPage::LoadWepInfo() {
    CMainDialog& dialog = Dialog();
    m_bRecordRead = QueryWep(dialog.m_channel, dialog.m_pCurAdapter, &m_wepRecord);
    if (!m_bRecordRead) {
        // Not loaded: its empty boxes must never become a WEP step (encryption off).
        g_bWepLoaded = FALSE;
        ShowWindow(SW_HIDE);
        AfxMessageBox(g_languageFile.GetUiText("FailedToGetWepInfoErrorMessage",
                                               "Failed to get WEP information"),
                      MB_OK);
        return FALSE;
    }

    if (!g_bWepLoaded) {
        const BYTE level = m_wepRecord.GetEncryptionLevel();
        ShowKeyTexts(true, level);
        ShowLevel(level, m_wepRecord.GetDefaultKey());
        m_cboKeyLength.SetCurSel(level == ENCRYPTION_128 ? 1 : 0);
        m_cboAuthType.SetCurSel(m_wepRecord.GetAuthType());
        m_nLoadedLevel = level;
        ShowWindow(SW_SHOW);
        g_bWepLoaded = TRUE;
        return TRUE;
    }

    const SavedSecurityState& saved = dialog.m_savedSecurity;
    ShowKeyTexts(false, saved.encryptionLevel);
    ShowLevel(saved.encryptionLevel, saved.defaultKey);
    CString first;
    m_editKey[0].GetWindowText(first);
    m_cboKeyLength.SetCurSel(first.GetLength() == kDigits128 ? 1 : 0);
    m_cboAuthType.SetCurSel(saved.authType);
    m_nLoadedLevel = saved.encryptionLevel;
    return TRUE;
}

// On the first load the boxes get masks, so the keys in the driver's record are never displayed;
// later loads bring back the texts kept in g_strWepKey. A level above ENCRYPTION_128 leaves the
// boxes untouched.
void CSecurityPage::ShowKeyTexts(bool firstLoad, BYTE level) {
    if (level > ENCRYPTION_128) return;
    for (int k = 0; k < kWepKeyCount; ++k) {
        if (firstLoad)
            m_editKey[k].SetWindowText(level == ENCRYPTION_128 ? kWepMask26 : kWepMask10);
        else
            m_editKey[k].SetWindowText(g_strWepKey[k]);
    }
}

void CSecurityPage::EnableKeyControls(BOOL enable) {
    for (auto& box : m_editKey) box.EnableWindow(enable);
}

void CSecurityPage::EnableRadios(BOOL enable) {
    for (auto& radio : m_radKey) radio.EnableWindow(enable);
}

// Sets the check box, the enabled state and the radios to match a level. With encryption off the
// first key is marked whatever `index` says. Otherwise an index out of range also falls back to
// the first: 2 checks the third radio, 7 the first.
void CSecurityPage::ShowLevel(BYTE level, BYTE index) {
    int checked = 0;
    if (level == ENCRYPTION_OFF) {
        m_chkEnable.SetCheck(BST_UNCHECKED);
        m_cboKeyLength.EnableWindow(FALSE);
        EnableRadios(FALSE);
        EnableKeyControls(FALSE);
        m_cboAuthType.EnableWindow(FALSE);
    } else {
        EnableKeyControls(TRUE);
        m_chkEnable.SetCheck(BST_CHECKED);
        EnableRadios(TRUE);
        checked = index < kWepKeyCount ? index : 0;
        m_cboAuthType.EnableWindow(TRUE);
    }
    for (int k = 0; k < kWepKeyCount; ++k)
        m_radKey[k].SetCheck(k == checked ? BST_CHECKED : BST_UNCHECKED);
    // SaveSecurityState reads this member and not the radios, so the two must be set together.
    m_nDefaultKey = checked;
}

// Switching off only disables controls and keeps the key texts, while switching on reloads the
// stored keys through OnKeyLengthChange.
void CSecurityPage::OnEnableEncryption() {
    Dialog().EnableApply(0);
    g_bSettingsModified = TRUE;
    if (m_chkEnable.GetCheck() != BST_CHECKED) {
        m_cboKeyLength.EnableWindow(FALSE);
        EnableRadios(FALSE);
        EnableKeyControls(FALSE);
        m_cboAuthType.EnableWindow(FALSE);
        m_cboWepMode.EnableWindow(FALSE);
        return;
    }
    // This call can return early, for example when the registry key does not open, so the controls
    // are enabled again below whatever it did.
    OnKeyLengthChange();
    m_cboAuthType.EnableWindow(TRUE);
    m_cboWepMode.EnableWindow(TRUE);
    m_cboKeyLength.EnableWindow(TRUE);
    EnableKeyControls(TRUE);
    EnableRadios(TRUE);
}

// Loads the stored keys of the chosen length into g_strWepKey, fills gaps with the default text
// and covers all boxes with masks. Keys typed before the change are replaced. The settings count
// as changed even when a later check ends the work early.
void CSecurityPage::OnKeyLengthChange() {
    if (!UpdateData(TRUE)) return;
    CMainDialog& dialog = Dialog();
    dialog.EnableApply(0);
    g_bSettingsModified = TRUE;

    dialog.BuildDriverKeyPath();
    CDriverParameterKey key(dialog.GetOsKind(), dialog.m_szDriverKeyPath);
    if (!key.IsOpen() || m_chkEnable.GetCheck() != BST_CHECKED) return;

    const int selected = m_cboKeyLength.GetCurSel();
    // No selection gives -1, for which there is no set of registry values to read.
    if (selected != 0 && selected != 1) return;
    const bool long_ = selected == 1;
    const BYTE level = long_ ? ENCRYPTION_128 : ENCRYPTION_64;
    const int digits = long_ ? kDigits128 : kDigits64;
    const char* prefix = long_ ? "WEP128_KEY_" : "WEP64_KEY_";

    // A value that cannot be read becomes empty here, which marks it for the default text further
    // down.
    for (int k = 0; k < kWepKeyCount; ++k) {
        std::string text;
        if (!key.ReadText(KeyValueName(prefix, k).c_str(), static_cast<std::size_t>(digits), &text))
            text.clear();
        g_strWepKey[k] = text;
    }
    key.Close();

    EnableKeyControls(TRUE);
    EnableRadios(TRUE);
    m_cboAuthType.EnableWindow(TRUE);
    m_cboDefaultKey.EnableWindow(TRUE);
    m_cboWepMode.EnableWindow(TRUE);
    // Only the short limit is set here. For 128 bits OnKeyTextChange raises it to 26 when the
    // masks are written below.
    if (!long_) {
        m_cboKeyLength.EnableWindow(TRUE);
        for (auto& box : m_editKey) box.LimitText(kDigits64);
    }
    m_editKey[0].SetFocus();
    for (auto& stored : g_strWepKey)
        if (stored.IsEmpty()) stored = DefaultWepKeyText(level);
    // This writes back m_strKey, not the keys just loaded, so the masks must come after it. Each
    // mask raises EN_CHANGE, whose handler reads the boxes into m_strKey; the member thus ends up
    // holding masks, and BuildWepStepRecord knows to look the keys up.
    UpdateData(FALSE);
    for (auto& box : m_editKey) box.SetWindowText(long_ ? kWepMask26 : kWepMask10);
}

// Finds the key by searching kRadioIds, falling back to the first, then moves the focus to its
// box. The index kept in m_nDefaultKey is what SaveSecurityState stores.
void CSecurityPage::OnDefaultKeyRadio(UINT id) {
    int index = 0;
    for (int k = 0; k < kWepKeyCount; ++k)
        if (kRadioIds[k] == static_cast<int>(id)) index = k;
    Dialog().EnableApply(0);
    g_bSettingsModified = TRUE;
    m_editKey[index].SetFocus();
    m_nDefaultKey = index;
}

// Gives the number of digits each key must have, or 0 when there is no length to check against. A
// selected length counts even while encryption is switched off, so the keys are still checked
// then.
int CSecurityPage::RequiredKeyDigits() const {
    switch (m_cboKeyLength.GetCurSel()) {
        case 0:
            return kDigits64;
        case 1:
            return kDigits128;
        default:
            // No entry for the loaded length: the keys are checked for the level kept.
            return m_chkEnable.GetCheck() == BST_CHECKED ? WepKeyDigitsForLevel(m_nLoadedLevel) : 0;
    }
}

// Removes characters that are not hex digits, one per pass. For "12G4" the bad character is at 2,
// "124" is written back, and the nested change finds nothing more to remove. A complete mask is
// left alone, but once the user deletes part of it the remaining asterisks are stripped too,
// leaving the box ready for a new key.
void CSecurityPage::OnKeyTextChange(UINT id) {
    const int k = static_cast<int>(id) - IDC_SEC_KEY1;
    if (k < 0 || k >= kWepKeyCount) return;
    // Refreshes all of m_strKey, which is how the member ValidateKeys works on stays equal to the
    // boxes.
    if (!UpdateData(TRUE)) return;
    m_editKey[k].LimitText(RequiredKeyDigits() == kDigits128 ? kDigits128 : kDigits64);

    CString& text = m_strKey[k];
    if (IsMask(text)) return;
    const std::string& chars = text.str();
    const auto bad = std::find_if_not(chars.begin(), chars.end(), IsHexDigit);
    if (bad == chars.end()) return;
    const int at = static_cast<int>(bad - chars.begin());
    text.Delete(at);
    // Writing back is a change of the box again: the cleaning repeats until it is clean.
    UpdateData(FALSE);
    // Selects the character that moved into the gap; in "124" that is the "4".
    m_editKey[k].SetSel(at, at + 1);
}

void CSecurityPage::OnKeyTextUpdate(UINT) {
    Dialog().EnableApply(0);
    g_bSettingsModified = TRUE;
}

// Marks the fault and shows the message, or does nothing when `report` is false, as on a switch
// that cannot be refused. An `end` of -1 selects to the end of the text.
void CSecurityPage::FailAt(int k, int start, int end, const char* key, const char* text,
                           bool report) {
    if (!report) return;
    m_editKey[k].SetSel(start, end);
    m_editKey[k].SetFocus();
    AfxMessageBox(g_languageFile.GetUiText(key, text), MB_OK);
}

// Checks m_strKey, not the controls, and stops at the first key that fails. Keys are put in upper
// case as they are reached, so even a failed check may have changed earlier ones.
bool CSecurityPage::ValidateKeys(bool report) {
    const int required = RequiredKeyDigits();
    if (required == 0) return true;
    for (int k = 0; k < kWepKeyCount; ++k) {
        CString& text = m_strKey[k];
        if (text.IsEmpty()) {
            if (report) {
                m_editKey[k].SetFocus();
                AfxMessageBox(g_languageFile.GetUiText("Pleaseprovideallfourkeys",
                                                       "Please provide all four key values"),
                              MB_OK);
            }
            return false;
        }
        if (text.GetLength() != required) {
            // Selecting from `required` marks the surplus: with 10 digits required, a 12-character
            // key has its last two selected. A key that is too short gets the caret at its end.
            FailAt(k, required, -1, "InvalidWEPkeyLengthMessage", "Invalid WEP Key length", report);
            return false;
        }
        text.MakeUpper();
        int asterisks = 0;
        for (int i = 0; i < text.GetLength(); ++i) {
            const char c = text[i];
            if (c == '*') {
                ++asterisks;
            } else if (!IsHexDigit(c)) {
                FailAt(k, i, i + 1, "InvalidWEPkeyMessage", "Invalid WEP Key", report);
                return false;
            }
        }
        // Asterisks are accepted only as a whole mask: with 10 required, ten pass, but two digits
        // followed by eight asterisks fail.
        if (asterisks != 0 && asterisks != required) {
            FailAt(k, 0, -1, "InvalidWEPkeyMessage", "Invalid WEP Key", report);
            return false;
        }
    }
    return true;
}

// Copies the choices, without the keys, into the state the main dialog keeps while this page's
// window is gone.
void CSecurityPage::SaveSecurityState() {
    SavedSecurityState& saved = Dialog().m_savedSecurity;
    const int auth = m_cboAuthType.GetCurSel();
    // With nothing selected, the type last read from the driver is kept.
    saved.authType = static_cast<WORD>(auth >= 0 ? auth : m_wepRecord.GetAuthType());
    saved.defaultKey = static_cast<BYTE>(m_nDefaultKey);
    if (m_chkEnable.GetCheck() != BST_CHECKED) {
        saved.encryptionLevel = ENCRYPTION_OFF;
    } else if (const int length = m_cboKeyLength.GetCurSel(); length >= 0) {
        // Position 0 becomes level 1 and position 1 becomes level 2, matching the order in
        // FillKeyLengthList.
        saved.encryptionLevel = static_cast<BYTE>(length + 1);
    } else {
        // The list lacks the loaded length: keep it rather than switch encryption off.
        saved.encryptionLevel = m_nLoadedLevel;
    }
}

bool CSecurityPage::OnLeavePage(bool mayRefuse) {
    if (!m_bRecordRead) return true;
    if (!ValidateKeys(mayRefuse)) return false;
    SaveSecurityState();
    for (int k = 0; k < kWepKeyCount; ++k) g_strWepKey[k] = m_strKey[k];
    return true;
}

bool CSecurityPage::TakeOverForApply() {
    if (!m_bRecordRead) return true;
    if (!ValidateKeys(true)) return false;
    SaveSecurityState();
    return true;
}

// Starts from the last record read from the driver, so fields not set here keep the driver's
// values, then applies the saved choices and resolves the four keys.
bool CSecurityPage::BuildWepStepRecord(WepRecord* wep) {
    if (!wep) return false;
    CMainDialog& dialog = Dialog();
    const SavedSecurityState& saved = dialog.m_savedSecurity;
    *wep = m_wepRecord;
    wep->SetDefaultKey(saved.defaultKey);
    wep->SetAuthType(AUTH_AUTOMATIC);
    wep->SetEncryptionLevel(saved.encryptionLevel);

    const BYTE level = saved.encryptionLevel;
    // Without a 64-bit or 128-bit level there are no keys to resolve; the record goes out with the
    // key fields as the driver gave them, and g_strWepKey is not touched.
    if (level != ENCRYPTION_64 && level != ENCRYPTION_128) return true;
    const int digits = WepKeyDigitsForLevel(level);
    const char* prefix = level == ENCRYPTION_64 ? "WEP64_KEY_" : "WEP128_KEY_";

    dialog.BuildDriverKeyPath();
    CDriverParameterKey key(dialog.GetOsKind(), dialog.m_szDriverKeyPath);
    for (int k = 0; k < kWepKeyCount; ++k) {
        // A typed key is taken as it stands. Only a mask leads to the registry, under the value
        // names of the saved level.
        if (!IsMask(m_strKey[k])) {
            g_strWepKey[k] = m_strKey[k];
            continue;
        }
        std::string stored;
        // A stored text of the wrong length is dropped as if it were missing: ten digits under a
        // 128-bit name give way to the default text.
        if (!key.ReadText(KeyValueName(prefix, k).c_str(), static_cast<std::size_t>(digits),
                          &stored) ||
            static_cast<int>(stored.size()) != digits)
            stored = DefaultWepKeyText(level).str();
        g_strWepKey[k] = stored;
    }
    key.Close();
    // Runs once every text is resolved, writing each key into its own slot of the record.
    for (int k = 0; k < kWepKeyCount; ++k)
        KeyTextToBytes(g_strWepKey[k], level, wep->data() + WepRecord::KeyOffset(k));
    return true;
}

// Turns pairs of hex digits into bytes. `field` must have room for the byte count of `level`. A
// short text does not fail: a byte with one digit takes that digit's value, and bytes past the end
// become 0.
void CSecurityPage::KeyTextToBytes(const CString& text, BYTE level, BYTE* field) {
    if (!field) return;
    const int count = WepKeyBytesForLevel(level);
    const std::string& chars = text.str();
    for (int i = 0; i < count; ++i) {
        int value = 0;
        for (std::size_t p = static_cast<std::size_t>(2 * i);
             p < chars.size() && p < static_cast<std::size_t>(2 * i + 2) && IsHexDigit(chars[p]);
             ++p) {
            const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(chars[p])));
            // For "3F" the value goes from 0 to 3, then to 3 * 16 + 15 = 63. Upper-casing first
            // lets one subtraction serve both letter cases.
            value = value * 16 + (c <= '9' ? c - '0' : c - 'A' + 10);
        }
        field[i] = static_cast<BYTE>(value);
    }
}

// The labels come first because they rebuild the key length list for the new adapter's radio type
// and clear the selections that LoadWepInfo then sets.
void CSecurityPage::ReloadForAdapter() {
    InitLabels();
    LoadWepInfo();
}
