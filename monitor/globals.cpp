// The monitor's objects with static storage, in one translation unit so that they are
// made in this order before start-up and destroyed in the reverse order after it.
// No constructor here creates a window.

#include "monitor/globals.h"

#include "monitor/animated_picture.h"
#include "monitor/language_file.h"
#include "monitor/link_watch.h"
#include "monitor/main_dialog.h"
#include "monitor/skyglass_app.h"
#include "monitor/status_page.h"
#include "monitor/site_survey_page.h"
#include "monitor/config_page.h"
#include "monitor/security_page.h"
#include "monitor/about_page.h"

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
//    Security, About. The main dialog's constructor records itself in g_pMainDialog and
//    takes the five pages into its table by tab (main_dialog.cpp).
CStatusPage g_statusPage;
CSiteSurveyPage g_siteSurveyPage;
CMainDialog g_mainDialog;
CConfigPage g_configPage;
CSecurityPage g_securityPage;
CAboutPage g_aboutPage;

void ResetMonitorState() {
    g_languageFile.Load(nullptr, nullptr);
    g_nIconPressedMsg = 0;
    g_pCurrentPage = nullptr;
    g_bAlwaysOnTop = FALSE;
    g_bTrayMenuOpen = FALSE;
    g_ptTrayClick = POINT{0, 0};
    // As the main dialog's constructor leaves it.
    g_pendingConfig.Fill(0xFF);
    g_bConfigLoaded = FALSE;
    g_bWepLoaded = FALSE;
    g_bSettingsModified = FALSE;
    g_bModifiedAtTabChange = FALSE;
    for (CString& key : g_strWepKey) key.Empty();

    g_mainDialog.ResetState();
    g_statusPage.ResetState();
    g_siteSurveyPage.ResetState();
    g_configPage.ResetState();
    g_securityPage.ResetState();
    g_aboutPage.ResetState();
    g_linkWatch.Reset();
}
