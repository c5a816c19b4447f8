/*
 * Links documents, views and templates, and opens a document with its frame window. Documents and
 * views point at each other, as do the single-document template and its document, and the
 * destructors clear the other side so that either can go first.
 * CSingleDocTemplate::OpenDocumentFile drives the work: it creates or reuses the document, has the
 * template build a frame, loads or initialises the contents, then runs the frame's initial update.
 * A view joins its document in CView::OnCreate, using the context that CreateNewFrame passed down
 * through window creation.
 */
#include "platform/afx/doc_view.h"

#include <algorithm>
#include <fstream>

#include "platform/afx/cwinapp.h"
#include "platform/afx/resources.h"

// Document.

CDocument::CDocument() = default;

// Back pointers are cleared directly, because RemoveView would erase from m_views during the loop.
// RemoveDocument makes the template forget this object, so it is not deleted a second time.
CDocument::~CDocument() {
    for (CView* v : m_views) v->m_pDocument = nullptr;
    if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

BOOL CDocument::OnNewDocument() {
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

// Opens the file only to test that it can be read; loading data is left to overrides. The test
// comes before DeleteContents, so a failed open leaves the current contents alone.
BOOL CDocument::OnOpenDocument(LPCSTR path) {
    std::ifstream in(path ? path : "", std::ios::binary);
    if (!in) return FALSE;
    DeleteContents();
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::OnCloseDocument() {
    // Iterates over a copy, since a view deleted along with its frame calls RemoveView and changes
    // m_views.
    std::vector<CView*> views = m_views;
    for (CView* v : views) {
        if (CWnd* frame = v->GetTopLevelParent()) frame->DestroyWindow();
    }
    DeleteContents();
}

void CDocument::DeleteContents() {}

void CDocument::SetTitle(LPCSTR title) {
    m_strTitle = title;
}

void CDocument::SetPathName(LPCSTR path, BOOL) {
    m_strPathName = path;
    CString name = m_strPathName;
    // The later of the two separators wins: for C:\docs/a.txt they are at 2 and 7, so the title is
    // a.txt. With neither present both searches give -1 and the whole name is used.
    int slash = std::max(name.ReverseFind('\\'), name.ReverseFind('/'));
    SetTitle(slash >= 0 ? name.Mid(slash + 1) : name);
}

void CDocument::AddView(CView* view) {
    // A view is listed at most once, so UpdateAllViews notifies it once per call.
    if (!view || std::find(m_views.begin(), m_views.end(), view) != m_views.end()) return;
    m_views.push_back(view);
    view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view) {
    std::erase(m_views, view);
    // The view may already belong to another document, whose link must stay.
    if (view && view->m_pDocument == this) view->m_pDocument = nullptr;
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject) {
    // Walks the live list, so OnUpdate must not add or remove views.
    for (CView* v : m_views)
        if (v != sender) v->OnUpdate(sender, hint, hintObject);
}

// View.

CView::CView() = default;

CView::~CView() {
    if (m_pDocument) m_pDocument->RemoveView(this);
}

void CView::OnInitialUpdate() {
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView*, LPARAM, CObject*) {
    Invalidate(TRUE);
}

BOOL CView::OnPreparePrinting(CPrintInfo* info) {
    return DoPreparePrinting(info);
}
void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}
void CView::OnEndPrinting(CDC*, CPrintInfo*) {}
BOOL CView::DoPreparePrinting(CPrintInfo*) {
    return FALSE;
}  // there is no printer

BOOL CView::PreCreateWindow(CREATESTRUCTA& cs) {
    if (!cs.lpszClass) cs.lpszClass = "AfxFrameOrView";
    return TRUE;
}

void CView::PostNcDestroy() {
    // Views must therefore be created with new, and nothing may touch the object after this call.
    delete this;
}

int CView::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1) return -1;
    // The cast is unchecked: creation parameters passed to a view must be a CCreateContext or
    // null.
    auto* context = static_cast<CCreateContext*>(cs ? cs->lpCreateParams : nullptr);
    if (context && context->m_pCurrentDoc) context->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDestroy() {
    if (CWnd* parent = GetParent()) {
        // The permanent lookup yields the frame's own C++ object, which the dynamic_cast needs.
        // Clearing the active view here keeps the frame from holding a pointer to a view that
        // PostNcDestroy deletes.
        if (auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(parent->m_hWnd));
            frame && frame->GetActiveView() == this)
            frame->SetActiveView(nullptr);
    }
    CWnd::OnDestroy();
}

void CView::OnPaint() {
    CPaintDC dc(this);
    OnDraw(&dc);
}

const MessageMap* CView::GetMessageMap() const {
    static const MessageMap map{CWnd::GetMessageMap(),
                                {
                                    msgmap::onCreate(&CView::OnCreate),
                                    msgmap::onDestroy(&CView::OnDestroy),
                                    msgmap::onPaint(&CView::OnPaint),
                                }};
    return &map;
}

// Templates.

CDocTemplate::CDocTemplate(UINT resourceId, const CRuntimeClass* docClass,
                           const CRuntimeClass* frameClass, const CRuntimeClass* viewClass)
    : m_nIDResource(resourceId),
      m_pDocClass(docClass),
      m_pFrameClass(frameClass),
      m_pViewClass(viewClass) {}

CDocTemplate::~CDocTemplate() = default;

CDocument* CDocTemplate::CreateNewDocument() {
    if (!m_pDocClass) return nullptr;
    CObject* object = m_pDocClass->CreateObject();
    auto* doc = dynamic_cast<CDocument*>(object);
    if (!doc) {
        delete object;
        return nullptr;
    }
    // This virtual call is where CSingleDocTemplate records the document as its only one.
    AddDocument(doc);
    return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* doc, CFrameWnd* other) {
    if (!m_pFrameClass) return nullptr;
    // Lives on the stack, so it is valid only until LoadFrame returns; windows must not keep its
    // address.
    CCreateContext context;
    context.m_pCurrentFrame = other;
    context.m_pCurrentDoc = doc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    CObject* object = m_pFrameClass->CreateObject();
    auto* frame = dynamic_cast<CFrameWnd*>(object);
    if (!frame) {
        delete object;
        return nullptr;
    }
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context))
        return nullptr;  // the frame deleted itself
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible) {
    if (frame) frame->InitialUpdateFrame(doc, makeVisible);
}

void CDocTemplate::AddDocument(CDocument* doc) {
    if (doc) doc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* doc) {
    if (doc && doc->m_pDocTemplate == this) doc->m_pDocTemplate = nullptr;
}

BOOL CDocTemplate::GetDocString(CString& text, DocStringIndex index) const {
    CString all;
    all.LoadString(m_nIDResource);
    int field = 0, start = 0;
    // Runs one step past the last character so that a final field without a newline is closed too.
    // For "App\nNote\n" and docName (1), field 0 ends at 3, start becomes 4, and the newline at 8
    // gives Mid(4, 4), "Note".
    for (int i = 0; i <= all.GetLength(); ++i) {
        if (i == all.GetLength() || all[i] == '\n') {
            if (field == static_cast<int>(index)) {
                text = all.Mid(start, i - start);
                return text.IsEmpty() ? FALSE : TRUE;
            }
            ++field;
            start = i + 1;
        }
    }
    text.Empty();
    return FALSE;
}

CSingleDocTemplate::~CSingleDocTemplate() {
    if (m_pOnlyDoc) {
        // Cleared first so that ~CDocument does not call back into a template that is being
        // destroyed.
        m_pOnlyDoc->m_pDocTemplate = nullptr;
        delete m_pOnlyDoc;
    }
}

void CSingleDocTemplate::AddDocument(CDocument* doc) {
    CDocTemplate::AddDocument(doc);
    m_pOnlyDoc = doc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* doc) {
    CDocTemplate::RemoveDocument(doc);
    // Without this, the next OpenDocumentFile would reuse a deleted document.
    if (m_pOnlyDoc == doc) m_pOnlyDoc = nullptr;
}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCSTR path, BOOL makeVisible) {
    CDocument* doc = m_pOnlyDoc;
    // Limits cleanup to what this call made: a reused document and its frame survive a failed
    // open.
    bool created = false;
    CFrameWnd* frame = nullptr;
    if (!doc) {
        doc = CreateNewDocument();
        if (!doc) return nullptr;
        created = true;
        frame = CreateNewFrame(doc, nullptr);
        if (!frame) {
            delete doc;
            return nullptr;
        }
    } else if (!doc->views().empty()) {
        // A reused document finds its frame through its first view; with no views, frame stays
        // null and the initial update is skipped.
        frame = dynamic_cast<CFrameWnd*>(
            CWnd::FromHandlePermanent(doc->views().front()->GetTopLevelParent()->m_hWnd));
    }
    BOOL ok;
    if (path) {
        ok = doc->OnOpenDocument(path);
        // Path and title change only after a successful load.
        if (ok) doc->SetPathName(path);
    } else {
        CString name;
        if (!GetDocString(name, docName)) name = "Untitled";
        // Set before OnNewDocument, so an override can still replace the title; the base version
        // leaves it alone.
        doc->SetTitle(name);
        ok = doc->OnNewDocument();
    }
    if (!ok) {
        if (created && frame) frame->DestroyWindow();
        if (created) delete doc;
        return nullptr;
    }
    CWinApp* app = AfxGetApp();
    // Must precede the initial update, which applies the application's show command only to the
    // main window.
    if (frame && app && !app->m_pMainWnd) app->m_pMainWnd = frame;
    if (frame) InitialUpdateFrame(frame, doc, makeVisible);
    return doc;
}
