// The --script runner acting on the controls as a person would, and checking them.

#include <fstream>
#include <functional>
#include <tuple>

#include "platform/automation/script_runner.h"
#include "platform/win32/state_root.h"
#include "platform/win32/sync.h"
#include "tests/platform/controls/test_dialog.h"

using namespace controls_test;
using skyglass::platform::Clock;
using skyglass::platform::StateRoot;
using skyglass::platform::automation::Automation;
using skyglass::platform::automation::ScriptRunner;

namespace {

// The scripts below name the controls by these numbers, so a changed id must be changed in their
// text as well.
enum : int { kSsid = 1100, kMode = 1095, kEnable = 1099, kList = 1033, kFrag = 1052, kTab = 1003 };

class ControlScript : public ControlsTest {
  public:
    std::vector<int> checksAtClick;  // the check box's state as its BN_CLICKED arrives
    // It starts at -2 because -1 is GetNextItem's answer for no selected row; a -2 left at the end
    // means the double-click never arrived.
    int selectedAtDoubleClick = -2;  // the list's selected row as NM_DBLCLK arrives

    void SetUp() override {
        open({templateItem(kSsid, "Edit", WS_BORDER | WS_TABSTOP, "", 10, 10, 100, 12),
              templateItem(kMode, "ComboBox", CBS_DROPDOWNLIST | WS_TABSTOP, "", 10, 30, 90, 60),
              templateItem(kEnable, "Button", BS_AUTOCHECKBOX | WS_TABSTOP, "Enable Encryption", 10,
                           50, 100, 10),
              templateItem(kList, "SysListView32", LVS_REPORT | LVS_SINGLESEL | WS_BORDER, "", 10,
                           65, 150, 50),
              templateItem(kFrag, "msctls_trackbar32", TBS_AUTOTICKS, "", 10, 120, 150, 20),
              templateItem(kTab, "SysTabControl32", WS_TABSTOP, "", 10, 145, 200, 14)},
             220, 170);
        auto* mode = control<CComboBox>(kMode);
        mode->AddString("802.11 Ad-Hoc");
        mode->AddString("Infrastructure");
        // Starting on entry 0 makes a pick of "Infrastructure", entry 1, a real change that sends
        // CBN_SELCHANGE.
        mode->SetCurSel(0);
        auto* list = control<CListCtrl>(kList);
        list->InsertColumn(0, "SSID");
        list->InsertColumn(1, "Channel");
        list->InsertItem(0, "home");
        list->SetItemText(0, 1, "6");
        list->InsertItem(1, "office");
        list->SetItemText(1, 1, "11");
        // The typing tests count on this limit: of ten typed characters eight go in.
        control<CEdit>(kSsid)->LimitText(8);
        control<CSliderCtrl>(kFrag)->SetRange(256, 2346);
        auto* tab = control<CTabCtrl>(kTab);
        for (const char* text : {"Status", "Configuration", "Security"})
            tab->InsertItem(tab->GetItemCount(), text);
        // Filling the controls sends notifications of its own; they are let through and then
        // dropped, so the tests see just what their acts cause.
        settle();
        dialog.events.clear();
    }

    // Runs the script against the dialog on this thread; true when it passed. The
    // script's runner drives the dialog from then on.
    bool run(const std::string& script) {
        // The fixture's own Automation is given up before the runner takes over. A test that needs
        // ui after this call has to make a new one.
        ui.reset();
        auto file = StateRoot::instance().root() / "controls.script";
        // The unnamed stream is closed at the end of this statement, so the whole text is in the
        // file before load() reads it.
        std::ofstream(file) << script;
        ScriptRunner runner(file.string(), GetCurrentThreadId());
        // A script that does not load gives false, just like one whose check fails.
        if (!runner.load()) return false;
        runner.start();
        // The runner is given this thread as the one to drive, so this thread must keep pumping
        // messages until the script is done; joining at once would leave the dialog unable to
        // answer.
        skyglass::platform::pumpMessagesUntil([&] { return runner.doneLocked(); });
        runner.join();
        MSG msg;
        // Messages still queued are dispatched so that late notifications reach dialog.events. A
        // WM_QUIT is taken out and dropped, or it would end the next message loop on this thread.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message != WM_QUIT) DispatchMessageA(&msg);
        }
        return !runner.failed();
    }
};

TEST_F(ControlScript, EveryControlIsDrivenAndCheckedFromAScript) {
    // The limit of 8 cuts "home-network" to "home-net". Typing "HOME" over the selected characters
    // 0 to 4 keeps the length at 8, so all of it fits. That second type names no control and goes
    // to the one in use.
    ASSERT_TRUE(run(R"(
type 1100 "home-network"
expect text 1100 "home-net"
expect field 1100 limit 8
select-text 1100 0 4
type "HOME"
expect text 1100 "HOME-net"
open 1095
pick 1095 "Infrastructure"
expect selection 1095 1
click "Enable Encryption"
expect checked 1099
double-click-row 1033 1
expect selection 1033 1
expect cell 1033 1 1 "11"
drag 1052 2346
release 1052
expect position 1052 2346
expect field 1052 kind "slider"
)"));
    std::vector<UINT> combo = dialog.codes(kMode);
    std::vector<UINT> dropDowns, changes;
    for (UINT c : combo) {
        if (c == CBN_DROPDOWN) dropDowns.push_back(c);
        if (c == CBN_SELCHANGE) changes.push_back(c);
    }
    EXPECT_EQ(dropDowns.size(), 2u) << "open, then the pick opens the list again";
    EXPECT_EQ(changes.size(), 1u);
    EXPECT_EQ(dialog.count(Event::Notify, kList, NM_DBLCLK), 1);
    EXPECT_EQ(dialog.count(Event::Scroll, kFrag, TB_ENDTRACK), 1);
}

// A person's acts, each done once through the automation API and once through a script:
// both must give the same notifications in the same order and leave the same state.

struct PersonAct {
    const char* name;
    int id;
    std::string script;
    // Performs the act through the API; the window passed in is that of the control with the id
    // above.
    std::function<void(Automation&, HWND)> api;
    std::vector<Signal> expected;  // the control's notifications, focus changes left out
    // Looks at the state left behind, after either route, and may use the fixture's ui.
    std::function<void(ControlScript&)> check;
};

// Repeats the whole sequence, keeping its order: two times {update, change} gives update, change,
// update, change.
std::vector<Signal> times(int n, std::vector<Signal> part) {
    std::vector<Signal> out;
    for (int i = 0; i < n; ++i) out.insert(out.end(), part.begin(), part.end());
    return out;
}

std::vector<Signal> concat(std::vector<Signal> a, const std::vector<Signal>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The kind is tested first because codes are numbered separately for commands and notifications.
// The edit and combo box codes can share one test, as none of them equals a command code that the
// acts expect.
bool isFocusCode(const Event& e) {
    if (e.kind == Event::Command)
        return e.code == EN_SETFOCUS || e.code == EN_KILLFOCUS || e.code == CBN_SETFOCUS ||
               e.code == CBN_KILLFOCUS;
    return e.kind == Event::Notify && (e.code == NM_SETFOCUS || e.code == NM_KILLFOCUS);
}

// Each expected list follows from the act. Ten letters into a field limited to 8 give eight pairs
// of EN_UPDATE and EN_CHANGE, then one EN_MAXTEXT for each of the two refused letters. Two letters
// and a backspace give three pairs, as deleting notifies like typing.
const PersonAct kActs[] = {
    {"TypingRespectsTheLimitAndNotifies", kSsid, "type 1100 \"abcdefghij\"\n",
     [](Automation& ui, HWND h) { ASSERT_TRUE(ui.type(h, "abcdefghij")); },
     concat(times(8, {cmd(EN_UPDATE), cmd(EN_CHANGE)}), {cmd(EN_MAXTEXT), cmd(EN_MAXTEXT)}),
     [](ControlScript& t) { EXPECT_EQ(t.ui->text(t.item(kSsid)), "abcdefgh"); }},
    {"BackspaceDeletesAndNotifies", kSsid, "type 1100 \"ab\"\nkey back\n",
     [](Automation& ui, HWND h) {
         ASSERT_TRUE(ui.type(h, "ab"));
         ASSERT_TRUE(ui.key(VK_BACK));
     },
     times(3, {cmd(EN_UPDATE), cmd(EN_CHANGE)}),
     [](ControlScript& t) { EXPECT_EQ(t.ui->text(t.item(kSsid)), "a"); }},
    {"ClickingACheckBoxTogglesIt", kEnable, "click 1099\nclick 1099\nclick 1099\n",
     [](Automation& ui, HWND h) {
         for (int i = 0; i < 3; ++i) ASSERT_TRUE(ui.click(h));
     },
     times(3, {cmd(BN_CLICKED)}),
     [](ControlScript& t) {
         // The box starts unchecked, so three clicks read 1, 0, 1. Reading the state inside the
         // notification shows that the box toggles before BN_CLICKED is sent.
         EXPECT_EQ(t.checksAtClick, (std::vector<int>{1, 0, 1}));
         EXPECT_EQ(::IsDlgButtonChecked(t.dialog.m_hWnd, kEnable), BST_CHECKED);
     }},
    {"PickingAnEntryOpensTheListFirst",
     kMode,
     "pick 1095 \"Infrastructure\"\n",
     [](Automation& ui, HWND h) { ASSERT_TRUE(ui.pick(h, 1)); },
     {cmd(CBN_DROPDOWN), cmd(CBN_SELENDOK), cmd(CBN_CLOSEUP), cmd(CBN_SELCHANGE)},
     [](ControlScript& t) {
         EXPECT_EQ(t.control<CComboBox>(kMode)->GetCurSel(), 1);
         EXPECT_FALSE(t.control<CComboBox>(kMode)->GetDroppedState());
     }},
    {"MovingASliderAndLettingItGo",
     kFrag,
     "drag 1052 1000\nrelease 1052\n",
     [](Automation& ui, HWND h) {
         ASSERT_TRUE(ui.drag(h, 1000));
         ASSERT_TRUE(ui.release(h));
     },
     {nfy(NM_CUSTOMDRAW), scr(TB_THUMBTRACK), scr(TB_THUMBPOSITION), scr(TB_ENDTRACK)},
     [](ControlScript& t) {
         EXPECT_EQ(t.control<CSliderCtrl>(kFrag)->GetPos(), 1000);
         std::vector<int> positions;
         // TB_ENDTRACK is left out because it carries no position; the track and the final
         // position message must both report 1000.
         for (const auto& e : t.dialog.events)
             if (e.kind == Event::Scroll && e.code != TB_ENDTRACK) positions.push_back(e.value);
         EXPECT_EQ(positions, (std::vector<int>{1000, 1000}));
     }},
    {"DoubleClickingARowSelectsItFirst",
     kList,
     "double-click-row 1033 1\n",
     [](Automation& ui, HWND h) { ASSERT_TRUE(ui.doubleClickRow(h, 1)); },
     {nfy(LVN_ITEMCHANGED), nfy(NM_CLICK), nfy(NM_DBLCLK)},
     [](ControlScript& t) {
         // Row 1 already being selected when NM_DBLCLK arrives proves the order, which the
         // selection at the end could not.
         EXPECT_EQ(t.selectedAtDoubleClick, 1);
         EXPECT_EQ(t.control<CListCtrl>(kList)->GetNextItem(-1, LVNI_SELECTED), 1);
     }},
    {"PickingATab",
     kTab,
     "pick 1003 \"Security\"\n",
     [](Automation& ui, HWND h) { ASSERT_TRUE(ui.pick(h, 2)); },
     {nfy(TCN_SELCHANGING), nfy(TCN_SELCHANGE)},
     [](ControlScript& t) { EXPECT_EQ(t.control<CTabCtrl>(kTab)->GetCurSel(), 2); }},
};

enum class Via { Automation, Script };

class PersonActs : public ControlScript,
                   public ::testing::WithParamInterface<std::tuple<PersonAct, Via>> {};

TEST_P(PersonActs, NotifyInOrderAndLeaveTheState) {
    const auto& [act, via] = GetParam();
    // The hooks are set before the act and sample the control while its notification is being
    // handled, since a later look would see only the final state.
    dialog.onCommand = [this](int id, WORD code) {
        if (id == kEnable && code == BN_CLICKED)
            checksAtClick.push_back(static_cast<int>(::IsDlgButtonChecked(dialog.m_hWnd, kEnable)));
    };
    dialog.onNotify = [this](NMHDR* h) -> std::optional<LRESULT> {
        if (h->idFrom == kList && h->code == NM_DBLCLK)
            selectedAtDoubleClick = control<CListCtrl>(kList)->GetNextItem(-1, LVNI_SELECTED);
        return std::nullopt;
    };
    if (via == Via::Automation) {
        // The act may leave messages queued; settle() lets them arrive before the events are
        // compared.
        act.api(*ui, item(act.id));
        settle();
    } else {
        ASSERT_TRUE(run(act.script));
    }
    // Keeps the events of the control acted on, in order of arrival. Drawing requests and focus
    // changes are dropped, as the expected lists leave them out.
    std::vector<Signal> got;
    for (const auto& e : dialog.events)
        if (e.id == act.id && e.kind != Event::DrawItem && !isFocusCode(e))
            got.emplace_back(e.kind, e.code);
    EXPECT_EQ(got, act.expected);
    // The script route gave up the fixture's Automation in run(), and several checks read through
    // it.
    if (!ui) ui = std::make_unique<Automation>();
    act.check(*this);
}

// Seven acts by two routes make 14 tests, with names such as PickingATabByScript. A test name may
// hold only letters, digits and underscores, so an act's name must keep to them.
INSTANTIATE_TEST_SUITE_P(Controls, PersonActs,
                         ::testing::Combine(::testing::ValuesIn(kActs),
                                            ::testing::Values(Via::Automation, Via::Script)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Via::Automation ? "ByAutomation"
                                                                                : "ByScript");
                         });

// Row 0, column 0 holds "home"; "office" is one row below.
TEST_F(ControlScript, AWrongCellFailsTheScript) {
    EXPECT_FALSE(run("expect cell 1033 0 0 \"office\"\n"));
}

TEST_F(ControlScript, AWrongFieldFailsTheScript) {
    EXPECT_FALSE(run("expect field 1100 limit 9\n"));
}

// The counterpart of the test above: the same check with the limit SetUp gave passes, so there it
// is the value 9 that fails.
TEST_F(ControlScript, TheRightFieldPasses) {
    EXPECT_TRUE(run("expect field 1100 limit 8\nexpect field 1100 read-only no\n"));
}

}  // namespace
