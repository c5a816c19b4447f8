#include "fwupgrade/upgrade_app.h"

#include "fwupgrade/upgrade_dialog.h"
#include "fwupgrade/upgrade_ids.h"
#include "fwupgrade/upgrade_language.h"
#include "platform/afx/message_box.h"
#include "platform/win32/script_extensions.h"

CUpgradeApp::CUpgradeApp() = default;

BOOL CUpgradeApp::InitInstance() {
    // Its console's help lists only what a script can do here: there is no tray.
    skyglass::platform::omitScriptCommands(
        {"tray", "menu", "print tray", "print menu", "expect tray", "expect tray-tip",
         "expect tray-icon", "expect tray-field", "expect menu", "expect menu-checked",
         "expect menu-unchecked"});
    // Nothing else uses the sockets; starting them is all the utility asks of them.
    if (!AfxSocketInit()) {
        AfxMessageBox(IDP_SOCKETS_INIT_FAILED);
        return FALSE;
    }

    {
        CUpgradeDialog dialog;
        m_pMainWnd = &dialog;
        dialog.DoModal();
        m_pMainWnd = nullptr;
        WriteProfileString("Settings", "Language", g_upgradeLanguage.GetLanguage());
    }
    return FALSE;
}
