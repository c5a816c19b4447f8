/*
 * The string form lets the application object show the box if there is one; the id form loads its
 * text and calls the string form.
 */
#include "platform/afx/message_box.h"

#include "platform/afx/cstring.h"
#include "platform/afx/cwinapp.h"

int AfxMessageBox(LPCSTR text, UINT type, UINT) {
    CWinApp* app = AfxGetApp();
    if (app) return app->DoMessageBox(text, type, 0);
    return MessageBoxA(nullptr, text, AfxGetAppName(), type);
}

int AfxMessageBox(UINT promptId, UINT type, UINT helpId) {
    CString text;
    text.LoadString(promptId);
    return AfxMessageBox(text, type, helpId == static_cast<UINT>(-1) ? promptId : helpId);
}
