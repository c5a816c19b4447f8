#include "monitor/monitor_page.h"

#include "monitor/globals.h"
#include "monitor/monitor_ids.h"

CMonitorPage::CMonitorPage(UINT templateId, int pageIndex)
    : CDialog(templateId), m_nPageIndex(pageIndex) {}

bool CMonitorPage::HasPageWindow() const {
    return m_hWnd != nullptr && ::IsWindow(m_hWnd);
}

CMainDialog& CMonitorPage::Dialog() {
    return *g_pMainDialog;
}
