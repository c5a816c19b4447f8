// The drop-down list: entries, selection from code and by a person, the list opening
// before a pick, and a drop-down handler that refills the list.

#include "tests/platform/controls/test_dialog.h"

using namespace controls_test;

namespace {

constexpr int kMode = 1095;
constexpr int kSorted = 1096;

// Two drop-down lists, one of them sorted, both empty and without a selection at the start of a
// test. Most work goes through combo, with ui standing in for a person; the parent's event record
// shows which of the two causes notifications.
class DropDownList : public ControlsTest {
  public:
    CComboBox* combo = nullptr;
    void SetUp() override {
        open({templateItem(kMode, "ComboBox", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, "", 10,
                           10, 90, 60),
              templateItem(kSorted, "ComboBox", CBS_DROPDOWNLIST | CBS_SORT, "", 10, 80, 90, 60)});
        combo = control<CComboBox>(kMode);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use combo
        // without checking it.
        ASSERT_NE(combo, nullptr);
    }
    // Replaces the whole list. ResetContent also drops the selection, so a test that needs one
    // sets it after this call.
    void fill(std::initializer_list<const char*> texts) {
        combo->ResetContent();
        for (const char* t : texts) combo->AddString(t);
    }
    std::string entry(int i) {
        CString s;
        combo->GetLBText(i, s);
        return s.str();
    }
};

TEST_F(DropDownList, EntriesAndSelectionFromCode) {
    // AddString returns the index of the new entry. Adding does not select anything, as the
    // GetCurSel check below shows.
    EXPECT_EQ(combo->AddString("802.11 Ad-Hoc"), 0);
    EXPECT_EQ(combo->AddString("Infrastructure"), 1);
    EXPECT_EQ(combo->GetCount(), 2);
    EXPECT_EQ(combo->GetCurSel(), CB_ERR);
    EXPECT_EQ(combo->SetCurSel(1), 1);
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_EQ(ui->text(combo->m_hWnd), "Infrastructure") << "the field shows the selection";
    char buffer[64];
    // The result is the text's length without the terminating null: 6 for "802.11", 1 for the
    // space and 6 for "Ad-Hoc".
    EXPECT_EQ(combo->GetLBText(0, buffer), 13);
    EXPECT_STREQ(buffer, "802.11 Ad-Hoc");
    EXPECT_EQ(combo->GetLBText(5, buffer), CB_ERR);
    // Starting with text in the string shows that an invalid index empties it instead of leaving
    // the old content.
    CString none("stale");
    combo->GetLBText(-1, none);  // the text of "no entry selected": no number in it
    EXPECT_EQ(none.str(), "");
    // CB_ERR is the normal answer when -1 clears the selection, so here it cannot be read as a
    // failure.
    EXPECT_EQ(combo->SetCurSel(-1), CB_ERR);
    EXPECT_EQ(combo->GetCurSel(), -1);
    EXPECT_EQ(ui->text(combo->m_hWnd), "");
    // An entry the list does not have (the 128-bit length on a radio offering only one)
    // clears the selection too.
    combo->SetCurSel(0);
    // With two entries this asks for index 3, while the last valid one is 1.
    EXPECT_EQ(combo->SetCurSel(1 + combo->GetCount()), CB_ERR);
    EXPECT_EQ(combo->GetCurSel(), -1);
    EXPECT_EQ(ui->text(combo->m_hWnd), "");
    EXPECT_TRUE(dialog.codes(kMode).empty());
}

TEST_F(DropDownList, InsertAndDeleteMoveTheSelectionWithItsEntry) {
    fill({"10", "11"});
    combo->SetCurSel(1);
    // Inserting before the selected entry moves the selected index from 1 to 2, so that it still
    // names "11".
    EXPECT_EQ(combo->InsertString(0, "9"), 0);
    EXPECT_EQ(combo->GetCurSel(), 2);
    EXPECT_EQ(entry(2), "11");
    // Index -1 appends. An index past the end, such as 9 with four entries, is refused in the next
    // call.
    EXPECT_EQ(combo->InsertString(-1, "12"), 3);
    EXPECT_EQ(combo->InsertString(9, "x"), CB_ERR);
    // DeleteString returns how many entries remain, here 3 of 4. The entry removed stood before
    // the selection, so the selected index drops from 2 to 1.
    EXPECT_EQ(combo->DeleteString(0), 3);
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_EQ(combo->DeleteString(1), 2);
    EXPECT_EQ(combo->GetCurSel(), -1) << "deleting the selected entry clears the selection";
    combo->ResetContent();
    EXPECT_EQ(combo->GetCount(), 0);
    EXPECT_EQ(combo->GetCurSel(), -1);
}

TEST_F(DropDownList, FindAndItemData) {
    fill({"Long", "Short", "Shorter"});
    // Index -1 starts the search at the first entry. Case is ignored, but the whole text has to
    // match, so "Shorter" is no candidate.
    EXPECT_EQ(combo->FindStringExact(-1, "short"), 1);
    // A prefix match. Index 1 itself holds "Short" and is passed over, which leaves "Shorter" at
    // 2.
    EXPECT_EQ(combo->FindString(1, "Short"), 2) << "searching starts after the index given";
    EXPECT_EQ(combo->FindStringExact(-1, "Medium"), CB_ERR);
    // SelectString also matches a prefix without regard to case and selects what it finds, still
    // without a notification.
    EXPECT_EQ(combo->SelectString(-1, "lo"), 0);
    EXPECT_EQ(combo->GetCurSel(), 0);
    combo->SetItemData(2, 2347);
    EXPECT_EQ(combo->GetItemData(2), 2347u);
    EXPECT_TRUE(dialog.codes(kMode).empty());
}

TEST_F(DropDownList, SortedBoxesKeepEntriesInOrderWithoutRegardToCase) {
    auto* sorted = control<CComboBox>(kSorted);
    // The three texts tell the orderings apart: by byte value "C" would come before "a" and "b".
    sorted->AddString("b");
    sorted->AddString("C");
    sorted->AddString("a");
    auto d = ui->describe(sorted->m_hWnd);
    EXPECT_EQ(d.items, (std::vector<std::string>{"a", "b", "C"}));
    EXPECT_EQ(d.kind, "drop-down list");
}

TEST_F(DropDownList, APickOpensTheListFirstThenChangesTheSelection) {
    fill({"1 Mbps", "2 Mbps", "5.5 Mbps", "11 Mbps", "Auto"});
    combo->SetCurSel(0);
    // The value -2 is neither an index nor the -1 of an empty selection, so it would show that a
    // notification never came.
    int selectionSeenAtDropDown = -2, selectionSeenAtChange = -2;
    bool droppedAtChange = true;
    dialog.onCommand = [&](int id, WORD code) {
        if (id != kMode) return;
        if (code == CBN_DROPDOWN) selectionSeenAtDropDown = combo->GetCurSel();
        if (code == CBN_SELCHANGE) {
            selectionSeenAtChange = combo->GetCurSel();
            droppedAtChange = combo->GetDroppedState();
        }
    };
    ASSERT_TRUE(ui->pick(combo->m_hWnd, "11 Mbps"));
    EXPECT_EQ(combo->GetCurSel(), 3);
    // The old selection is still in force while the list opens. A CBN_DROPDOWN handler that reads
    // GetCurSel gets the previous entry, not the one about to be picked.
    EXPECT_EQ(selectionSeenAtDropDown, 0);
    EXPECT_EQ(selectionSeenAtChange, 3);
    EXPECT_FALSE(droppedAtChange) << "the list has closed when the change is reported";
    // CBN_SELCHANGE comes last, after CBN_CLOSEUP, so its handler sees a closed list with the new
    // selection in place.
    std::vector<UINT> want = {CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE};
    EXPECT_EQ(dialog.codes(kMode), want);
    EXPECT_FALSE(combo->GetDroppedState());
}

TEST_F(DropDownList, APickCountsInTheListTheDropDownHandlerRefilled) {
    // The adapter list is rebuilt when a person opens it.
    fill({"old adapter"});
    combo->SetCurSel(0);
    dialog.onCommand = [&](int id, WORD code) {
        if (id == kMode && code == CBN_DROPDOWN) fill({"Adapter A", "Adapter B"});
    };
    // Index 1 does not exist until the handler has replaced the single entry with two. The pick
    // has to look up its entry after CBN_DROPDOWN has been handled, not before.
    ASSERT_TRUE(ui->pick(combo->m_hWnd, 1));
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_EQ(ui->text(combo->m_hWnd), "Adapter B");
    EXPECT_EQ(dialog.count(Event::Command, kMode, CBN_SELCHANGE), 1);
}

TEST_F(DropDownList, APickBeyondTheEntriesChangesNothing) {
    fill({"a"});
    combo->SetCurSel(0);
    // The pick still opens the list and returns true. It ends as a cancelled choice, with
    // CBN_SELENDCANCEL in place of CBN_SELCHANGE.
    ASSERT_TRUE(ui->pick(combo->m_hWnd, 4));
    EXPECT_EQ(combo->GetCurSel(), 0);
    EXPECT_EQ(dialog.count(Event::Command, kMode, CBN_SELCHANGE), 0);
    EXPECT_EQ(dialog.count(Event::Command, kMode, CBN_SELENDCANCEL), 1);
}

TEST_F(DropDownList, ArrowKeysOnTheClosedBoxStepThroughTheEntries) {
    fill({"Long", "Short"});
    ASSERT_TRUE(ui->setFocus(combo->m_hWnd));
    // With nothing selected, the first Down goes to entry 0.
    ASSERT_TRUE(ui->key(VK_DOWN));
    EXPECT_EQ(combo->GetCurSel(), 0);
    ASSERT_TRUE(ui->key(VK_DOWN));
    EXPECT_EQ(combo->GetCurSel(), 1);
    ASSERT_TRUE(ui->key(VK_DOWN));
    EXPECT_EQ(combo->GetCurSel(), 1) << "no entry after the last";
    // Three presses give two changes: from none to 0 and from 0 to 1. The press at the last entry
    // reports nothing.
    EXPECT_EQ(dialog.count(Event::Command, kMode, CBN_SELCHANGE), 2);
}

TEST_F(DropDownList, SetWindowTextSelectsTheMatchingEntry) {
    fill({"Long", "Short"});
    EXPECT_TRUE(::SetWindowTextA(combo->m_hWnd, "short"));
    EXPECT_EQ(combo->GetCurSel(), 1);
    // A text that matches no entry returns CB_ERR and keeps the selection at 1, unlike SetCurSel,
    // which clears it for an index that is out of range.
    EXPECT_EQ(::SendMessageA(combo->m_hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Medium")),
              CB_ERR);
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_TRUE(dialog.codes(kMode).empty());
}

}  // namespace
