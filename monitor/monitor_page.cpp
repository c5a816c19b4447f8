#include "monitor/monitor_page.h"

#include <array>

#include "monitor/globals.h"
#include "monitor/monitor_ids.h"

namespace {

// Zero before any constructor runs (constant initialisation), so a page made before or
// after the main dialog finds the table the same.
std::array<CMonitorPage*, kPageCount> g_registeredPages{};

bool IsPageIndex(int index) {
    return index >= 0 && index < kPageCount;
}

}  // namespace

CMonitorPage::CMonitorPage(UINT templateId, int pageIndex)
    : CDialog(templateId), m_nPageIndex(pageIndex) {
    RegisterPage(pageIndex, this);
}

CMonitorPage::~CMonitorPage() {
    if (PageAt(m_nPageIndex) == this) RegisterPage(m_nPageIndex, nullptr);
}

CMonitorPage* CMonitorPage::PageAt(int index) {
    return IsPageIndex(index) ? g_registeredPages[static_cast<std::size_t>(index)] : nullptr;
}

void CMonitorPage::RegisterPage(int index, CMonitorPage* page) {
    if (IsPageIndex(index)) g_registeredPages[static_cast<std::size_t>(index)] = page;
}

bool CMonitorPage::HasPageWindow() const {
    return m_hWnd != nullptr && ::IsWindow(m_hWnd);
}

CMainDialog& CMonitorPage::Dialog() {
    return *g_pMainDialog;
}
