/*
 * Runs a small tray program. InitInstance registers the resources and the tray message, has the
 * document template make a hidden frame, and gives up if another window already bears the
 * program's title. From then on the frame's timer drives things: the first tick adds the icon, and
 * a tick that finds the dialog open is passed on to it. Mouse messages from the icon open the
 * dialog or a menu, whose commands come back to the frame. The message must be registered before
 * the frame is made.
 */
#include "tests/platform/afx/sample/sample_app.h"

#include <cstdio>

#include "platform/win32/beep.h"

namespace afx_sample {

UINT g_trayMessage = 0;

void registerResources() {
    using namespace skyglass::platform;
    auto& table = ResourceTable::instance();
    table.addString(AFX_IDS_APP_TITLE, "AfxSample");
    // The framework splits this string at the newlines into seven document-template parts: the
    // window title and the third, the name for new files, are set, the other five stay empty.
    table.addString(kFrameResource, "AfxSample\n\nAfxSample\n\n\n\n");
    DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
    dialog.cx = 180;
    dialog.cy = 60;
    dialog.caption = "Sample";
    dialog.items = {
        DialogItemTemplate{IDC_TICKS, "Static", "Ticks: 0", 10, 10, 100, 8, WS_VISIBLE, 0},
        DialogItemTemplate{IDCANCEL, "Button", "Close", 120, 38, 50, 14, WS_VISIBLE | WS_TABSTOP,
                           0},
    };
    table.addDialog(kDialogResource, dialog);
}

CSampleApp* sampleApp() {
    return dynamic_cast<CSampleApp*>(AfxGetApp());
}

// Dialog.

CSampleDialog::CSampleDialog() : CDialog(kDialogResource) {}

BOOL CSampleDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    // The dialog object outlives its window and serves every opening. Without the reset a second
    // opening would start at 2, and its first tick would close it.
    m_ticks = 0;
    SetDlgItemText(IDC_TICKS, "Ticks: 0");
    if (auto* app = sampleApp()) app->log("dialog opened");
    return TRUE;
}

// Called by the frame's OnTimer, not by a message of the dialog's own.
void CSampleDialog::OnTick() {
    ++m_ticks;
    CString text;
    text.Format("Ticks: %d", m_ticks);
    SetDlgItemText(IDC_TICKS, text);
    if (m_ticks >= kTicksToClose) {
        if (auto* app = sampleApp()) app->log("tick closes dialog");
        // Ends the modal loop with IDCANCEL, so DoModal returns 2, just as for the Close button or
        // Escape.
        OnCancel();
    }
}

// Frame.

CSampleFrame::CSampleFrame() = default;
CSampleFrame::~CSampleFrame() = default;

int CSampleFrame::OnCreate(LPCREATESTRUCT cs) {
    if (CFrameWnd::OnCreate(cs) == -1) return -1;
    if (!m_wndStatusBar.Create(this)) return -1;
    static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM,
                                      ID_INDICATOR_SCRL};
    if (!m_wndStatusBar.SetIndicators(indicators, 4)) return -1;
    // Started last, so a creation that fails above leaves no timer behind.
    SetTimer(kTimerId, kTimerPeriodMs);
    return 0;
}

void CSampleFrame::OnClose() {
    KillTimer(kTimerId);
    // The icon must go while m_hWnd is still valid, as window and uID together name it; the base
    // OnClose destroys the window. A frame closed before its first tick has no icon to remove.
    if (m_iconShown) {
        NOTIFYICONDATAA data{};
        data.cbSize = NOTIFYICONDATAA_V1_SIZE;
        data.hWnd = m_hWnd;
        data.uID = 1;
        Shell_NotifyIconA(NIM_DELETE, &data);
        m_iconShown = false;
    }
    CFrameWnd::OnClose();
}

void CSampleFrame::OnTimer(UINT_PTR id) {
    if (id != kTimerId) return;
    if (auto* app = sampleApp()) app->log("tick");
    if (!m_iconShown) {
        // As the monitor does, the icon comes with the first tick, so a second instance,
        // which ends before it, never shows one.
        NOTIFYICONDATAA data{};
        data.cbSize = NOTIFYICONDATAA_V1_SIZE;
        data.hWnd = m_hWnd;
        data.uID = 1;
        data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
        data.uCallbackMessage = g_trayMessage;
        data.hIcon = AfxGetApp()->LoadIcon(kFrameResource);
        std::snprintf(data.szTip, sizeof data.szTip, "%s", kTitle);
        Shell_NotifyIconA(NIM_ADD, &data);
        m_iconShown = true;
    }
    // DoModal's loop dispatches the frame's timer messages too, so this runs nested inside
    // OnIconPressed or OnTrayCommand. Opened at 3000 ms, the dialog gets the ticks of 4000 and
    // 6000.
    if (sampleApp()->dialog.shown()) sampleApp()->dialog.OnTick();
}

LRESULT CSampleFrame::OnIconPressed(WPARAM, LPARAM lParam) {
    // The shell puts the mouse message in lParam.
    switch (static_cast<UINT>(lParam)) {
        case WM_LBUTTONDBLCLK:
            if (!sampleApp()->dialog.shown()) {
                INT_PTR result = sampleApp()->dialog.DoModal();
                if (auto* app = sampleApp()) app->log("dialog returned " + std::to_string(result));
            }
            break;
        case WM_RBUTTONUP: {
            POINT at{};
            GetCursorPos(&at);
            CMenu menu;
            menu.CreatePopupMenu();
            menu.AppendMenu(MF_STRING, ID_TRAY_ABOUT, "About...");
            menu.AppendMenu(MF_STRING, ID_TRAY_EXIT, "Exit");
            menu.TrackPopupMenu(TPM_RIGHTALIGN, at.x, at.y, this);
            menu.DestroyMenu();
            break;
        }
        default:
            break;
    }
    return 0;
}

void CSampleFrame::OnTrayCommand(UINT id) {
    if (id == ID_TRAY_EXIT) OnClose();
    if (id == ID_TRAY_ABOUT && !sampleApp()->dialog.shown()) sampleApp()->dialog.DoModal();
}

// Built once, on the first call, by which time InitInstance has set g_trayMessage. The command
// range takes in both menu ids, 2002 and 2024.
const MessageMap* CSampleFrame::GetMessageMap() const {
    static const MessageMap map{
        CFrameWnd::GetMessageMap(),
        {
            msgmap::onCreate(&CSampleFrame::OnCreate),
            msgmap::onClose(&CSampleFrame::OnClose),
            msgmap::onTimer(&CSampleFrame::OnTimer),
            msgmap::onRegisteredMessage(g_trayMessage, &CSampleFrame::OnIconPressed),
            msgmap::onCommandRange(2000, 2024, &CSampleFrame::OnTrayCommand),
        }};
    return &map;
}

// Application.

CSampleApp::CSampleApp() = default;

void CSampleApp::log(const std::string& what) {
    events.push_back(Event{what, skyglass::platform::Clock::instance().now()});
}

BOOL CSampleApp::InitInstance() {
    registerResources();
    g_trayMessage = RegisterWindowMessageA(kTrayMessageName);
    // For the tests that run the program: the id every process of the desktop shares.
    std::printf("registered message %u\n", g_trayMessage);
    std::fflush(stdout);
    if (!AfxSocketInit()) return FALSE;
    AfxEnableControlContainer();
    Enable3dControls();
    SetRegistryKey("Kovix");
    LoadStdProfileSettings(4);
    AddDocTemplate(new CSingleDocTemplate(kFrameResource, runtimeClass<CSampleDoc>(),
                                          runtimeClass<CSampleFrame>(),
                                          runtimeClass<CSampleView>()));
    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    // Has to precede ProcessShellCommand, which creates and shows the frame.
    m_nCmdShow = SW_HIDE;
    if (!ProcessShellCommand(cmdInfo)) return FALSE;
    // The frame takes its real title only after the search, which would otherwise find this very
    // window.
    m_pMainWnd->SetWindowText("TempName");
    CWnd* other = CWnd::FindWindow(nullptr, kTitle);
    m_pMainWnd->SetWindowText(kTitle);
    if (other) {
        MessageBeep(MB_ICONEXCLAMATION);
        log("another instance runs");
        return FALSE;
    }
    log("started");
    std::printf("instance started\n");
    std::fflush(stdout);
    return TRUE;
}

}  // namespace afx_sample
