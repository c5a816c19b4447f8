/*
 * Wraps an edit control's window: each call becomes one or two EM_ messages, and no text,
 * selection or limit is stored in the object.
 */
#include "platform/afx/cedit.h"

using namespace skyglass::platform;

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("Edit", nullptr, style, rect, parent, id);
}

// Negative limits are raised to 0, which EM_LIMITTEXT takes as the control's default maximum.
void CEdit::LimitText(int maxChars) {
    SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(std::max(0, maxChars)));
}

void CEdit::SetLimitText(UINT maxChars) {
    SendMessage(EM_LIMITTEXT, maxChars);
}

UINT CEdit::GetLimitText() const {
    return static_cast<UINT>(SendMessage(EM_GETLIMITTEXT));
}

void CEdit::SetSel(int startChar, int endChar, BOOL noScroll) {
    // Widening through a signed type keeps -1 as all one bits. A start of -1 removes the
    // selection, while 0 and -1 select everything.
    SendMessage(EM_SETSEL, static_cast<WPARAM>(static_cast<std::intptr_t>(startChar)), endChar);
    if (!noScroll) SendMessage(EM_SCROLLCARET);
}

void CEdit::SetSel(DWORD selection, BOOL noScroll) {
    // The words are read as signed: 0xFFFF0000 has low word 0 and high word 0xFFFF, giving
    // SetSel(0, -1), which selects all.
    SetSel(static_cast<short>(LOWORD(selection)), static_cast<short>(HIWORD(selection)), noScroll);
}

void CEdit::GetSel(int& startChar, int& endChar) const {
    DWORD start = 0, end = 0;
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    startChar = static_cast<int>(start);
    endChar = static_cast<int>(end);
}

DWORD CEdit::GetSel() const {
    // Start comes back in the low word, end in the high word.
    return static_cast<DWORD>(SendMessage(EM_GETSEL));
}

void CEdit::ReplaceSel(LPCSTR text, BOOL canUndo) {
    SendMessage(EM_REPLACESEL, canUndo ? 1 : 0, reinterpret_cast<LPARAM>(text));
}

BOOL CEdit::SetReadOnly(BOOL readOnly) {
    return static_cast<BOOL>(SendMessage(EM_SETREADONLY, readOnly ? 1 : 0));
}

BOOL CEdit::GetModify() const {
    return static_cast<BOOL>(SendMessage(EM_GETMODIFY));
}

void CEdit::SetModify(BOOL modified) {
    SendMessage(EM_SETMODIFY, modified ? 1 : 0);
}

int CEdit::GetFirstVisibleChar() const {
    return static_cast<int>(SendMessage(EM_GETFIRSTVISIBLELINE));
}

int CEdit::GetLineCount() const {
    return static_cast<int>(SendMessage(EM_GETLINECOUNT));
}
