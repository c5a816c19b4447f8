// The --script runner acting on the controls as a person would, and checking them.

#include <fstream>

#include "platform/backends/headless/script_runner.h"
#include "platform/win32/state_root.h"
#include "platform/win32/sync.h"
#include "tests/platform/afx/controls_test_dialog.h"

using namespace controls_test;
using skyglass::platform::Clock;
using skyglass::platform::StateRoot;
using skyglass::platform::headless::ScriptRunner;

namespace {

// Runs small text scripts through ScriptRunner against a dialog with an edit, a combo box, a check
// box, a list and a slider. SetUp gives the controls known contents, and run() turns a script into
// a pass or fail result while this thread keeps serving the dialog's messages. The long test also
// looks at the notifications the dialog recorded, and the short ones show that a wrong expectation
// makes run() return false.
enum : int { kSsid = 1100, kMode = 1095, kEnable = 1099, kList = 1033, kFrag = 1052 };

class ControlScript : public ControlsTest {
  public:
    void SetUp() override {
        open({templateItem(kSsid, "Edit", WS_BORDER | WS_TABSTOP, "", 10, 10, 100, 12),
              templateItem(kMode, "ComboBox", CBS_DROPDOWNLIST | WS_TABSTOP, "", 10, 30, 90, 60),
              templateItem(kEnable, "Button", BS_AUTOCHECKBOX | WS_TABSTOP, "Enable Encryption", 10,
                           50, 100, 10),
              templateItem(kList, "SysListView32", LVS_REPORT | LVS_SINGLESEL | WS_BORDER, "", 10,
                           65, 150, 50),
              templateItem(kFrag, "msctls_trackbar32", TBS_AUTOTICKS, "", 10, 120, 150, 20)},
             220, 160);
        auto* mode = control<CComboBox>(kMode);
        mode->AddString("802.11 Ad-Hoc");
        mode->AddString("Infrastructure");
        mode->SetCurSel(0);
        auto* list = control<CListCtrl>(kList);
        list->InsertColumn(0, "SSID");
        list->InsertColumn(1, "Channel");
        list->InsertItem(0, "home");
        list->SetItemText(0, 1, "6");
        list->InsertItem(1, "office");
        list->SetItemText(1, 1, "11");
        // This limit is what cuts the typed "home-network" down to the eight characters "home-net"
        // in the long script.
        control<CEdit>(kSsid)->LimitText(8);
        control<CSliderCtrl>(kFrag)->SetRange(256, 2346);
        // ui is null in the test bodies, so they must judge by run() and dialog.events.
        ui.reset();  // the script drives from now on
    }

    // Runs the script against the dialog on this thread; true when it passed.
    bool run(const std::string& script) {
        auto file = StateRoot::instance().root() / "controls.script";
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // load() reads it.
        std::ofstream(file) << script;
        ScriptRunner runner(file.string(), GetCurrentThreadId());
        // A script that cannot be loaded counts as failed too, and the runner is never started.
        if (!runner.load()) return false;
        runner.start();
        // The dialog belongs to this thread, so its messages have to be pumped while the script
        // runs; join() comes only after the runner is done.
        skyglass::platform::pumpMessagesUntil([&] { return runner.doneLocked(); });
        runner.join();
        MSG msg;
        // Empties the queue of what the script left behind. A WM_QUIT is removed without being
        // dispatched, so it cannot end a later message loop.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message != WM_QUIT) DispatchMessageA(&msg);
        }
        return !runner.failed();
    }
};

TEST_F(ControlScript, EveryControlIsDrivenAndCheckedFromAScript) {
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
    // codes() holds every command and notify code of the combo box in order; picking out these two
    // keeps the counts independent of any others.
    for (UINT c : combo) {
        if (c == CBN_DROPDOWN) dropDowns.push_back(c);
        if (c == CBN_SELCHANGE) changes.push_back(c);
    }
    EXPECT_EQ(dropDowns.size(), 2u) << "open, then the pick opens the list again";
    EXPECT_EQ(changes.size(), 1u);
    // count() compares kind, id and code but not the row, which the script itself checks with its
    // selection line.
    EXPECT_EQ(dialog.count(Event::Notify, kList, NM_DBLCLK), 1);
    EXPECT_EQ(dialog.count(Event::Scroll, kFrag, TB_ENDTRACK), 1);
}

TEST_F(ControlScript, AWrongCellFailsTheScript) {
    // Row 0 holds "home"; "office" is in row 1.
    EXPECT_FALSE(run("expect cell 1033 0 0 \"office\"\n"));
}

TEST_F(ControlScript, AWrongFieldFailsTheScript) {
    EXPECT_FALSE(run("expect field 1100 limit 9\n"));
}

TEST_F(ControlScript, TheRightFieldPasses) {
    EXPECT_TRUE(run("expect field 1100 limit 8\nexpect field 1100 read-only no\n"));
}

}  // namespace
