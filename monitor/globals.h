#pragma once
// The monitor's program-wide state. Every object here has static storage and is made
// before start-up in one translation unit (globals.cpp), which fixes the order:
//   the text lookup; the registered tray message; the two logo controls; the four WEP key
//   texts; the application; the pages and the main dialog.
// The main frame is the only long-lived object made on the heap (by the document
// template); its constructor records it in g_pMainFrame.

#include "adapter/device_config_record.h"
#include "platform/afx/cstring.h"
#include "platform/win32/win32_types.h"

class CAnimatedPicture;
class CLanguageFile;
class CMainFrame;
class CMainDialog;
class CMonitorPage;
class CSkyglassApp;

// Text lookup of the whole program (language file attached by the main frame).
extern CLanguageFile g_languageFile;

// Name and id of the tray icon's callback message. The id is registered in the desktop's
// message table when the application starts (the table lives under the state root, which
// the command line chooses after static construction).
inline constexpr const char* kIconPressedMessageName = "MONITOR_ICON_PRESSED";
extern UINT g_nIconPressedMsg;

// The logos of the Status page (control 1106) and of the About page (control 1107).
extern CAnimatedPicture g_statusLogo;
extern CAnimatedPicture g_aboutLogo;

extern CSkyglassApp theApp;

extern CMainFrame* g_pMainFrame;
extern CMainDialog* g_pMainDialog;
// The page object shown in the main dialog (kept when the dialog closes).
extern CMonitorPage* g_pCurrentPage;

// Keep the monitor's windows topmost; loaded at start, saved at a normal close.
extern BOOL g_bAlwaysOnTop;
// The tray pop-up menu is being tracked.
extern BOOL g_bTrayMenuOpen;
// Cursor position at the last left-button release on the icon and when the menu opened.
extern POINT g_ptTrayClick;

// The Configuration page's pending edits (every byte 0xFF until it fills them) and the
// flags of what the pages loaded or changed since the dialog opened.
extern DeviceConfigRecord g_pendingConfig;
extern BOOL g_bConfigLoaded;
extern BOOL g_bWepLoaded;
extern BOOL g_bSettingsModified;
extern BOOL g_bModifiedAtTabChange;

// The four WEP key texts of the Security page.
extern CString g_strWepKey[4];

// Every object above, the main dialog and the pages with their members, as a new process
// has them: the text lookup empty, the values at their start values, the dialog's adapter
// state released and its channel closed. For a program that runs the monitor more than
// once in one process (the tests); call it while no monitor runs. The main frame, the
// application and the logo controls are not touched: each run makes its own frame and
// application, and a logo restarts whenever its page is shown.
void ResetMonitorState();
