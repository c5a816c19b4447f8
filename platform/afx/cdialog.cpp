/*
 * Makes dialog windows from templates found by name or number and runs them modally or modelessly.
 * Both routes look the template up, settle an owner and meet in CreateFromTemplate; DoModal then
 * adds a nested loop and undoes its changes to the owner afterwards. The flag m_bContinueModal
 * ties the parts together: it is set before the window is made, and EndDialog uses it to tell a
 * modal run from a modeless one.
 */
#include "platform/afx/cdialog.h"

#include "platform/afx/cwinapp.h"
#include "platform/afx/framework_start.h"
#include "platform/afx/resources.h"
#include "platform/windowing/framework_access.h"
#include "platform/windowing/window_record.h"

using namespace skyglass::platform;

namespace {

// Climbs parents until a window without WS_CHILD, so DoModal disables the whole top-level window
// and not just a page inside it. Null stays null, and a child without a parent also yields null.
HWND topLevelOf(HWND h) {
    while (h && (::GetWindowLongA(h, GWL_STYLE) & static_cast<LONG>(WS_CHILD))) h = ::GetParent(h);
    return h;
}

}  // namespace

CDialog::CDialog() = default;

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

CDialog::CDialog(LPCSTR templateName, CWnd* parent)
    : m_lpszTemplateName(templateName), m_pParentWnd(parent) {
    // A pointer value such as 130 is a resource number, not an address, and must never be read as
    // text. The name is cleared because FindTemplate prefers it over the number.
    if (templateName && IS_INTRESOURCE(templateName)) {
        m_nIDTemplate = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(templateName));
        m_lpszTemplateName = nullptr;
    }
}

const DialogTemplate* CDialog::FindTemplate() const {
    auto& table = ResourceTable::instance();
    if (m_lpszTemplateName) return table.dialog(m_lpszTemplateName);
    return table.dialog(m_nIDTemplate);
}

BOOL CDialog::CreateFromTemplate(const DialogTemplate& dialog, HWND owner, bool modal) {
    startFramework();
    HWND h = createDialogWindow(dialog, owner, this, 0, modal);
    if (!h) {
        m_hWnd = nullptr;
        return FALSE;
    }
    return TRUE;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    m_nIDTemplate = templateId;
    m_lpszTemplateName = nullptr;
    // A null parent keeps the one given earlier, for example to the constructor.
    if (parent) m_pParentWnd = parent;
    const DialogTemplate* t = FindTemplate();
    return t ? CreateIndirect(*t, m_pParentWnd) : FALSE;
}

BOOL CDialog::Create(LPCSTR templateName, CWnd* parent) {
    if (templateName && IS_INTRESOURCE(templateName))
        return Create(static_cast<UINT>(reinterpret_cast<std::uintptr_t>(templateName)), parent);
    m_lpszTemplateName = templateName;
    if (parent) m_pParentWnd = parent;
    const DialogTemplate* t = FindTemplate();
    return t ? CreateIndirect(*t, m_pParentWnd) : FALSE;
}

BOOL CDialog::CreateIndirect(const DialogTemplate& dialog, CWnd* parent) {
    // A live window refuses a second creation; a stale handle is dropped instead.
    if (m_hWnd && ::IsWindow(m_hWnd)) return FALSE;
    m_hWnd = nullptr;
    if (parent) m_pParentWnd = parent;
    HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    // Only a pop-up may fall back to the main window. A WS_CHILD template needs a real parent and
    // fails below without one.
    if (!owner && !(dialog.style & WS_CHILD)) {
        CWnd* main = AfxGetMainWnd();
        owner = main && main != this ? main->m_hWnd : nullptr;
    }
    if ((dialog.style & WS_CHILD) && !owner) return FALSE;
    m_bContinueModal = false;
    return CreateFromTemplate(dialog, owner, false);
}

INT_PTR CDialog::DoModal() {
    const DialogTemplate* t = FindTemplate();
    if (!t) return -1;
    HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    if (!owner) {
        CWnd* main = AfxGetMainWnd();
        owner = main && main != this ? main->m_hWnd : nullptr;
    }
    owner = topLevelOf(owner);
    if (owner && !::IsWindow(owner)) owner = nullptr;
    bool enableOwner = false;
    // Disables the owner only if it was enabled, so an inner modal dialog does not re-enable a
    // window that an outer one disabled.
    if (owner && ::IsWindowEnabled(owner)) {
        ::EnableWindow(owner, FALSE);
        enableOwner = true;
    }
    // Must precede creation: OnInitDialog may already call EndDialog, which passes its result to
    // EndModalLoop only while this flag is set.
    m_bContinueModal = true;
    m_nModalResult = -1;
    // Works on a copy, leaving the looked-up template with its WS_CHILD bit for later modeless
    // use.
    DialogTemplate modal = *t;
    modal.style &= ~WS_CHILD;
    if (!CreateFromTemplate(modal, owner, true)) {
        m_bContinueModal = false;
        if (enableOwner) ::EnableWindow(owner, TRUE);
        return -1;
    }
    // The cleanup tests this copy, since handlers run by the loop may destroy the window.
    HWND self = m_hWnd;
    if (WindowRecord* r = windowRecord(self)) r->setModal(true);
    if (m_bContinueModal) RunModalLoop(MLF_SHOWONIDLE);
    if (WindowRecord* r = windowRecord(self)) {
        r->setModal(false);
        ::SetWindowPos(self, nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    }
    // The owner is enabled before the dialog is destroyed; a disabled owner could not take
    // activation, which would pass to another window.
    if (enableOwner && ::IsWindow(owner)) ::EnableWindow(owner, TRUE);
    if (owner && ::IsWindow(owner) && ::GetActiveWindow() == self) ::SetActiveWindow(owner);
    if (::IsWindow(self)) ::DestroyWindow(self);
    m_hWnd = nullptr;
    return m_nModalResult;
}

void CDialog::EndDialog(int result) {
    if (m_bContinueModal) EndModalLoop(result);
    if (m_hWnd) ::EndDialog(m_hWnd, result);
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    // Failed validation leaves the dialog open.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::SetDefID(UINT id) {
    SendMessage(DM_SETDEFID, id, 0);
}

DWORD CDialog::GetDefID() const {
    return static_cast<DWORD>(SendMessage(DM_GETDEFID, 0, 0));
}

void CDialog::NextDlgCtrl() const {
    SendMessage(WM_NEXTDLGCTL, 0, 0);
}

void CDialog::PrevDlgCtrl() const {
    SendMessage(WM_NEXTDLGCTL, 1, 0);
}

// With lParam 1, wParam is a window handle; with 0, as in the two methods above, it is a
// direction: 0 next, 1 previous.
void CDialog::GotoDlgCtrl(CWnd* control) {
    if (control) SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control->m_hWnd), 1);
}

void CDialog::MapDialogRect(LPRECT rect) const {
    ::MapDialogRect(m_hWnd, rect);
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
    if (!msg || !m_hWnd) return FALSE;
    // Only keyboard messages go on; mouse, timer and paint messages return at once.
    if (msg->message < WM_KEYDOWN || msg->message > WM_SYSKEYUP) return FALSE;
    return ::IsDialogMessageA(m_hWnd, msg);
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
    return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        LRESULT r = 0;
        // A map entry for WM_INITDIALOG would go first; the framework's path is OnInitDialog.
        if (OnWndMsg(message, wParam, lParam, &r)) return r;
        return OnInitDialog();
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

const MessageMap* CDialog::GetMessageMap() const {
    // Built once and linked to the base map. The qualified call avoids virtual dispatch, which
    // would re-enter this method.
    static const MessageMap map{CWnd::GetMessageMap(),
                                {
                                    msgmap::onCommand(IDOK, &CDialog::OnOK),
                                    msgmap::onCommand(IDCANCEL, &CDialog::OnCancel),
                                }};
    return &map;
}
