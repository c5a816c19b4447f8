/*
 * Keeps the state of one exchange pass: each successful lookup remembers its control, so a later
 * failure, even from a DDV_ check that has no control id, can return the focus there.
 */
#include "platform/afx/data_exchange.h"

namespace {
constexpr UINT kEmSetSel = 0x00B1;
}

HWND CDataExchange::PrepareCtrl(int id) {
    if (m_bFailed || !m_pDlgWnd) return nullptr;
    HWND h = ::GetDlgItem(m_pDlgWnd->m_hWnd, id);
    if (!h) {
        m_bFailed = true;
        return nullptr;
    }
    m_hWndLastControl = h;
    m_bEditLastControl = FALSE;
    return h;
}

HWND CDataExchange::PrepareEditCtrl(int id) {
    HWND h = PrepareCtrl(id);
    if (h) m_bEditLastControl = TRUE;
    return h;
}

void CDataExchange::Fail() {
    m_bFailed = true;
    if (m_bSaveAndValidate && m_hWndLastControl && ::IsWindow(m_hWndLastControl)) {
        ::SetFocus(m_hWndLastControl);
        // Start 0 with end -1 selects the whole text.
        if (m_bEditLastControl) ::SendMessageA(m_hWndLastControl, kEmSetSel, 0, -1);
    }
}
