#pragma once
// CUpgradeApp: the firmware utility's application object. Start-up runs the upgrade dialog
// once, modally, then writes the language in use back to the profile and ends the program
// (InitInstance returns false). It sets no registry key, so its profile is the file named
// after the program in the Windows folder; "Language" in section "Settings" is its only
// value.

#include "platform/afx/cwinapp.h"

class CUpgradeApp : public CWinApp {
  public:
    CUpgradeApp();
    BOOL InitInstance() override;
};
