#pragma once
// Documents, views and the single-document template. The application's
// ProcessShellCommand (cwinapp.h) asks the template to open a new document: the template
// creates the document, the frame and (in the frame's creation) the view from their
// run-time classes, runs the document's OnNewDocument and the frame's initial update,
// which shows the frame with the application's m_nCmdShow when it is the main window.
// A failure at any step destroys what was made and gives null.

#include <vector>

#include "platform/afx/cframewnd.h"
#include "platform/afx/cstring.h"

class CDocTemplate;
class CView;

class CDocument : public CCmdTarget {
  public:
    CDocument();
    ~CDocument() override;

    virtual BOOL OnNewDocument();
    virtual BOOL OnOpenDocument(LPCSTR path);  // TRUE when the file can be read
    virtual void OnCloseDocument();
    virtual void DeleteContents();
    virtual void SetTitle(LPCSTR title);
    const CString& GetTitle() const { return m_strTitle; }
    const CString& GetPathName() const { return m_strPathName; }
    virtual void SetPathName(LPCSTR path, BOOL addToMru = TRUE);
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    void AddView(CView* view);
    void RemoveView(CView* view);
    const std::vector<CView*>& views() const { return m_views; }
    void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);
    BOOL IsModified() const { return m_bModified; }
    void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }

    CDocTemplate* m_pDocTemplate = nullptr;

  protected:
    CString m_strTitle;
    CString m_strPathName;
    BOOL m_bModified = FALSE;
    std::vector<CView*> m_views;
};

struct CPrintInfo {
    UINT m_nCurPage = 1;
    UINT m_nNumPreviewPages = 1;
    BOOL m_bPreview = FALSE;
    BOOL m_bContinuePrinting = TRUE;
};

class CView : public CWnd {
  public:
    CView();
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    virtual void OnDraw(CDC* dc) = 0;
    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
    // The framework's printing hooks; the defaults do what the framework does with no
    // printer: prepare returns DoPreparePrinting's answer (FALSE here), the others nothing.
    virtual BOOL OnPreparePrinting(CPrintInfo* info);
    virtual void OnBeginPrinting(CDC* dc, CPrintInfo* info);
    virtual void OnEndPrinting(CDC* dc, CPrintInfo* info);
    BOOL DoPreparePrinting(CPrintInfo* info);

    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    void PostNcDestroy() override;  // deletes the view object
    const MessageMap* GetMessageMap() const override;
    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();
    void OnPaint();

    CDocument* m_pDocument = nullptr;
};

class CDocTemplate : public CCmdTarget {
  public:
    enum DocStringIndex {
        windowTitle,
        docName,
        fileNewName,
        filterName,
        filterExt,
        regFileTypeId,
        regFileTypeName
    };

    CDocTemplate(UINT resourceId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                 const CRuntimeClass* viewClass);
    ~CDocTemplate() override;

    virtual CDocument* OpenDocumentFile(LPCSTR path, BOOL makeVisible = TRUE) = 0;
    virtual CDocument* CreateNewDocument();
    virtual CFrameWnd* CreateNewFrame(CDocument* doc, CFrameWnd* other);
    virtual void InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible = TRUE);
    virtual void AddDocument(CDocument* doc);
    virtual void RemoveDocument(CDocument* doc);
    // Part `index` of the document string (the string resource of the template's id,
    // fields separated by '\n'); FALSE when empty.
    virtual BOOL GetDocString(CString& text, DocStringIndex index) const;

    UINT m_nIDResource;
    const CRuntimeClass* m_pDocClass;
    const CRuntimeClass* m_pFrameClass;
    const CRuntimeClass* m_pViewClass;
};

class CSingleDocTemplate : public CDocTemplate {
  public:
    using CDocTemplate::CDocTemplate;
    ~CSingleDocTemplate() override;
    CDocument* OpenDocumentFile(LPCSTR path, BOOL makeVisible = TRUE) override;
    void AddDocument(CDocument* doc) override;
    void RemoveDocument(CDocument* doc) override;
    CDocument* document() const { return m_pOnlyDoc; }

  protected:
    CDocument* m_pOnlyDoc = nullptr;
};
