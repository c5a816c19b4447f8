#include "monitor/main_dialog.h"

#include "monitor/globals.h"
#include "monitor/language_file.h"
#include "platform/afx/cwinapp.h"
#include "platform/afx/data_exchange.h"

CMainDialog::CMainDialog() : CDialog(IDD_MAIN_DIALOG) {
    g_pMainDialog = this;
    g_pendingConfig.Fill(0xFF);
}

CMainDialog::~CMainDialog() {
    m_channel.Close();
    if (g_pMainDialog == this) g_pMainDialog = nullptr;
}

const MessageMap* CMainDialog::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    msgmap::onPaint(&CMainDialog::OnPaint),
                                }};
    return &map;
}

void CMainDialog::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
}

BOOL CMainDialog::OnInitDialog() {
    g_bConfigLoaded = FALSE;
    g_bWepLoaded = FALSE;
    g_bSettingsModified = FALSE;
    g_bModifiedAtTabChange = FALSE;

    CDialog::OnInitDialog();
    EnableApply(1);

    m_nCurrentPage = m_bOpenOnAbout ? PAGE_ABOUT : PAGE_STATUS;
    m_bShown = TRUE;

    SetWindowText(g_languageFile.GetUiText("DlgTitle", "Solvane QX300 USB Adapter Utility"));
    SetDlgItemText(IDCANCEL, g_languageFile.GetUiText("CancelButon", "Cancel"));
    // Looked up as the original did; the adapter list control stays hidden whatever it says.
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
            main->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, kKeep);
        }
    }
    return TRUE;
}

void CMainDialog::OnCancel() {
    if (CMonitorPage* survey = GetPage(PAGE_SITE_SURVEY)) survey->StopSurveyFollowing();
    EnableApply(1);
    m_bShown = FALSE;

    g_bConfigLoaded = FALSE;
    g_bWepLoaded = FALSE;
    g_bSettingsModified = FALSE;
    g_bModifiedAtTabChange = FALSE;

    // The page shown goes with the dialog's window; g_pCurrentPage keeps naming its object.
    EndDialog(IDCANCEL);
}

void CMainDialog::SelectPage(int index) {
    if (g_pCurrentPage && g_pCurrentPage->GetSafeHwnd()) g_pCurrentPage->DestroyWindow();
    if (CMonitorPage* page = GetPage(index)) {
        page->Create(page->TemplateId(), this);
        g_pCurrentPage = page;
    }
    m_nCurrentPage = index;
    // Selecting the tab from code raises no notification; the tab strip is bound by the
    // controls of the dialog's data exchange.
}

void CMainDialog::FillAdapterCombo() {
    // The adapter list control (1001) is bound with the dialog's controls; until it is,
    // there is nothing to fill.
}

void CMainDialog::EnableApply(int flag) {
    if (!GetSafeHwnd()) return;
    if (CWnd* apply = GetDlgItem(IDC_APPLY)) apply->EnableWindow(flag == 1 ? FALSE : TRUE);
}

bool CMainDialog::HasWindow() const {
    return m_bShown && m_hWnd && ::IsWindow(m_hWnd);
}

void CMainDialog::SetPage(int index, CMonitorPage* page) {
    if (index >= 0 && index < kPageCount) m_pages[static_cast<std::size_t>(index)] = page;
}

CMonitorPage* CMainDialog::GetPage(int index) const {
    if (index < 0 || index >= kPageCount) return nullptr;
    return m_pages[static_cast<std::size_t>(index)];
}

void CMainDialog::OnPaint() {
    PAINTSTRUCT paint{};
    BeginPaint(m_hWnd, &paint);
    EndPaint(m_hWnd, &paint);
}
