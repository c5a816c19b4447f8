#include "monitor/main_dialog.h"

#include "monitor/globals.h"
#include "monitor/language_file.h"
#include "platform/afx/cwinapp.h"
#include "platform/afx/data_exchange.h"
#include "platform/afx/data_exchange_functions.h"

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
    DDX_Control(dx, IDC_OK_BUTTON, m_btnOk);
    DDX_Control(dx, IDC_APPLY, m_btnApply);
    DDX_Control(dx, IDCANCEL, m_btnCancel);
    DDX_Control(dx, IDC_PAGE_TAB, m_tabPages);
    DDX_Control(dx, IDC_ADAPTER_COMBO, m_cboAdapters);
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

    m_tabPages.DeleteAllItems();
    static constexpr const char* kTabs[kPageCount][2] = {{"Tab1", "Status"},
                                                         {"Tab2", "Configuration"},
                                                         {"Tab3", "Security"},
                                                         {"Tab4", "Site Survey"},
                                                         {"Tab5", "About"}};
    for (int i = 0; i < kPageCount; ++i)
        m_tabPages.InsertItem(i, g_languageFile.GetUiText(kTabs[i][0], kTabs[i][1]));
    SetWindowText(g_languageFile.GetUiText("DlgTitle", "Solvane QX300 USB Adapter Utility"));
    m_btnCancel.SetWindowText(g_languageFile.GetUiText("CancelButon", "Cancel"));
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
    // Selecting from code raises no notification.
    if (m_tabPages.GetSafeHwnd()) m_tabPages.SetCurSel(index);
}

void CMainDialog::FillAdapterCombo() {
    if (!m_cboAdapters.GetSafeHwnd()) return;
    m_cboAdapters.ResetContent();
    for (const auto& adapter : GetAdapters())
        m_cboAdapters.AddString(adapter->GetDisplayName().c_str());
    m_cboAdapters.SetCurSel(m_nCurAdapter);
}

void CMainDialog::EnableApply(int flag) {
    if (!GetSafeHwnd()) return;
    if (m_btnApply.GetSafeHwnd()) m_btnApply.EnableWindow(flag == 1 ? FALSE : TRUE);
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
