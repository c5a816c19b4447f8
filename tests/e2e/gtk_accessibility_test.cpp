// The accessible names, labels and roles the GTK backend gives the layer's controls, read
// from ATK (what AT-SPI hands a screen reader), for the ways the suite's templates place
// their labels.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/afx/afx.h"
#include "tests/support/accessibility_inspection.h"
#include "tests/support/gtk_inspection.h"
#include "platform/backends/headless/test_desktop.h"
#include "platform/windowing/backend.h"

using namespace skyglass::platform;
namespace inspect = skyglass::platform::gtkbackend::inspect;

namespace {

// Numbering from 200 keeps these ids clear of the standard IDOK and IDCANCEL, so the OK button
// here is an ordinary control id. The order of this list does not set the tab order; the
// template's item order does.
enum : int {
    kNameLabel = 200, kNameEdit, kThresholdLabel, kThresholdValue, kThresholdState, kSlider,
    kSpeedLabel, kBar, kAfterEdit, kStatusGroup, kRowEdit, kRowCombo, kChoice, kRowLabel,
    kComboLabel, kChoiceLabel, kOk, kRadio, kGroup, kCheck
};

// The empty handlers replace MFC's default ones, which end the dialog. The window is modeless and
// has to stay open until the test destroys it.
class PlainDialog : public CDialog {
  public:
    void OnOK() override {}
    void OnCancel() override {}
};

DialogTemplate labelsTemplate() {
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
    t.cx = 240;
    t.cy = 200;
    t.caption = "Labels";
    // Adds WS_VISIBLE to every item, so the calls below list only the styles that matter to each
    // control.
    auto item = [](int id, const char* cls, const char* text, int x, int y, int cx, int cy,
                   DWORD style) {
        return DialogItemTemplate{id, cls, text, x, y, cx, cy, style | WS_VISIBLE, 0};
    };
    t.items = {
        // A label just before its edit box.
        item(kNameLabel, "Static", "&Name :", 10, 10, 60, 8, SS_LEFT),
        item(kNameEdit, "Edit", "", 80, 8, 100, 12, WS_BORDER | WS_TABSTOP),
        // A label, then the value and its state, then the slider.
        item(kThresholdLabel, "Static", "Threshold :", 10, 26, 60, 8, SS_LEFT),
        item(kThresholdValue, "Static", "2346", 80, 26, 30, 8, SS_LEFT),
        item(kThresholdState, "Static", "(Disabled)", 120, 26, 60, 8, SS_LEFT),
        item(kSlider, "msctls_trackbar32", "", 10, 36, 200, 14, WS_TABSTOP),
        // A label with no colon.
        item(kSpeedLabel, "Static", "Speed", 10, 56, 60, 8, SS_LEFT),
        item(kBar, "msctls_progress32", "", 80, 56, 100, 8, WS_BORDER),
        // An edit box right after another control, in a group box, with nothing on its row.
        item(kAfterEdit, "Edit", "", 20, 80, 100, 12, WS_BORDER | WS_TABSTOP),
        item(kStatusGroup, "Button", "Status", 10, 70, 200, 28, BS_GROUPBOX),
        // Controls whose labels come later in the tab order, on their rows.
        item(kRowEdit, "Edit", "", 80, 104, 100, 12, WS_BORDER | WS_TABSTOP),
        item(kRowCombo, "ComboBox", "", 80, 120, 100, 60, CBS_DROPDOWNLIST | WS_TABSTOP),
        item(kChoice, "Button", "", 10, 140, 10, 8, BS_AUTORADIOBUTTON | WS_TABSTOP),
        item(kRowLabel, "Static", "Key 1 :", 10, 106, 60, 8, SS_LEFT),
        item(kComboLabel, "Static", "Key Length :", 10, 122, 60, 8, SS_LEFT),
        item(kChoiceLabel, "Static", "Key 2 :", 24, 140, 40, 8, SS_LEFT),
        // Buttons.
        item(kOk, "Button", "&OK", 10, 160, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP),
        item(kRadio, "Button", "&Left", 70, 160, 50, 10, BS_AUTORADIOBUTTON | WS_TABSTOP),
        item(kCheck, "Button", "Loud", 130, 160, 50, 10, BS_AUTOCHECKBOX | WS_TABSTOP),
        item(kGroup, "Button", "Network", 5, 150, 230, 40, BS_GROUPBOX),
    };
    return t;
}

// Opens the dialog anew for each test. The desktop is declared before the dialog, so it is
// constructed first and destroyed last.
class GtkAccessibilityTest : public ::testing::Test {
  protected:
    headless::TestDesktop desktop;
    PlainDialog dialog;

    void SetUp() override {
        // A failed ASSERT here skips the test body, so a run on another backend stops with this
        // message instead of many misleading ones.
        ASSERT_EQ(backend().name(), "gtk");
        ASSERT_TRUE(dialog.CreateIndirect(labelsTemplate(), nullptr));
        // Lets queued GTK work finish before a test reads the accessibles.
        inspect::runPending();
    }
    void TearDown() override {
        // googletest calls TearDown even after SetUp has failed, when there may be no window to
        // destroy.
        if (dialog.m_hWnd) dialog.DestroyWindow();
    }
    HWND item(int id) const { return ::GetDlgItem(dialog.m_hWnd, id); }
};

TEST_F(GtkAccessibilityTest, ControlsAreNamedAndLabelledByTheirLabels) {
    struct Case {
        int id;
        const char* role;
        const char* name;
        const char* label;  // the name of the label's own accessible
    };
    // The name drops the ampersand and the closing colon, while the label's own accessible keeps
    // the colon. The slider must skip the two nearer texts, "2346" and "(Disabled)". The edit box
    // with no label on its row takes the group box's title. The last three find labels that come
    // later in the template, and for the radio button the label lies to its right.
    const Case cases[] = {
        {kNameEdit, "text", "Name", "Name :"},
        {kSlider, "slider", "Threshold", "Threshold :"},
        {kBar, "progress bar", "Speed", "Speed"},
        {kAfterEdit, "text", "Status", "Status"},
        {kRowEdit, "text", "Key 1", "Key 1 :"},
        {kRowCombo, "combo box", "Key Length", "Key Length :"},
        {kChoice, "radio button", "Key 2", "Key 2 :"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = inspect::accessible(item(c.id));
        ASSERT_TRUE(a.exists);
        EXPECT_EQ(a.role, c.role);
        EXPECT_EQ(a.name, c.name);
        // Comparing the whole list also fails a control that has a second label.
        EXPECT_EQ(a.labelledBy, (std::vector<std::string>{c.label}));
    }
}

// Changes the labels after the dialog exists, so a name worked out once at creation would fail.
// Both ways of finding a label are tried: the one just before the control and the one later on its
// row. The escapes are UTF-8 bytes, which must come through unchanged.
TEST_F(GtkAccessibilityTest, NamesFollowTheirLabelsTexts) {
    ::SetWindowTextA(item(kNameLabel), "&Netzwerkname :");
    ::SetWindowTextA(item(kRowLabel), "Schl\xC3\xBCssel 1 :");
    auto edit = inspect::accessible(item(kNameEdit));
    EXPECT_EQ(edit.name, "Netzwerkname");
    EXPECT_EQ(edit.labelledBy, (std::vector<std::string>{"Netzwerkname :"}));
    EXPECT_EQ(inspect::accessible(item(kRowEdit)).name, "Schl\xC3\xBCssel 1");
}

TEST_F(GtkAccessibilityTest, ButtonsSayWhatTheyAre) {
    struct Case {
        int id;
        const char* role;
        const char* name;
    };
    // Buttons take their names from their own text, without the ampersand. All four share the
    // window class "Button", so the role has to come from the style: the group box, for example,
    // must report "grouping".
    const Case cases[] = {
        {kOk, "push button", "OK"},
        {kRadio, "radio button", "Left"},
        {kCheck, "check box", "Loud"},
        {kGroup, "grouping", "Network"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = inspect::accessible(item(c.id));
        ASSERT_TRUE(a.exists);
        EXPECT_EQ(a.role, c.role);
        EXPECT_EQ(a.name, c.name);
    }
}

}  // namespace
