#pragma once
// CWnd: the framework object of a window. It holds the window's handle and its message
// map; the window's state lives in the layer's record (window_record.h), so a CWnd and a
// plain HWND see the same window.
//
// Dispatch: a message for a window with an attached object goes to WindowProc(), which
// tries OnWndMsg() (the message maps, WM_COMMAND through OnCommand/OnCmdMsg, WM_NOTIFY
// through OnNotify) and else DefWindowProc() (the window class's procedure). Handlers
// that want the default behaviour call the base class's handler (CWnd::OnPaint(), ...),
// which runs Default(): the class procedure with the message being handled.
//
// Lifetime: the object does not own the window unless it created it; the destructor
// destroys a window it still holds. PostNcDestroy() runs after the window's last message
// (frames and views delete themselves there).

#include <string>

#include "platform/afx/cdc.h"
#include "platform/afx/cstring.h"
#include "platform/afx/message_box.h"
#include "platform/afx/message_map.h"
#include "platform/windowing/geometry.h"
#include "platform/windowing/message_queue.h"
#include "platform/windowing/window_functions.h"
#include "platform/windowing/window_object.h"

class CMenu;
class CDataExchange;

class CWnd : public CCmdTarget, public skyglass::platform::WindowObject {
  public:
    HWND m_hWnd = nullptr;

    CWnd();
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return GetSafeHwnd(); }
    bool operator==(const CWnd& other) const { return m_hWnd == other.m_hWnd; }

    // The object for `hwnd`: the attached one, else the window class's stand-in (kept
    // until the window is destroyed). Null for null or an unknown window.
    static CWnd* FromHandle(HWND hwnd);
    // Only an attached object, else null.
    static CWnd* FromHandlePermanent(HWND hwnd);
    // Attach: the object names the window (no message routing). Subclass: messages of the
    // window go through this object's map first (what DDX_Control does).
    BOOL Attach(HWND hwnd);
    HWND Detach();
    BOOL SubclassWindow(HWND hwnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();

    // Creation.
    virtual BOOL PreCreateWindow(CREATESTRUCTA& cs);
    BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                  int width, int height, HWND parent, HMENU idOrMenu, LPVOID param = nullptr);
    BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id, LPVOID param = nullptr);
    virtual BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
                        CWnd* parent, UINT id, void* context = nullptr);
    virtual BOOL DestroyWindow();
    virtual void PostNcDestroy();

    // Messages.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Called by the framework's loops for messages of this window or its descendants,
    // innermost first; TRUE when the message was handled and must not be dispatched.
    virtual BOOL PreTranslateMessage(MSG* msg);
    // The message being handled by this thread, and its default processing.
    static const MSG* GetCurrentMessage();
    LRESULT Default();

    // Relations.
    CWnd* GetParent() const;
    CWnd* SetParent(CWnd* parent);
    CWnd* GetOwner() const;
    CWnd* GetTopLevelParent() const;
    CWnd* GetWindow(UINT relation) const;
    CWnd* GetDlgItem(int id) const;
    int GetDlgCtrlID() const;
    BOOL IsChild(const CWnd* wnd) const;
    static CWnd* FindWindow(LPCSTR className, LPCSTR windowName);

    // Text.
    void SetWindowText(LPCSTR text);
    int GetWindowText(LPSTR buffer, int size) const;
    void GetWindowText(CString& text) const;
    int GetWindowTextLength() const;
    void SetDlgItemText(int id, LPCSTR text);
    int GetDlgItemText(int id, LPSTR buffer, int size) const;
    int GetDlgItemText(int id, CString& text) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;

    // State.
    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT swpFlags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags = 0);

    // Focus and activation.
    static CWnd* GetFocus();
    CWnd* SetFocus();
    static CWnd* GetActiveWindow();
    CWnd* SetActiveWindow();
    static CWnd* GetForegroundWindow();
    BOOL SetForegroundWindow();
    void BringWindowToTop();

    // Position. pWndInsertAfter may be &CWnd::wndTopMost, &wndNoTopMost, &wndTop, &wndBottom.
    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
    void GetWindowRect(LPRECT rect) const;
    void GetClientRect(LPRECT rect) const;
    void ClientToScreen(LPPOINT point) const;
    void ClientToScreen(LPRECT rect) const;
    void ScreenToClient(LPPOINT point) const;
    void ScreenToClient(LPRECT rect) const;
    void CenterWindow(CWnd* alternateOwner = nullptr);

    // Painting.
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(LPCRECT rect, BOOL erase = TRUE);
    void ValidateRect(LPCRECT rect);
    void UpdateWindow();
    CDC* GetDC();
    int ReleaseDC(CDC* dc);

    // Icons, menus.
    HICON SetIcon(HICON icon, BOOL bigIcon);
    HICON GetIcon(BOOL bigIcon) const;
    CMenu* GetSystemMenu(BOOL revert) const;
    CMenu* GetMenu() const;

    // Timers.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr);
    BOOL KillTimer(UINT_PTR id);

    // A message box owned by this window (see message_box.h); caption null: "Error".
    int MessageBox(LPCSTR text, LPCSTR caption = nullptr, UINT type = MB_OK);

    // Dialog data exchange: runs DoDataExchange; FALSE when an exchange failed (its
    // message has been shown).
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* dx);

    // Modal loops (CDialog::DoModal and others): runs messages, with PreTranslateMessage,
    // until EndModalLoop or WM_QUIT (put back for the outer loop); returns the result.
    virtual int RunModalLoop(DWORD flags = 0);
    virtual BOOL ContinueModal();
    virtual void EndModalLoop(int result);

    // Default handlers; a derived class's map entry calls these for the default.
    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();
    void OnNcDestroy();
    void OnClose();
    void OnPaint();
    void OnTimer(UINT_PTR id);
    void OnSysCommand(UINT id, LPARAM lParam);
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    BOOL OnEraseBkgnd(CDC* dc);
    void OnSize(UINT type, int cx, int cy);
    void OnShowWindow(BOOL show, UINT status);
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnSetFocus(CWnd* old);
    void OnKillFocus(CWnd* next);
    HCURSOR OnQueryDragIcon();

    const MessageMap* GetMessageMap() const override;

  protected:
    // Modal loop state of RunModalLoop.
    bool m_bModalRunning = false;
    bool m_bContinueModal = false;
    int m_nModalResult = -1;
    // Set by the layer while this object is attached for messages (subclassed).
    friend struct CWndAccess;
    bool m_bSubclassed = false;

  private:
    // The window manager's side of the object (platform/windowing/window_object.h).
    LRESULT routeMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void bindWindow(HWND hwnd) override;
    void windowGone() override;
    bool handlesMessage(UINT message) const override;
};

namespace skyglass::platform {
// Pre-translation of the framework's loops: offers msg to the CWnd objects from the
// message's window up to its top-level window (innermost first); TRUE when one took it.
BOOL walkPreTranslateTree(HWND stopAt, MSG* msg);
}  // namespace skyglass::platform

// Stand-in scroll bar type for OnHScroll/OnVScroll (sliders arrive as their own object).
class CScrollBar : public CWnd {};

// RunModalLoop flags.
inline constexpr DWORD MLF_NOIDLEMSG = 0x0001;
inline constexpr DWORD MLF_NOKICKIDLE = 0x0002;
inline constexpr DWORD MLF_SHOWONIDLE = 0x0004;
