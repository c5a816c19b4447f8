// Buttons: auto check boxes, auto radio groups, push and default push buttons, group
// boxes and owner-drawn buttons, as a person and code use them.

#include "tests/platform/controls/test_dialog.h"

using namespace controls_test;

namespace {

// The ids do not follow the order on the dialog: kRadio1 (1098) comes first there but has the
// highest id of its group, and kRadio2 (1051) the lowest. A call that takes an id range therefore
// has to start at kRadio2.
enum : int {
    kEncrypt = 1099,
    kThree = 1100,
    kRadio1 = 1098,
    kKeyBox = 1035,
    kRadio2 = 1051,
    kRadio3 = 1063,
    kOther = 1200,
    kPush = 1034,
    kDefault = 1300,
    kGroup = 1400,
    kOwner = 1500,
};

// SetUp builds a new dialog before each test, so no check state or recorded event carries over.
// Tests act as a person through ui or as code through the control objects, then read what the
// parent received from dialog.events and dialog.count.
class Buttons : public ControlsTest {
  public:
    void SetUp() override {
        // The order of the entries decides the radio groups: a group runs from one WS_GROUP
        // control up to the next. kRadio1, kRadio2 and kRadio3 belong together although an edit
        // stands between them, and kOther ends that group. Moving an entry across either mark
        // would change the grouping.
        open(
            {templateItem(kEncrypt, "Button", BS_AUTOCHECKBOX | WS_TABSTOP, "Enable Encryption"),
             templateItem(kThree, "Button", BS_AUTO3STATE | WS_TABSTOP, "Three", 10, 25),
             // A radio group as the security page has it: edits between the radios.
             templateItem(kRadio1, "Button", BS_AUTORADIOBUTTON | WS_GROUP, "", 10, 40, 8, 8),
             templateItem(kKeyBox, "Edit", WS_BORDER, "", 30, 40, 100, 12),
             templateItem(kRadio2, "Button", BS_AUTORADIOBUTTON, "", 10, 55, 8, 8),
             templateItem(kRadio3, "Button", BS_AUTORADIOBUTTON, "", 10, 70, 8, 8),
             // The next group starts here.
             templateItem(kOther, "Button", BS_AUTORADIOBUTTON | WS_GROUP, "", 10, 85, 8, 8),
             templateItem(kPush, "Button", BS_PUSHBUTTON | WS_TABSTOP, "&Re-Scan", 10, 100, 50, 14),
             templateItem(kDefault, "Button", BS_DEFPUSHBUTTON | WS_TABSTOP, "Upgrade", 70, 100, 50,
                          14),
             templateItem(kGroup, "Button", BS_GROUPBOX, "Card Info", 5, 120, 200, 30),
             templateItem(kOwner, "Button", BS_OWNERDRAW, "", 130, 100, 20, 14)});
    }
    int check(int id) { return control<CButton>(id)->GetCheck(); }
};

TEST_F(Buttons, ClickingAnAutoCheckBoxTogglesItAndNotifiesEachTime) {
    ASSERT_TRUE(ui->click(kEncrypt));
    EXPECT_EQ(check(kEncrypt), BST_CHECKED);
    ASSERT_TRUE(ui->click(kEncrypt));
    EXPECT_EQ(check(kEncrypt), BST_UNCHECKED);
    EXPECT_EQ(dialog.count(Event::Command, kEncrypt, BN_CLICKED), 2);
    EXPECT_EQ(::GetFocus(), item(kEncrypt)) << "a click moves the focus to the button";
}

TEST_F(Buttons, TheCheckIsAlreadyChangedWhenTheHandlerRuns) {
    // No check state has the value -1, so a handler that never ran would fail the last
    // expectation.
    int seen = -1;
    dialog.onCommand = [&](int id, WORD code) {
        if (id == kEncrypt && code == BN_CLICKED) seen = check(kEncrypt);
    };
    ASSERT_TRUE(ui->click(kEncrypt));
    EXPECT_EQ(seen, BST_CHECKED);
}

TEST_F(Buttons, AutoThreeStateCyclesThroughIndeterminate) {
    std::vector<int> seen;
    // Three states need a fourth click to show that the cycle wraps: unchecked, then checked,
    // indeterminate, unchecked and checked again.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(ui->click(kThree));
        seen.push_back(check(kThree));
    }
    EXPECT_EQ(seen, (std::vector<int>{BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED, BST_CHECKED}));
    EXPECT_EQ(ui->describe(item(kThree)).checked, BST_CHECKED);
}

TEST_F(Buttons, ClickingARadioClearsTheOthersOfItsGroupOnly) {
    // Setting these two from code gives both groups a checked radio before the click, so that one
    // can be seen to clear and the other to stay.
    control<CButton>(kRadio1)->SetCheck(BST_CHECKED);
    control<CButton>(kOther)->SetCheck(BST_CHECKED);
    ASSERT_TRUE(ui->click(kRadio3));
    EXPECT_EQ(check(kRadio1), BST_UNCHECKED);
    EXPECT_EQ(check(kRadio2), BST_UNCHECKED);
    EXPECT_EQ(check(kRadio3), BST_CHECKED);
    EXPECT_EQ(check(kOther), BST_CHECKED) << "another group";
    EXPECT_EQ(dialog.count(Event::Command, kRadio3, BN_CLICKED), 1);
    // A radio that is cleared because another was clicked sends no BN_CLICKED of its own. A
    // handler hears from the newly chosen one.
    EXPECT_EQ(dialog.count(Event::Command, kRadio1, BN_CLICKED), 0);
}

// Two radios of one group end up checked here on purpose. The clearing of the others belongs to a
// click, not to SetCheck, so code that sets one radio has to clear the rest itself.
TEST_F(Buttons, SetCheckFromCodeChangesOneRadioOnly) {
    control<CButton>(kRadio1)->SetCheck(BST_CHECKED);
    control<CButton>(kRadio2)->SetCheck(BST_CHECKED);
    EXPECT_EQ(check(kRadio1), BST_CHECKED);
    EXPECT_EQ(check(kRadio2), BST_CHECKED);
    EXPECT_TRUE(dialog.events.empty());
    // The platform's helper does clear the others of the range.
    ::CheckRadioButton(dialog.m_hWnd, kRadio2, kRadio1, kRadio2);
    // The range goes by id, 1051 to 1098, and so includes kRadio1 and also kRadio3 (1063). kOther
    // (1200) lies outside it.
    EXPECT_EQ(check(kRadio1), BST_UNCHECKED);
    EXPECT_EQ(check(kRadio2), BST_CHECKED);
    EXPECT_EQ(::IsDlgButtonChecked(dialog.m_hWnd, kRadio2), BST_CHECKED);
}

TEST_F(Buttons, DisabledOrHiddenButtonsCannotBeClickedByAPerson) {
    control<CButton>(kEncrypt)->EnableWindow(FALSE);
    EXPECT_FALSE(ui->click(kEncrypt));
    control<CButton>(kPush)->ShowWindow(SW_HIDE);
    EXPECT_FALSE(ui->click(kPush));
    // A refused click returns false and also leaves nothing behind: no notification and no changed
    // check.
    EXPECT_TRUE(dialog.events.empty());
    EXPECT_EQ(check(kEncrypt), BST_UNCHECKED);
}

TEST_F(Buttons, SpaceOnTheFocusedCheckBoxClicksIt) {
    // key() names no window, so the focus decides which control gets the key and has to be set
    // first.
    ASSERT_TRUE(ui->setFocus(item(kEncrypt)));
    ASSERT_TRUE(ui->key(VK_SPACE));
    EXPECT_EQ(check(kEncrypt), BST_CHECKED);
    EXPECT_EQ(dialog.count(Event::Command, kEncrypt, BN_CLICKED), 1);
}

TEST_F(Buttons, PushButtonsHaveNoCheckAndGroupBoxesTakeNoClicks) {
    ASSERT_TRUE(ui->click(kPush));
    EXPECT_EQ(dialog.count(Event::Command, kPush, BN_CLICKED), 1);
    // SetCheck on a push button is ignored, and GetCheck goes on answering BST_UNCHECKED.
    // describe() reports -1 instead, which separates a button without a check from one that is
    // merely unchecked.
    control<CButton>(kPush)->SetCheck(BST_CHECKED);
    EXPECT_EQ(check(kPush), BST_UNCHECKED);
    EXPECT_EQ(ui->describe(item(kPush)).checked, -1);
    // The click on a group box succeeds as an action but sends no BN_CLICKED, so a true result
    // from click() does not prove that the parent was notified.
    ASSERT_TRUE(ui->click(kGroup));
    EXPECT_EQ(dialog.count(Event::Command, kGroup, BN_CLICKED), 0);
    EXPECT_EQ(ui->describe(item(kGroup)).kind, "group box");
}

TEST_F(Buttons, TheDefaultPushButtonIsTheDialogsDefault) {
    EXPECT_EQ(ui->describe(item(kDefault)).kind, "default button");
    // GetDefID packs two values: the high word says whether there is a default button, the low
    // word is its id.
    DWORD def = dialog.GetDefID();
    EXPECT_EQ(HIWORD(def), DC_HASDEFID);
    EXPECT_EQ(LOWORD(def), kDefault);
    EXPECT_EQ(::SendMessageA(item(kDefault), WM_GETDLGCODE, 0, 0),
              DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
}

TEST_F(Buttons, OwnerDrawnButtonsAreDrawnByTheParentOrElseByTheirObject) {
    // A button object that counts its own DrawItem calls, to show when drawing falls through from
    // the parent to the object.
    class Drawn : public CButton {
      public:
        int draws = 0;
        void DrawItem(LPDRAWITEMSTRUCT) override { ++draws; }
    } button;
    // DrawItem of the object can be reached once it is attached to the window that the template
    // created.
    ASSERT_TRUE(button.SubclassDlgItem(kOwner, &dialog));
    // The handler captures this flag by reference, so changing it later switches the parent from
    // drawing to declining without a new handler.
    bool parentDraws = true;
    dialog.onDrawItem = [&](DRAWITEMSTRUCT* d) {
        EXPECT_EQ(d->CtlType, ODT_BUTTON);
        EXPECT_EQ(d->hwndItem, item(kOwner));
        return parentDraws;
    };
    button.Invalidate();
    // Invalidate just marks the button for painting. The counts below hold after settle() has let
    // the paint take place.
    settle();
    EXPECT_EQ(dialog.count(Event::DrawItem, kOwner, ODT_BUTTON), 1);
    EXPECT_EQ(button.draws, 0);
    parentDraws = false;
    button.Invalidate();
    settle();
    // The count runs on from the first paint. The parent was asked both times, and the object drew
    // only when the parent returned false.
    EXPECT_EQ(dialog.count(Event::DrawItem, kOwner, ODT_BUTTON), 2);
    EXPECT_EQ(button.draws, 1);
    // The object is a local while the window belongs to the fixture's dialog, so it is detached
    // before it goes out of scope.
    button.UnsubclassWindow();
}

TEST_F(Buttons, GetDlgItemGivesAButtonObject) {
    // A dynamic_cast gives null for an object of another class, so this checks the run-time type
    // of what GetDlgItem returns, not just that something came back.
    EXPECT_NE(dynamic_cast<CButton*>(dialog.GetDlgItem(kEncrypt)), nullptr);
    EXPECT_NE(dynamic_cast<CEdit*>(dialog.GetDlgItem(kKeyBox)), nullptr);
}

}  // namespace
