// The GTK backend's peers against the layer, on a real (throw-away) X display: what the
// widgets show follows the layer's state, a person's act on a widget reaches the layer
// as the platform's input (and only then changes what is shown), and mirroring the
// layer's state never comes back as a person's act.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/afx/afx.h"
#include "platform/afx/cbutton.h"
#include "platform/afx/ccombobox.h"
#include "platform/afx/cedit.h"
#include "platform/afx/clistctrl.h"
#include "platform/afx/cprogressctrl.h"
#include "platform/afx/csliderctrl.h"
#include "platform/afx/cstatic.h"
#include "platform/afx/ctabctrl.h"
#include "platform/automation/automation.h"
#include "platform/backends/gtk/dialog_font.h"
#include "platform/backends/gtk/file_chooser.h"
#include "platform/backends/gtk/gtk_headers.h"
#include "tests/support/gtk_inspection.h"
#include "platform/backends/headless/test_desktop.h"
#include "platform/win32/sync.h"
#include "platform/windowing/backend.h"
#include "platform/windowing/window_record.h"

using namespace skyglass::platform;
namespace inspect = skyglass::platform::gtkbackend::inspect;

namespace {

constexpr int IDC_LABEL = 100, IDC_PUSH = 101, IDC_AUTOCHECK = 102, IDC_CHECK = 103, IDC_EDIT = 104,
              IDC_COMBO = 105, IDC_PROGRESS = 106, IDC_SLIDER = 107, IDC_TAB = 108, IDC_LIST = 109,
              IDC_GROUP = 110, IDC_LOGO = 111;
constexpr unsigned kKeyEscape = 0xff1b, kKeyReturn = 0xff0d;  // GDK key values

// Records what reaches the dialog from its controls.
class RecordingDialog : public CDialog {
  public:
    struct Seen {
        UINT message;
        WPARAM wParam;
        UINT code;  // WM_NOTIFY's code
    };
    std::vector<Seen> seen;

    // Messages are noted before the base class handles them, so the record holds what arrived even
    // if a handler reacts to it. The colour is set after the base class, so that its default
    // handling cannot overwrite it, and the brush it returned is passed on unchanged.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_COMMAND || message == WM_HSCROLL) seen.push_back({message, wParam, 0});
        // The code is copied out at once, because the NMHDR belongs to the sender and may be gone
        // when a test looks at the record.
        if (message == WM_NOTIFY && lParam)
            seen.push_back({message, wParam, reinterpret_cast<NMHDR*>(lParam)->code});
        LRESULT result = CDialog::WindowProc(message, wParam, lParam);
        // The label in blue, as the monitor colours its threshold texts.
        if (message == WM_CTLCOLORSTATIC &&
            ::GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == IDC_LABEL)
            SetTextColor(reinterpret_cast<HDC>(wParam), RGB(0, 0, 255));
        return result;
    }
    // The dialog stays open: the tests look at what reached it.
    void OnOK() override {}
    // Together with OnOK this keeps the window alive after Escape, Enter or the close button, so
    // one test can press several of them and count the commands.
    void OnCancel() override {}

    // WM_COMMAND packs the control's id in the low word of wParam and the notification code in the
    // high word. BN_CLICKED is 0, and so is the code of a dialog key or a menu pick, so
    // commands(IDCANCEL, 0) counts those as well as clicks on Cancel. Counts run from the start of
    // the test and are not reset between steps.
    int commands(int id, WORD code) const {
        int n = 0;
        for (const auto& s : seen)
            if (s.message == WM_COMMAND && LOWORD(s.wParam) == id && HIWORD(s.wParam) == code) ++n;
        return n;
    }
    // WM_NOTIFY carries the id in the whole of wParam and its code in the header, so the words are
    // not split here as they are for commands.
    int notifies(int id, UINT code) const {
        int n = 0;
        for (const auto& s : seen)
            if (s.message == WM_NOTIFY && static_cast<int>(s.wParam) == id && s.code == code) ++n;
        return n;
    }
};

// A static the program paints itself, as the logo control does.
class PaintedStatic : public CStatic {
  public:
    const MessageMap* GetMessageMap() const override {
        // The map is built once and chained to CStatic's, so messages other than WM_PAINT are
        // still looked up there. It has to be static because a pointer to it is returned.
        static const MessageMap map{
            CStatic::GetMessageMap(),
            {MessageMapEntry::forMessage(WM_PAINT,
                                         [](CCmdTarget* self, UINT, WPARAM, LPARAM, LRESULT* r) {
                                             auto* w = static_cast<PaintedStatic*>(self);
                                             PAINTSTRUCT ps;
                                             // Nothing is drawn, but the BeginPaint and EndPaint
                                             // pair is still needed: it validates the update
                                             // region, and without it the window would be asked to
                                             // paint again and again.
                                             HDC dc = BeginPaint(w->m_hWnd, &ps);
                                             (void)dc;
                                             EndPaint(w->m_hWnd, &ps);
                                             *r = 0;
                                         })}};
        return &map;
    }
};

// Positions and sizes are in dialog units, not pixels. Two tests depend on the numbers here: the
// unit test repeats the dialog's 260 x 200 and the push button's rectangle, and the widget count
// test relies on there being 14 items. A change to either has to be made there too.
DialogTemplate controlsTemplate() {
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
    t.cx = 260;
    t.cy = 200;
    t.caption = "Controls";
    auto item = [](int id, const char* cls, const char* text, int x, int y, int cx, int cy,
                   DWORD style) {
        // WS_VISIBLE is added for each item here, since a child without it would stay hidden when
        // the dialog is shown.
        return DialogItemTemplate{id, cls, text, x, y, cx, cy, style | WS_VISIBLE, 0};
    };
    t.items = {
        item(IDC_LABEL, "Static", "&Name:", 10, 10, 100, 8, SS_LEFT),
        item(IDC_PUSH, "Button", "&Push", 120, 8, 50, 14, BS_PUSHBUTTON | WS_TABSTOP),
        item(IDC_AUTOCHECK, "Button", "Auto", 10, 26, 60, 10, BS_AUTOCHECKBOX | WS_TABSTOP),
        item(IDC_CHECK, "Button", "Plain", 80, 26, 60, 10, BS_CHECKBOX | WS_TABSTOP),
        item(IDC_EDIT, "Edit", "", 10, 40, 100, 12, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP),
        item(IDC_COMBO, "ComboBox", "", 120, 40, 80, 60, CBS_DROPDOWNLIST | WS_TABSTOP),
        item(IDC_PROGRESS, "msctls_progress32", "", 10, 58, 100, 8, WS_BORDER),
        item(IDC_SLIDER, "msctls_trackbar32", "", 120, 58, 100, 14, WS_TABSTOP),
        item(IDC_TAB, "SysTabControl32", "", 10, 76, 110, 40, WS_TABSTOP),
        item(IDC_LIST, "SysListView32", "", 130, 76, 120, 60, LVS_REPORT | WS_BORDER | WS_TABSTOP),
        item(IDC_GROUP, "Button", "Group", 5, 140, 100, 40, BS_GROUPBOX),
        item(IDC_LOGO, "Static", "", 120, 140, 40, 20, SS_LEFT),
        item(IDOK, "Button", "OK", 150, 180, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP),
        item(IDCANCEL, "Button", "Cancel", 205, 180, 50, 14, BS_PUSHBUTTON | WS_TABSTOP),
    };
    return t;
}

class GtkBackendTest : public ::testing::Test {
  protected:
    // Declared before the dialog, so the desktop exists first and is destroyed last.
    headless::TestDesktop desktop;
    RecordingDialog dialog;

    void SetUp() override {
        ASSERT_EQ(backend().name(), "gtk") << "this program runs the GTK backend's tests";
        ASSERT_TRUE(dialog.CreateIndirect(controlsTemplate(), nullptr));
        settle();
    }
    void TearDown() override {
        // A test may have destroyed the dialog itself, which leaves m_hWnd null.
        if (dialog.m_hWnd) dialog.DestroyWindow();
    }
    // Lets the layer run what the widgets handed it, as a program's loop for a modeless
    // dialog does (with its dialog keys), and GTK show what the layer did.
    void settle() {
        // One round is not enough: a widget's event queues a message for the layer, handling it
        // changes the layer's state, and showing that change can produce further events. Three
        // rounds let such a chain run out, and the last runPending shows what the final messages
        // changed.
        for (int i = 0; i < 3; ++i) {
            inspect::runPending();
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                // IsDialogMessageA turns Escape, Enter and Tab into dialog actions and reports the
                // message as handled, so it must not be dispatched a second time. The handle is
                // tested for each message because settle is also called after the dialog has been
                // destroyed.
                if (dialog.m_hWnd && IsDialogMessageA(dialog.m_hWnd, &msg)) continue;
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
        inspect::runPending();
    }
    HWND item(int id) const { return ::GetDlgItem(dialog.m_hWnd, id); }
    // The cast is not checked at run time: C has to be the class that fits the control's window
    // class in the template, such as CEdit for IDC_EDIT.
    template <class C>
    C* control(int id) const {
        return static_cast<C*>(CWnd::FromHandle(item(id)));
    }
};

TEST_F(GtkBackendTest, DialogUnitsAreMappedWithTheMeasuredFont) {
    SIZE base = backend().dialogBaseUnits("MS Sans Serif", 8);
    // Ranges are used because the base units come from measuring a font, and the result differs
    // with the fonts installed. The later checks calculate from the measured base instead of fixed
    // pixels.
    EXPECT_GE(base.cx, 4);
    EXPECT_LE(base.cx, 10);
    EXPECT_GE(base.cy, 9);
    EXPECT_LE(base.cy, 20);
    SIZE bigger = backend().dialogBaseUnits("MS Sans Serif", 12);
    EXPECT_GT(bigger.cx, base.cx);
    EXPECT_GT(bigger.cy, base.cy);

    auto window = inspect::shown(dialog.m_hWnd);
    ASSERT_TRUE(window.exists);
    EXPECT_EQ(window.text, "Controls");
    // A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
    // height. With a base of 6 x 13 the dialog would be 260 * 6 / 4 = 390 wide and 200 * 13 / 8 =
    // 325 high.
    EXPECT_EQ(window.width, 260 * base.cx / 4);
    EXPECT_EQ(window.height, 200 * base.cy / 8);
    // The push button at 120,8 of 50 x 14 units.
    auto push = inspect::shown(item(IDC_PUSH));
    EXPECT_EQ(push.x, 120 * base.cx / 4);
    EXPECT_EQ(push.y, 8 * base.cy / 8);
    // The size is the distance between two converted edges, each rounded down by itself. With a
    // base width of 7 the edges are 120 * 7 / 4 = 210 and 170 * 7 / 4 = 297, so the button is 87
    // pixels wide.
    EXPECT_EQ(push.width, (120 + 50) * base.cx / 4 - 120 * base.cx / 4);
    EXPECT_EQ(push.height, (8 + 14) * base.cy / 8 - 8 * base.cy / 8);
}

// Dialogs follow the desktop's font: its size scales the templates' point size (against
// GTK's default of 10 points), and with it the dialog units.
TEST(GtkDialogFont, DialogsScaleWithTheDesktopFont) {
    headless::TestDesktop desktop;
    ASSERT_EQ(backend().name(), "gtk");
    GtkSettings* settings = gtk_settings_get_default();
    ASSERT_NE(settings, nullptr);
    gchar* saved = nullptr;
    g_object_get(settings, "gtk-font-name", &saved, nullptr);
    struct Case {
        const char* font;
        double scale;  // against "Sans 10"
    };
    g_object_set(settings, "gtk-font-name", "Sans 10", nullptr);
    SIZE normal = backend().dialogBaseUnits("MS Sans Serif", 8);
    for (const Case& c : {Case{"Sans 20", 2.0}, Case{"Sans 15", 1.5}, Case{"Sans 10", 1.0}}) {
        SCOPED_TRACE(c.font);
        g_object_set(settings, "gtk-font-name", c.font, nullptr);
        SIZE base = backend().dialogBaseUnits("MS Sans Serif", 8);
        EXPECT_NEAR(base.cx, normal.cx * c.scale, 1.0 + normal.cx * c.scale * 0.1);
        EXPECT_NEAR(base.cy, normal.cy * c.scale, 1.0 + normal.cy * c.scale * 0.1);
    }
    // The original's dialog faces become the desktop's family; other faces stay.
    g_object_set(settings, "gtk-font-name", "DejaVu Serif 10", nullptr);
    EXPECT_EQ(skyglass::platform::gtkbackend::familyForFace("MS Shell Dlg"), "DejaVu Serif");
    EXPECT_EQ(skyglass::platform::gtkbackend::familyForFace("Courier"), "Courier");
    g_object_set(settings, "gtk-font-name", saved, nullptr);
    g_free(saved);
}

// The state is set through the layer's classes alone and read back from the widgets after one
// settle. The final checks cover the other direction: a widget updated from code must not report
// the update as if a person had made it.
TEST_F(GtkBackendTest, WidgetsShowTheLayersState) {
    control<CStatic>(IDC_LABEL)->SetWindowText("&Address:");
    control<CButton>(IDC_AUTOCHECK)->SetCheck(BST_CHECKED);
    control<CEdit>(IDC_EDIT)->SetWindowText("hello");
    auto* combo = control<CComboBox>(IDC_COMBO);
    combo->AddString("one");
    combo->AddString("two");
    combo->SetCurSel(1);
    auto* progress = control<CProgressCtrl>(IDC_PROGRESS);
    progress->SetRange(0, 200);
    progress->SetPos(50);
    auto* slider = control<CSliderCtrl>(IDC_SLIDER);
    slider->SetRange(0, 8);
    slider->SetPos(3);
    auto* tab = control<CTabCtrl>(IDC_TAB);
    tab->InsertItem(0, "&First");
    tab->InsertItem(1, "Second");
    tab->SetCurSel(1);
    auto* list = control<CListCtrl>(IDC_LIST);
    list->InsertColumn(0, "Network", LVCFMT_LEFT, 70);
    list->InsertColumn(1, "Channel", LVCFMT_LEFT, 40);
    list->InsertItem(0, "alpha");
    list->SetItemText(0, 1, "6");
    list->InsertItem(1, "beta");
    list->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    ::EnableWindow(item(IDC_PUSH), FALSE);
    ::ShowWindow(item(IDC_GROUP), SW_HIDE);
    settle();

    // The ampersand marks the access key and is not part of the text shown; the tab "&First" and
    // the button "&Push" are read back without it too.
    EXPECT_EQ(inspect::shown(item(IDC_LABEL)).text, "Address:");
    EXPECT_EQ(inspect::shown(item(IDC_AUTOCHECK)).checked, 1);
    EXPECT_EQ(inspect::shown(item(IDC_CHECK)).checked, 0);
    EXPECT_EQ(inspect::shown(item(IDC_EDIT)).text, "hello");
    auto c = inspect::shown(item(IDC_COMBO));
    EXPECT_EQ(c.items, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(c.selection, 1);
    // Position 50 in the range 0 to 200 is 50 / 200 = 0.25 of the bar.
    EXPECT_DOUBLE_EQ(inspect::shown(item(IDC_PROGRESS)).fraction, 0.25);
    auto s = inspect::shown(item(IDC_SLIDER));
    EXPECT_EQ(s.value, 3);
    EXPECT_EQ(s.low, 0);
    EXPECT_EQ(s.high, 8);
    auto t = inspect::shown(item(IDC_TAB));
    EXPECT_EQ(t.items, (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(t.selection, 1);
    auto l = inspect::shown(item(IDC_LIST));
    EXPECT_EQ(l.columns, (std::vector<std::string>{"Network", "Channel"}));
    EXPECT_EQ(l.items, (std::vector<std::string>{"alpha", "beta"}));
    EXPECT_EQ(l.selection, 1);
    EXPECT_FALSE(inspect::shown(item(IDC_PUSH)).sensitive);
    EXPECT_TRUE(inspect::shown(item(IDC_AUTOCHECK)).sensitive);
    EXPECT_TRUE(inspect::shown(item(IDC_COMBO)).sensitive);
    EXPECT_FALSE(inspect::shown(item(IDC_GROUP)).visible);
    EXPECT_EQ(inspect::shown(item(IDC_PUSH)).text, "Push");
    // A picture of every control, for people to look at (docs/screenshots keeps one).
    if (const char* out = std::getenv("SKYGLASS_E2E_OUT")) {
        std::filesystem::create_directories(out);
        EXPECT_TRUE(inspect::snapshot(dialog.m_hWnd, std::string(out) + "/gtk-controls.png"));
    }

    // Setting state from code sent no notification, so none came back from the widgets.
    EXPECT_EQ(dialog.commands(IDC_COMBO, CBN_SELCHANGE), 0);
    EXPECT_EQ(dialog.commands(IDC_AUTOCHECK, BN_CLICKED), 0);
    EXPECT_EQ(dialog.notifies(IDC_TAB, TCN_SELCHANGE), 0);
    EXPECT_EQ(dialog.notifies(IDC_LIST, LVN_ITEMCHANGED), 0);
    // The edit control is the exception, because setting its text can raise EN_CHANGE. Either
    // nothing was recorded, or that notification has to be among what was.
    EXPECT_TRUE(dialog.seen.empty() || dialog.commands(IDC_EDIT, EN_CHANGE) >= 1);
}

TEST_F(GtkBackendTest, ClicksAreTheLayersToDecide) {
    ASSERT_TRUE(inspect::click(item(IDC_PUSH)));
    settle();
    EXPECT_EQ(dialog.commands(IDC_PUSH, BN_CLICKED), 1);

    // An automatic check box checks itself; the widget shows what the layer decided.
    ASSERT_TRUE(inspect::click(item(IDC_AUTOCHECK)));
    settle();
    EXPECT_EQ(control<CButton>(IDC_AUTOCHECK)->GetCheck(), BST_CHECKED);
    EXPECT_EQ(inspect::shown(item(IDC_AUTOCHECK)).checked, 1);
    EXPECT_EQ(dialog.commands(IDC_AUTOCHECK, BN_CLICKED), 1);

    // A plain check box only tells its parent: GTK's own toggle is put back.
    ASSERT_TRUE(inspect::click(item(IDC_CHECK)));
    settle();
    EXPECT_EQ(control<CButton>(IDC_CHECK)->GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(inspect::shown(item(IDC_CHECK)).checked, 0);
    EXPECT_EQ(dialog.commands(IDC_CHECK, BN_CLICKED), 1);

    // A disabled button takes no click.
    ::EnableWindow(item(IDC_PUSH), FALSE);
    settle();
    // The return value is left unchecked, since what counts is the layer: the total stays at the 1
    // from the first click of this test.
    inspect::click(item(IDC_PUSH));
    settle();
    EXPECT_EQ(dialog.commands(IDC_PUSH, BN_CLICKED), 1);
}

TEST_F(GtkBackendTest, PicksAndSelectionsReachTheLayerWithTheirNotifications) {
    auto* combo = control<CComboBox>(IDC_COMBO);
    combo->AddString("one");
    combo->AddString("two");
    combo->AddString("three");
    auto* tab = control<CTabCtrl>(IDC_TAB);
    tab->InsertItem(0, "First");
    tab->InsertItem(1, "Second");
    auto* list = control<CListCtrl>(IDC_LIST);
    list->InsertColumn(0, "Network", LVCFMT_LEFT, 70);
    list->InsertItem(0, "alpha");
    list->InsertItem(1, "beta");
    settle();

    // Each step checks three things: the layer's own state, what the widget shows, and the
    // notification sent to the parent. A widget that changed by itself without telling the layer
    // would pass the second check alone.
    ASSERT_TRUE(inspect::pick(item(IDC_COMBO), 2));
    settle();
    EXPECT_EQ(combo->GetCurSel(), 2);
    EXPECT_EQ(inspect::shown(item(IDC_COMBO)).selection, 2);
    EXPECT_EQ(dialog.commands(IDC_COMBO, CBN_SELCHANGE), 1);

    ASSERT_TRUE(inspect::pick(item(IDC_TAB), 1));
    settle();
    EXPECT_EQ(tab->GetCurSel(), 1);
    EXPECT_EQ(inspect::shown(item(IDC_TAB)).selection, 1);
    EXPECT_EQ(dialog.notifies(IDC_TAB, TCN_SELCHANGE), 1);

    ASSERT_TRUE(inspect::selectRow(item(IDC_LIST), 1));
    settle();
    EXPECT_NE(list->GetItemState(1, LVIS_SELECTED) & LVIS_SELECTED, 0u);
    EXPECT_EQ(inspect::shown(item(IDC_LIST)).selection, 1);
    // At least one and not exactly one, because a list view notifies per item and per state
    // change, so a single selection can send several.
    EXPECT_GE(dialog.notifies(IDC_LIST, LVN_ITEMCHANGED), 1);
    // Row 0 is activated while row 1 is the selected one, so the double click does not depend on
    // the earlier selection.
    ASSERT_TRUE(inspect::activateRow(item(IDC_LIST), 0));
    settle();
    EXPECT_EQ(dialog.notifies(IDC_LIST, NM_DBLCLK), 1);

    // This test sets no range on the slider, so 60 has to fit in the default one, which is 0 to
    // 100 for a trackbar.
    ASSERT_TRUE(inspect::slide(item(IDC_SLIDER), 60));
    settle();
    EXPECT_EQ(control<CSliderCtrl>(IDC_SLIDER)->GetPos(), 60);
    EXPECT_EQ(inspect::shown(item(IDC_SLIDER)).value, 60);
    bool scrolled = false;
    for (const auto& s : dialog.seen) scrolled = scrolled || s.message == WM_HSCROLL;
    EXPECT_TRUE(scrolled);
}

TEST_F(GtkBackendTest, TypingGoesThroughTheLayersEditRules) {
    HWND edit = item(IDC_EDIT);
    // The second argument is the position at which the text goes in. The steps build on each
    // other: "abc", then X at 1 gives "aXbc" with the caret after it at 2, then erasing two
    // characters from 0 leaves "bc".
    ASSERT_TRUE(inspect::type(edit, 0, "abc"));
    settle();
    EXPECT_EQ(control<CEdit>(IDC_EDIT)->GetWindowTextLength(), 3);
    EXPECT_EQ(inspect::shown(edit).text, "abc");
    // In the middle, where the person's caret is.
    ASSERT_TRUE(inspect::type(edit, 1, "X"));
    settle();
    CString text;
    control<CEdit>(IDC_EDIT)->GetWindowText(text);
    EXPECT_EQ(std::string(text), "aXbc");
    EXPECT_EQ(inspect::shown(edit).text, "aXbc");
    EXPECT_EQ(inspect::shown(edit).caret, 2);
    ASSERT_TRUE(inspect::erase(edit, 0, 2));
    settle();
    control<CEdit>(IDC_EDIT)->GetWindowText(text);
    EXPECT_EQ(std::string(text), "bc");
    // Three edits were made, but one edit of several characters may be reported once or once per
    // character, so 3 is the lower bound.
    EXPECT_GE(dialog.commands(IDC_EDIT, EN_CHANGE), 3);
    // The layer's limit holds against a person's typing.
    control<CEdit>(IDC_EDIT)->LimitText(4);
    // "bc" already takes 2 of the 4 characters, so of "def" only "de" fits and "f" is dropped. The
    // widget must show the shortened text and not what was typed.
    ASSERT_TRUE(inspect::type(edit, 2, "def"));
    settle();
    control<CEdit>(IDC_EDIT)->GetWindowText(text);
    EXPECT_EQ(std::string(text), "bcde");
    EXPECT_EQ(inspect::shown(edit).text, "bcde");
}

// GTK counts characters, the layer bytes of UTF-8: typing, deleting and the caret map
// between the two, and bytes that start no character are shown, one each, as U+FFFD.
TEST_F(GtkBackendTest, NonAsciiTextMapsCharactersToTheLayersBytes) {
    HWND edit = item(IDC_EDIT);
    auto* box = control<CEdit>(IDC_EDIT);
    auto layerText = [&] {
        CString text;
        box->GetWindowText(text);
        return std::string(text);
    };
    ASSERT_TRUE(inspect::type(edit, 0, "Caf\xC3\xA9 \xC3\x91" "and\xC3\xBA"));
    settle();
    EXPECT_EQ(layerText(), "Caf\xC3\xA9 \xC3\x91" "and\xC3\xBA");
    EXPECT_EQ(inspect::shown(edit).text, "Caf\xC3\xA9 \xC3\x91" "and\xC3\xBA");
    EXPECT_EQ(inspect::shown(edit).caret, 10) << "ten characters, thirteen bytes";
    // After the "é" (GTK's 4), not inside it (the layer's 4).
    ASSERT_TRUE(inspect::type(edit, 4, "s"));
    settle();
    EXPECT_EQ(layerText(), "Caf\xC3\xA9s \xC3\x91" "and\xC3\xBA");
    EXPECT_EQ(inspect::shown(edit).caret, 5);
    // Deleting the "é" and the "Ñ" as GTK's characters removes their bytes whole.
    ASSERT_TRUE(inspect::erase(edit, 3, 4));
    settle();
    ASSERT_TRUE(inspect::erase(edit, 5, 6));
    settle();
    EXPECT_EQ(layerText(), "Cafs and\xC3\xBA");
    // Select all and delete, as a person's select-all and Backspace: nothing stays.
    ASSERT_TRUE(inspect::erase(edit, 0, -1));
    settle();
    EXPECT_EQ(layerText(), "");
    // Text from code with a byte that starts no character (a Latin-1 "é").
    box->SetWindowText("Caf\xE9!");
    settle();
    EXPECT_EQ(inspect::shown(edit).text, "Caf\xEF\xBF\xBD!");
    ASSERT_TRUE(inspect::type(edit, 5, "?"));
    settle();
    EXPECT_EQ(layerText(), "Caf\xE9!?");
    // A combo box's entries and a static's text reach GTK as valid UTF-8 too.
    auto* combo = control<CComboBox>(IDC_COMBO);
    combo->AddString("Caf\xC3\xA9");
    combo->AddString("Caf\xE9");
    control<CStatic>(IDC_LABEL)->SetWindowText("Gr\xC3\xBC\xC3\x9F" "e \xFC");
    settle();
    auto c = inspect::shown(item(IDC_COMBO));
    EXPECT_EQ(c.items, (std::vector<std::string>{"Caf\xC3\xA9", "Caf\xEF\xBF\xBD"}));
    EXPECT_EQ(inspect::shown(item(IDC_LABEL)).text, "Gr\xC3\xBC\xC3\x9F" "e \xEF\xBF\xBD");
}

// Runs in the light theme with the others, and alone with GTK_THEME=Adwaita:dark
// (e2e_gtk_backend_dark_theme): the layer's system colours are the running theme's, and
// a colour the program chose stays readable on them.
TEST_F(GtkBackendTest, SystemColoursComeFromTheRunningTheme) {
    auto lum = [](COLORREF c) {
        auto lin = [](int v) {
            double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * lin(GetRValue(c)) + 0.7152 * lin(GetGValue(c)) + 0.0722 * lin(GetBValue(c));
    };
    auto contrast = [&](COLORREF a, COLORREF b) {
        double la = lum(a), lb = lum(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    const char* theme = std::getenv("GTK_THEME");
    bool dark = theme && std::string(theme).find(":dark") != std::string::npos;
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    if (dark) {
        EXPECT_LT(lum(face), 0.1) << "a dark theme's window background";
        EXPECT_LT(lum(GetSysColor(COLOR_WINDOW)), 0.1);
    } else {
        EXPECT_GT(lum(face), 0.5);
    }
    EXPECT_GE(contrast(face, GetSysColor(COLOR_BTNTEXT)), 4.5);
    EXPECT_GE(contrast(GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOWTEXT)), 4.5);
    EXPECT_GE(contrast(GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_HIGHLIGHTTEXT)), 3.0);
    EXPECT_GE(contrast(face, GetSysColor(COLOR_GRAYTEXT)), 1.5);
    EXPECT_LT(contrast(face, GetSysColor(COLOR_GRAYTEXT)),
              contrast(face, GetSysColor(COLOR_BTNTEXT)));
    // The label the dialog colours blue: readable on the background, still bluish.
    settle();
    std::string shown = inspect::shown(item(IDC_LABEL)).textColor;
    int r = -1, g = -1, b = -1;
    ASSERT_EQ(std::sscanf(shown.c_str(), "%d,%d,%d", &r, &g, &b), 3) << shown;
    COLORREF blue = RGB(static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b));
    EXPECT_GE(contrast(blue, face), 4.5) << shown;
    EXPECT_GT(b, r);
    EXPECT_GT(b, g);
}

// Only the box with the focus shows its selection: after Tab (the focus moved on) the
// previous box's highlight goes, and comes back with the focus.
TEST_F(GtkBackendTest, OnlyTheFocusedEditShowsItsSelection) {
    HWND edit = item(IDC_EDIT);
    control<CEdit>(IDC_EDIT)->SetWindowText("Kovix Office");
    ::SetFocus(edit);
    settle();
    control<CEdit>(IDC_EDIT)->SetSel(0, -1);
    settle();
    EXPECT_TRUE(inspect::shown(edit).selectionShown);
    ::SetFocus(item(IDC_PUSH));
    settle();
    EXPECT_FALSE(inspect::shown(edit).selectionShown) << "two controls would look focused";
    int start = -1, end = -1;
    control<CEdit>(IDC_EDIT)->GetSel(start, end);
    EXPECT_EQ(end - start, 12) << "the layer keeps the selection";
    ::SetFocus(edit);
    settle();
    EXPECT_TRUE(inspect::shown(edit).selectionShown);
}

// A text that cannot fit its one-line control ends in an ellipsis and shows whole in the
// tooltip; one that fits has neither. (IDC_LABEL: 100 x 8 units; IDC_PUSH: 50 x 14.)
TEST_F(GtkBackendTest, TextThatCannotFitIsEllipsizedWithItsTooltip) {
    const std::string longText = "A text far too long for a label of one hundred dialog units";
    struct Case {
        int id;
        std::string text;
        bool cut;
    };
    const Case cases[] = {
        {IDC_LABEL, longText, true},
        {IDC_LABEL, "Name:", false},
        {IDC_PUSH, "A caption too long for its button", true},
        {IDC_PUSH, "Push", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ::SetWindowTextA(item(c.id), c.text.c_str());
        settle();
        for (int i = 0; i < 5; ++i) settle();  // laid out, then the tooltip set
        inspect::TextFit fit = inspect::textFit(item(c.id));
        ASSERT_TRUE(fit.hasText);
        EXPECT_EQ(fit.ellipsized, c.cut) << fit.needed << " of " << fit.available;
        EXPECT_EQ(fit.lines, 1) << "a one-line control does not wrap";
        EXPECT_FALSE(fit.overflows) << fit.width << "x" << fit.height;
        EXPECT_EQ(fit.tooltip, c.cut ? c.text : "");
    }
}

TEST_F(GtkBackendTest, CloseButtonEscapeAndEnterAreTheDialogsCommands) {
    ASSERT_TRUE(inspect::closeWindow(dialog.m_hWnd));
    settle();
    // The close button arrives as the same IDCANCEL command as Escape, so the count goes from 1 to
    // 2 below.
    EXPECT_EQ(dialog.commands(IDCANCEL, 0), 1);
    EXPECT_TRUE(inspect::pressKey(dialog.m_hWnd, kKeyEscape));
    settle();
    EXPECT_EQ(dialog.commands(IDCANCEL, 0), 2);
    // Enter on a push button with the focus is that button's; elsewhere the default
    // button's (OK).
    ::SetFocus(item(IDC_PUSH));
    settle();
    EXPECT_TRUE(inspect::pressKey(dialog.m_hWnd, kKeyReturn));
    settle();
    EXPECT_EQ(dialog.commands(IDC_PUSH, BN_CLICKED), 1);
    // Checked here so that the single IDOK at the end can only come from the second Enter, pressed
    // with the focus in the edit control.
    EXPECT_EQ(dialog.commands(IDOK, 0), 0);
    ::SetFocus(item(IDC_EDIT));
    settle();
    EXPECT_TRUE(inspect::pressKey(dialog.m_hWnd, kKeyReturn));
    settle();
    EXPECT_EQ(dialog.commands(IDOK, 0), 1);
}

TEST_F(GtkBackendTest, AStaticTextShowsTheColourItsParentChose) {
    settle();
    EXPECT_EQ(inspect::shown(item(IDC_LABEL)).textColor, "0,0,255");
    // A static whose parent leaves the colour keeps the theme's.
    EXPECT_EQ(inspect::shown(item(IDC_LOGO)).textColor, "");
}

TEST_F(GtkBackendTest, AStaticThePlatformPaintsShowsItsSurface) {
    EXPECT_FALSE(inspect::shown(item(IDC_LOGO)).showsSurface);
    PaintedStatic painted;
    // Subclassing sends the control's messages through PaintedStatic's map. It has to come before
    // the invalidation, so that the WM_PAINT which UpdateWindow forces is answered by the
    // program's own handler.
    ASSERT_TRUE(painted.SubclassDlgItem(IDC_LOGO, &dialog));
    ::InvalidateRect(item(IDC_LOGO), nullptr, TRUE);
    ::UpdateWindow(item(IDC_LOGO));
    settle();
    EXPECT_TRUE(inspect::shown(item(IDC_LOGO)).showsSurface);
    EXPECT_FALSE(inspect::shown(item(IDC_LABEL)).showsSurface);
    // painted is destroyed when the test body ends, while the control lives on until TearDown
    // destroys the dialog. The control therefore has to be detached first, or its last messages
    // would reach a dead object.
    painted.UnsubclassWindow();
}

TEST_F(GtkBackendTest, AWindowsWidgetsGoWithIt) {
    HWND push = item(IDC_PUSH);
    ASSERT_TRUE(inspect::shown(push).exists);
    // Counted while the dialog is still up, so that the drop can be measured as a difference and
    // widgets unrelated to this dialog do not matter.
    std::size_t withDialog = inspect::liveWindowWidgets();
    HWND hwnd = dialog.m_hWnd;
    dialog.DestroyWindow();
    settle();
    EXPECT_FALSE(inspect::shown(push).exists);
    EXPECT_FALSE(inspect::shown(hwnd).exists);
    // The dialog and its 14 controls: every widget made for them is freed.
    EXPECT_EQ(inspect::liveWindowWidgets(), withDialog - 15);

    // A dialog made and destroyed again leaves nothing behind either.
    std::size_t before = inspect::liveWindowWidgets();
    RecordingDialog again;
    ASSERT_TRUE(again.CreateIndirect(controlsTemplate(), nullptr));
    settle();
    EXPECT_EQ(inspect::liveWindowWidgets(), before + 15);
    again.DestroyWindow();
    settle();
    EXPECT_EQ(inspect::liveWindowWidgets(), before);
}

// What a timer of the layer found open while a box or chooser ran its loop, and how it
// answered.
std::vector<inspect::OpenDialog> g_found;
// These are globals because a timer procedure takes no argument of the caller's choosing. A test
// sets the answer before it starts the timer and reads g_found after the box has returned.
int g_boxAnswer = 0;
std::string g_fileAnswer;

// A timer repeats until it is killed, so that is done first; otherwise it could fire again in a
// later box. The open dialogs are noted before the answer, which closes the box and would leave
// nothing to see.
void answerBoxLater(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    g_found = inspect::openDialogs();
    inspect::answerBox(g_boxAnswer);
}

void answerFileLater(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    g_found = inspect::openDialogs();
    inspect::answerFileChooser(g_fileAnswer);
}

TEST_F(GtkBackendTest, MessageBoxesShowTheirIconButtonsAndCaptionAndAnswer) {
    struct Case {
        UINT type;
        int answer;  // 0: the close button
        std::string icon;
        std::vector<std::string> buttons;
        int defaultButton;
        int expected;
    };
    const Case cases[] = {
        {MB_OK | MB_ICONINFORMATION, IDOK, "info", {"OK"}, IDOK, IDOK},
        {MB_OK | MB_ICONEXCLAMATION, 0, "warning", {"OK"}, IDOK, IDOK},
        {MB_OKCANCEL | MB_ICONHAND, 0, "error", {"OK", "Cancel"}, IDOK, IDCANCEL},
        {MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2,
         IDNO,
         "question",
         {"Yes", "No", "Cancel"},
         IDNO,
         IDNO},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3,
         IDIGNORE,
         "",
         {"Abort", "Retry", "Ignore"},
         IDIGNORE,
         IDIGNORE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.icon + " " + std::to_string(c.type));
        g_found.clear();
        g_boxAnswer = c.answer;
        ::SetTimer(nullptr, 0, 10, answerBoxLater);
        int answer =
            ::MessageBoxA(dialog.m_hWnd, "Failed to get configuration", "Wireless Monitor", c.type);
        EXPECT_EQ(answer, c.expected);
        ASSERT_EQ(g_found.size(), 1u);
        EXPECT_EQ(g_found[0].kind, "message");
        EXPECT_EQ(g_found[0].title, "Wireless Monitor");
        EXPECT_EQ(g_found[0].text, "Failed to get configuration");
        EXPECT_EQ(g_found[0].icon, c.icon);
        EXPECT_EQ(g_found[0].buttons, c.buttons);
        EXPECT_EQ(g_found[0].defaultButton, c.defaultButton);
        EXPECT_TRUE(g_found[0].modal);
        EXPECT_TRUE(inspect::openDialogs().empty()) << "the box is gone once answered";
    }
    // A system-modal box stays above everything.
    g_boxAnswer = IDOK;
    ::SetTimer(nullptr, 0, 10, answerBoxLater);
    ::MessageBoxA(nullptr, "text", "caption", MB_OK | MB_SYSTEMMODAL);
    ASSERT_EQ(g_found.size(), 1u);
    EXPECT_TRUE(g_found[0].keepAbove);
    // A short text under a long title: the box is wide enough for its whole title.
    g_boxAnswer = IDOK;
    ::SetTimer(nullptr, 0, 10, answerBoxLater);
    ::MessageBoxA(dialog.m_hWnd, "OK?", "Wireless LAN Firmware Upgrade Utility", MB_OK);
    ASSERT_EQ(g_found.size(), 1u);
    EXPECT_GT(g_found[0].titleWidth, 100);
    EXPECT_GE(g_found[0].width, g_found[0].titleWidth + 100);
}

TEST_F(GtkBackendTest, TheFileChooserTakesTheFiltersAndFolderAndGivesThePath) {
    std::string folder =
        std::filesystem::temp_directory_path() / ("skyglass-gtk-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The name is in capitals while the filter says *.rom, so the two match only when case is
    // ignored.
    std::string file = folder + "/FW.ROM";
    {
        std::FILE* f = std::fopen(file.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("x", f);
        std::fclose(f);
    }

    FileDialogRequest request;
    request.owner = dialog.m_hWnd;
    request.title = "Open firmware";
    request.filters = {{"Firmware (*.rom)", "*.rom"}, {"All files (*.*)", "*.*"}};
    request.initialFolder = folder;
    g_found.clear();
    g_fileAnswer = file;
    ::SetTimer(nullptr, 0, 10, answerFileLater);
    auto chosen = backend().fileDialog(request);
    ASSERT_EQ(g_found.size(), 1u);
    EXPECT_EQ(g_found[0].kind, "file");
    EXPECT_EQ(g_found[0].title, "Open firmware");
    EXPECT_FALSE(g_found[0].save);
    EXPECT_EQ(g_found[0].folder, folder);
    // The chooser lists the labels and not the patterns, and begins with the first filter because
    // the request selects none.
    EXPECT_EQ(g_found[0].filters,
              (std::vector<std::string>{"Firmware (*.rom)", "All files (*.*)"}));
    EXPECT_EQ(g_found[0].filter, "Firmware (*.rom)");
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, file);

    // Cancelled.
    g_fileAnswer.clear();
    ::SetTimer(nullptr, 0, 10, answerFileLater);
    // An empty g_fileAnswer stands for cancelling, which the caller sees as an optional without a
    // value.
    EXPECT_FALSE(backend().fileDialog(request).has_value());
    std::filesystem::remove_all(folder);
}

std::vector<std::string> g_menu;
std::string g_menuPick;

void pickMenuLater(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    g_menu = inspect::openMenu();
    // The menu is dismissed when there is nothing to pick and also when the pick fails, so that
    // TrackPopupMenu returns and a wrong label ends in a failed check instead of a hang.
    if (g_menuPick.empty() || !inspect::chooseMenuItem(g_menuPick)) inspect::dismissMenu();
}

// The menu's text form puts [x] before a checked item, adds (grayed) to a disabled one and shows a
// separator as a dash. Items are picked by the label as shown, so it is "Exit" and not "E&xit".
TEST_F(GtkBackendTest, APopupMenuShowsItsChecksAndGivesTheCommandPicked) {
    HMENU menu = ::CreatePopupMenu();
    ::AppendMenuA(menu, MF_STRING | MF_CHECKED, 2003, "Always on top");
    ::AppendMenuA(menu, MF_STRING | MF_GRAYED, 2002, "&About...");
    ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuA(menu, MF_STRING, 2024, "E&xit");
    g_menuPick = "Exit";
    ::SetTimer(nullptr, 0, 10, pickMenuLater);
    UINT chosen = static_cast<UINT>(::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTALIGN, 300, 200,
                                                     0, dialog.m_hWnd, nullptr));
    EXPECT_EQ(g_menu,
              (std::vector<std::string>{"[x]Always on top", "About... (grayed)", "-", "Exit"}));
    EXPECT_EQ(chosen, 2024u);
    EXPECT_TRUE(inspect::openMenu().empty()) << "the menu is gone once picked";

    // Without TPM_RETURNCMD the pick reaches the owner as a command.
    g_menuPick = "Always on top";
    ::SetTimer(nullptr, 0, 10, pickMenuLater);
    EXPECT_TRUE(::TrackPopupMenu(menu, TPM_RIGHTALIGN, 300, 200, 0, dialog.m_hWnd, nullptr));
    // The command is posted to the owner and not sent during the call, so the queue has to run
    // before it can be counted.
    settle();
    EXPECT_EQ(dialog.commands(2003, 0), 1);

    // Dismissed: nothing chosen, nothing sent.
    g_menuPick.clear();
    ::SetTimer(nullptr, 0, 10, pickMenuLater);
    EXPECT_EQ(::TrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, 0, dialog.m_hWnd, nullptr), 0);
    ::DestroyMenu(menu);
}

// A window of the menu's thread made and activated while the menu is open ends it, as
// dismissed; a second timer dismisses it by hand if that failed, and says so.
HWND g_flash = nullptr;
std::vector<std::string> g_menuWhenShown;
bool g_dismissedByHand = false;

void showWindowLater(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    g_menuWhenShown = inspect::openMenu();
    g_flash = ::CreateWindowExA(0, nullptr, "flash", WS_POPUP, 0, 0, 20, 20, nullptr, nullptr,
                                nullptr, nullptr);
    ::ShowWindow(g_flash, SW_SHOW);
    ::DestroyWindow(g_flash);
}

void dismissByHandLater(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    if (!inspect::openMenu().empty()) g_dismissedByHand = inspect::dismissMenu();
}

TEST_F(GtkBackendTest, APopupMenuEndsWhenAnotherWindowOfItsThreadIsActivated) {
    HMENU menu = ::CreatePopupMenu();
    ::AppendMenuA(menu, MF_STRING, 2024, "E&xit");
    g_menuWhenShown.clear();
    g_dismissedByHand = false;
    ::SetTimer(nullptr, 0, 50, showWindowLater);
    const UINT_PTR fallback = ::SetTimer(nullptr, 0, 3000, dismissByHandLater);
    EXPECT_EQ(::TrackPopupMenu(menu, TPM_RETURNCMD, 300, 200, 0, dialog.m_hWnd, nullptr), 0);
    ::KillTimer(nullptr, fallback);
    EXPECT_EQ(g_menuWhenShown, std::vector<std::string>{"Exit"}) << "open when the window came";
    EXPECT_FALSE(g_dismissedByHand) << "the new window did not end the menu";
    settle();
    EXPECT_TRUE(inspect::openMenu().empty()) << "the menu is gone";
    EXPECT_EQ(dialog.commands(2024, 0), 0);
    ::DestroyMenu(menu);
}

// On the real clock the loop waits in GLib: the layer's timers still fire inside a
// box's loop, and a message posted from another thread reaches the waiting loop.
int g_realTicks = 0;

// The box is answered on the third tick, which shows that the timer keeps repeating inside the
// nested loop and did not just fire once. Killing it there keeps the count at exactly 3.
void realTick(HWND, UINT, UINT_PTR id, DWORD) {
    if (++g_realTicks == 3) {
        ::KillTimer(nullptr, id);
        inspect::answerBox(IDOK);
    }
}

TEST(GtkRealClock, TimersFireInNestedLoopsAndOtherThreadsWakeTheLoop) {
    // This test makes its own desktop in place of the fixture's, since false selects the real
    // clock.
    headless::TestDesktop desktop(false);
    ASSERT_EQ(backend().name(), "gtk");
    HWND window = ::CreateWindowExA(0, nullptr, "probe", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                    nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    g_realTicks = 0;
    ::SetTimer(nullptr, 0, 20, realTick);
    EXPECT_EQ(::MessageBoxA(window, "waiting", "ticks", MB_OK), IDOK);
    EXPECT_EQ(g_realTicks, 3);

    // Taken here because inside the lambda the same call would give the poster's id, and the
    // message would go to the wrong queue.
    DWORD self = ::GetCurrentThreadId();
    // Waits at most 500 rounds of 2 ms, about a second, for the loop to fall asleep and then posts
    // in either case, so the main thread's GetMessageA is not left waiting. The inner block
    // releases the clock's mutex before the sleep, so the lock is not held while waiting.
    std::thread poster([self] {
        // Once the loop is asleep in GLib, post to it.
        for (int i = 0; i < 500; ++i) {
            {
                std::lock_guard lk(Clock::instance().mutex());
                if (threadIsIdle(self, ~0ull >> 1)) break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ::PostThreadMessageA(self, WM_APP + 7, 42, 0);
    });
    MSG msg{};
    ASSERT_TRUE(::GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_APP + 7);
    EXPECT_EQ(msg.wParam, 42u);
    // The thread has to be joined before its object goes out of scope, as destroying a joinable
    // std::thread ends the program.
    poster.join();
    ::DestroyWindow(window);
}

// Each letter becomes a set of both its cases, while digits, underscores, dots and wildcards stay
// as they are. "*.*" is turned into "*" because on Windows it means every file, but taken
// literally it would leave out names without a dot.
TEST(GtkFileFilter, PatternsMatchWithoutRegardToCase) {
    EXPECT_EQ(gtkbackend::caseFreePattern("*.rom"), "*.[rR][oO][mM]");
    EXPECT_EQ(gtkbackend::caseFreePattern("*.*"), "*");
    EXPECT_EQ(gtkbackend::caseFreePattern("fw_1?.bin"), "[fF][wW]_1?.[bB][iI][nN]");
}

}  // namespace
