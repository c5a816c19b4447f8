/*
 * Builds a top-level frame window, the view inside it and a status bar. LoadFrame leads to Create,
 * whose context travels as the window's creation parameter to OnCreate; from there OnCreateClient
 * and CreateView make the view while the frame itself is still being created. The first view
 * becomes m_pViewActive, which then decides where commands go first and which document counts as
 * active. Destruction clears that pointer and finally deletes the frame object, so frames must
 * live on the heap.
 */
#include "platform/afx/cframewnd.h"

#include "platform/afx/cwinapp.h"
#include "platform/afx/doc_view.h"
#include "platform/afx/resources.h"

const RECT CFrameWnd::rectDefault = {CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};

// Status bar.

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id) {
    if (!parent) return FALSE;
    RECT rc{0, 0, 0, 0};
    if (!CreateEx(0, "msctls_statusbar32", "", style | WS_CHILD, rc, parent, id)) return FALSE;
    RECT client{};
    parent->GetClientRect(&client);
    // The bar starts with an empty rectangle and is then placed at the bottom: in a 640 by 480
    // client area it takes y 460, width 640 and height 20.
    MoveWindow(0, client.bottom - 20, client.right, 20, FALSE);
    return TRUE;
}

BOOL CStatusBar::SetIndicators(const UINT* ids, int count) {
    // A count of 0 is valid even with null ids and just removes the panes.
    if (!m_hWnd || (count > 0 && !ids) || count < 0) return FALSE;
    m_panes.clear();
    for (int i = 0; i < count; ++i) {
        Pane pane{ids[i], CString()};
        // Separators have no string to load; their pane starts empty.
        if (ids[i] != ID_SEPARATOR) pane.text.LoadString(ids[i]);
        m_panes.push_back(pane);
    }
    return TRUE;
}

UINT CStatusBar::GetItemID(int index) const {
    // An index out of range gives 0, the same value as ID_SEPARATOR, so check it against GetCount
    // to tell them apart.
    return index >= 0 && index < GetCount() ? m_panes[static_cast<size_t>(index)].id : 0;
}

int CStatusBar::CommandToIndex(UINT id) const {
    // With repeated ids, such as several separators, the first pane is found.
    for (int i = 0; i < GetCount(); ++i)
        if (m_panes[static_cast<size_t>(i)].id == id) return i;
    return -1;
}

BOOL CStatusBar::SetPaneText(int index, LPCSTR text, BOOL) {
    if (index < 0 || index >= GetCount()) return FALSE;
    m_panes[static_cast<size_t>(index)].text = text;
    // Pane 0 doubles as the bar's window text, so both must change together.
    if (index == 0) SetWindowText(text);
    return TRUE;
}

CString CStatusBar::GetPaneText(int index) const {
    return index >= 0 && index < GetCount() ? m_panes[static_cast<size_t>(index)].text : CString();
}

// Frame.

CFrameWnd::CFrameWnd() = default;
CFrameWnd::~CFrameWnd() = default;

BOOL CFrameWnd::Create(LPCSTR className, LPCSTR title, DWORD style, const RECT& rect, CWnd* parent,
                       LPCSTR, DWORD exStyle, CCreateContext* context) {
    m_pCreateContext = context;
    // The left edge alone decides whether size is defaulted. CW_USEDEFAULT is the smallest int, so
    // subtracting it from the right edge would overflow.
    int w = rect.left == CW_USEDEFAULT ? CW_USEDEFAULT : rect.right - rect.left;
    int h = rect.left == CW_USEDEFAULT ? CW_USEDEFAULT : rect.bottom - rect.top;
    BOOL ok =
        CreateEx(exStyle, className ? className : "AfxFrameOrView", title, style & ~FWS_ADDTOTITLE,
                 rect.left, rect.top, w, h, parent ? parent->m_hWnd : nullptr, nullptr, context);
    if (ok) m_pCreateContext = nullptr;  // a failed frame has deleted itself
    return ok;
}

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context) {
    m_nIDHelp = resourceId;
    CString title;
    if (title.LoadString(resourceId)) {
        int nl = title.Find('\n');
        if (nl >= 0) title = title.Left(nl);
    }
    if (title.IsEmpty()) title = AfxGetAppName();
    // After a failure the frame may already be deleted, so return without touching a member.
    if (!Create(nullptr, title, style, rectDefault, parent, nullptr, 0, context)) return FALSE;
    if (HICON icon =
            ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCE(static_cast<WORD>(resourceId)))) {
        SetIcon(icon, TRUE);
        SetIcon(icon, FALSE);
    }
    return TRUE;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCTA& cs) {
    if (!cs.lpszClass) cs.lpszClass = "AfxFrameOrView";
    return TRUE;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* context) {
    // No view class is no error: the frame is created empty. A view class whose view fails makes
    // OnCreate abort the frame.
    if (context && context->m_pNewViewClass) return CreateView(context) ? TRUE : FALSE;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id) {
    if (!context || !context->m_pNewViewClass) return nullptr;
    CObject* object = context->m_pNewViewClass->CreateObject();
    // The class is chosen at run time and may not be a view; such an object is deleted here
    // because nobody else holds it.
    auto* view = dynamic_cast<CView*>(object);
    if (!view) {
        delete object;
        return nullptr;
    }
    RECT client{};
    GetClientRect(&client);
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, client, this, id, context)) {
        // A view that failed to create has deleted itself (PostNcDestroy).
        return nullptr;
    }
    // Later views do not displace the first; that takes SetActiveView.
    if (!m_pViewActive) m_pViewActive = view;
    return view;
}

void CFrameWnd::SetActiveView(CView* view, BOOL) {
    m_pViewActive = view;
}

CDocument* CFrameWnd::GetActiveDocument() {
    return m_pViewActive ? m_pViewActive->GetDocument() : nullptr;
}

void CFrameWnd::InitialUpdateFrame(CDocument* doc, BOOL makeVisible) {
    // The view prepares its content before the frame is shown, so the first paint has something to
    // draw.
    if (m_pViewActive) m_pViewActive->OnInitialUpdate();
    (void)doc;
    if (makeVisible) ActivateFrame(-1);
}

void CFrameWnd::ActivateFrame(int showCommand) {
    // -1 means no explicit choice: the main frame uses the application's start-up show command,
    // other frames are shown normally.
    if (showCommand == -1) {
        CWinApp* app = AfxGetApp();
        showCommand = (app && app->m_pMainWnd == this) ? app->m_nCmdShow : SW_SHOWNORMAL;
    }
    ShowWindow(showCommand);
    if (showCommand != SW_HIDE) UpdateWindow();
}

void CFrameWnd::RecalcLayout(BOOL) {}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
    // The active view is asked first, then the frame's own map, the document and the application;
    // the first to handle the command ends the search. Without an active view the document is
    // skipped, since it is found through the view.
    if (m_pViewActive && m_pViewActive->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    if (CDocument* doc = GetActiveDocument();
        doc && doc->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CFrameWnd::PostNcDestroy() {
    // Nothing may use the frame after this call.
    delete this;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT cs) {
    // The base goes first. A result of -1 from here makes the window creation fail, which Create
    // reports as FALSE.
    if (CWnd::OnCreate(cs) == -1) return -1;
    auto* context = static_cast<CCreateContext*>(cs ? cs->lpCreateParams : nullptr);
    if (!OnCreateClient(cs, context)) return -1;
    return 0;
}

// Only the main frame clears its document's modified flag, and it does so while the view that
// leads to the document still exists.
void CFrameWnd::OnClose() {
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        // Closing the main frame closes its document first, as the framework does.
        if (CDocument* doc = GetActiveDocument()) doc->SetModifiedFlag(FALSE);
    }
    DestroyWindow();
}

void CFrameWnd::OnDestroy() {
    // A parent gets WM_DESTROY before its children do. Clearing the pointer now keeps commands
    // sent during teardown from reaching a view that has deleted itself.
    m_pViewActive = nullptr;
    CWnd::OnDestroy();
}

const MessageMap* CFrameWnd::GetMessageMap() const {
    static const MessageMap map{CWnd::GetMessageMap(),
                                {
                                    msgmap::onCreate(&CFrameWnd::OnCreate),
                                    msgmap::onClose(&CFrameWnd::OnClose),
                                    msgmap::onDestroy(&CFrameWnd::OnDestroy),
                                }};
    return &map;
}
