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
//
// What the pages rely on (their hooks: monitor_page.h):
// - A page switch by any path first lets the page shown take its edits along
//   (OnLeavePage); only the user's tab pick may be refused by the page.
// - Apply, in order: disable Apply and clear the change flags; the data exchange; stop
//   when neither g_bConfigLoaded nor g_bWepLoaded is set; take over the page shown
//   (TakeOverForApply; the Site Survey page stops following); the WEP step while
//   g_bWepLoaded (the Security page's BuildWepStepRecord, sent here); the configuration
//   step (the Configuration page's BuildConfigStepRecord while g_bConfigLoaded, else the
//   Status page's LastConfigRecord, else the record queried from the driver now); after
//   both succeeded the registry save, the Status page, and the load flags cleared. A stop
//   keeps the flags and the page.
// - m_savedSecurity is SavedSecurityState: the Security page writes it when it is left
//   or taken over and reads it when it loads again in the same opening.

#include <array>

#include "adapter/adapter_access.h"
#include "monitor/monitor_ids.h"
#include "monitor/monitor_page.h"
#include "platform/afx/cbutton.h"
#include "platform/afx/ccombobox.h"
#include "platform/afx/cdialog.h"
#include "platform/afx/ctabctrl.h"

// The Security page's state as it stood when that page was last left or applied.
struct SavedSecurityState {
    BYTE defaultKey = 0;       // default (transmit) key index, 0 to 3
    WORD authType = 0;         // authentication type of the WEP record
    BYTE encryptionLevel = 0;  // 0 off, 1 40/64-bit, 2 128-bit
};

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

    // Shows page `index` (0 to 4): the page shown takes its edits along (it cannot refuse
    // here), its window is destroyed, the page of the index is made as a child of this
    // dialog and recorded in g_pCurrentPage, and m_nCurrentPage and the tab follow. An
    // index outside 0 to 4, or a page whose window cannot be made, leaves g_pCurrentPage
    // null.
    void SelectPage(int index);
    // Fills the adapter list control with the display names of the adapters, in order, and
    // selects entry m_nCurAdapter.
    void FillAdapterCombo();
    // 1 disables the Apply button; any other value enables it.
    void EnableApply(int flag);
    // The steps the edit flags take, named once:
    // The user changed a setting: Apply enabled, g_bSettingsModified set.
    void MarkSettingsModified();
    // After a page filled its controls (whose notifications marked the settings changed):
    // Apply enabled when the page switch found the settings changed, else disabled with
    // g_bSettingsModified cleared.
    void RestoreApplyAfterFill();
    // g_bConfigLoaded, g_bWepLoaded, g_bSettingsModified and g_bModifiedAtTabChange cleared
    // (the dialog opens, closes, or OK has applied).
    void ClearEditFlags();
    // The dialog's window exists (m_bShown is set and the window is alive).
    bool HasWindow() const;

    // The page objects, by tab index; a null slot makes no page. The table starts with the
    // program's five pages (main_dialog.cpp); SetPage replaces one (tests' stand-ins). An
    // index outside 0 to 4 sets nothing and gets null.
    void SetPage(int index, CMonitorPage* page);
    CMonitorPage* GetPage(int index) const;

    void OnPaint();
    // The user picked a tab (TCN_SELCHANGE of 1003).
    void OnTabSelChange(NMHDR* header, LRESULT* result);
    // The user opens the adapter list: the list is rebuilt and the control refilled.
    void OnAdapterDropDown();
    // The user chose an adapter: it becomes current and the page shown reloads.
    void OnAdapterSelChange();
    // Apply (button 1102, and OK's first step). Returns true when something was sent and
    // every request succeeded; false when it stopped (nothing loaded included).
    bool OnApply();
    void OnApplyButton() { OnApply(); }
    // OK (button 1103): Apply, then close whatever Apply did.
    void OnOkButton();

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

    // SavedSecurityState.
    SavedSecurityState m_savedSecurity;
    // The records Apply assembles and sends.
    WepRecord m_applyWep;
    DeviceConfigRecord m_applyConfig;

    // The members above and CAdapterAccess's as constructed (ResetMonitorState); the page
    // table stays as it is.
    void ResetState();

  private:
    std::array<CMonitorPage*, kPageCount> m_pages;

    // Destroys the window of the page shown and makes page `index` (SelectPage without
    // the page's leave).
    void ShowPage(int index);
    // The configuration step's record into m_applyConfig; false (after the message) when
    // there is none to send.
    bool AssembleConfigRecord();
    void ShowFailure(const char* key, const char* text);
    // The adapter list control is shown and enabled only with a choice to make.
    void ShowAdapterListWhenChoosing();
};
