#pragma once
// CFrameWnd: a top-level frame with an optional view and status bar. A frame made by a
// document template (doc_view.h) creates its view in OnCreateClient and routes commands
// to the view, the document and the application after itself. Closing the application's
// main frame ends the message loop (WM_QUIT when its window is destroyed).
//
// CStatusBar needs no display: its panes are kept in the layer and shown by a backend
// only if the frame is shown.

#include <vector>

#include "platform/afx/cwnd.h"

class CView;
class CDocument;
class CDocTemplate;

struct CCreateContext {
    const CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    class CFrameWnd* m_pCurrentFrame = nullptr;
};

inline constexpr DWORD FWS_ADDTOTITLE = 0x00008000;
inline constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;
inline constexpr UINT AFX_IDW_STATUS_BAR = 0xE801;

// Status bar indicator ids.
inline constexpr UINT ID_SEPARATOR = 0;
inline constexpr UINT ID_INDICATOR_EXT = 0xE700;
inline constexpr UINT ID_INDICATOR_CAPS = 0xE701;
inline constexpr UINT ID_INDICATOR_NUM = 0xE702;
inline constexpr UINT ID_INDICATOR_SCRL = 0xE703;

// Control bar styles.
inline constexpr DWORD CBRS_ALIGN_TOP = 0x1000;
inline constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
inline constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM;
inline constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP;

class CControlBar : public CWnd {};

class CStatusBar : public CControlBar {
  public:
    using CWnd::Create;
    // Makes the bar as a child of `parent` (class "msctls_statusbar32").
    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                UINT id = AFX_IDW_STATUS_BAR);
    // One pane per id; a string resource of the id gives the pane's text. FALSE without
    // a window.
    BOOL SetIndicators(const UINT* ids, int count);
    int GetCount() const { return static_cast<int>(m_panes.size()); }
    UINT GetItemID(int index) const;
    int CommandToIndex(UINT id) const;
    BOOL SetPaneText(int index, LPCSTR text, BOOL update = TRUE);
    CString GetPaneText(int index) const;

  private:
    struct Pane {
        UINT id;
        CString text;
    };
    std::vector<Pane> m_panes;
};

class CFrameWnd : public CWnd {
  public:
    CFrameWnd();
    ~CFrameWnd() override;

    static const RECT rectDefault;

    using CWnd::Create;

    BOOL Create(LPCSTR className, LPCSTR title, DWORD style = WS_OVERLAPPEDWINDOW,
                const RECT& rect = rectDefault, CWnd* parent = nullptr, LPCSTR menuName = nullptr,
                DWORD exStyle = 0, CCreateContext* context = nullptr);
    // Creates the frame with the resources of `resourceId`: the title from its string
    // (up to the first '\n'), else the application's name; its icon if there is one.
    virtual BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* parent = nullptr, CCreateContext* context = nullptr);
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    virtual BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context);
    CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);

    CView* GetActiveView() const { return m_pViewActive; }
    void SetActiveView(CView* view, BOOL notify = TRUE);
    virtual CDocument* GetActiveDocument();
    void InitialUpdateFrame(CDocument* doc, BOOL makeVisible);
    virtual void ActivateFrame(int showCommand = -1);
    void RecalcLayout(BOOL notify = TRUE);

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
    void PostNcDestroy() override;  // deletes the frame object
    const MessageMap* GetMessageMap() const override;

    int OnCreate(LPCREATESTRUCT cs);
    void OnClose();
    void OnDestroy();

    UINT m_nIDHelp = 0;

  protected:
    CView* m_pViewActive = nullptr;
    CCreateContext* m_pCreateContext = nullptr;  // during creation only
};
