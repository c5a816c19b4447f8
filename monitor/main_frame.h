#pragma once
// CMainFrame: the monitor's hidden frame. It owns the tray icon, the tray pop-up menu and
// the poll timer that drives the monitor: every tick reads the station state and the
// configuration record of the current adapter, keeps the tray icon in step with the
// link, rebuilds the adapter list when the adapter is gone, refreshes the page shown in
// the main dialog and closes the dialog when the adapter becomes unavailable.
// Made by the document template (dynamic creation); deletes itself when its window is
// destroyed.

#include <cstddef>

#include "adapter/device_config_record.h"
#include "platform/afx/cframewnd.h"
#include "platform/afx/cmenu.h"

// The poll period of "LanguageChangeTimerMsec": a text of decimal digits alone naming 10
// to 2147483647 ms; any other text (a sign, blanks, letters, out of range) gives the
// default of 2000 ms.
inline constexpr UINT kDefaultPollPeriodMs = 2000;
inline constexpr UINT kMinPollPeriodMs = 10;
inline constexpr UINT kMaxPollPeriodMs = 0x7FFFFFFF;
UINT PollPeriodFromText(LPCSTR text);

// The bytes of `tip` the tray icon takes: all of it up to 63 bytes, else 63 bytes or
// fewer so that no UTF-8 character is split.
std::size_t TipLength(LPCSTR tip);

class CMainFrame : public CFrameWnd {
  public:
    CMainFrame();
    ~CMainFrame() override;

    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    const MessageMap* GetMessageMap() const override;

    int OnCreate(LPCREATESTRUCT cs);
    void OnClose();
    void OnTimer(UINT_PTR id);
    LRESULT OnIconPressed(WPARAM wParam, LPARAM lParam);
    void OnTrayCommand(UINT id);

    // One poll of the current adapter (what each tick of either timer runs).
    void PollAdapter();

    // Adds, modifies or (null icon) deletes the tray icon with `toolTip` cut by TipLength.
    // Returns Shell_NotifyIcon's result. The icon counts as shown only after an add or
    // modify that succeeded, so the poll adds a refused icon again at its next tick.
    BOOL UpdateTrayIcon(HICON icon, LPCSTR toolTip);

    CStatusBar m_wndStatusBar;
    CMenu m_menuTray;
    CString m_strToolTip;
    BOOL m_bIconShown = FALSE;
    HICON m_hCurrentIcon = nullptr;
    HICON m_hPreviousIcon = nullptr;
    DeviceConfigRecord m_config;

  private:
    void LoadTrayIcons();
    void LoadDeviceDescriptions();
    // Deletes the icon and forgets the one chosen, so the next poll that chooses one adds it.
    void RemoveTrayIcon();
    void AdapterLost();
    HICON ChooseIcon() const;
    void ShowTrayMenu();
};
