#include "setup/setup_app.h"

#include "platform/afx/cframewnd.h"
#include "platform/win32/shell.h"
#include "platform/windowing/window_styles.h"

CSetupApp theSetupApp;

// No application name: the framework takes the program file's.
CSetupApp::CSetupApp() : CWinApp(nullptr) {}

BOOL CSetupApp::InitInstance() {
    CFrameWnd* frame = new CFrameWnd;
    m_pMainWnd = frame;
    // Never shown: it only gives the shell call its parent (none).
    if (!frame->Create(nullptr, kSetupFrameTitle, WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault,
                       nullptr, nullptr, 0)) {
        // A frame that failed to create has deleted itself; start the installer anyway.
        m_pMainWnd = nullptr;
        ShellExecuteA(nullptr, "open", kInstallerFile, nullptr, kInstallerFolder, SW_HIDE);
        ::PostQuitMessage(0);
        return TRUE;
    }
    CWnd* parent = frame->GetParent();
    // The installer is looked for in "Utility" only (never on a search path), so a
    // missing folder cannot start this launcher again. The result is not looked at.
    ShellExecuteA(parent ? parent->m_hWnd : nullptr, "open", kInstallerFile, nullptr,
                  kInstallerFolder, SW_HIDE);
    // The main window's destruction posts the quit message that ends the loop.
    frame->DestroyWindow();
    return TRUE;
}
