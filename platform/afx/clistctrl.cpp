/*
 * Drives a list-view window by translating method calls into list-view messages; column, item and
 * selection data stay in the control, not in this object. The overloads that take separate values
 * build a zeroed structure on the stack and forward it to the overload that takes the structure.
 * Passing addresses of locals works because SendMessage returns only after the window has handled
 * the message. The selection walk is built on GetNextItem and packs an item index into a POSITION.
 */
#include "platform/afx/clistctrl.h"

using namespace skyglass::platform;

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("SysListView32", nullptr, style, rect, parent, id);
}

int CListCtrl::InsertColumn(int column, const LVCOLUMN* info) {
    return static_cast<int>(SendMessage(LVM_INSERTCOLUMNA, static_cast<WPARAM>(column),
                                        reinterpret_cast<LPARAM>(info)));
}

// Here -1 means "not given" for both width and subItem. Their mask bits are then left clear, so
// the control ignores the zeros in cx and iSubItem instead of taking them as real values.
int CListCtrl::InsertColumn(int column, LPCSTR heading, int format, int width, int subItem) {
    LVCOLUMNA info{};
    info.mask = LVCF_TEXT | LVCF_FMT;
    info.pszText = const_cast<LPSTR>(heading);
    info.fmt = format;
    if (width != -1) {
        info.mask |= LVCF_WIDTH;
        info.cx = width;
    }
    if (subItem != -1) {
        info.mask |= LVCF_SUBITEM;
        info.iSubItem = subItem;
    }
    return InsertColumn(column, &info);
}

BOOL CListCtrl::DeleteColumn(int column) {
    return static_cast<BOOL>(SendMessage(LVM_DELETECOLUMN, static_cast<WPARAM>(column)));
}

BOOL CListCtrl::SetColumnWidth(int column, int width) {
    // Only the low 16 bits of the width are sent, so -1 travels as 0xFFFF.
    return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column),
                                         MAKELPARAM(static_cast<WORD>(width), 0)));
}

int CListCtrl::GetColumnWidth(int column) const {
    return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column)));
}

int CListCtrl::InsertItem(const LVITEM* item) {
    return static_cast<int>(SendMessage(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(item)));
}

int CListCtrl::InsertItem(int index, LPCSTR text) {
    // The mask names the text alone, so the zeros in the other fields are not read as settings.
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = index;
    item.pszText = const_cast<LPSTR>(text);
    return InsertItem(&item);
}

// The mask decides which of the other arguments count. For example, param is ignored unless mask
// contains LVIF_PARAM, and state needs LVIF_STATE.
int CListCtrl::InsertItem(UINT mask, int index, LPCSTR text, UINT state, UINT stateMask, int image,
                          LPARAM param) {
    LVITEMA item{};
    item.mask = mask;
    item.iItem = index;
    item.pszText = const_cast<LPSTR>(text);
    item.state = state;
    item.stateMask = stateMask;
    item.iImage = image;
    item.lParam = param;
    return InsertItem(&item);
}

BOOL CListCtrl::SetItemText(int item, int subItem, LPCSTR text) {
    LVITEMA info{};
    // No mask or iItem is set: this message takes the item from wParam and reads just the subitem
    // and the text pointer from the structure.
    info.iSubItem = subItem;
    info.pszText = const_cast<LPSTR>(text);
    return static_cast<BOOL>(
        SendMessage(LVM_SETITEMTEXTA, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&info)));
}

CString CListCtrl::GetItemText(int item, int subItem) const {
    // Grows the buffer until the text fits, as the platform's callers do.
    for (int size = 256;; size *= 4) {
        std::string buffer(static_cast<size_t>(size), '\0');
        // A result of size - 1 may be a full fit or a cut-off text, so it counts as too small. A
        // text of 255 characters fills the 256-byte buffer and is read again with 1024, where 255
        // < 1023 ends the loop.
        int n = GetItemText(item, subItem, buffer.data(), size);
        if (n < size - 1) {
            buffer.resize(static_cast<size_t>(n));
            return CString(buffer);
        }
    }
}

int CListCtrl::GetItemText(int item, int subItem, LPSTR buffer, int size) const {
    LVITEMA info{};
    info.iSubItem = subItem;
    info.pszText = buffer;
    // The size includes the terminating zero, so at most size - 1 characters are copied.
    info.cchTextMax = size;
    return static_cast<int>(
        SendMessage(LVM_GETITEMTEXTA, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&info)));
}

BOOL CListCtrl::SetItemData(int item, DWORD_PTR data) {
    LVITEMA info{};
    info.mask = LVIF_PARAM;
    // For this message the index goes in the structure and wParam stays 0. iSubItem also stays 0,
    // since the data value belongs to the whole item and not to a column.
    info.iItem = item;
    info.lParam = static_cast<LPARAM>(data);
    return static_cast<BOOL>(SendMessage(LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&info)));
}

DWORD_PTR CListCtrl::GetItemData(int item) const {
    // The zeroed structure makes the result 0 when the control fills nothing in, so a stored 0 and
    // a failed lookup look alike to the caller.
    LVITEMA info{};
    info.mask = LVIF_PARAM;
    info.iItem = item;
    SendMessage(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&info));
    return static_cast<DWORD_PTR>(info.lParam);
}

BOOL CListCtrl::DeleteItem(int item) {
    return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(item)));
}

BOOL CListCtrl::DeleteAllItems() {
    return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS));
}

int CListCtrl::GetItemCount() const {
    return static_cast<int>(SendMessage(LVM_GETITEMCOUNT));
}

// The search begins after start, so -1 includes item 0. The result is -1 when no further item
// matches flags.
int CListCtrl::GetNextItem(int start, int flags) const {
    return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(start),
                                        MAKELPARAM(static_cast<WORD>(flags), 0)));
}

UINT CListCtrl::GetSelectedCount() const {
    return static_cast<UINT>(SendMessage(LVM_GETSELECTEDCOUNT));
}

BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask) {
    LVITEMA info{};
    info.state = state;
    // Only the bits in mask change. State 0 with mask LVIS_SELECTED deselects the item and leaves
    // its focus alone.
    info.stateMask = mask;
    return static_cast<BOOL>(
        SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&info)));
}

UINT CListCtrl::GetItemState(int item, UINT mask) const {
    return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(item), mask));
}

POSITION CListCtrl::GetFirstSelectedItemPosition() const {
    int first = GetNextItem(-1, LVNI_SELECTED);
    // The index is stored plus one so that item 0 becomes position 1 and stays distinct from null,
    // which means no selection.
    return first < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<std::uintptr_t>(first) + 1);
}

// Needs a non-null pos. With items 0 and 3 selected, pos starts at 1; the first call returns 0 and
// sets pos to 4, the second returns 3 and sets pos to null. Since pos holds an index, deleting or
// inserting items during the walk shifts what it refers to.
int CListCtrl::GetNextSelectedItem(POSITION& pos) const {
    int current = static_cast<int>(reinterpret_cast<std::uintptr_t>(pos)) - 1;
    int next = GetNextItem(current, LVNI_SELECTED);
    pos = next < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<std::uintptr_t>(next) + 1);
    return current;
}

int CListCtrl::GetSelectionMark() const {
    return static_cast<int>(SendMessage(LVM_GETSELECTIONMARK));
}

int CListCtrl::SetSelectionMark(int index) {
    return static_cast<int>(SendMessage(LVM_SETSELECTIONMARK, 0, index));
}

BOOL CListCtrl::EnsureVisible(int item, BOOL partialOk) {
    return static_cast<BOOL>(
        SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(item), partialOk ? 1 : 0));
}

DWORD CListCtrl::SetExtendedStyle(DWORD exStyle) {
    // A wParam of 0 means no mask, so exStyle replaces the whole extended style. To add one bit,
    // combine it with GetExtendedStyle first.
    return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, exStyle));
}

DWORD CListCtrl::GetExtendedStyle() const {
    return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE));
}
