#pragma once
// The firmware utility's about box (dialog 100): program icon, name and version, OK.

#include "fwupgrade/upgrade_ids.h"
#include "platform/afx/cdialog.h"

class CUpgradeAboutDlg : public CDialog {
  public:
    CUpgradeAboutDlg() : CDialog(IDD_ABOUTBOX) {}
};
