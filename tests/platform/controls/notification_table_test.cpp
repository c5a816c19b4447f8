// Which actions make a control notify its parent: a table of (action by code or by a
// person) x (notifications expected), one fresh desktop per row.

#include <optional>
#include <set>

#include "tests/platform/controls/test_dialog.h"

using namespace controls_test;
using skyglass::platform::PersonAction;
using skyglass::platform::PersonActionKind;

namespace {

// The single control a row opens gets this id, and the test drops events that carry another id.
constexpr int kId = 100;

// One case of the table. The test runs setup, lets it settle and clears the event log, so whatever
// setup sends does not count; then it runs action and compares what is left. The name becomes the
// suffix of the gtest case, so it must be unique and consist of letters, digits and underscores.
struct Row {
    const char* name;
    const char* cls;
    DWORD style;
    // May be null, in which case the freshly opened control is used as it is. The test checks this
    // one before calling it but not action, so an empty action would throw std::bad_function_call.
    std::function<void(ControlsTest&, HWND)> setup;   // before recording starts
    std::function<void(ControlsTest&, HWND)> action;  // recorded
    // A filter, not an expectation: a signal outside the list is dropped without failing the row.
    // An empty list together with an empty expected is the strictest form, since then any event
    // recorded for the control fails the row.
    std::vector<Signal> watched;                      // signals looked at (none: all)
    // Compared as a whole sequence, so repeats count too: typing "ab" expects the update and
    // change pair twice, once per character.
    std::vector<Signal> expected;                     // in this order
};

// Leaves entry 0, "Ad-Hoc", selected. Rows rely on this: picking 1 is a change, while picking 0 is
// the same-entry case that expects a drop-down but no CBN_SELCHANGE.
void fillCombo(ControlsTest&, HWND h) {
    for (const char* s : {"Ad-Hoc", "Infrastructure", "Auto"})
        SendMessageA(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendMessageA(h, CB_SETCURSEL, 0, 0);
}

// Makes a report of three rows, "net0" to "net2", with channels "1" to "3". The cast needs
// FromHandle to hand back an object that really is a CListCtrl for this window.
void fillList(ControlsTest&, HWND h) {
    auto* list = dynamic_cast<CListCtrl*>(CWnd::FromHandle(h));
    list->InsertColumn(0, "SSID");
    list->InsertColumn(1, "Channel");
    for (int i = 0; i < 3; ++i) {
        // The row has to exist before SetItemText can fill its second column.
        list->InsertItem(i, ("net" + std::to_string(i)).c_str());
        list->SetItemText(i, 1, std::to_string(i + 1).c_str());
    }
}

// Appends three tabs and selects the first. It serves as setup and also as part of the action in
// TabsRefilledByCode, so it must stay free of notifications itself.
void fillTabs(ControlsTest&, HWND h) {
    auto* tab = dynamic_cast<CTabCtrl*>(CWnd::FromHandle(h));
    // The current count is the index after the last tab, so inserting there appends: 0, 1, 2 on an
    // empty strip, which keeps the order of the names.
    for (const char* s : {"Status", "Configuration", "Security"})
        tab->InsertItem(tab->GetItemCount(), s);
    tab->SetCurSel(0);
}

// Builds a PersonAction for gestures written out by kind rather than through a named helper such
// as click or pick. ComboOpenedByPerson uses it to open the list without choosing an entry,
// leaving index, value and text at their defaults.
void person(ControlsTest& t, HWND h, PersonActionKind kind, int index = -1, int value = 0,
            std::string text = {}) {
    PersonAction a;
    a.kind = kind;
    a.index = index;
    a.value = value;
    a.text = std::move(text);
    t.ui->act(h, a);
}

// These lists are filters shared by the rows. Codes missing from them, such as focus changes on a
// button, may arrive without affecting a row.
const std::vector<Signal> kButton = {cmd(BN_CLICKED)};
// EN_MAXTEXT is watched in each row that uses this list, so its absence is tested as well: text
// set by code beyond a limit of 2 expects update and change but no EN_MAXTEXT, while typing past a
// limit of 1 expects it.
const std::vector<Signal> kEdit = {cmd(EN_UPDATE), cmd(EN_CHANGE), cmd(EN_MAXTEXT)};
// Other combo codes, such as the closing of the list, are left out, so the rows say nothing about
// them.
const std::vector<Signal> kCombo = {cmd(CBN_DROPDOWN), cmd(CBN_SELCHANGE)};
const std::vector<Signal> kList = {nfy(LVN_ITEMCHANGED), nfy(NM_CLICK), nfy(NM_DBLCLK)};
const std::vector<Signal> kTab = {nfy(TCN_SELCHANGING), nfy(TCN_SELCHANGE)};
// NM_CUSTOMDRAW is left out on purpose of the count: a repaint would otherwise add an entry to
// rows that are about scroll messages. Two slider rows name it in a list of their own.
const std::vector<Signal> kSlider = {scr(TB_THUMBTRACK), scr(TB_THUMBPOSITION), scr(TB_ENDTRACK),
                                     scr(TB_LINEDOWN)};

// Rows copy the lists above while this array is initialised. Initialisation inside one source file
// runs from top to bottom, so the lists must stay above the table, or rows would copy vectors not
// yet constructed.
const Row kRows[] = {
    // Buttons.
    {"CheckBoxSetCheckByCode",
     "Button",
     BS_AUTOCHECKBOX | WS_TABSTOP,
     nullptr,
     [](ControlsTest&, HWND h) { SendMessageA(h, BM_SETCHECK, BST_CHECKED, 0); },
     kButton,
     {}},
    {"CheckBoxClickedByPerson",
     "Button",
     BS_AUTOCHECKBOX | WS_TABSTOP,
     nullptr,
     [](ControlsTest& t, HWND h) { t.ui->click(h); },
     kButton,
     {cmd(BN_CLICKED)}},
    {"CheckedRadioClickedAgainByPerson",
     "Button",
     BS_AUTORADIOBUTTON | WS_GROUP,
     [](ControlsTest& t, HWND h) { t.ui->click(h); },
     [](ControlsTest& t, HWND h) { t.ui->click(h); },
     kButton,
     {cmd(BN_CLICKED)}},
    {"RadioSetCheckByCode",
     "Button",
     BS_AUTORADIOBUTTON | WS_GROUP,
     nullptr,
     [](ControlsTest&, HWND h) { SendMessageA(h, BM_SETCHECK, BST_CHECKED, 0); },
     kButton,
     {}},
    {"RadioClickedByPerson",
     "Button",
     BS_AUTORADIOBUTTON | WS_GROUP,
     nullptr,
     [](ControlsTest& t, HWND h) { t.ui->click(h); },
     kButton,
     {cmd(BN_CLICKED)}},
    {"PushButtonClickedByPerson",
     "Button",
     BS_PUSHBUTTON,
     nullptr,
     [](ControlsTest& t, HWND h) { t.ui->click(h); },
     kButton,
     {cmd(BN_CLICKED)}},
    {"PushButtonClickMessageFromCode",
     "Button",
     BS_PUSHBUTTON,
     nullptr,
     [](ControlsTest&, HWND h) { SendMessageA(h, BM_CLICK, 0, 0); },
     kButton,
     {cmd(BN_CLICKED)}},
    {"PushButtonTextByCode",
     "Button",
     BS_PUSHBUTTON,
     nullptr,
     [](ControlsTest&, HWND h) { SetWindowTextA(h, "Apply"); },
     kButton,
     {}},
    // Edit boxes.
    {"EditTextSetByCode",
     "Edit",
     WS_BORDER,
     nullptr,
     [](ControlsTest&, HWND h) { SetWindowTextA(h, "abc"); },
     kEdit,
     {cmd(EN_UPDATE), cmd(EN_CHANGE)}},
    {"EditSameTextSetByCode",
     "Edit",
     WS_BORDER,
     [](ControlsTest&, HWND h) { SetWindowTextA(h, "abc"); },
     [](ControlsTest&, HWND h) { SetWindowTextA(h, "abc"); },
     kEdit,
     {cmd(EN_UPDATE), cmd(EN_CHANGE)}},
    {"EditTextBeyondLimitSetByCode",
     "Edit",
     WS_BORDER,
     [](ControlsTest&, HWND h) { SendMessageA(h, EM_LIMITTEXT, 2, 0); },
     [](ControlsTest&, HWND h) { SetWindowTextA(h, "abcdef"); },
     kEdit,
     {cmd(EN_UPDATE), cmd(EN_CHANGE)}},
    {"EditTypedByPerson",
     "Edit",
     WS_BORDER,
     nullptr,
     [](ControlsTest& t, HWND h) { t.ui->type(h, "ab"); },
     kEdit,
     {cmd(EN_UPDATE), cmd(EN_CHANGE), cmd(EN_UPDATE), cmd(EN_CHANGE)}},
    {"EditTypedPastLimitByPerson",
     "Edit",
     WS_BORDER,
     [](ControlsTest&, HWND h) { SendMessageA(h, EM_LIMITTEXT, 1, 0); },
     [](ControlsTest& t, HWND h) { t.ui->type(h, "ab"); },
     kEdit,
     {cmd(EN_UPDATE), cmd(EN_CHANGE), cmd(EN_MAXTEXT)}},
    {"EditSelectionReplacedByCode",
     "Edit",
     WS_BORDER,
     [](ControlsTest&, HWND h) { SetWindowTextA(h, "abc"); },
     [](ControlsTest&, HWND h) {
         // Selects from position 1 up to but not including 2, the "b" of "abc", so the replacement
         // gives "aXYc". Two messages are sent but one update and change pair is expected, because
         // selecting alone is silent, as EditSelectionByCode shows.
         SendMessageA(h, EM_SETSEL, 1, 2);
         SendMessageA(h, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("XY"));
     },
     kEdit,
     {cmd(EN_UPDATE), cmd(EN_CHANGE)}},
    {"EditLimitedByCode",
     "Edit",
     WS_BORDER,
     [](ControlsTest&, HWND h) { SetWindowTextA(h, "abcdef"); },
     [](ControlsTest&, HWND h) { SendMessageA(h, EM_LIMITTEXT, 3, 0); },
     {},
     {}},
    {"EditBackspaceByPerson",
     "Edit",
     WS_BORDER | WS_TABSTOP,
     [](ControlsTest& t, HWND h) { t.ui->type(h, "ab"); },
     [](ControlsTest& t, HWND) { t.ui->key(VK_BACK); },
     kEdit,
     {cmd(EN_UPDATE), cmd(EN_CHANGE)}},
    {"EditSelectionByCode",
     "Edit",
     WS_BORDER,
     [](ControlsTest&, HWND h) { SetWindowTextA(h, "abcdef"); },
     [](ControlsTest&, HWND h) { SendMessageA(h, EM_SETSEL, 1, 3); },
     kEdit,
     {}},
    {"EditReadOnlyTypedByPerson",
     "Edit",
     WS_BORDER | ES_READONLY,
     nullptr,
     [](ControlsTest& t, HWND h) { t.ui->type(h, "ab"); },
     kEdit,
     {}},
    {"EditReadOnlySetByCode",
     "Edit",
     WS_BORDER | ES_READONLY,
     nullptr,
     [](ControlsTest&, HWND h) { SetWindowTextA(h, "x"); },
     kEdit,
     {cmd(EN_UPDATE), cmd(EN_CHANGE)}},
    // Drop-down lists.
    {"ComboSelectedByCode",
     "ComboBox",
     CBS_DROPDOWNLIST,
     fillCombo,
     [](ControlsTest&, HWND h) { SendMessageA(h, CB_SETCURSEL, 2, 0); },
     kCombo,
     {}},
    {"ComboClearedByCode",
     "ComboBox",
     CBS_DROPDOWNLIST,
     fillCombo,
     [](ControlsTest&, HWND h) { SendMessageA(h, CB_SETCURSEL, static_cast<WPARAM>(-1), 0); },
     kCombo,
     {}},
    {"ComboFilledByCode",
     "ComboBox",
     CBS_DROPDOWNLIST,
     fillCombo,
     [](ControlsTest&, HWND h) {
         // Emptying the list also drops the selection, and adding a string does not select it.
         // Neither step may be reported as a selection change.
         SendMessageA(h, CB_RESETCONTENT, 0, 0);
         SendMessageA(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("x"));
     },
     kCombo,
     {}},
    {"ComboEntryInsertedByCode",
     "ComboBox",
     CBS_DROPDOWNLIST,
     fillCombo,
     [](ControlsTest&, HWND h) {
         // The new entry takes index 0 and pushes "Ad-Hoc" to 1, so the next message moves the
         // selection to "first". This row has no filter: any event from the combo fails it.
         SendMessageA(h, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("first"));
         SendMessageA(h, CB_SETCURSEL, 0, 0);
     },
     {},
     {}},
    {"ComboPickedByPerson",
     "ComboBox",
     CBS_DROPDOWNLIST,
     fillCombo,
     [](ControlsTest& t, HWND h) { t.ui->pick(h, 1); },
     kCombo,
     {cmd(CBN_DROPDOWN), cmd(CBN_SELCHANGE)}},
    {"ComboSameEntryPickedByPerson",
     "ComboBox",
     CBS_DROPDOWNLIST,
     fillCombo,
     [](ControlsTest& t, HWND h) { t.ui->pick(h, 0); },
     kCombo,
     {cmd(CBN_DROPDOWN)}},
    {"ComboOpenedByPerson",
     "ComboBox",
     CBS_DROPDOWNLIST,
     fillCombo,
     [](ControlsTest& t, HWND h) { person(t, h, PersonActionKind::OpenList); },
     kCombo,
     {cmd(CBN_DROPDOWN)}},
    {"ComboKeyDownByPerson",
     "ComboBox",
     CBS_DROPDOWNLIST | WS_TABSTOP,
     fillCombo,
     [](ControlsTest& t, HWND h) {
         // The key call names no window, so the combo must hold the focus first. The list stays
         // closed, which is why CBN_SELCHANGE is expected without CBN_DROPDOWN.
         t.ui->setFocus(h);
         t.ui->key(VK_DOWN);
     },
     kCombo,
     {cmd(CBN_SELCHANGE)}},
    // List views.
    {"ListRowSelectedByCode",
     "SysListView32",
     LVS_REPORT | LVS_SINGLESEL,
     fillList,
     [](ControlsTest&, HWND h) {
         // The second argument gives the new state bits and the third the mask of bits to change,
         // so row 1 becomes both selected and focused. No LVN_ITEMCHANGED is expected here,
         // whereas the same selection made by a person expects one.
         dynamic_cast<CListCtrl*>(CWnd::FromHandle(h))
             ->SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
     },
     kList,
     {}},
    {"ListRowSelectedByPerson",
     "SysListView32",
     LVS_REPORT | LVS_SINGLESEL,
     fillList,
     [](ControlsTest& t, HWND h) { t.ui->selectRow(h, 1); },
     kList,
     {nfy(LVN_ITEMCHANGED), nfy(NM_CLICK)}},
    {"ListRowDoubleClickedByPerson",
     "SysListView32",
     LVS_REPORT | LVS_SINGLESEL,
     fillList,
     [](ControlsTest& t, HWND h) { t.ui->doubleClickRow(h, 2); },
     kList,
     {nfy(LVN_ITEMCHANGED), nfy(NM_CLICK), nfy(NM_DBLCLK)}},
    {"ListColumnsSizedByCode",
     "SysListView32",
     LVS_REPORT,
     fillList,
     [](ControlsTest&, HWND h) {
         // Covers the two columns fillList makes. LVSCW_AUTOSIZE_USEHEADER is a negative constant,
         // so it is cut to a WORD to fit the low half of the LPARAM without spilling into the high
         // half.
         for (int c = 0; c < 2; ++c)
             SendMessageA(h, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(c),
                          MAKELPARAM(static_cast<WORD>(LVSCW_AUTOSIZE_USEHEADER), 0));
     },
     {},
     {}},
    {"ListRowsDeletedByCode",
     "SysListView32",
     LVS_REPORT,
     fillList,
     [](ControlsTest&, HWND h) { SendMessageA(h, LVM_DELETEALLITEMS, 0, 0); },
     kList,
     {}},
    // Tabs.
    {"TabSelectedByCode",
     "SysTabControl32",
     WS_TABSTOP,
     fillTabs,
     [](ControlsTest&, HWND h) { SendMessageA(h, TCM_SETCURSEL, 2, 0); },
     kTab,
     {}},
    {"TabPickedByPerson",
     "SysTabControl32",
     WS_TABSTOP,
     fillTabs,
     [](ControlsTest& t, HWND h) { t.ui->pick(h, 2); },
     kTab,
     {nfy(TCN_SELCHANGING), nfy(TCN_SELCHANGE)}},
    {"TabPickRefusedByTheChangingHandler",
     "SysTabControl32",
     WS_TABSTOP,
     [](ControlsTest& t, HWND h) {
         // The tabs go in before the handler is installed, so the handler matters only for the
         // recorded pick.
         fillTabs(t, h);
         t.dialog.onNotify = [](NMHDR* n) -> std::optional<LRESULT> {
             // TRUE in answer to TCN_SELCHANGING refuses the change, so no TCN_SELCHANGE may
             // follow. An empty optional gives no answer of its own to other codes.
             return n->code == TCN_SELCHANGING ? std::optional<LRESULT>(TRUE) : std::nullopt;
         };
     },
     [](ControlsTest& t, HWND h) { t.ui->pick(h, 1); },
     kTab,
     {nfy(TCN_SELCHANGING)}},
    {"SelectedTabPickedByPerson",
     "SysTabControl32",
     WS_TABSTOP,
     fillTabs,
     [](ControlsTest& t, HWND h) { t.ui->pick(h, 0); },
     kTab,
     {}},
    {"TabsRefilledByCode",
     "SysTabControl32",
     WS_TABSTOP,
     fillTabs,
     [](ControlsTest& t, HWND h) {
         // Deleting the tabs loses the selection and fillTabs sets it to 0 again. The selection
         // thus changes more than once, yet neither tab notification is expected.
         SendMessageA(h, TCM_DELETEALLITEMS, 0, 0);
         fillTabs(t, h);
     },
     kTab,
     {}},
    // Sliders.
    {"SliderMovedByCode",
     "msctls_trackbar32",
     TBS_AUTOTICKS,
     nullptr,
     [](ControlsTest& t, HWND h) {
         // TRUE asks for a redraw. The move shows up at the parent as exactly one custom draw from
         // that repaint, with no scroll message.
         SendMessageA(h, TBM_SETPOS, TRUE, 40);
         t.settle();
     },
     {scr(TB_THUMBTRACK), scr(TB_ENDTRACK), nfy(NM_CUSTOMDRAW)},
     {nfy(NM_CUSTOMDRAW)}},
    {"SliderRangeAndTicsByCode",
     "msctls_trackbar32",
     TBS_AUTOTICKS,
     nullptr,
     [](ControlsTest& t, HWND h) {
         // The low word is the minimum and the high word the maximum, so both limits must fit in
         // 16 bits. The repaints this causes are not in kSlider and so do not disturb the empty
         // expectation.
         SendMessageA(h, TBM_SETRANGE, TRUE, MAKELPARAM(256, 2346));
         // The frequency takes effect because the control has TBS_AUTOTICKS.
         SendMessageA(h, TBM_SETTICFREQ, 100, 0);
         t.settle();
     },
     kSlider,
     {}},
    {"SliderDraggedByPersonRepaintsAtOnce",
     "msctls_trackbar32",
     TBS_AUTOTICKS,
     nullptr,
     [](ControlsTest& t, HWND h) { t.ui->drag(h, 30); },
     {nfy(NM_CUSTOMDRAW), scr(TB_THUMBTRACK), scr(TB_ENDTRACK)},
     {nfy(NM_CUSTOMDRAW), scr(TB_THUMBTRACK)}},
    {"SliderDraggedAndReleasedByPerson",
     "msctls_trackbar32",
     TBS_AUTOTICKS,
     nullptr,
     [](ControlsTest& t, HWND h) {
         // A drag leaves the thumb held and yields TB_THUMBTRACK. Letting go adds TB_THUMBPOSITION
         // and then TB_ENDTRACK, in that order; the row before this one stops at the drag and
         // therefore expects no TB_ENDTRACK.
         t.ui->drag(h, 30);
         t.ui->release(h);
     },
     kSlider,
     {scr(TB_THUMBTRACK), scr(TB_THUMBPOSITION), scr(TB_ENDTRACK)}},
    {"SliderKeyByPerson",
     "msctls_trackbar32",
     TBS_AUTOTICKS | WS_TABSTOP,
     nullptr,
     [](ControlsTest& t, HWND h) {
         // As with the combo, the key goes to whatever has the focus. One press gives TB_LINEDOWN
         // for the move and TB_ENDTRACK for the end of the keystroke.
         t.ui->setFocus(h);
         t.ui->key(VK_RIGHT);
     },
     kSlider,
     {scr(TB_LINEDOWN), scr(TB_ENDTRACK)}},
    // Statics.
    {"NotifyingStaticClickedByPerson",
     "Static",
     SS_NOTIFY,
     nullptr,
     [](ControlsTest& t, HWND h) { t.ui->click(h); },
     {cmd(STN_CLICKED)},
     {cmd(STN_CLICKED)}},
    {"PlainStaticClickedByPerson",
     "Static",
     SS_LEFT,
     nullptr,
     [](ControlsTest& t, HWND h) { t.ui->click(h); },
     {cmd(STN_CLICKED)},
     {}},
    {"StaticTextSetByCode",
     "Static",
     SS_NOTIFY,
     nullptr,
     [](ControlsTest&, HWND h) { SetWindowTextA(h, "Channel :"); },
     {cmd(STN_CLICKED)},
     {}},
    // Progress bars notify nobody.
    {"ProgressSteppedByCode",
     "msctls_progress32",
     WS_BORDER,
     nullptr,
     [](ControlsTest& t, HWND h) {
         // The last step would reach 19500 + 1000 = 20500, past the top of 20000, so wrapping is
         // covered along with range, colour and position. With no filter, any recorded event from
         // the bar fails the row.
         SendMessageA(h, PBM_SETRANGE32, 0, 20000);
         SendMessageA(h, PBM_SETSTEP, 1000, 0);
         SendMessageA(h, PBM_SETBARCOLOR, 0, static_cast<LPARAM>(RGB(128, 128, 128)));
         SendMessageA(h, PBM_SETPOS, 19500, 0);
         SendMessageA(h, PBM_STEPIT, 0, 0);
         t.settle();
     },
     {},
     {}},
};

// ControlsTest already brings the gtest fixture base, so just the parameter interface is added;
// TestWithParam would bring in ::testing::Test a second time.
class NotificationTable : public ControlsTest, public ::testing::WithParamInterface<Row> {};

// Opens a dialog holding the row's control, prepares it, records what the action sends and
// compares the filtered log with the row.
TEST_P(NotificationTable, SendsExactlyTheExpectedNotifications) {
    const Row& row = GetParam();
    open({templateItem(kId, row.cls, row.style, "", 10, 10, 150, 60)});
    HWND h = item(kId);
    // Stops before a null handle reaches setup or action, for instance when the class name in the
    // row creates no window.
    ASSERT_NE(h, nullptr);
    if (row.setup) row.setup(*this, h);
    // Must come before the clear: paints or messages still pending from setup would otherwise land
    // in the log afterwards and be counted as the action's.
    settle();
    dialog.events.clear();
    row.action(*this, h);
    // Lets delayed events, such as the custom draw of a repaint, reach the log before it is read.
    settle();
    // A set makes the filter independent of order and duplicates in the row; the order that
    // matters is that of the log.
    std::set<Signal> watched(row.watched.begin(), row.watched.end());
    std::vector<Signal> got;
    // Keeps just kind and code, in the order of arrival. Details such as the position in a scroll
    // message are not compared here.
    for (const auto& e : dialog.events)
        if (e.id == kId && (watched.empty() || watched.count({e.kind, e.code})))
            got.emplace_back(e.kind, e.code);
    EXPECT_EQ(got, row.expected);
}

// The last argument names the cases after their rows, so a failure reads CheckBoxSetCheckByCode
// instead of an index, and inserting a row does not rename the others.
INSTANTIATE_TEST_SUITE_P(Controls, NotificationTable, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
