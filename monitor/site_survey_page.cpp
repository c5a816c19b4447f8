#include "monitor/site_survey_page.h"

#include "adapter/driver_codes.h"
#include "adapter/record_requests.h"
#include "monitor/globals.h"
#include "monitor/language_file.h"
#include "monitor/link_scale.h"
#include "monitor/link_watch.h"
#include "monitor/main_dialog.h"
#include "monitor/monitor_ids.h"
#include "monitor/pump_messages.h"
#include "platform/afx/data_exchange_functions.h"
#include "platform/afx/message_box.h"
#include "platform/win32/beep.h"
#include "platform/win32/sync.h"

namespace {

// Between two polls of a survey being followed.
constexpr DWORD kSurveyPollMs = 1000;
// A raw signal of 0 is shown as this much.
constexpr BYTE kZeroSignalShownAs = 4;

struct ColumnText {
    const char* key;
    const char* heading;
};
// Indexed by column number, so the order must match SurveyColumn. A column added to the enum
// without an entry here would have null pointers for its key and heading.
constexpr ColumnText kColumns[kSurveyColumnCount] = {
    {"ColumnSSID", "SSID"},       {"ColumnBSSID", "MAC Address"}, {"ColumnChannel", "Channel"},
    {"ColumnSignal", "Signal"},   {"ColumnWEP", "WEP"},           {"ColumnBSStype", "Mode"},
};

void ShowFailure(const char* key, const char* text) {
    AfxMessageBox(g_languageFile.GetUiText(key, text), MB_OK);
}

void ShowSurveyStateFailure() {
    ShowFailure("FailedToGetSiteSurveyStateErrorMessage", "Failed to get Site Survey state");
}

// A type that is neither of the two gives an empty text, which leaves the Mode cell blank.
CString BssTypeText(BYTE type) {
    if (type == BSS_ADHOC) return g_languageFile.GetUiText("AdHoc", "Ad-Hoc");
    if (type == BSS_INFRASTRUCTURE)
        return g_languageFile.GetUiText("Infrastructure", "Infrastructure");
    return CString();
}

// There is no null check, so g_pMainDialog must be set before a page method talks to the adapter.
CMainDialog& Dialog() {
    return *g_pMainDialog;
}

}  // namespace

CSiteSurveyPage::CSiteSurveyPage() : CMonitorPage(IDD_SITE_SURVEY_PAGE, PAGE_SITE_SURVEY) {}

const MessageMap* CSiteSurveyPage::GetMessageMap() const {
    static const MessageMap map{
        CMonitorPage::GetMessageMap(),
        {
            msgmap::onBnClicked(IDC_SURVEY_RESCAN, &CSiteSurveyPage::OnRescan),
            msgmap::onNotify(NM_DBLCLK, IDC_SURVEY_LIST, &CSiteSurveyPage::OnListDblClk),
            msgmap::onDestroy(&CSiteSurveyPage::OnDestroy),
        }};
    return &map;
}

void CSiteSurveyPage::DoDataExchange(CDataExchange* dx) {
    CMonitorPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_SURVEY_RESCAN, m_btnRescan);
    DDX_Control(dx, IDC_SURVEY_LIST, m_listBss);
    DDX_Control(dx, IDCANCEL, m_btnCancel);
}

BOOL CSiteSurveyPage::OnInitDialog() {
    CMonitorPage::OnInitDialog();
    // The page object outlives its window, so flags left from an earlier showing are reset here.
    m_bSurveyEngaged = FALSE;
    m_bIdle = TRUE;

    m_btnRescan.SetWindowText(g_languageFile.GetUiText("ButtonRescan", "Re-Scan"));
    m_listBss.DeleteAllItems();
    InsertColumns();
    SizeColumns();

    (void)FillList();
    // Shown even when the list could not be read, so that Re-Scan can still be reached.
    ShowWindow(SW_SHOW);
    return TRUE;
}

// A width of -1 leaves the width unset; SizeColumns must follow to give the columns a usable one.
void CSiteSurveyPage::InsertColumns() {
    for (int i = 0; i < kSurveyColumnCount; ++i)
        m_listBss.InsertColumn(i, g_languageFile.GetUiText(kColumns[i].key, kColumns[i].heading),
                               LVCFMT_LEFT, -1);
}

// This width mode fits the wider of heading and cells and stretches the last column over the space
// left. It measures the present texts, so it runs again after each fill.
void CSiteSurveyPage::SizeColumns() {
    for (int i = 0; i < kSurveyColumnCount; ++i)
        m_listBss.SetColumnWidth(i, LVSCW_AUTOSIZE_USEHEADER);
}

BOOL CSiteSurveyPage::FillList() {
    CMainDialog& dialog = Dialog();
    BYTE radio = 0;
    // When this read fails, the radio type of the last good read goes on choosing the scale.
    if (QueryByte(dialog.m_channel, dialog.m_pCurAdapter, OID_PRIV_RADIO_TYPE, &radio))
        m_radioType = radio;
    // Held at 1 or above, so the percentage never divides by zero.
    const BYTE scale = SignalScaleFor(g_languageFile, m_radioType);

    // Read before the rows are deleted, so a failed read leaves the old list on the screen.
    if (!QueryBssList(dialog.m_channel, dialog.m_pCurAdapter, &m_bssList)) return FALSE;
    const int count = m_bssList.GetCount();
    m_listBss.DeleteAllItems();

    // This pass lifts zero signals in the record itself, so the next pass reads the lifted values.
    for (int i = 0; i < count; ++i) {
        BssEntry entry = m_bssList.GetEntry(i);
        if (entry.GetRawSignal() == 0) entry.SetSignal(kZeroSignalShownAs);
        m_bssList.SetEntry(i, entry);
    }

    for (int i = 0; i < count; ++i) {
        BssEntry entry = m_bssList.GetEntry(i);
        // GetSsid takes at most the 32 bytes of the field, whatever the length byte says.
        m_listBss.InsertItem(i, entry.GetSsid().c_str());
        m_listBss.SetItemText(i, SURVEY_COLUMN_BSSID, FormatMacAddress(entry.GetBssid()).c_str());

        // With a scale of 50, a raw 60 is cut to 50 and shows 100 %, a raw 35 shows 70 %, and a
        // raw 0, already lifted to 4, shows 8 %.
        const BYTE signal = entry.GetRawSignal() < scale ? entry.GetRawSignal() : scale;
        entry.SetSignal(signal);
        m_bssList.SetEntry(i, entry);
        CString text;
        text.Format("%d %%", signal * 100 / scale);
        m_listBss.SetItemText(i, SURVEY_COLUMN_SIGNAL, text);

        text.Format("%d", entry.GetChannel());
        m_listBss.SetItemText(i, SURVEY_COLUMN_CHANNEL, text);
        m_listBss.SetItemText(i, SURVEY_COLUMN_WEP,
                              entry.UsesEncryption() ? g_languageFile.GetUiText("Yes", "Yes")
                                                     : g_languageFile.GetUiText("No", "No"));
        m_listBss.SetItemText(i, SURVEY_COLUMN_MODE, BssTypeText(entry.GetBssType()));
    }

    SizeColumns();
    return TRUE;
}

void CSiteSurveyPage::OnRescan() {
    CMainDialog& dialog = Dialog();
    m_bIdle = FALSE;
    m_btnRescan.EnableWindow(FALSE);
    m_btnCancel.EnableWindow(TRUE);

    BYTE state = 0;
    DWORD written = 0;
    bool ok = dialog.m_channel.QueryOid(dialog.m_pCurAdapter, OID_PRIV_SURVEY_STATE, &state,
                                        kSurveyStateSize, &written);
    if (!IsExactReply(ok, written, kSurveyStateSize)) {
        ShowSurveyStateFailure();
        return;
    }
    m_bSurveyEngaged = TRUE;
    m_listBss.DeleteAllItems();
    // A survey already runs: none is started; the page stays Scanning until cancelled.
    if (state == SURVEY_RUNNING) return;

    if (!SendCommand(dialog.m_channel, dialog.m_pCurAdapter, OID_PRIV_SURVEY_START)) {
        ShowFailure("FailedToInitiateSiteSurveyErrorMessage", "Failed to initiate Site Survey");
        return;
    }
    if (!FillList()) return;

    for (;;) {
        state = 0;
        written = 0;
        if (!dialog.m_channel.QueryOid(dialog.m_pCurAdapter, OID_PRIV_SURVEY_STATE, &state,
                                       kSurveyStateSize, &written)) {
            ShowSurveyStateFailure();
            return;
        }
        if (state == SURVEY_FINISHED) {
            g_linkWatch.OnSurveyCompleted(m_bssList, SignalScaleFor(g_languageFile, m_radioType));
            ShowIdleButtons();
            m_bIdle = TRUE;
            return;
        }
        // The drain runs tab clicks, the poll and the dialog's buttons; a quit (Exit from
        // the tray) is left for the loop outside, which ends the program.
        if (!PumpMessages()) return;
        Sleep(kSurveyPollMs);
        // Set meanwhile by the cancel command, the window's destruction, the main frame or
        // the main dialog.
        if (m_bIdle) return;
        if (!FillList()) return;
    }
}

void CSiteSurveyPage::CancelSurvey() {
    if (!m_bSurveyEngaged) return;
    CMainDialog& dialog = Dialog();
    if (!SendCommand(dialog.m_channel, dialog.m_pCurAdapter, OID_PRIV_SURVEY_CANCEL)) {
        ShowFailure("FailedToCancelSiteSurveyErrorMessage", "Failed to cancel Site Survey");
        return;
    }
    m_bSurveyEngaged = FALSE;
}

// The handle checks let this run when the window, and with it the buttons, is gone.
void CSiteSurveyPage::ShowIdleButtons() {
    if (m_btnRescan.GetSafeHwnd()) m_btnRescan.EnableWindow(TRUE);
    if (m_btnCancel.GetSafeHwnd()) m_btnCancel.EnableWindow(FALSE);
}

// The page goes idle even when the driver refuses the cancel; m_bSurveyEngaged then stays set for
// another try.
void CSiteSurveyPage::OnCancel() {
    CancelSurvey();
    if (m_btnRescan.GetSafeHwnd()) m_btnRescan.EnableWindow(TRUE);
    m_bIdle = TRUE;
    if (m_btnCancel.GetSafeHwnd()) m_btnCancel.EnableWindow(FALSE);
}

// Setting m_bIdle here stops an OnRescan loop that is still on the stack. The cancel and the
// button come before the base call, while the window still exists.
void CSiteSurveyPage::OnDestroy() {
    CancelSurvey();
    if (m_btnRescan.GetSafeHwnd()) m_btnRescan.EnableWindow(TRUE);
    m_bIdle = TRUE;
    CMonitorPage::OnDestroy();
}

void CSiteSurveyPage::OnListDblClk(NMHDR*, LRESULT* result) {
    if (result) *result = 0;
    UpdateData(TRUE);
    if (!m_bIdle) {
        // A survey is being followed: its rows may change under the click.
        MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
    const int row = m_listBss.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) {
        MessageBeep(MB_ICONEXCLAMATION);
        return;
    }

    CMainDialog& dialog = Dialog();
    // The row number serves as the driver's index of the network, which holds because FillList
    // inserts entry i as row i.
    if (!SelectBss(dialog.m_channel, dialog.m_pCurAdapter, static_cast<DWORD>(row)))
        ShowFailure("FailedToSelectAccessPointErrorMessage", "Failed to select Access Point");
    // Written whatever the driver answered.
    SaveJoinedNetwork(row);

    // Destroys this page's window. Older configuration edits must not go out with a later
    // Apply: they were made for the network left.
    dialog.SelectPage(PAGE_STATUS);
    g_bConfigLoaded = FALSE;
}

// The SSID comes from the list cell, so this must run before SelectPage destroys the window; the
// type comes from the record entry with the same index.
void CSiteSurveyPage::SaveJoinedNetwork(int row) {
    const CString ssid = m_listBss.GetItemText(row, SURVEY_COLUMN_SSID);
    Dialog().SaveJoinedNetwork(ssid.str(), m_bssList.GetEntry(row).GetBssType());
}
