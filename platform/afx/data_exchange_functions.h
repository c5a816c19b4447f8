#pragma once
// The dialog data exchange functions a DoDataExchange calls (see data_exchange.h for the
// exchange object and its failure rule).
//
// Contract (each does nothing once the pass has failed):
// - DDX_Text: loading (UpdateData(FALSE)) sets the control's text only when it differs
//   from what the control shows, so writing members back from inside a change handler
//   does not start another change; saving reads the text. The int and UINT forms parse
//   a decimal number (blanks around it allowed) and fail with the framework's message
//   "Please enter an integer." / "Please enter a positive integer." otherwise.
// - DDV_MaxChars: saving with a longer text fails with "Please enter no more than N
//   characters."; loading limits an edit box to N characters (EM_LIMITTEXT).
// - DDV_MinMaxInt / DDV_MinMaxUInt: saving outside the bounds fails with "Please enter
//   an integer between A and B.".
// - DDX_Check: the check state of a button (0, 1, 2); DDX_Radio: the index of the checked
//   radio button in the group starting at `id` (-1 for none); DDX_CBIndex: the selected
//   entry of a combo box. Loading sends no notification (code, not a person).
// - DDX_Control: binds the control object to the dialog's control `id` the first time
//   (subclassing it, so its messages pass through the object).
// A failing function shows its message through AfxMessageBox (the message box hook sees
// it) with MB_ICONEXCLAMATION, then fails the pass: the control gets the focus (an edit
// box with its text selected) and UpdateData returns FALSE.

#include "platform/afx/cstring.h"
#include "platform/afx/cwnd.h"
#include "platform/afx/data_exchange.h"

void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, UINT& value);
void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars);
void DDV_MinMaxInt(CDataExchange* dx, int value, int minimum, int maximum);
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minimum, UINT maximum);
void DDX_Check(CDataExchange* dx, int id, int& value);
void DDX_Radio(CDataExchange* dx, int id, int& value);
void DDX_CBIndex(CDataExchange* dx, int id, int& value);
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
