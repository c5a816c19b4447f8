/*
 * Maps list operations to combo box messages, so the items, the selection and the item data live
 * in the window, indexed from 0. Failures come back as the control reports them: CB_ERR (-1)
 * stands for a bad index, no match or no selection, and callers must test for it before using a
 * result as an index.
 */
#include "platform/afx/ccombobox.h"

using namespace skyglass::platform;

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("ComboBox", nullptr, style, rect, parent, id);
}

int CComboBox::AddString(LPCSTR text) {
    return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
}

// Index -1 appends. Unlike AddString, this keeps the given position even in a CBS_SORT list.
int CComboBox::InsertString(int index, LPCSTR text) {
    return static_cast<int>(
        SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
}

int CComboBox::DeleteString(UINT index) {
    return static_cast<int>(SendMessage(CB_DELETESTRING, index));
}

void CComboBox::ResetContent() {
    SendMessage(CB_RESETCONTENT);
}

int CComboBox::GetCount() const {
    return static_cast<int>(SendMessage(CB_GETCOUNT));
}

int CComboBox::GetCurSel() const {
    return static_cast<int>(SendMessage(CB_GETCURSEL));
}

// Passing -1 clears the selection and also returns CB_ERR, which is no failure in that case.
int CComboBox::SetCurSel(int select) {
    return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(select)));
}

// The buffer must hold GetLBTextLen(index) + 1 characters, as no size is passed along.
int CComboBox::GetLBText(int index, LPSTR buffer) const {
    return static_cast<int>(
        SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer)));
}

void CComboBox::GetLBText(int index, CString& text) const {
    int length = GetLBTextLen(index);
    if (length == CB_ERR) {
        text.Empty();
        return;
    }
    // The extra byte takes the terminating zero the control writes: "Auto" needs 5 bytes, and the
    // resize cuts back to 4 so that the zero does not become part of the text.
    std::string buffer(static_cast<size_t>(length) + 1, '\0');
    GetLBText(index, buffer.data());
    buffer.resize(static_cast<size_t>(length));
    text = buffer;
}

int CComboBox::GetLBTextLen(int index) const {
    return static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(index)));
}

// Matches by prefix, ignoring case, and wraps round to the start; -1 searches from the first item.
int CComboBox::FindString(int startAfter, LPCSTR text) const {
    return static_cast<int>(SendMessage(CB_FINDSTRING, static_cast<WPARAM>(startAfter),
                                        reinterpret_cast<LPARAM>(text)));
}

int CComboBox::FindStringExact(int startAfter, LPCSTR text) const {
    return static_cast<int>(SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(startAfter),
                                        reinterpret_cast<LPARAM>(text)));
}

int CComboBox::SelectString(int startAfter, LPCSTR text) {
    return static_cast<int>(SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(startAfter),
                                        reinterpret_cast<LPARAM>(text)));
}

// CB_ERR arrives here with all bits set, so stored data of that value looks the same as a failure.
DWORD_PTR CComboBox::GetItemData(int index) const {
    return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(index)));
}

int CComboBox::SetItemData(int index, DWORD_PTR data) {
    return static_cast<int>(
        SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
}

void CComboBox::ShowDropDown(BOOL show) {
    SendMessage(CB_SHOWDROPDOWN, show ? 1 : 0);
}

BOOL CComboBox::GetDroppedState() const {
    return static_cast<BOOL>(SendMessage(CB_GETDROPPEDSTATE));
}
