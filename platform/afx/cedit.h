#pragma once
// CEdit: the framework's class of the control whose window procedure and
// state live in platform/controls/edit_control.h; it only sends messages to its window,
// so an attached program object and a stand-in behave the same.

#include "platform/afx/cwnd.h"
#include "platform/controls/edit_control.h"

class CEdit : public CWnd {
  public:
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    void LimitText(int maxChars = 0);
    void SetLimitText(UINT maxChars);
    UINT GetLimitText() const;
    void SetSel(int startChar, int endChar, BOOL noScroll = FALSE);
    void SetSel(DWORD selection, BOOL noScroll = FALSE);
    void GetSel(int& startChar, int& endChar) const;
    DWORD GetSel() const;
    void ReplaceSel(LPCSTR text, BOOL canUndo = FALSE);
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    BOOL GetModify() const;
    void SetModify(BOOL modified = TRUE);
    int GetFirstVisibleChar() const;
    int GetLineCount() const;
};
