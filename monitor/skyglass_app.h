#pragma once
// CSkyglassApp: the monitor's application object. Start-up creates the hidden main frame
// through the single-document template, refuses a second monitor on the desktop and an
// unsupported system, and sets the OS kind that the driver-parameter code depends on.

#include "platform/afx/cwinapp.h"

// The title that marks a running monitor on the desktop.
inline constexpr const char* kMonitorWindowTitle = "Wireless LAN Monitor";

class CSkyglassApp : public CWinApp {
  public:
    CSkyglassApp();

    // True to run the message loop; false ends the process (second instance, unsupported
    // system, socket or frame failure).
    BOOL InitInstance() override;
    const MessageMap* GetMessageMap() const override;

    // The standard about command: the about box, modally.
    void OnAppAbout();

    // OS kind: 1 NT 5.x, 2 NT 4, 0 other NT, 3 Windows 95, 4 Windows 98/ME; 0 until set.
    BYTE m_nOsKind = 0;
    // The current folder when the frame was created, and its "\res\" folder.
    char m_szStartDir[MAX_PATH + 1] = {};
    CString m_strResDir;
};

// The running application object (the one AfxWinMain runs).
inline CSkyglassApp* GetSkyglassApp() {
    return static_cast<CSkyglassApp*>(AfxGetApp());
}
