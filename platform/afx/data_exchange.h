#pragma once
// Dialog data exchange: the object UpdateData passes to DoDataExchange. The DDX_ and
// DDV_ functions (with the controls) move values between members and controls; when one
// fails it shows the framework's message, focuses the control and calls Fail(), after
// which every further exchange of the same pass does nothing and UpdateData returns
// FALSE. (No exception leaves the exchange: each DDX_/DDV_ function checks Failed()
// first.)

#include "platform/afx/cwnd.h"

class CDataExchange {
  public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate)
        : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

    BOOL m_bSaveAndValidate;  // TRUE: controls to members (and validate)
    CWnd* m_pDlgWnd;

    // The control `id` of the dialog, remembered as the last one for Fail(); null (and the
    // pass failed) when there is none.
    HWND PrepareCtrl(int id);
    HWND PrepareEditCtrl(int id);
    // Marks the pass failed and puts the focus on the last prepared control.
    void Fail();
    bool Failed() const { return m_bFailed; }

    HWND m_hWndLastControl = nullptr;
    BOOL m_bEditLastControl = FALSE;

  private:
    bool m_bFailed = false;
};
