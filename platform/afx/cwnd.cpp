#include "platform/afx/cwnd.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/afx/cmenu.h"
#include "platform/afx/cwinapp.h"
#include "platform/afx/data_exchange.h"
#include "platform/afx/framework_start.h"
#include "platform/afx/resources.h"
#include "platform/afx/stand_in_objects.h"
#include "platform/win32/sync.h"
#include "platform/windowing/framework_access.h"
#include "platform/windowing/window_record.h"

using namespace skyglass::platform;

// Markers known by their address: specialInsertAfter compares pointers with them and gives the
// matching HWND_ constant, so their own handles do not matter.
const CWnd CWnd::wndTop;
const CWnd CWnd::wndBottom;
const CWnd CWnd::wndTopMost;
const CWnd CWnd::wndNoTopMost;

namespace {

// Stand-ins for windows of other processes (FindWindow by title).
CWnd* proxyObject(HWND hwnd) {
    // One object per handle, so repeated lookups return the same pointer. The map is not freed,
    // which keeps the objects valid while static objects are destroyed. The lock covers lookup and
    // creation together, or two threads could both fill one slot.
    static std::mutex mutex;
    static auto* proxies = new std::map<HWND, std::unique_ptr<CWnd>>();
    std::lock_guard lk(mutex);
    auto& slot = (*proxies)[hwnd];
    if (!slot) {
        slot = std::make_unique<CWnd>();
        slot->m_hWnd = hwnd;
    }
    return slot.get();
}

HWND specialInsertAfter(const CWnd* after) {
    if (after == &CWnd::wndTop) return HWND_TOP;
    if (after == &CWnd::wndBottom) return HWND_BOTTOM;
    if (after == &CWnd::wndTopMost) return HWND_TOPMOST;
    if (after == &CWnd::wndNoTopMost) return HWND_NOTOPMOST;
    return after ? after->m_hWnd : HWND_TOP;
}

}  // namespace

namespace skyglass::platform {

// Offers the message to the attached objects from its own window upwards until one returns TRUE.
// Windows without an object are passed over, and a message without a window gives FALSE.
BOOL walkPreTranslateTree(HWND stopAt, MSG* msg) {
    for (HWND h = msg->hwnd; h;) {
        CWnd* w = CWnd::FromHandlePermanent(h);
        if (w && w->PreTranslateMessage(msg)) return TRUE;
        // Tested after the offer, so stopAt itself takes part; a null stopAt lets the walk reach
        // the top.
        if (h == stopAt) break;
        h = ::GetParent(h);
    }
    return FALSE;
}

}  // namespace skyglass::platform

CWnd::CWnd() = default;

// Destroys the window only if its record names this object; one that merely holds the handle, as
// after Attach, just lets go. Derived parts are already gone here, so messages sent meanwhile
// reach CWnd's own handlers. A derived class that needs its handlers has to destroy the window in
// its own destructor.
CWnd::~CWnd() {
    if (!m_hWnd) return;
    WindowRecord* r = windowRecord(m_hWnd);
    if (r && r->object == this) {
        HWND h = m_hWnd;
        // A window can be destroyed only by the thread that created it, so from another thread it
        // is unhooked and left alive.
        if (r->thread == GetCurrentThreadId()) {
            ::DestroyWindow(h);
        } else {
            setWindowObject(h, nullptr);
        }
        // Looked up again because the record may have gone with the window; a surviving one must
        // not point to a dead object.
        if (WindowRecord* still = windowRecord(h); still && still->object == this)
            still->object = nullptr;
    }
    m_hWnd = nullptr;
}

CWnd* CWnd::FromHandle(HWND hwnd) {
    if (!hwnd) return nullptr;
    if (WindowObject* attached = attachedObject(hwnd)) return static_cast<CWnd*>(attached);
    WindowObject* standIn = standInObject(hwnd, [hwnd]() -> std::unique_ptr<WindowObject> {
        WindowRecord* r = windowRecord(hwnd);
        return makeStandInObject(r && r->cls ? r->cls->name : std::string());
    });
    if (standIn) return static_cast<CWnd*>(standIn);
    if (::IsWindow(hwnd)) return proxyObject(hwnd);
    return nullptr;
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
    return static_cast<CWnd*>(attachedObject(hwnd));
}

LRESULT CWnd::routeMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return WindowProc(message, wParam, lParam);
}

void CWnd::bindWindow(HWND hwnd) {
    m_hWnd = hwnd;
}

// PostNcDestroy may delete the object, so no member may be touched after this call.
void CWnd::windowGone() {
    PostNcDestroy();
}

bool CWnd::handlesMessage(UINT message) const {
    const MessageMap* map = GetMessageMap();
    return map && map->findMessage(message) != nullptr;
}

// Stores the handle and leaves the window's record alone, so the object does not take over the
// window's messages and its destructor does not destroy the window. An object that already holds a
// handle refuses another.
BOOL CWnd::Attach(HWND hwnd) {
    if (!hwnd || m_hWnd) return FALSE;
    m_hWnd = hwnd;
    return TRUE;
}

HWND CWnd::Detach() {
    HWND h = m_hWnd;
    WindowRecord* r = windowRecord(h);
    if (r && r->object == this) r->object = nullptr;
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
    WindowRecord* r = windowRecord(hwnd);
    // A window linked to another object is refused; a repeated call by the same object passes.
    if (!r || (r->object && r->object != this)) return FALSE;
    setWindowObject(hwnd, this);
    m_bSubclassed = true;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    if (!parent) return FALSE;
    HWND h = ::GetDlgItem(parent->m_hWnd, static_cast<int>(id));
    return h ? SubclassWindow(h) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
    m_bSubclassed = false;
    return Detach();
}

BOOL CWnd::PreCreateWindow(CREATESTRUCTA&) {
    return TRUE;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU idOrMenu, LPVOID param) {
    CREATESTRUCTA cs{param, AfxGetInstanceHandle(),   idOrMenu,   parent,    height, width, y,
                     x,     static_cast<LONG>(style), windowName, className, exStyle};
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    startFramework();
    attachOnCreate(this);
    HWND h = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName,
                               static_cast<DWORD>(cs.style), cs.x, cs.y, cs.cx, cs.cy,
                               cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    attachOnCreate(nullptr);
    // On failure the object may be gone (a frame deletes itself in PostNcDestroy).
    return h ? TRUE : FALSE;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style,
                    const RECT& rect, CWnd* parent, UINT id, LPVOID param) {
    // Edges become a position and a size: left 10, top 20, right 110, bottom 50 gives 100 by 30 at
    // (10, 20). A child's id travels in the menu argument.
    return CreateEx(exStyle, className, windowName, style, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top,
                    parent ? parent->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), param);
}

BOOL CWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                  UINT id, void* context) {
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id, context);
}

BOOL CWnd::DestroyWindow() {
    return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE;
}

void CWnd::PostNcDestroy() {}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::PostMessageA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::SendDlgItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendDlgItemMessageA(m_hWnd, id, message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    LRESULT local = 0;
    if (!result) result = &local;
    // Commands and notifications are routed by id and code and do not reach the map lookup below.
    // FALSE from OnCommand leaves the message to the class procedure.
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam)) return FALSE;
        *result = 0;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        *result = 0;
        return OnNotify(wParam, lParam, result);
    }
    const MessageMap* map = GetMessageMap();
    const MessageMapEntry* e = map ? map->findMessage(message) : nullptr;
    if (!e || !e->onMessage) return FALSE;
    e->onMessage(this, message, wParam, lParam, result);
    return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Goes past WindowProc and the message map, so a handler can call it for its own message
    // without being entered again.
    return callClassProc(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM) {
    // Low word is the id, high word the notification code: 0x030003E9 splits into id 1001 and code
    // 768.
    UINT id = LOWORD(wParam);
    int code = HIWORD(wParam);
    return OnCmdMsg(id, code, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (!header) return FALSE;
    AFX_NOTIFY notify{result, header};
    return OnCmdMsg(static_cast<UINT>(header->idFrom), notifyCode(header->code), &notify, nullptr);
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

const MSG* CWnd::GetCurrentMessage() {
    return currentMessage();
}

LRESULT CWnd::Default() {
    // Repeats the current message with its original parameters, so arguments a handler has changed
    // have no effect here. With no current message the result is 0.
    const MSG* m = currentMessage();
    return m ? DefWindowProc(m->message, m->wParam, m->lParam) : 0;
}

CWnd* CWnd::GetParent() const {
    return FromHandle(::GetParent(m_hWnd));
}

CWnd* CWnd::SetParent(CWnd* parent) {
    return FromHandle(::SetParent(m_hWnd, parent ? parent->m_hWnd : nullptr));
}

CWnd* CWnd::GetOwner() const {
    return FromHandle(::GetWindow(m_hWnd, GW_OWNER));
}

CWnd* CWnd::GetTopLevelParent() const {
    // Climbs while the window is a child, so the search ends at a popup even if that has an owner.
    HWND h = m_hWnd;
    while (h && (::GetWindowLongA(h, GWL_STYLE) & static_cast<LONG>(WS_CHILD))) h = ::GetParent(h);
    return FromHandle(h);
}

CWnd* CWnd::GetWindow(UINT relation) const {
    return FromHandle(::GetWindow(m_hWnd, relation));
}

CWnd* CWnd::GetDlgItem(int id) const {
    return FromHandle(::GetDlgItem(m_hWnd, id));
}

int CWnd::GetDlgCtrlID() const {
    return ::GetDlgCtrlID(m_hWnd);
}

BOOL CWnd::IsChild(const CWnd* wnd) const {
    return wnd ? ::IsChild(m_hWnd, wnd->m_hWnd) : FALSE;
}

CWnd* CWnd::FindWindow(LPCSTR className, LPCSTR windowName) {
    return FromHandle(::FindWindowA(className, windowName));
}

void CWnd::SetWindowText(LPCSTR text) {
    ::SetWindowTextA(m_hWnd, text);
}

int CWnd::GetWindowText(LPSTR buffer, int size) const {
    return ::GetWindowTextA(m_hWnd, buffer, size);
}

void CWnd::GetWindowText(CString& text) const {
    // One extra byte holds the terminator. The copied count decides the final size, as the
    // reported length may exceed it.
    int length = GetWindowTextLength();
    std::string buffer(static_cast<size_t>(length) + 1, '\0');
    int n = ::GetWindowTextA(m_hWnd, buffer.data(), length + 1);
    buffer.resize(static_cast<size_t>(n));
    text = buffer;
}

int CWnd::GetWindowTextLength() const {
    return ::GetWindowTextLengthA(m_hWnd);
}

void CWnd::SetDlgItemText(int id, LPCSTR text) {
    ::SetDlgItemTextA(m_hWnd, id, text);
}

int CWnd::GetDlgItemText(int id, LPSTR buffer, int size) const {
    return static_cast<int>(::GetDlgItemTextA(m_hWnd, id, buffer, size));
}

int CWnd::GetDlgItemText(int id, CString& text) const {
    HWND c = ::GetDlgItem(m_hWnd, id);
    if (!c) {
        text.Empty();
        return 0;
    }
    FromHandle(c)->GetWindowText(text);
    return text.GetLength();
}

void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned) {
    ::SetDlgItemInt(m_hWnd, id, value, isSigned);
}

UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const {
    return ::GetDlgItemInt(m_hWnd, id, translated, isSigned);
}

BOOL CWnd::ShowWindow(int command) {
    return ::ShowWindow(m_hWnd, command);
}
BOOL CWnd::IsWindowVisible() const {
    return ::IsWindowVisible(m_hWnd);
}
BOOL CWnd::EnableWindow(BOOL enable) {
    return ::EnableWindow(m_hWnd, enable);
}
BOOL CWnd::IsWindowEnabled() const {
    return ::IsWindowEnabled(m_hWnd);
}
BOOL CWnd::IsIconic() const {
    return ::IsIconic(m_hWnd);
}
BOOL CWnd::IsZoomed() const {
    return ::IsZoomed(m_hWnd);
}
DWORD CWnd::GetStyle() const {
    return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_STYLE));
}
DWORD CWnd::GetExStyle() const {
    return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_EXSTYLE));
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags) {
    DWORD style = GetStyle();
    // Removal comes before addition, so a bit in both masks ends up set. Style 0x50 with remove
    // 0x10 and add 0x01 becomes 0x41.
    DWORD next = (style & ~remove) | add;
    if (next == style) return FALSE;
    ::SetWindowLongA(m_hWnd, GWL_STYLE, static_cast<LONG>(next));
    // Frame styles take effect through a call with SWP_FRAMECHANGED; the four fixed flags keep
    // size, position, order and activation unchanged.
    if (swpFlags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags) {
    DWORD style = GetExStyle();
    DWORD next = (style & ~remove) | add;
    if (next == style) return FALSE;
    ::SetWindowLongA(m_hWnd, GWL_EXSTYLE, static_cast<LONG>(next));
    if (swpFlags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
    return TRUE;
}

CWnd* CWnd::GetFocus() {
    return FromHandle(::GetFocus());
}
CWnd* CWnd::SetFocus() {
    return FromHandle(::SetFocus(m_hWnd));
}
CWnd* CWnd::GetActiveWindow() {
    return FromHandle(::GetActiveWindow());
}
CWnd* CWnd::SetActiveWindow() {
    return FromHandle(::SetActiveWindow(m_hWnd));
}
CWnd* CWnd::GetForegroundWindow() {
    return FromHandle(::GetForegroundWindow());
}
BOOL CWnd::SetForegroundWindow() {
    return ::SetForegroundWindow(m_hWnd);
}
void CWnd::BringWindowToTop() {
    ::BringWindowToTop(m_hWnd);
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
    return ::SetWindowPos(m_hWnd, specialInsertAfter(insertAfter), x, y, cx, cy, flags);
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
    ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}

void CWnd::MoveWindow(LPCRECT rect, BOOL repaint) {
    if (rect)
        MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
                   repaint);
}

void CWnd::GetWindowRect(LPRECT rect) const {
    ::GetWindowRect(m_hWnd, rect);
}
void CWnd::GetClientRect(LPRECT rect) const {
    ::GetClientRect(m_hWnd, rect);
}
void CWnd::ClientToScreen(LPPOINT point) const {
    ::ClientToScreen(m_hWnd, point);
}

void CWnd::ClientToScreen(LPRECT rect) const {
    POINT a{rect->left, rect->top}, b{rect->right, rect->bottom};
    ::ClientToScreen(m_hWnd, &a);
    ::ClientToScreen(m_hWnd, &b);
    *rect = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::ScreenToClient(LPPOINT point) const {
    ::ScreenToClient(m_hWnd, point);
}

void CWnd::ScreenToClient(LPRECT rect) const {
    POINT a{rect->left, rect->top}, b{rect->right, rect->bottom};
    ::ScreenToClient(m_hWnd, &a);
    ::ScreenToClient(m_hWnd, &b);
    *rect = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::CenterWindow(CWnd* alternateOwner) {
    RECT mine{}, area{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    GetWindowRect(&mine);
    HWND center = alternateOwner ? alternateOwner->m_hWnd : ::GetWindow(m_hWnd, GW_OWNER);
    if (center && ::IsWindowVisible(center)) ::GetWindowRect(center, &area);
    int w = mine.right - mine.left, h = mine.bottom - mine.top;
    // An area from 100 to 500 and a width of 200 give x = (600 - 200) / 2 = 200, leaving 100 on
    // each side.
    int x = (area.left + area.right - w) / 2, y = (area.top + area.bottom - h) / 2;
    // A child is positioned in its parent's client coordinates, while the values so far are screen
    // coordinates.
    if (GetStyle() & WS_CHILD) {
        POINT p{x, y};
        ::ScreenToClient(::GetParent(m_hWnd), &p);
        x = p.x;
        y = p.y;
    }
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::Invalidate(BOOL erase) {
    ::InvalidateRect(m_hWnd, nullptr, erase);
}
void CWnd::InvalidateRect(LPCRECT rect, BOOL erase) {
    ::InvalidateRect(m_hWnd, rect, erase);
}
void CWnd::ValidateRect(LPCRECT rect) {
    ::ValidateRect(m_hWnd, rect);
}
void CWnd::UpdateWindow() {
    ::UpdateWindow(m_hWnd);
}
CDC* CWnd::GetDC() {
    return CDC::FromHandle(::GetDC(m_hWnd));
}
int CWnd::ReleaseDC(CDC* dc) {
    return dc ? ::ReleaseDC(m_hWnd, dc->m_hDC) : 0;
}

HICON CWnd::SetIcon(HICON icon, BOOL bigIcon) {
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, bigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

HICON CWnd::GetIcon(BOOL bigIcon) const {
    return reinterpret_cast<HICON>(SendMessage(WM_GETICON, bigIcon ? ICON_BIG : ICON_SMALL, 0));
}

CMenu* CWnd::GetSystemMenu(BOOL revert) const {
    return CMenu::FromHandle(::GetSystemMenu(m_hWnd, revert));
}
CMenu* CWnd::GetMenu() const {
    return CMenu::FromHandle(::GetMenu(m_hWnd));
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc) {
    return ::SetTimer(m_hWnd, id, elapse, proc);
}
BOOL CWnd::KillTimer(UINT_PTR id) {
    return ::KillTimer(m_hWnd, id);
}

int CWnd::MessageBox(LPCSTR text, LPCSTR caption, UINT type) {
    return ::MessageBoxA(m_hWnd, text, caption, type);
}

// TRUE moves data from the controls to the members, FALSE fills the controls. A derived
// DoDataExchange does the transfers, and a failure recorded in the exchange object decides the
// result.
BOOL CWnd::UpdateData(BOOL saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return dx.Failed() ? FALSE : TRUE;
}

void CWnd::DoDataExchange(CDataExchange*) {}

// Runs a nested message loop until EndModalLoop is called, the window disappears or WM_QUIT
// arrives. m_bContinueModal has to be true on entry, or m_nModalResult is returned at once.
// Members are used after the loop, so the object has to outlive it.
int CWnd::RunModalLoop(DWORD flags) {
    m_bModalRunning = true;
    bool shown = !(flags & MLF_SHOWONIDLE);
    // Kept in a local because m_hWnd may be cleared by handlers while the loop runs.
    HWND self = m_hWnd;
    while (ContinueModal()) {
        if (!::IsWindow(self)) {
            EndModalLoop(IDCANCEL);
            break;
        }
        MSG msg{};
        if (!::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // PeekMessage can also deliver sent messages, whose handlers may have ended the loop;
            // without this test it could go to sleep in WaitMessage.
            if (!ContinueModal()) break;
            if (!shown) {
                shown = true;
                ::ShowWindow(self, SW_SHOWNORMAL);
                ::UpdateWindow(self);
                continue;
            }
            ::WaitMessage();
            continue;
        }
        // PeekMessage has removed the quit message, so it is posted again for the outer loop,
        // which would otherwise not end.
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            if (m_bContinueModal) EndModalLoop(IDCANCEL);
            break;
        }
        CWinApp* app = AfxGetApp();
        BOOL handled = app ? app->PreTranslateMessage(&msg) : walkPreTranslateTree(nullptr, &msg);
        if (!handled) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
    m_bModalRunning = false;
    return m_nModalResult;
}

BOOL CWnd::ContinueModal() {
    return m_bContinueModal ? TRUE : FALSE;
}

void CWnd::EndModalLoop(int result) {
    // Result and flag are stored before waiters are woken, so a woken loop finds both in place.
    m_nModalResult = result;
    m_bContinueModal = false;
    Clock::instance().notifyAll();
}

int CWnd::OnCreate(LPCREATESTRUCT) {
    return static_cast<int>(Default());
}
void CWnd::OnDestroy() {
    Default();
}

void CWnd::OnNcDestroy() {
    // Losing the main window ends the program. The pointer is cleared so that nothing reaches a
    // dead window, and the thread is compared because PostQuitMessage acts on the calling thread.
    // A derived class that handles WM_NCDESTROY has to call this version for the loop to end.
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        if (app->m_nThreadID == GetCurrentThreadId()) ::PostQuitMessage(0);
    }
    Default();
}

// Like its neighbours, ignores its arguments and repeats the message through Default, so a derived
// handler calling its base gets the standard behaviour.
void CWnd::OnClose() {
    Default();
}
void CWnd::OnPaint() {
    Default();
}
void CWnd::OnTimer(UINT_PTR) {
    Default();
}
void CWnd::OnSysCommand(UINT, LPARAM) {
    Default();
}
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) {
    return reinterpret_cast<HBRUSH>(Default());
}
BOOL CWnd::OnEraseBkgnd(CDC*) {
    return static_cast<BOOL>(Default());
}
void CWnd::OnSize(UINT, int, int) {
    Default();
}
void CWnd::OnShowWindow(BOOL, UINT) {
    Default();
}
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) {
    Default();
}
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) {
    Default();
}
void CWnd::OnSetFocus(CWnd*) {
    Default();
}
void CWnd::OnKillFocus(CWnd*) {
    Default();
}
HCURSOR CWnd::OnQueryDragIcon() {
    return reinterpret_cast<HCURSOR>(Default());
}

const MessageMap* CWnd::GetMessageMap() const {
    // Built once, on the first call, and linked to the base class's map. WM_NCDESTROY is the one
    // entry at this level; handlers such as OnPaint run when a derived class's map names them, and
    // otherwise the class procedure gets the message directly.
    static const MessageMap map{CCmdTarget::GetMessageMap(),
                                {
                                    msgmap::onNcDestroy(&CWnd::OnNcDestroy),
                                }};
    return &map;
}
