#pragma once
// CTabCtrl: the framework's class of the control whose window procedure and
// state live in platform/controls/tab_control.h; it only sends messages to its window,
// so an attached program object and a stand-in behave the same.

#include "platform/afx/cstring.h"
#include "platform/afx/cwnd.h"
#include "platform/controls/tab_control.h"

class CTabCtrl : public CWnd {
  public:
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    LONG InsertItem(int index, LPCSTR text);
    LONG InsertItem(int index, TCITEM* item);
    LONG InsertItem(UINT mask, int index, LPCSTR text, int image, LPARAM param);
    BOOL GetItem(int index, TCITEM* item) const;
    BOOL SetItem(int index, TCITEM* item);
    BOOL DeleteItem(int index);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    int GetCurFocus() const;
    void SetCurFocus(int index);
    BOOL GetItemRect(int index, LPRECT rect) const;
    void AdjustRect(BOOL larger, LPRECT rect);
};
