#pragma once
// CDialog: modal and modeless dialogs made from templates (resources.h).
//
// Modal (DoModal): the dialog is made hidden with its owner (the parent given, else the
// application's main window), OnInitDialog runs, the owner is disabled and a nested
// message loop runs (RunModalLoop): every message of the thread is dispatched, so other
// windows' timers keep firing, and PreTranslateMessage gives each dialog on the way from
// the message's window up its keys. The loop ends when EndDialog is called, from anywhere
// on the thread (a button, a timer handler of another window, OnInitDialog itself, in
// which case the dialog is never shown); then the owner is enabled again, the window is
// destroyed and DoModal returns the result. WM_QUIT ends it too (put back for the
// outer loop; DoModal returns IDCANCEL).
//
// Modeless (Create): the dialog is made as a child (a page) or owned pop-up and shown if
// its template says WS_VISIBLE. EndDialog on a modeless dialog hides it.
//
// Keys: Enter and Escape pressed in a dialog (or any of its controls) go to the nearest
// dialog up from the focus as WM_COMMAND: Escape as IDCANCEL; Enter as the focused push
// button's id, else the default push button's id (DM_GETDEFID, a BS_DEFPUSHBUTTON
// control), else IDOK. A disabled default button takes no Enter. The messages come from
// the loops' pre-translation (modal loop, the application's loop), not from
// DispatchMessage, so a plain PumpMessages loop does not route them.
//
// Default handlers: IDOK runs OnOK (UpdateData(TRUE), then EndDialog(IDOK) when it
// succeeded); IDCANCEL runs OnCancel (EndDialog(IDCANCEL)); WM_CLOSE sends IDCANCEL.
// OnInitDialog runs UpdateData(FALSE) and returns TRUE, and the framework then puts the
// focus on the first enabled tab stop.

#include "platform/afx/cwnd.h"
#include "platform/windowing/dialog_template.h"

class CDialog : public CWnd {
  public:
    CDialog();
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    explicit CDialog(LPCSTR templateName, CWnd* parent = nullptr);

    using CWnd::Create;

    // Modeless creation from the template given to the constructor or here.
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    BOOL Create(LPCSTR templateName, CWnd* parent = nullptr);
    BOOL CreateIndirect(const skyglass::platform::DialogTemplate& dialog, CWnd* parent = nullptr);
    // Modal run; IDOK / IDCANCEL / EndDialog's value, -1 when the dialog cannot be made.
    virtual INT_PTR DoModal();
    void EndDialog(int result);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    void SetDefID(UINT id);
    DWORD GetDefID() const;
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd* control);
    void MapDialogRect(LPRECT rect) const;

    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    const MessageMap* GetMessageMap() const override;

    UINT m_nIDHelp = 0;
    LPCSTR m_lpszTemplateName = nullptr;
    UINT m_nIDTemplate = 0;
    CWnd* m_pParentWnd = nullptr;

  protected:
    // Makes the window from the template (hidden when `modal`); FALSE on failure.
    BOOL CreateFromTemplate(const skyglass::platform::DialogTemplate& dialog, HWND owner,
                            bool modal);
    const skyglass::platform::DialogTemplate* FindTemplate() const;
};
