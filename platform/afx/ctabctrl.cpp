/*
 * Turns calls on a tab control object into TCM_ messages to its window and casts the reply to the
 * type the caller expects. No item or selection is kept here, so answers reflect the window's
 * state at the time of the call. The insert overloads funnel into one message: a text becomes an
 * item structure, which is then sent.
 */
#include "platform/afx/ctabctrl.h"

using namespace skyglass::platform;

BOOL CTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("SysTabControl32", nullptr, style, rect, parent, id);
}

LONG CTabCtrl::InsertItem(int index, LPCSTR text) {
    // The mask names the text as the field that counts, so the zero image and parameter are
    // ignored.
    return InsertItem(TCIF_TEXT, index, text, 0, 0);
}

LONG CTabCtrl::InsertItem(int index, TCITEM* item) {
    return static_cast<LONG>(
        SendMessage(TCM_INSERTITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
}

LONG CTabCtrl::InsertItem(UINT mask, int index, LPCSTR text, int image, LPARAM param) {
    TCITEMA item{};
    item.mask = mask;
    // The structure's text pointer is not const because GetItem uses the same type to receive
    // text; an insertion reads it.
    item.pszText = const_cast<LPSTR>(text);
    item.iImage = image;
    item.lParam = param;
    return InsertItem(index, &item);
}

BOOL CTabCtrl::GetItem(int index, TCITEM* item) const {
    return static_cast<BOOL>(
        SendMessage(TCM_GETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
}

BOOL CTabCtrl::SetItem(int index, TCITEM* item) {
    return static_cast<BOOL>(
        SendMessage(TCM_SETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
}

BOOL CTabCtrl::DeleteItem(int index) {
    return static_cast<BOOL>(SendMessage(TCM_DELETEITEM, static_cast<WPARAM>(index)));
}

BOOL CTabCtrl::DeleteAllItems() {
    return static_cast<BOOL>(SendMessage(TCM_DELETEALLITEMS));
}

int CTabCtrl::GetItemCount() const {
    return static_cast<int>(SendMessage(TCM_GETITEMCOUNT));
}

int CTabCtrl::GetCurSel() const {
    return static_cast<int>(SendMessage(TCM_GETCURSEL));
}

int CTabCtrl::SetCurSel(int index) {
    return static_cast<int>(SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(index)));
}

int CTabCtrl::GetCurFocus() const {
    return static_cast<int>(SendMessage(TCM_GETCURFOCUS));
}

void CTabCtrl::SetCurFocus(int index) {
    SendMessage(TCM_SETCURFOCUS, static_cast<WPARAM>(index));
}

BOOL CTabCtrl::GetItemRect(int index, LPRECT rect) const {
    return static_cast<BOOL>(
        SendMessage(TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
}

// Changes rect in place: TRUE turns a display area into the window rectangle around it, FALSE the
// reverse.
void CTabCtrl::AdjustRect(BOOL larger, LPRECT rect) {
    SendMessage(TCM_ADJUSTRECT, larger ? 1 : 0, reinterpret_cast<LPARAM>(rect));
}
