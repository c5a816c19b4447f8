#pragma once
// The about box (dialog 100): program icon, name and version, OK.

#include "monitor/monitor_ids.h"
#include "platform/afx/cdialog.h"

class CAboutDlg : public CDialog {
  public:
    CAboutDlg() : CDialog(IDD_ABOUTBOX) {}
};
