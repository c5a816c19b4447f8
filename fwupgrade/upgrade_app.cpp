#include "fwupgrade/upgrade_app.h"

#include "fwupgrade/upgrade_dialog.h"
#include "fwupgrade/upgrade_ids.h"
#include "fwupgrade/upgrade_language.h"
#include "platform/afx/message_box.h"

CUpgradeApp::CUpgradeApp() = default;

BOOL CUpgradeApp::InitInstance() {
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
