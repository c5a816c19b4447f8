// The report list: columns and their automatic widths, rows and cells, selection from
// code and by a person, and the double-click that selects its row first.

#include "tests/platform/controls/test_dialog.h"

using namespace controls_test;

namespace {

constexpr int kList = 1033;

// A report list that starts without columns or rows; a test adds its columns first and then its
// rows. Changes made through list are compared with those a person makes through ui, which notify
// the parent and move the focus. The button gives the dialog a second control.
class ReportList : public ControlsTest {
  public:
    CListCtrl* list = nullptr;
    void SetUp() override {
        // 211 dialog units: 316 pixels wide with the 6-pixel character cell.
        open({templateItem(kList, "SysListView32",
                           LVS_REPORT | LVS_AUTOARRANGE | WS_BORDER | WS_TABSTOP, "", 5, 7, 211,
                           134),
              templateItem(2000, "Button", BS_PUSHBUTTON | WS_TABSTOP, "Other", 10, 145, 50, 14)},
             229, 192);
        list = control<CListCtrl>(kList);
        ASSERT_NE(list, nullptr);
    }
    // Meant for an empty list, where inserting at i gives row i the text "net" plus i. Several
    // tests have a single column; SetItemText then returns false for cell 1, and the result is
    // ignored on purpose of no effect to the row's label.
    void addRows(int n) {
        for (int i = 0; i < n; ++i) {
            list->InsertItem(i, ("net" + std::to_string(i)).c_str());
            list->SetItemText(i, 1, "00-11-22-33-44-55");
        }
    }
};

TEST_F(ReportList, ColumnsRowsAndCells) {
    EXPECT_EQ(list->InsertColumn(0, "SSID", LVCFMT_LEFT, -1), 0);
    EXPECT_EQ(list->InsertColumn(1, "MAC Address", LVCFMT_LEFT, -1), 1);
    // Two columns exist, so index 7 becomes 2. Rows follow the same rule below, where 5 becomes 1.
    EXPECT_EQ(list->InsertColumn(7, "Channel"), 2) << "an index past the end appends";
    EXPECT_EQ(list->InsertItem(0, "home"), 0);
    EXPECT_EQ(list->InsertItem(5, "office"), 1);
    // Inserting at 0 pushes "home" to row 1 and "office" to row 2, which is why the cells below
    // are read from row 1.
    EXPECT_EQ(list->InsertItem(0, "first"), 0);
    EXPECT_TRUE(list->SetItemText(1, 2, "6"));
    EXPECT_FALSE(list->SetItemText(1, 3, "x")) << "no such column";
    EXPECT_FALSE(list->SetItemText(9, 0, "x")) << "no such row";
    EXPECT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetItemText(1, 0).str(), "home");
    EXPECT_EQ(list->GetItemText(1, 2).str(), "6");
    // A cell never set reads as empty, and so does a row that does not exist. The text alone
    // cannot tell the two apart.
    EXPECT_EQ(list->GetItemText(1, 1).str(), "");
    EXPECT_EQ(list->GetItemText(8, 0).str(), "");
    auto d = ui->describe(list->m_hWnd);
    EXPECT_EQ(d.columns, (std::vector<std::string>{"SSID", "MAC Address", "Channel"}));
    // Fatal on a mismatch, because the next line indexes into rows.
    ASSERT_EQ(d.rows.size(), 3u);
    EXPECT_EQ(d.rows[1], (std::vector<std::string>{"home", "", "6"}));
    EXPECT_TRUE(list->DeleteAllItems());
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_TRUE(dialog.codes(kList).empty());
}

TEST_F(ReportList, AutomaticWidthsFitTheCellsOrTheHeading) {
    const int cw = 6;  // the headless dialog font's average character width
    list->InsertColumn(0, "SSID");
    list->InsertColumn(1, "MAC Address");
    list->InsertColumn(2, "Mode");
    EXPECT_EQ(list->GetColumnWidth(0), 4 * cw + skyglass::platform::kListHeaderPadding)
        << "a column inserted without a width fits its heading";
    list->InsertItem(0, "a-rather-long-network");
    list->SetItemText(0, 1, "00-11-22-33-44-55");
    list->SetItemText(0, 2, "Ad-Hoc");

    list->SetColumnWidth(0, LVSCW_AUTOSIZE);
    // The cell text has 21 characters, so 21 * 6 = 126 pixels plus the cell padding.
    EXPECT_EQ(list->GetColumnWidth(0), 21 * cw + skyglass::platform::kListCellPadding);
    list->SetColumnWidth(1, LVSCW_AUTOSIZE_USEHEADER);
    // This form takes the wider of cells and heading. The address has 17 characters (102 pixels)
    // against 11 in "MAC Address" (66), so the cells win and their padding applies.
    EXPECT_EQ(list->GetColumnWidth(1), 17 * cw + skyglass::platform::kListCellPadding);

    // A heading wider than the cells wins with the heading form only.
    list->DeleteAllItems();
    list->InsertItem(0, "x");
    list->SetColumnWidth(0, LVSCW_AUTOSIZE);
    // The plain form looks at the cells alone, so the column shrinks to one character although its
    // heading is longer.
    EXPECT_EQ(list->GetColumnWidth(0), 1 * cw + skyglass::platform::kListCellPadding);
    list->SetColumnWidth(0, LVSCW_AUTOSIZE_USEHEADER);
    EXPECT_EQ(list->GetColumnWidth(0), 4 * cw + skyglass::platform::kListHeaderPadding);

    // The last column takes the rest of the client width.
    list->SetColumnWidth(1, 100);
    // The width left over depends on the other columns at the time of the call, so those are set
    // first.
    list->SetColumnWidth(2, LVSCW_AUTOSIZE_USEHEADER);
    CRect rc;
    // The border takes part of the window's width, so the remainder is worked out from the client
    // area.
    list->GetClientRect(&rc);
    EXPECT_EQ(list->GetColumnWidth(2), rc.Width() - list->GetColumnWidth(0) - 100);
    EXPECT_EQ(ui->describe(list->m_hWnd).extra["widths"],
              std::to_string(list->GetColumnWidth(0)) + ",100," +
                  std::to_string(list->GetColumnWidth(2)));
}

TEST_F(ReportList, SelectionFromCodeIsQuietAndReadBack) {
    list->InsertColumn(0, "SSID");
    addRows(4);
    EXPECT_EQ(list->GetNextItem(-1, LVNI_SELECTED), -1);
    EXPECT_EQ(list->GetFirstSelectedItemPosition(), nullptr);
    list->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    // A second selected row joins the first instead of replacing it. Code can select several rows,
    // while a person's plain click leaves one.
    list->SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(list->GetNextItem(-1, LVNI_SELECTED), 1);
    // The search begins after the index given, so passing the last result walks through the
    // selected rows until -1.
    EXPECT_EQ(list->GetNextItem(1, LVNI_SELECTED), 3);
    EXPECT_EQ(list->GetNextItem(3, LVNI_SELECTED), -1);
    EXPECT_EQ(list->GetSelectedCount(), 2u);
    std::vector<int> walked;
    // GetNextSelectedItem moves pos on by reference and sets it to null after the last selected
    // row, which ends the loop.
    for (POSITION pos = list->GetFirstSelectedItemPosition(); pos;)
        walked.push_back(list->GetNextSelectedItem(pos));
    EXPECT_EQ(walked, (std::vector<int>{1, 3}));
    EXPECT_EQ(ui->describe(list->m_hWnd).selectedRows, (std::vector<int>{1, 3}));
    EXPECT_TRUE(dialog.codes(kList).empty());
}

TEST_F(ReportList, APersonsClickSelectsOneRowAndReportsTheChanges) {
    list->InsertColumn(0, "SSID");
    addRows(3);
    // Selected beforehand so that the click has a row to deselect.
    list->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_TRUE(ui->selectRow(list->m_hWnd, 2));
    EXPECT_EQ(list->GetNextItem(-1, LVNI_SELECTED), 2);
    EXPECT_EQ(list->GetSelectedCount(), 1u);
    EXPECT_EQ(list->GetNextItem(-1, LVNI_FOCUSED), 2);
    // Row 0 loses its selection first, then row 2 gains it, and NM_CLICK comes last. A click
    // handler therefore already sees the new selection.
    std::vector<Event> want = {notify(kList, LVN_ITEMCHANGED, 0), notify(kList, LVN_ITEMCHANGED, 2),
                               notify(kList, NM_CLICK, 2)};
    std::vector<Event> got;
    for (const auto& e : dialog.events)
        if (e.code == LVN_ITEMCHANGED || e.code == NM_CLICK) got.push_back(e);
    EXPECT_EQ(got, want);
    EXPECT_EQ(::GetFocus(), list->m_hWnd);
}

TEST_F(ReportList, ADoubleClickSelectsItsRowBeforeTheHandlerRuns) {
    list->InsertColumn(0, "SSID");
    addRows(3);
    int selectedInHandler = -2, itemInHandler = -2;
    dialog.onNotify = [&](NMHDR* h) -> std::optional<LRESULT> {
        if (h->code == NM_DBLCLK) {
            selectedInHandler = list->GetNextItem(-1, LVNI_SELECTED);
            // The cast is valid for this code because NM_DBLCLK arrives with an NMITEMACTIVATE,
            // whose first member is the NMHDR. Other notifications may carry a different
            // structure.
            itemInHandler = reinterpret_cast<NMITEMACTIVATE*>(h)->iItem;
        }
        // No value means the test only watches and leaves the notification unanswered.
        return std::nullopt;
    };
    ASSERT_TRUE(ui->doubleClickRow(list->m_hWnd, 1));
    EXPECT_EQ(selectedInHandler, 1);
    EXPECT_EQ(itemInHandler, 1);
}

TEST_F(ReportList, ADoubleClickOutsideTheRowsLeavesNoneSelected) {
    list->InsertColumn(0, "SSID");
    addRows(2);
    // With a row selected beforehand, the -1 below shows that the double-click cleared the
    // selection before its handler ran.
    ASSERT_TRUE(ui->selectRow(list->m_hWnd, 0));
    int selectedInHandler = -2;
    dialog.onNotify = [&](NMHDR* h) -> std::optional<LRESULT> {
        if (h->code == NM_DBLCLK) selectedInHandler = list->GetNextItem(-1, LVNI_SELECTED);
        return std::nullopt;
    };
    ASSERT_TRUE(ui->doubleClick(list->m_hWnd));
    // The starting value -2 would mean that the handler never ran; -1 means it ran and found no
    // selected row.
    EXPECT_EQ(selectedInHandler, -1);
    EXPECT_EQ(dialog.count(Event::Notify, kList, NM_DBLCLK), 1);
}

TEST_F(ReportList, ArrowKeysMoveTheSelection) {
    list->InsertColumn(0, "SSID");
    addRows(3);
    ASSERT_TRUE(ui->selectRow(list->m_hWnd, 0));
    ASSERT_TRUE(ui->key(VK_DOWN));
    ASSERT_TRUE(ui->key(VK_DOWN));
    ASSERT_TRUE(ui->key(VK_DOWN));
    // Three presses from row 0 go to 1 and 2 and then stay, as row 2 is the last.
    EXPECT_EQ(list->GetNextItem(-1, LVNI_SELECTED), 2);
}

TEST_F(ReportList, ItemDataAndDeletingRows) {
    list->InsertColumn(0, "SSID");
    addRows(3);
    EXPECT_TRUE(list->SetItemData(2, 42));
    EXPECT_EQ(list->GetItemData(2), 42u);
    EXPECT_TRUE(list->DeleteItem(0));
    // The value belongs to the row and not to the index: deleting row 0 moves it from 2 to 1.
    EXPECT_EQ(list->GetItemData(1), 42u);
    EXPECT_FALSE(list->DeleteItem(5));
    // The refused deletion of row 5 changed nothing, and "net1" has moved up to be the first row.
    EXPECT_EQ(list->GetItemText(0, 0).str(), "net1");
}

}  // namespace
