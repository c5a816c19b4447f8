#pragma once
// CMainDialog: the tabbed dialog the user works in, opened modally from the tray, and the
// holder of the monitor's shared adapter state (CAdapterAccess: adapter list, current
// adapter, regulatory domain, driver key path, the one channel), whether or not its
// window exists. One object for the whole process (globals.cpp); each opening makes the
// window again, so members keep their values between openings.
//
// What the main frame relies on:
// - m_bShown: the window exists (set by OnInitDialog, cleared by OnCancel).
// - HasWindow(): m_bShown and the window really there; the frame acts on the window only
//   then.
// - DoModal() opens it (returns when it closes); OnCancel() closes it from anywhere on the
//   thread, the poll's timer handler included.
// - m_bOpenOnAbout chooses the first page (About instead of Status); SelectPage(index)
//   switches pages while it is open.
// - FillAdapterCombo() after the frame rebuilt the adapter list while the dialog is open.

#include <array>

#include "adapter/adapter_access.h"
#include "monitor/monitor_ids.h"
#include "monitor/monitor_page.h"
#include "platform/afx/cbutton.h"
#include "platform/afx/ccombobox.h"
#include "platform/afx/cdialog.h"
#include "platform/afx/ctabctrl.h"

class CMainDialog : public CDialog, public CAdapterAccess {
  public:
    CMainDialog();
    ~CMainDialog() override;

    BOOL OnInitDialog() override;
    // Closes the dialog: stops a survey being followed, disables Apply, clears m_bShown and
    // the load and change flags, ends the modal run with IDCANCEL.
    void OnCancel() override;
    // Enter (command 1) does nothing: the OK button is 1103, not the default command.
    void OnOK() override {}
    void DoDataExchange(CDataExchange* dx) override;
    const MessageMap* GetMessageMap() const override;

    // Shows page `index` (0 to 4): destroys the window of the page shown, makes the page
    // of the index as a child of this dialog, records it in g_pCurrentPage and
    // m_nCurrentPage and selects its tab. An index outside 0 to 4 makes no page.
    void SelectPage(int index);
    // Fills the adapter list control with the display names of the adapters, in order, and
    // selects entry m_nCurAdapter.
    void FillAdapterCombo();
    // 1 disables the Apply button; any other value enables it.
    void EnableApply(int flag);
    // The dialog's window exists (m_bShown is set and the window is alive).
    bool HasWindow() const;

    // The page objects, by tab index; a null slot makes no page.
    void SetPage(int index, CMonitorPage* page);
    CMonitorPage* GetPage(int index) const;

    void OnPaint();

    // The dialog's controls, bound by the data exchange.
    CButton m_btnOk;          // 1103
    CButton m_btnApply;       // 1102
    CButton m_btnCancel;      // 2
    CTabCtrl m_tabPages;      // 1003
    CComboBox m_cboAdapters;  // 1001

    BOOL m_bShown = FALSE;
    BOOL m_bOpenOnAbout = FALSE;
    int m_nCurrentPage = PAGE_STATUS;
    BYTE m_stationState = 0;
    HICON m_hIconOk = nullptr;
    HICON m_hIconWeak = nullptr;
    HICON m_hIconNotOk = nullptr;

  private:
    std::array<CMonitorPage*, kPageCount> m_pages{};
};
