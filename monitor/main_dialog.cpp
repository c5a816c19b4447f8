/*
 * Runs the tabbed settings dialog: it makes one page window at a time, collects the pages' edits
 * and sends them to the driver. A page switch ends in ShowPage, which destroys the old page's
 * window before making the new one and records the result in g_pCurrentPage. The edits wait in
 * shared state marked by g_bConfigLoaded and g_bWepLoaded; OnApply turns them into a WEP record
 * and a configuration record, sends them in that order and saves to the registry only after that.
 * The object outlives its window, so several methods test for a window before touching a control.
 */
#include "monitor/main_dialog.h"

#include "adapter/driver_codes.h"
#include "monitor/about_page.h"
#include "monitor/config_page.h"
#include "monitor/globals.h"
#include "monitor/language_file.h"
#include "monitor/security_page.h"
#include "monitor/site_survey_page.h"
#include "monitor/status_page.h"
#include "platform/afx/cwinapp.h"
#include "platform/afx/data_exchange.h"
#include "platform/afx/data_exchange_functions.h"
#include "platform/afx/message_box.h"

namespace {

// An index can come straight from the tab control, which gives -1 when nothing is selected; cast
// to std::size_t, that would reach far outside m_pages. The int is therefore tested before the
// cast.
bool IsPageIndex(int index) {
    return index >= 0 && index < kPageCount;
}

}  // namespace

// The pages by tab index (PAGE_STATUS, PAGE_CONFIG, PAGE_SECURITY, PAGE_SITE_SURVEY,
// PAGE_ABOUT). Their objects are made in globals.cpp, some after this one: only their
// addresses are taken here.
CMainDialog::CMainDialog()
    : CDialog(IDD_MAIN_DIALOG),
      m_pages{&g_statusPage, &g_configPage, &g_securityPage, &g_siteSurveyPage, &g_aboutPage} {
    g_pMainDialog = this;
    g_pendingConfig.Fill(0xFF);
}

CMainDialog::~CMainDialog() {
    m_channel.Close();
    if (g_pMainDialog == this) g_pMainDialog = nullptr;
}

const MessageMap* CMainDialog::GetMessageMap() const {
    static const MessageMap map{
        CDialog::GetMessageMap(),
        {
            msgmap::onPaint(&CMainDialog::OnPaint),
            msgmap::onCbnDropDown(IDC_ADAPTER_COMBO, &CMainDialog::OnAdapterDropDown),
            msgmap::onCbnSelChange(IDC_ADAPTER_COMBO, &CMainDialog::OnAdapterSelChange),
            msgmap::onNotify(TCN_SELCHANGE, IDC_PAGE_TAB, &CMainDialog::OnTabSelChange),
            msgmap::onBnClicked(IDC_APPLY, &CMainDialog::OnApplyButton),
            msgmap::onBnClicked(IDC_OK_BUTTON, &CMainDialog::OnOkButton),
        }};
    return &map;
}

void CMainDialog::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_OK_BUTTON, m_btnOk);
    DDX_Control(dx, IDC_APPLY, m_btnApply);
    DDX_Control(dx, IDCANCEL, m_btnCancel);
    DDX_Control(dx, IDC_PAGE_TAB, m_tabPages);
    DDX_Control(dx, IDC_ADAPTER_COMBO, m_cboAdapters);
}

BOOL CMainDialog::OnInitDialog() {
    ClearEditFlags();

    // The base call runs the data exchange that binds the controls. EnableApply and the tab and
    // combo calls need those bindings, so they come after it.
    CDialog::OnInitDialog();
    EnableApply(1);

    m_nCurrentPage = m_bOpenOnAbout ? PAGE_ABOUT : PAGE_STATUS;
    m_bShown = TRUE;

    m_tabPages.DeleteAllItems();
    // Tab i must stand for page i: OnTabSelChange passes the tab's index to ShowPage unchanged, so
    // this table keeps the order of m_pages.
    static constexpr const char* kTabs[kPageCount][2] = {{"Tab1", "Status"},
                                                         {"Tab2", "Configuration"},
                                                         {"Tab3", "Security"},
                                                         {"Tab4", "Site Survey"},
                                                         {"Tab5", "About"}};
    for (int i = 0; i < kPageCount; ++i)
        m_tabPages.InsertItem(i, g_languageFile.GetUiText(kTabs[i][0], kTabs[i][1]));
    SetWindowText(g_languageFile.GetUiText("DlgTitle", "Solvane QX300 USB Adapter Utility"));
    m_btnCancel.SetWindowText(g_languageFile.GetUiText("CancelButon", "Cancel"));
    // Looked up and not used: the adapter list control is shown by the number of adapters.
    (void)g_languageFile.GetUiText("ShowAdaptersList", "1");

    FillAdapterCombo();
    m_pCurAdapter = GetAdapter(m_nCurAdapter);
    UpdateData(FALSE);

    SelectPage(m_nCurrentPage);

    // The dialog is owned by the main window, so its stacking follows the main window's.
    if (CWnd* main = AfxGetMainWnd()) {
        constexpr UINT kKeep = SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE;
        if (g_bAlwaysOnTop) {
            main->SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, kKeep);
        } else {
            main->SetWindowPos(&CWnd::wndNoTopMost, 0, 0, 0, 0, kKeep);
            // Dropping topmost does not raise a window that was not topmost, so a second call
            // brings it to the front.
            main->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, kKeep);
        }
    }
    return TRUE;
}

void CMainDialog::OnCancel() {
    if (CMonitorPage* survey = GetPage(PAGE_SITE_SURVEY)) survey->StopSurveyFollowing();
    EnableApply(1);
    // Cleared before EndDialog, which only asks the modal loop to finish: the window can live on
    // for a moment, and HasWindow must already answer false so that a poll tick leaves it alone.
    m_bShown = FALSE;

    ClearEditFlags();

    // The page shown goes with the dialog's window; g_pCurrentPage keeps naming its object.
    EndDialog(IDCANCEL);
}

void CMainDialog::SelectPage(int index) {
    // Whatever asks for the switch, the page shown takes its edits along.
    if (g_pCurrentPage && g_pCurrentPage->HasPageWindow()) g_pCurrentPage->OnLeavePage(false);
    ShowPage(index);
}

void CMainDialog::ShowPage(int index) {
    // g_pCurrentPage can name a page whose window went with an earlier dialog window, hence the
    // HasPageWindow test. It is null from here until the new page's window exists.
    if (g_pCurrentPage && g_pCurrentPage->HasPageWindow()) g_pCurrentPage->DestroyWindow();
    g_pCurrentPage = nullptr;
    if (CMonitorPage* page = GetPage(index)) {
        // A page whose window could not be made is not the page shown: the poll would
        // refresh a page with no window.
        if (page->Create(page->TemplateId(), this) && page->HasPageWindow()) g_pCurrentPage = page;
    }
    m_nCurrentPage = index;
    // Selecting from code raises no notification.
    if (m_tabPages.GetSafeHwnd()) m_tabPages.SetCurSel(index);
}

void CMainDialog::OnTabSelChange(NMHDR*, LRESULT* result) {
    if (result) *result = 0;
    if (g_pCurrentPage && g_pCurrentPage == GetPage(PAGE_SITE_SURVEY) &&
        g_pCurrentPage->IsFollowingSurvey()) {
        // The tab control has already moved to the picked tab when this notification comes, so a
        // refusal has to put the old selection back.
        m_tabPages.SetCurSel(PAGE_SITE_SURVEY);
        return;
    }
    // Recorded before the new page fills its controls, because the filling itself marks the
    // settings as modified; RestoreApplyAfterFill uses this copy to tell the user's edits from the
    // filling.
    g_bModifiedAtTabChange = g_bSettingsModified == 1 ? TRUE : FALSE;
    if (g_pCurrentPage && g_pCurrentPage->HasPageWindow() && !g_pCurrentPage->OnLeavePage(true)) {
        m_tabPages.SetCurSel(m_nCurrentPage);
        return;
    }
    // ShowPage and not SelectPage: the page has already been asked to leave above, and SelectPage
    // would call OnLeavePage a second time.
    ShowPage(m_tabPages.GetCurSel());
}

void CMainDialog::OnAdapterDropDown() {
    EnumerateAdapters();
    FillAdapterCombo();
    TakeCurrentFromList();
}

void CMainDialog::OnAdapterSelChange() {
    if (!UpdateData(TRUE)) return;
    const int selected = m_cboAdapters.GetCurSel();
    // SelectAdapter invalidates the channel and reads the regulatory domain for the new one.
    SelectAdapter(selected);
    if (g_pCurrentPage && g_pCurrentPage->HasPageWindow()) g_pCurrentPage->ReloadForAdapter();
}

void CMainDialog::ShowFailure(const char* key, const char* text) {
    AfxMessageBox(g_languageFile.GetUiText(key, text), MB_OK);
}

bool CMainDialog::OnApply() {
    EnableApply(1);
    g_bSettingsModified = FALSE;
    g_bModifiedAtTabChange = FALSE;

    if (!UpdateData(TRUE)) return false;
    if (!g_bConfigLoaded && !g_bWepLoaded) return false;

    if (CMonitorPage* shown = g_pCurrentPage; shown && shown->HasPageWindow()) {
        if (shown == GetPage(PAGE_SITE_SURVEY)) shown->StopSurveyFollowing();
        if (!shown->TakeOverForApply()) return false;
    }

    if (g_bWepLoaded) {
        CMonitorPage* security = GetPage(PAGE_SECURITY);
        if (!security || !security->BuildWepStepRecord(&m_applyWep)) return false;
        if (!SendWep(m_applyWep)) {
            ShowFailure("FailedToSetWepInfoErrorMessage", "Failed to set WEP information");
            return false;
        }
    }

    // This step runs even when only the WEP record was loaded; AssembleConfigRecord then falls
    // back to the Status page's last record or to the driver's own.
    if (!AssembleConfigRecord()) return false;
    if (!SendConfig(m_applyConfig)) {
        ShowFailure("FailedToSetConfigurationErrorMessage", "Failed to set device configuration");
        return false;
    }

    WepKeyTexts keys;
    for (int i = 0; i < kWepKeyCount; ++i) keys[static_cast<std::size_t>(i)] = g_strWepKey[i].str();
    SaveAllToRegistry(m_applyConfig, m_applyWep, g_bConfigLoaded != FALSE, g_bWepLoaded != FALSE,
                      keys);
    SelectPage(PAGE_STATUS);
    // Cleared only on full success. If the WEP request went through but the configuration request
    // failed, the flags are still set, and the next Apply starts again with the WEP step.
    g_bConfigLoaded = FALSE;
    g_bWepLoaded = FALSE;
    return true;
}

bool CMainDialog::AssembleConfigRecord() {
    if (g_bConfigLoaded) {
        CMonitorPage* config = GetPage(PAGE_CONFIG);
        if (config && config->BuildConfigStepRecord(&m_applyConfig)) return true;
    }
    CMonitorPage* status = GetPage(PAGE_STATUS);
    if (status && status->LastConfigRecord(&m_applyConfig)) return true;
    // No record read in this run (the dialog opened on About): an all-zero record would
    // overwrite the driver's configuration, so send what the driver holds now.
    if (QueryConfig(&m_applyConfig)) return true;
    ShowFailure("FailedToSetConfigurationErrorMessage", "Failed to set device configuration");
    return false;
}

void CMainDialog::OnOkButton() {
    if (CMonitorPage* survey = GetPage(PAGE_SITE_SURVEY)) survey->StopSurveyFollowing();
    EnableApply(1);
    // The result is ignored, since the dialog closes either way; the load flags that a stopped
    // Apply leaves set are cleared next, so that they do not reach the next opening.
    OnApply();
    ClearEditFlags();
    OnCancel();
}

void CMainDialog::ResetState() {
    CAdapterAccess::ResetState();
    m_bShown = FALSE;
    m_bOpenOnAbout = FALSE;
    m_nCurrentPage = PAGE_STATUS;
    m_stationState = 0;
    m_hIconOk = m_hIconWeak = m_hIconNotOk = nullptr;
    m_savedSecurity = SavedSecurityState{};
    m_applyWep = WepRecord{};
    m_applyConfig = DeviceConfigRecord{};
}

void CMainDialog::FillAdapterCombo() {
    if (!m_cboAdapters.GetSafeHwnd()) return;
    m_cboAdapters.ResetContent();
    // Entries go in list order, because OnAdapterSelChange hands the control's index to
    // SelectAdapter as the adapter's index.
    for (const auto& adapter : GetAdapters())
        m_cboAdapters.AddString(adapter->GetDisplayName().c_str());
    m_cboAdapters.SetCurSel(m_nCurAdapter);
    ShowAdapterListWhenChoosing();
}

void CMainDialog::ShowAdapterListWhenChoosing() {
    const bool choice = GetAdapterCount() >= 2;
    m_cboAdapters.ShowWindow(choice ? SW_SHOW : SW_HIDE);
    m_cboAdapters.EnableWindow(choice ? TRUE : FALSE);
}

void CMainDialog::EnableApply(int flag) {
    if (!GetSafeHwnd()) return;
    if (m_btnApply.GetSafeHwnd()) m_btnApply.EnableWindow(flag == 1 ? FALSE : TRUE);
}

void CMainDialog::MarkSettingsModified() {
    EnableApply(0);
    g_bSettingsModified = TRUE;
}

// If g_bSettingsModified was 1 at the tab change, g_bModifiedAtTabChange is TRUE: Apply stays
// enabled and the flag stays set. If it was 0, whatever the filling marked is taken back.
void CMainDialog::RestoreApplyAfterFill() {
    if (g_bModifiedAtTabChange) {
        EnableApply(0);
    } else {
        EnableApply(1);
        g_bSettingsModified = FALSE;
    }
}

void CMainDialog::ClearEditFlags() {
    g_bConfigLoaded = FALSE;
    g_bWepLoaded = FALSE;
    g_bSettingsModified = FALSE;
    g_bModifiedAtTabChange = FALSE;
}

bool CMainDialog::HasWindow() const {
    return m_bShown && m_hWnd && ::IsWindow(m_hWnd);
}

void CMainDialog::SetPage(int index, CMonitorPage* page) {
    if (IsPageIndex(index)) m_pages[static_cast<std::size_t>(index)] = page;
}

CMonitorPage* CMainDialog::GetPage(int index) const {
    return IsPageIndex(index) ? m_pages[static_cast<std::size_t>(index)] : nullptr;
}

void CMainDialog::OnPaint() {
    // Nothing is drawn, but BeginPaint validates the update region; without the pair Windows would
    // keep sending WM_PAINT.
    PAINTSTRUCT paint{};
    BeginPaint(m_hWnd, &paint);
    EndPaint(m_hWnd, &paint);
}
