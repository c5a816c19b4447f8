#include "monitor/skyglass_app.h"

#include <cstdio>

#include "adapter/adapter_access.h"
#include "monitor/about_dlg.h"
#include "monitor/globals.h"
#include "monitor/main_dialog.h"
#include "monitor/main_frame.h"
#include "monitor/monitor_ids.h"
#include "monitor/skyglass_doc.h"
#include "monitor/skyglass_view.h"
#include "platform/afx/doc_view.h"
#include "platform/afx/message_box.h"
#include "platform/win32/beep.h"
#include "platform/win32/version.h"

CSkyglassApp::CSkyglassApp() = default;

const MessageMap* CSkyglassApp::GetMessageMap() const {
    static const MessageMap map{
        CWinApp::GetMessageMap(),
        {
            msgmap::onCommand(ID_APP_ABOUT, &CSkyglassApp::OnAppAbout),
            msgmap::onCommand(ID_FILE_NEW, &CWinApp::OnFileNew),
            msgmap::onCommand(ID_FILE_OPEN, &CWinApp::OnFileOpen),
            msgmap::onCommand(ID_FILE_PRINT_SETUP, &CWinApp::OnFilePrintSetup),
        }};
    return &map;
}

void CSkyglassApp::OnAppAbout() {
    CAboutDlg about;
    about.DoModal();
}

BOOL CSkyglassApp::InitInstance() {
    // The tray icon's callback message, from this desktop's table (see globals.h).
    g_nIconPressedMsg = RegisterWindowMessage(kIconPressedMessageName);

    if (!AfxSocketInit()) {
        AfxMessageBox(IDP_SOCKETS_INIT_FAILED);
        return FALSE;
    }

    AfxEnableControlContainer();
    Enable3dControls();

    SetRegistryKey("Kovix");
    LoadStdProfileSettings(4);

    AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, runtimeClass<CSkyglassDoc>(),
                                          runtimeClass<CMainFrame>(),
                                          runtimeClass<CSkyglassView>()));

    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);

    m_nCmdShow = SW_HIDE;
    if (!ProcessShellCommand(cmdInfo) || !m_pMainWnd) return FALSE;

    // Another monitor's frame carries the title; ours must not be found by the search.
    m_pMainWnd->SetWindowText("TempName");
    const HWND other = FindWindowA(nullptr, kMonitorWindowTitle);
    m_pMainWnd->SetWindowText(kMonitorWindowTitle);
    if (other) {
        MessageBeep(MB_ICONEXCLAMATION);
        // The beep alone does not say where the monitor is.
        std::fprintf(stderr, "skyglass: a monitor already runs on this desktop\n");
        return FALSE;
    }

    OSVERSIONINFO version{};
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionEx(&version);
    const std::optional<BYTE> kind = OsKindFromVersion(version);
    if (!kind) {
        AfxMessageBox("Operating System not supported", MB_OK, 0);
        return FALSE;
    }
    m_nOsKind = *kind;
    g_pMainDialog->SetOsKind(m_nOsKind);
    return TRUE;
}
