// The monitor's objects with static storage, in one translation unit so that they are
// made in this order before start-up and destroyed in the reverse order after it.
// No constructor here creates a window.

#include "monitor/globals.h"

#include "monitor/animated_picture.h"
#include "monitor/language_file.h"
#include "monitor/main_dialog.h"
#include "monitor/skyglass_app.h"
// The pages' headers, one line each where its placeholder stands:
#include "monitor/status_page.h"

// (Site Survey page header)

#include "monitor/config_page.h"

#include "monitor/security_page.h"

// (About page header)

// Plain values: set before any constructor runs.
CMainFrame* g_pMainFrame = nullptr;
CMainDialog* g_pMainDialog = nullptr;
CMonitorPage* g_pCurrentPage = nullptr;
BOOL g_bAlwaysOnTop = FALSE;
BOOL g_bTrayMenuOpen = FALSE;
POINT g_ptTrayClick = {0, 0};
DeviceConfigRecord g_pendingConfig;
BOOL g_bConfigLoaded = FALSE;
BOOL g_bWepLoaded = FALSE;
BOOL g_bSettingsModified = FALSE;
BOOL g_bModifiedAtTabChange = FALSE;

// 1. The text lookup (the main frame attaches the language file).
CLanguageFile g_languageFile;

// 2. The tray message (its id is registered by InitInstance, see globals.h).
UINT g_nIconPressedMsg = 0;

// 3. The logo controls of the Status and About pages.
CAnimatedPicture g_statusLogo;
CAnimatedPicture g_aboutLogo;

// 4. The Security page's four WEP key texts.
CString g_strWepKey[4];

// 5. The application.
CSkyglassApp theApp;

// 6. The pages and the main dialog: Status, Site Survey, the main dialog, Configuration,
//    Security, About. Each page registers itself under its tab (monitor_page.h); a page
//    not defined here leaves its tab empty. The main dialog's constructor records itself
//    in g_pMainDialog.
CStatusPage g_statusPage;

// (Site Survey page definition)

CMainDialog g_mainDialog;

CConfigPage g_configPage;

CSecurityPage g_securityPage;

// (About page definition)
