// Dialog data exchange: texts with their maximum length, check boxes, radio groups, combo
// indexes and control binding; a failed exchange shows the framework's message.

#include "tests/platform/controls/test_dialog.h"

using namespace controls_test;
using skyglass::platform::recordedMessageBoxes;

namespace {

enum : int {
    kSsid = 1100,
    kEnable = 1099,
    kRadio = 1098,
    kRadio2 = 1051,
    kMode = 1095,
    kCount = 1200
};

// One DoDataExchange serves both directions: UpdateData(FALSE) writes the members into the
// controls and UpdateData(TRUE) reads them back. The first check that fails ends the pass, so the
// order of the calls decides which members a failed save has already touched.
class ExchangeDialog : public RecordingDialog {
  public:
    CString m_strSsid;
    int m_bEnable = 0;
    int m_nDefaultKey = 0;
    int m_nMode = -1;
    int m_nCount = 0;
    CEdit m_editSsid;
    // While this is off the number box is neither written nor read, so only the test that turns it
    // on depends on its text.
    bool withCount = false;

    void DoDataExchange(CDataExchange* dx) override {
        CDialog::DoDataExchange(dx);
        DDX_Control(dx, kSsid, m_editSsid);
        DDX_Text(dx, kSsid, m_strSsid);
        // A DDV check has to follow the DDX call of the same control, because a failure is
        // reported against the control exchanged last. On the way out it also sets the edit box's
        // limit, here 32.
        DDV_MaxChars(dx, m_strSsid, 32);
        DDX_Check(dx, kEnable, m_bEnable);
        // The member holds the position of the checked button in the group that starts at kRadio:
        // 0 for kRadio, 1 for kRadio2.
        DDX_Radio(dx, kRadio, m_nDefaultKey);
        // The index is -1 when nothing is selected, which is why m_nMode starts at -1.
        DDX_CBIndex(dx, kMode, m_nMode);
        if (withCount) {
            DDX_Text(dx, kCount, m_nCount);
            DDV_MinMaxInt(dx, m_nCount, 0, 99);
        }
    }
};

class DataExchange : public ::testing::Test {
  public:
    // Members are destroyed in reverse order, so the desktop, declared first, outlives the dialog
    // and its windows.
    skyglass::platform::headless::TestDesktop desktop;
    ExchangeDialog dialog;
    std::unique_ptr<skyglass::platform::automation::Automation> ui;

    void SetUp() override {
        DialogTemplate t;
        t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
        t.cx = 220;
        t.cy = 160;
        t.caption = "Exchange";
        // WS_GROUP on kRadio opens the radio group and WS_GROUP on the combo box closes it, so the
        // group is exactly kRadio and kRadio2.
        t.items = {templateItem(kSsid, "Edit", WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, "", 10, 10,
                                100, 12),
                   templateItem(kEnable, "Button", BS_AUTOCHECKBOX | WS_TABSTOP, "Enable", 10, 30),
                   templateItem(kRadio, "Button", BS_AUTORADIOBUTTON | WS_GROUP, "", 10, 50, 8, 8),
                   templateItem(kRadio2, "Button", BS_AUTORADIOBUTTON, "", 10, 60, 8, 8),
                   templateItem(kMode, "ComboBox", CBS_DROPDOWNLIST | WS_GROUP, "", 10, 80, 90, 60),
                   templateItem(kCount, "Edit", WS_BORDER | WS_TABSTOP, "", 10, 100, 50, 12)};
        // These values must be set before CreateIndirect, as the first write into the controls
        // happens during creation.
        dialog.m_strSsid = "home";
        dialog.m_bEnable = 1;
        dialog.m_nDefaultKey = 1;
        ASSERT_TRUE(dialog.CreateIndirect(t));  // OnInitDialog writes the members
        ui = std::make_unique<skyglass::platform::automation::Automation>();
        ui->waitIdle();
    }
    void TearDown() override {
        ui.reset();
        if (dialog.m_hWnd) dialog.DestroyWindow();
    }
    std::string text(int id) const {
        CString s;
        dialog.GetDlgItemText(id, s);
        return s.str();
    }
};

TEST_F(DataExchange, InitialisationWritesTheMembersIntoTheControls) {
    EXPECT_EQ(text(kSsid), "home");
    EXPECT_EQ(::IsDlgButtonChecked(dialog.m_hWnd, kEnable), BST_CHECKED);
    EXPECT_EQ(::IsDlgButtonChecked(dialog.m_hWnd, kRadio), BST_UNCHECKED);
    // m_nDefaultKey is 1, so the second button of the group is checked and the first is not.
    EXPECT_EQ(::IsDlgButtonChecked(dialog.m_hWnd, kRadio2), BST_CHECKED);
    EXPECT_EQ(dialog.m_editSsid.m_hWnd, ::GetDlgItem(dialog.m_hWnd, kSsid));
    EXPECT_EQ(dialog.GetDlgItem(kSsid), &dialog.m_editSsid) << "the control object is bound";
    EXPECT_EQ(dialog.m_editSsid.GetLimitText(), 32u) << "the maximum length limits the box";
}

TEST_F(DataExchange, SavingReadsEveryControl) {
    // The typed characters are added after the "home" already in the box, giving "home-net".
    ASSERT_TRUE(ui->type(::GetDlgItem(dialog.m_hWnd, kSsid), "-net"));
    // The box starts checked from m_bEnable = 1, so one click clears it and the save reads 0.
    ASSERT_TRUE(ui->click(kEnable));
    ASSERT_TRUE(ui->click(kRadio));
    auto* mode = dynamic_cast<CComboBox*>(dialog.GetDlgItem(kMode));
    mode->AddString("Ad-Hoc");
    mode->AddString("Infrastructure");
    mode->SetCurSel(1);
    ASSERT_TRUE(dialog.UpdateData(TRUE));
    EXPECT_EQ(dialog.m_strSsid.str(), "home-net");
    EXPECT_EQ(dialog.m_bEnable, 0);
    EXPECT_EQ(dialog.m_nDefaultKey, 0);
    EXPECT_EQ(dialog.m_nMode, 1);
    EXPECT_TRUE(recordedMessageBoxes().empty());
}

TEST_F(DataExchange, WritingUnchangedMembersBackSendsNoChange) {
    // Creating the dialog already filled the box, so earlier events are dropped before counting.
    dialog.events.clear();
    // The box already shows "home", and an equal text is not set again, so no EN_CHANGE arrives.
    // "office" differs and causes exactly one.
    ASSERT_TRUE(dialog.UpdateData(FALSE));
    EXPECT_EQ(dialog.count(Event::Command, kSsid, EN_CHANGE), 0);
    dialog.m_strSsid = "office";
    ASSERT_TRUE(dialog.UpdateData(FALSE));
    EXPECT_EQ(dialog.count(Event::Command, kSsid, EN_CHANGE), 1);
    EXPECT_EQ(text(kSsid), "office");
}

TEST_F(DataExchange, ATooLongTextFailsWithTheFrameworksMessage) {
    // 33 characters is one more than the limit of 32, the shortest text that must fail.
    std::string longName(33, 'x');
    dialog.SetDlgItemText(kSsid, longName.c_str());  // code may set more than the limit
    // A check box never yields 7, so finding 7 afterwards proves that DDX_Check, which comes after
    // the length check, did not run.
    dialog.m_bEnable = 7;
    EXPECT_FALSE(dialog.UpdateData(TRUE));
    auto boxes = recordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Please enter no more than 32 characters.");
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(dialog.m_hWnd, kSsid))
        << "the failing control gets the focus";
    int start = -1, end = -1;
    dialog.m_editSsid.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 33) << "with its text selected";
    EXPECT_EQ(dialog.m_bEnable, 7) << "the exchange stopped at the failure";
}

TEST_F(DataExchange, ANumberThatIsNotOneOrOutOfBoundsFails) {
    dialog.withCount = true;
    // Spaces around the number are accepted, so this reads as 42.
    dialog.SetDlgItemText(kCount, " 42 ");
    ASSERT_TRUE(dialog.UpdateData(TRUE));
    EXPECT_EQ(dialog.m_nCount, 42);
    // "4x2" begins with a digit but is not a whole number, so DDX_Text itself fails and the range
    // check is not reached. "120" does parse and then fails DDV_MinMaxInt against 99, hence two
    // different messages in this order.
    dialog.SetDlgItemText(kCount, "4x2");
    EXPECT_FALSE(dialog.UpdateData(TRUE));
    dialog.SetDlgItemText(kCount, "120");
    EXPECT_FALSE(dialog.UpdateData(TRUE));
    auto boxes = recordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Please enter an integer.");
    EXPECT_EQ(boxes[1].text, "Please enter an integer between 0 and 99.");
}

TEST_F(DataExchange, AMissingControlFailsThePassWithoutAMessage) {
    ::DestroyWindow(::GetDlgItem(dialog.m_hWnd, kMode));
    // With the combo box gone, DDX_CBIndex has no control to read. UpdateData returns false, but
    // there is no user input to complain about, so no message box appears.
    EXPECT_FALSE(dialog.UpdateData(TRUE));
    EXPECT_TRUE(recordedMessageBoxes().empty());
}

}  // namespace
