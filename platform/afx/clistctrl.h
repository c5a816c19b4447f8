/*
 * Declares the list control's wrapper class, which holds no state of its own, so columns, items
 * and selection belong to the window behind the object and the calls need that window to exist.
 */
#pragma once
// CListCtrl: the framework's class of the control whose window procedure and
// state live in platform/controls/list_view_control.h; it only sends messages to its window,
// so an attached program object and a stand-in behave the same.

#include "platform/afx/collections.h"
#include "platform/afx/cstring.h"
#include "platform/afx/cwnd.h"
#include "platform/controls/list_view_control.h"

class CListCtrl : public CWnd {
  public:
    using CWnd::Create;
    // This overload would hide the base class's Create functions, which is why the using line
    // above brings them back.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    int InsertColumn(int column, const LVCOLUMN* info);
    int InsertColumn(int column, LPCSTR heading, int format = LVCFMT_LEFT, int width = -1,
                     int subItem = -1);
    BOOL DeleteColumn(int column);
    BOOL SetColumnWidth(int column, int width);
    int GetColumnWidth(int column) const;

    int InsertItem(const LVITEM* item);
    int InsertItem(int index, LPCSTR text);
    int InsertItem(UINT mask, int index, LPCSTR text, UINT state, UINT stateMask, int image,
                   LPARAM param);
    // As in the list view messages, subItem 0 is the item's own label and higher numbers are the
    // further columns.
    BOOL SetItemText(int item, int subItem, LPCSTR text);
    CString GetItemText(int item, int subItem) const;
    int GetItemText(int item, int subItem, LPSTR buffer, int size) const;
    BOOL SetItemData(int item, DWORD_PTR data);
    DWORD_PTR GetItemData(int item) const;
    BOOL DeleteItem(int item);
    BOOL DeleteAllItems();
    int GetItemCount() const;

    // Start at -1 to search from the first item; -1 comes back when nothing matches.
    int GetNextItem(int start, int flags) const;
    UINT GetSelectedCount() const;
    // Only the state bits set in mask change, so selection can be altered without touching focus.
    BOOL SetItemState(int item, UINT state, UINT mask);
    UINT GetItemState(int item, UINT mask) const;
    POSITION GetFirstSelectedItemPosition() const;
    // Advances pos, so loop while it is not null.
    int GetNextSelectedItem(POSITION& pos) const;
    int GetSelectionMark() const;
    int SetSelectionMark(int index);
    BOOL EnsureVisible(int item, BOOL partialOk);

    DWORD SetExtendedStyle(DWORD exStyle);
    DWORD GetExtendedStyle() const;
};
