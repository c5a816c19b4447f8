#pragma once
// A small program on the window framework shaped like the monitor's skeleton: a hidden
// frame made by a single-document template, a tray icon, a 2-second timer, a modal
// dialog opened by a double-click on the icon whose loop keeps receiving the timer's
// ticks, one of which closes it; one instance per desktop, found by window title.
// Tests run it in-process (on the test clock) and as the afx_sample program.

#include <string>
#include <vector>

#include "platform/afx/afx.h"

namespace afx_sample {

inline constexpr const char* kTitle = "Afx Sample Monitor";
inline constexpr const char* kTrayMessageName = "AFX_SAMPLE_ICON_PRESSED";
inline constexpr UINT kFrameResource = 128;
inline constexpr UINT kDialogResource = 100;
inline constexpr UINT kTimerId = 130;
inline constexpr UINT kTimerPeriodMs = 2000;
inline constexpr int kTicksToClose = 2;  // the dialog closes on the second tick it sees
inline constexpr int IDC_TICKS = 1000;
inline constexpr UINT ID_TRAY_ABOUT = 2002;
inline constexpr UINT ID_TRAY_EXIT = 2024;

// The sample's dialog template and strings.
void registerResources();

struct Event {
    std::string what;
    std::uint64_t at;  // clock milliseconds
};

class CSampleDialog : public CDialog {
  public:
    CSampleDialog();
    BOOL OnInitDialog() override;
    // A timer tick seen while the dialog is open; closes it on the kTicksToClose-th.
    void OnTick();
    bool shown() const { return m_hWnd != nullptr; }

  private:
    int m_ticks = 0;
};

class CSampleFrame : public CFrameWnd {
  public:
    CSampleFrame();
    ~CSampleFrame() override;
    const MessageMap* GetMessageMap() const override;

    int OnCreate(LPCREATESTRUCT cs);
    void OnClose();
    void OnTimer(UINT_PTR id);
    LRESULT OnIconPressed(WPARAM wParam, LPARAM lParam);
    void OnTrayCommand(UINT id);

    CStatusBar m_wndStatusBar;
    bool m_iconShown = false;
};

class CSampleDoc : public CDocument {};

class CSampleView : public CView {
  public:
    void OnDraw(CDC*) override {}
};

class CSampleApp : public CWinApp {
  public:
    CSampleApp();
    BOOL InitInstance() override;

    std::vector<Event> events;  // on the UI thread
    void log(const std::string& what);
    // Lives as long as the application, as the monitor's dialog does, so that its window
    // may go with the frame while its modal loop runs.
    CSampleDialog dialog;
};

CSampleApp* sampleApp();
extern UINT g_trayMessage;

}  // namespace afx_sample
