// The tab strip: tabs, selection from code, a person's pick with its changing and
// changed notifications, and a handler that refuses or puts the selection back.

#include "tests/platform/controls/test_dialog.h"

using namespace controls_test;

namespace {

constexpr int kTabs = 1003;

// Fills the strip with five tabs, so the names have indices 0 to 4 and the first is selected. The
// log is cleared last, so each test begins without events from the filling.
class TabStrip : public ControlsTest {
  public:
    CTabCtrl* tabs = nullptr;
    void SetUp() override {
        open({templateItem(kTabs, "SysTabControl32", WS_TABSTOP, "", 10, 6, 235, 241)}, 260, 270);
        tabs = control<CTabCtrl>(kTabs);
        ASSERT_NE(tabs, nullptr);
        tabs->DeleteAllItems();
        const char* names[] = {"Status", "Configuration", "Security", "Site Survey", "About"};
        for (int i = 0; i < 5; ++i) tabs->InsertItem(i, names[i]);
        dialog.events.clear();
    }
};

TEST_F(TabStrip, TabsAndSelectionFromCode) {
    EXPECT_EQ(tabs->GetItemCount(), 5);
    EXPECT_EQ(tabs->GetCurSel(), 0) << "the first tab inserted is selected";
    // SetCurSel returns the tab selected before. An index out of range, such as 9, returns -1 and
    // leaves the selection at 4.
    EXPECT_EQ(tabs->SetCurSel(4), 0);
    EXPECT_EQ(tabs->GetCurSel(), 4);
    EXPECT_EQ(tabs->SetCurSel(9), -1);
    EXPECT_EQ(tabs->GetCurSel(), 4);
    TCITEM item{};
    char text[32];
    item.mask = TCIF_TEXT;
    item.pszText = text;
    // Limits how much GetItem may copy into the buffer.
    item.cchTextMax = sizeof text;
    ASSERT_TRUE(tabs->GetItem(3, &item));
    EXPECT_STREQ(text, "Site Survey");
    EXPECT_EQ(tabs->InsertItem(0, "First"), 0);
    // The selection follows the tab, not the index: "About" moves from 4 to 5. Deleting that tab
    // then leaves nothing selected, -1, and no neighbour takes over.
    EXPECT_EQ(tabs->GetCurSel(), 5)
        << "the selected tab keeps its selection when one is inserted before";
    EXPECT_TRUE(tabs->DeleteItem(5));
    EXPECT_EQ(tabs->GetCurSel(), -1);
    EXPECT_TRUE(tabs->DeleteAllItems());
    EXPECT_EQ(tabs->GetItemCount(), 0);
    EXPECT_EQ(tabs->GetCurSel(), -1);
    // None of the inserting, selecting and deleting above may have told the parent anything.
    EXPECT_TRUE(dialog.codes(kTabs).empty());
}

TEST_F(TabStrip, APersonsPickReportsChangingWithTheOldTabThenChangeWithTheNew) {
    // -2 cannot be confused with a tab index or with -1 for no selection, so a notification that
    // never came would show.
    int atChanging = -2, atChange = -2;
    dialog.onNotify = [&](NMHDR* h) -> std::optional<LRESULT> {
        if (h->code == TCN_SELCHANGING) atChanging = tabs->GetCurSel();
        if (h->code == TCN_SELCHANGE) atChange = tabs->GetCurSel();
        return std::nullopt;
    };
    ASSERT_TRUE(ui->pick(tabs->m_hWnd, "Security"));
    EXPECT_EQ(atChanging, 0);
    EXPECT_EQ(atChange, 2);
    EXPECT_EQ(tabs->GetCurSel(), 2);
    EXPECT_EQ(ui->describe(tabs->m_hWnd).selection, 2);
}

TEST_F(TabStrip, AChangingHandlerMayRefuse) {
    dialog.onNotify = [&](NMHDR* h) -> std::optional<LRESULT> {
        if (h->code == TCN_SELCHANGING) return TRUE;
        return std::nullopt;
    };
    // The pick itself succeeds even though the handler refuses it, so the refusal has to be read
    // from the selection and the missing TCN_SELCHANGE.
    ASSERT_TRUE(ui->pick(tabs->m_hWnd, 3));
    EXPECT_EQ(tabs->GetCurSel(), 0);
    EXPECT_EQ(dialog.count(Event::Notify, kTabs, TCN_SELCHANGE), 0);
}

TEST_F(TabStrip, AChangeHandlerPuttingTheSelectionBackCausesNoFurtherNotification) {
    // The main dialog keeps the Site Survey tab while a survey runs.
    tabs->SetCurSel(3);
    dialog.onNotify = [&](NMHDR* h) -> std::optional<LRESULT> {
        // Setting the selection by code is silent. If it notified the parent, this handler would
        // be called again from within itself; the counts of one below rule that out.
        if (h->code == TCN_SELCHANGE) tabs->SetCurSel(3);
        return std::nullopt;
    };
    ASSERT_TRUE(ui->pick(tabs->m_hWnd, 1));
    EXPECT_EQ(tabs->GetCurSel(), 3);
    EXPECT_EQ(dialog.count(Event::Notify, kTabs, TCN_SELCHANGE), 1);
    EXPECT_EQ(dialog.count(Event::Notify, kTabs, TCN_SELCHANGING), 1);
}

TEST_F(TabStrip, ArrowKeysPickTheNeighbouringTab) {
    ASSERT_TRUE(ui->setFocus(tabs->m_hWnd));
    ASSERT_TRUE(ui->key(VK_RIGHT));
    EXPECT_EQ(tabs->GetCurSel(), 1);
    ASSERT_TRUE(ui->key(VK_LEFT));
    // The first press goes from tab 1 back to 0. The second has no neighbour to go to, so it
    // neither wraps nor notifies: three keys, two changes.
    ASSERT_TRUE(ui->key(VK_LEFT));
    EXPECT_EQ(tabs->GetCurSel(), 0);
    EXPECT_EQ(dialog.count(Event::Notify, kTabs, TCN_SELCHANGE), 2);
}

TEST_F(TabStrip, TheDisplayAreaLiesBelowTheRowOfTabs) {
    CRect rc;
    tabs->GetClientRect(&rc);
    CRect area = rc;
    // FALSE turns the control's rectangle into the area left for a page; TRUE below does the
    // reverse, and the round trip must give back exactly the rectangle it began with.
    tabs->AdjustRect(FALSE, &area);
    EXPECT_GT(area.top, rc.top);
    EXPECT_LT(area.Width(), rc.Width());
    tabs->AdjustRect(TRUE, &area);
    EXPECT_EQ(area, rc);
    CRect first, second;
    ASSERT_TRUE(tabs->GetItemRect(0, &first));
    ASSERT_TRUE(tabs->GetItemRect(1, &second));
    // Neighbouring tabs share an edge, with no gap or overlap between them.
    EXPECT_EQ(second.left, first.right);
}

}  // namespace
