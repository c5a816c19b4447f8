// Dialogs: Enter and Escape go to the nearest dialog as its OK and cancel commands (with
// the default button honoured); the modal loop keeps other windows' timers firing and
// ends when a timer handler ends the dialog; a plain message pump routes no dialog keys.

#include <gtest/gtest.h>

#include <functional>

#include "platform/afx/resources.h"
#include "platform/automation/automation.h"
#include "platform/backends/headless/headless_backend.h"
#include "platform/backends/headless/test_desktop.h"
#include "platform/win32/sync.h"
#include "tests/platform/windowing/test_windows.h"

using namespace skyglass::platform;
using afx_test::Logged;
using afx_test::LoggingWnd;
using skyglass::platform::automation::AppThread;
using skyglass::platform::automation::Automation;
using skyglass::platform::headless::TestDesktop;

namespace {

constexpr UINT kKeysDialog = 300;
constexpr UINT kParentDialog = 301;
constexpr UINT kPageDialog = 302;
constexpr int kField = 100;   // a control that does not want Enter (an edit box would not)
constexpr int kDefault = 10;  // default push button
constexpr int kPush = 11;     // plain push button
constexpr int kPageField = 200;

// A dialog that records the commands it gets and otherwise stays open.
class RecordingDialog : public CDialog {
  public:
    explicit RecordingDialog(UINT id) : CDialog(id) {}
    // The init hook runs after the base class has set up the dialog, so it can reach the controls,
    // and before the dialog is shown.
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        if (init) init(*this);
        return TRUE;
    }
    // The base class is not called, so IDOK and IDCANCEL are recorded but do not close the dialog.
    // A test has to call EndDialog itself. The id is stored before onCommand runs, so it is on
    // record even while that hook is still busy.
    BOOL OnCommand(WPARAM wParam, LPARAM) override {
        commands.push_back(LOWORD(wParam));
        if (onCommand) onCommand(LOWORD(wParam));
        return TRUE;
    }
    std::vector<UINT> commands;
    std::function<void(RecordingDialog&)> init;
    std::function<void(UINT)> onCommand;
};

// Sets up three templates: a dialog with a default, a plain and a cancel button, a parent with a
// single field, and a child page with a single field. The last two have no buttons, so Enter in
// them falls back to IDOK.
void registerTemplates() {
    WindowClassInfo button;
    button.name = "TestButton";
    // The kind is what makes windows of this class behave as buttons, whatever the class is
    // called. The default button rules in the key tests need it.
    button.kind = WindowKind::Button;
    registerWindowClass(button);

    auto& table = ResourceTable::instance();
    DialogTemplate keys;
    keys.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_VISIBLE;
    keys.cx = 200;
    keys.cy = 100;
    keys.caption = "Keys";
    keys.items = {
        DialogItemTemplate{kField, "AfxWnd", "", 10, 10, 80, 12, WS_VISIBLE | WS_TABSTOP, 0},
        DialogItemTemplate{kDefault, "TestButton", "Default", 10, 30, 50, 14,
                           WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
        DialogItemTemplate{kPush, "TestButton", "Push", 70, 30, 50, 14, WS_VISIBLE | WS_TABSTOP, 0},
        DialogItemTemplate{IDCANCEL, "TestButton", "Cancel", 130, 30, 50, 14,
                           WS_VISIBLE | WS_TABSTOP, 0},
    };
    table.addDialog(kKeysDialog, keys);

    DialogTemplate parent;
    parent.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_VISIBLE;
    parent.cx = 250;
    parent.cy = 200;
    parent.caption = "Parent";
    parent.items = {
        DialogItemTemplate{kField, "AfxWnd", "", 10, 180, 80, 12, WS_VISIBLE | WS_TABSTOP, 0}};
    table.addDialog(kParentDialog, parent);

    DialogTemplate page;
    // WS_CHILD without a caption makes this a page living inside another dialog, where the other
    // two templates are pop-up windows.
    page.style = WS_CHILD | WS_VISIBLE;
    page.x = 15;
    page.y = 30;
    page.cx = 200;
    page.cy = 140;
    page.items = {
        DialogItemTemplate{kPageField, "AfxWnd", "", 10, 10, 80, 12, WS_VISIBLE | WS_TABSTOP, 0}};
    table.addDialog(kPageDialog, page);
}

class Dialogs : public ::testing::Test {
  protected:
    // The desktop member is built with the fixture, so it already exists when the templates are
    // registered before each test.
    void SetUp() override { registerTemplates(); }
    TestDesktop desktop;
};

struct KeyCase {
    const char* name;
    int focus;  // control to focus; 0: leave the dialog's own choice
    // Becomes the dialog's init hook. It may be null, since OnInitDialog tests the hook before
    // calling it.
    std::function<void(RecordingDialog&)> setup;
    UINT key;
    // The ids of the commands in order of arrival. An empty list means the key must produce no
    // command at all.
    std::vector<UINT> expected;
};

class DialogKeys : public Dialogs, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(DialogKeys, GoToTheDialogAsTheirCommand) {
    const KeyCase& c = GetParam();
    RecordingDialog dialog(kKeysDialog);
    dialog.init = c.setup;
    // DoModal blocks until the dialog ends, so it gets a thread of its own while the test drives
    // it from here. The lambda uses the dialog by reference, so the thread must be joined before
    // the dialog goes out of scope.
    AppThread thread([&] { return static_cast<int>(dialog.DoModal()); });
    ASSERT_TRUE(thread.waitStarted());
    Automation ui(thread.threadId());
    ASSERT_NE(ui.activeDialog(), nullptr);
    if (c.focus) {
        ASSERT_TRUE(ui.setFocus(ui.control(c.focus)));
    }
    ASSERT_TRUE(ui.key(c.key));
    std::vector<UINT> got;
    // The list is copied on the dialog's own thread, because OnCommand appends to it there.
    ui.onUiThread([&] { got = dialog.commands; });
    EXPECT_EQ(got, c.expected);
    // No recorded command closes the dialog, so the test ends it. Getting 99 back from join shows
    // that this call, not the key, ended the loop.
    ui.onUiThread([&] { dialog.EndDialog(99); });
    EXPECT_EQ(thread.join(), 99);
}

// Enter looks for a target in steps: a focused push button, else the default button, else IDOK. A
// disabled default button does not fall through to IDOK but swallows the key, so that row expects
// nothing. Escape ignores the focus and gives IDCANCEL unless the cancel button is disabled.
const KeyCase kKeyCases[] = {
    {"EnterInAFieldGoesToTheDefaultButton", kField, nullptr, VK_RETURN, {kDefault}},
    {"EnterOnAPushButtonClicksIt", kPush, nullptr, VK_RETURN, {kPush}},
    {"EnterFollowsASetDefaultId",
     kField,
     [](RecordingDialog& d) { d.SetDefID(kPush); },
     VK_RETURN,
     {kPush}},
    {"EnterWithoutADefaultButtonIsIdOk",
     kField,
     [](RecordingDialog& d) { d.GetDlgItem(kDefault)->ModifyStyle(BS_TYPEMASK, BS_PUSHBUTTON); },
     VK_RETURN,
     {IDOK}},
    {"EnterWithTheDefaultButtonDisabledDoesNothing",
     kField,
     [](RecordingDialog& d) { d.GetDlgItem(kDefault)->EnableWindow(FALSE); },
     VK_RETURN,
     {}},
    {"EscapeIsCancel", kField, nullptr, VK_ESCAPE, {IDCANCEL}},
    {"EscapeOnAPushButtonIsCancelToo", kPush, nullptr, VK_ESCAPE, {IDCANCEL}},
    {"EscapeWithCancelDisabledDoesNothing",
     kField,
     [](RecordingDialog& d) { d.GetDlgItem(IDCANCEL)->EnableWindow(FALSE); },
     VK_ESCAPE,
     {}},
    {"OtherKeysAreNoCommand", kField, nullptr, VK_SPACE, {}},
};

// The case name becomes part of the test's name, so it has to be unique and may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, DialogKeys, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Dialogs, KeysInAPageGoToThePageNotItsParent) {
    RecordingDialog parent(kParentDialog);
    RecordingDialog page(kPageDialog);
    // The page is created while the parent initialises, so both exist by the time the thread
    // counts as started. An ASSERT in a lambda leaves only the lambda, not the test.
    parent.init = [&](RecordingDialog& d) { ASSERT_TRUE(page.Create(kPageDialog, &d)); };
    AppThread thread([&] { return static_cast<int>(parent.DoModal()); });
    ASSERT_TRUE(thread.waitStarted());
    Automation ui(thread.threadId());
    HWND pageField = ui.control(kPageField);
    ASSERT_NE(pageField, nullptr);
    ASSERT_TRUE(ui.setFocus(pageField));
    ASSERT_TRUE(ui.key(VK_RETURN));
    ASSERT_TRUE(ui.key(VK_ESCAPE));
    // The same key now goes to the parent, because the focus has moved from the page's field to
    // the parent's own field.
    ASSERT_TRUE(ui.setFocus(ui.control(kField)));
    ASSERT_TRUE(ui.key(VK_RETURN));
    std::vector<UINT> parentGot, pageGot;
    ui.onUiThread([&] {
        parentGot = parent.commands;
        pageGot = page.commands;
    });
    // Neither dialog has a default button, so Enter arrives as IDOK. The parent sees only the last
    // of the three keys.
    EXPECT_EQ(pageGot, (std::vector<UINT>{IDOK, IDCANCEL}));
    EXPECT_EQ(parentGot, (std::vector<UINT>{IDOK}));
    ui.onUiThread([&] { parent.EndDialog(1); });
    EXPECT_EQ(thread.join(), 1);
    // Destroying the parent window destroys its children too, and the page object's handle is
    // cleared as its window goes.
    EXPECT_EQ(page.m_hWnd, nullptr) << "the page went with its parent";
}

// An open pop-up menu ends, as dismissed, when another window of its thread is made and
// activated while it is open (a dialog from a timer); its owner activated, or a window
// made without being activated, leaves it open.
TEST_F(Dialogs, APopupMenuEndsWhenAnotherWindowOfItsThreadIsActivated) {
    enum class Step { kShowDialog, kActivateOwner, kHiddenWindow };
    const struct {
        const char* name;
        Step step;
        bool ends;
    } cases[] = {
        {"a dialog shown", Step::kShowDialog, true},
        {"the owner activated", Step::kActivateOwner, false},
        {"a hidden window made", Step::kHiddenWindow, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Logged> log;
        // Starts at a value that TrackPopupMenu would not give here, so the later check for 0 also
        // proves that the call returned.
        BOOL tracked = -1;
        AppThread thread([&] {
            LoggingWnd owner("owner", &log);
            owner.CreateTop("owner", WS_OVERLAPPEDWINDOW);
            RecordingDialog flash(kKeysDialog);
            LoggingWnd hidden("hidden", nullptr);
            // Two timers share this handler. Timer 2 fires at 500 and opens the menu, having set
            // timer 1 for 1000 later, so timer 1 fires at 1500. At that moment TrackPopupMenu has
            // not returned: its own loop dispatches the message, and the handler runs a second
            // time inside the first call.
            owner.onMessage = [&](UINT m, WPARAM id, LPARAM, LRESULT*) {
                if (m != WM_TIMER) return false;
                // A timer repeats until it is killed, and each step must happen just once.
                owner.KillTimer(id);
                if (id == 2) {
                    // The menu opens once the test drives this thread, from the loop.
                    owner.SetTimer(1, 1000);
                    HMENU menu = ::CreatePopupMenu();
                    ::AppendMenuA(menu, MF_STRING, 2024, "Exit");
                    // With TPM_RETURNCMD the call waits until the menu closes and returns the
                    // chosen id itself, or 0 when it is dismissed. No WM_COMMAND is sent for the
                    // choice.
                    tracked =
                        ::TrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, 0, owner.m_hWnd, nullptr);
                    ::DestroyMenu(menu);
                    ::PostQuitMessage(0);
                } else if (c.step == Step::kShowDialog) {
                    // Showing the dialog activates it, and that alone must end the menu. It is
                    // destroyed straight away, so the menu has to end even though the other window
                    // is already gone.
                    flash.Create(kKeysDialog, &owner);
                    flash.DestroyWindow();
                } else if (c.step == Step::kActivateOwner) {
                    ::SetActiveWindow(owner.m_hWnd);
                } else {
                    // Without WS_VISIBLE the window is made but not activated, so the menu has to
                    // stay open.
                    hidden.CreateTop("hidden", WS_POPUP);
                }
                return true;
            };
            owner.SetTimer(2, 500);
            MSG msg;
            while (::GetMessageA(&msg, nullptr, 0, 0) > 0) ::DispatchMessageA(&msg);
            // Only the hidden window step creates this window. In the other two cases the handle
            // is still null.
            if (hidden.m_hWnd) hidden.DestroyWindow();
            owner.DestroyWindow();
            return 0;
        });
        ASSERT_TRUE(thread.waitStarted());
        Automation ui(thread.threadId());
        // 600 falls between the two ticks: the menu opened at 500 and the step is due at 1500. The
        // next advance takes the clock to 2100, past that step.
        ui.advance(600);
        ASSERT_TRUE(ui.menuOpen());
        ui.advance(1500);  // the timer's step at 1500
        EXPECT_EQ(ui.menuOpen(), !c.ends);
        // A menu that survived the step is dismissed here. Otherwise the thread would stay in
        // TrackPopupMenu and join would not return. Either way the menu ends without a choice, so
        // tracked is 0 in every case.
        if (ui.menuOpen()) ASSERT_TRUE(ui.dismissMenu());
        EXPECT_EQ(thread.join(), 0);
        EXPECT_EQ(tracked, 0) << "dismissed: no command";
        EXPECT_TRUE(messagesOf(log, WM_COMMAND).empty());
    }
}

// A page from a visible template is shown after its initialisation, unless it hid itself
// there (its last word on its visibility was a hide).
TEST_F(Dialogs, APageThatHidItselfDuringItsInitialisationStaysHidden) {
    const struct {
        const char* name;
        std::vector<int> commands;  // ShowWindow commands of the page's initialisation
        bool visible;
    } cases[] = {
        {"nothing", {}, true},
        {"hidden", {SW_HIDE}, false},
        {"shown then hidden", {SW_SHOW, SW_HIDE}, false},
        {"hidden then shown", {SW_HIDE, SW_SHOW}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDialog parent(kParentDialog);
        RecordingDialog page(kPageDialog);
        // Runs inside page.Create, which itself runs inside the parent's initialisation, so the
        // commands come before the point where a visible page would be shown.
        page.init = [&](RecordingDialog& d) {
            for (int command : c.commands) d.ShowWindow(command);
        };
        // Starts as the opposite of the expected result, so the case fails if the parent's hook
        // never gets to read the style.
        bool visible = !c.visible;
        parent.init = [&](RecordingDialog& d) {
            ASSERT_TRUE(page.Create(kPageDialog, &d));
            // Reads the page's own style bit. IsWindowVisible would also depend on the parent,
            // which is not shown yet while it initialises.
            visible = (::GetWindowLongA(page.m_hWnd, GWL_STYLE) & WS_VISIBLE) != 0;
            // Ending the dialog during its initialisation makes DoModal return without waiting for
            // input, so this test needs no second thread.
            d.EndDialog(1);
        };
        EXPECT_EQ(parent.DoModal(), 1);
        EXPECT_EQ(visible, c.visible);
    }
}

// The modal loop runs every message of the thread: an owner's timer keeps ticking, and
// the tick that ends the dialog ends the loop and DoModal returns at once.
TEST_F(Dialogs, OtherWindowsTimersFireInTheModalLoopAndOneCanEndIt) {
    std::vector<Logged> log;
    RecordingDialog dialog(kKeysDialog);
    std::uint64_t returnedAt = 0;
    std::vector<std::uint64_t> ticksWhileOpen;
    AppThread thread([&] {
        LoggingWnd owner("owner", &log);
        owner.CreateTop("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        owner.onMessage = [&](UINT m, WPARAM, LPARAM, LRESULT*) {
            if (m != WM_TIMER) return false;
            // Ticks count only while the dialog's window exists. They come at 1000, 2000 and 3000,
            // and the third one ends the dialog with 7.
            if (dialog.m_hWnd) ticksWhileOpen.push_back(Clock::instance().now());
            if (ticksWhileOpen.size() == 3) dialog.EndDialog(7);
            return true;
        };
        owner.SetTimer(1, 1000);
        // With a parent set, DoModal disables the owner while the dialog is open. Disabling stops
        // mouse and keyboard input but not timers, so the ticks still arrive.
        dialog.m_pParentWnd = &owner;
        INT_PTR result = dialog.DoModal();
        // Read directly after DoModal. A value of 3000, the time of the third tick, shows that the
        // loop did not wait for another message before ending.
        returnedAt = Clock::instance().now();
        EXPECT_TRUE(owner.IsWindowEnabled()) << "the owner is enabled again";
        return static_cast<int>(result);
    });
    EXPECT_EQ(thread.join(), 7);
    EXPECT_EQ(ticksWhileOpen, (std::vector<std::uint64_t>{1000, 2000, 3000}));
    EXPECT_EQ(returnedAt, 3000u);
}

TEST_F(Dialogs, EndingInOnInitDialogReturnsBeforeTheDialogIsShown) {
    RecordingDialog dialog(kKeysDialog);
    dialog.init = [](RecordingDialog& d) { d.EndDialog(5); };
    // Drops the lines written so far, so that any "open dialog" line found below must come from
    // this DoModal.
    automation::clearConsoleLines();
    EXPECT_EQ(dialog.DoModal(), 5);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    for (const auto& line : automation::consoleLines())
        EXPECT_EQ(line.find("open dialog"), std::string::npos) << line;
    // The clock has not moved from 0, so the early end took no simulated time.
    EXPECT_EQ(Clock::instance().now(), 0u);
}

TEST_F(Dialogs, QuitEndsTheModalLoopAndIsLeftForTheOuterLoop) {
    RecordingDialog dialog(kKeysDialog);
    AppThread thread([&] {
        std::vector<Logged> log;
        LoggingWnd owner("owner", &log);
        owner.CreateTop("owner");
        // Posts the quit from a handler that the dialog's modal loop dispatches, so that loop is
        // the first to meet it.
        owner.onMessage = [](UINT m, WPARAM, LPARAM, LRESULT*) {
            if (m == WM_TIMER) PostQuitMessage(3);
            return m == WM_TIMER;
        };
        owner.SetTimer(1, 500);
        dialog.m_pParentWnd = &owner;
        INT_PTR result = dialog.DoModal();
        MSG msg{};
        // DoModal must put the quit back for this outer call, which then returns FALSE with exit
        // code 3. If the modal loop had kept it, the owner's repeating timer would supply the next
        // message and the result would be -100 instead of IDCANCEL.
        BOOL more = GetMessageA(&msg, nullptr, 0, 0);
        return more == FALSE && msg.wParam == 3 ? static_cast<int>(result) : -100;
    });
    EXPECT_EQ(thread.join(), IDCANCEL);
}

// A program's own pump (peek, translate, dispatch) gives keys to the focus window, not to
// the dialog: Escape does not cancel while such a loop runs.
TEST_F(Dialogs, APlainPumpDoesNotRouteDialogKeys) {
    RecordingDialog dialog(kKeysDialog);
    bool pumping = false;
    // Runs inside the dialog's OnCommand, so the modal loop stands still until the pump below has
    // finished.
    dialog.onCommand = [&](UINT id) {
        if (id != kPush) return;
        pumping = true;
        // Each pass empties the queue and then sleeps 1000, so a start at time t ends at t + 3000
        // after three sleeps.
        std::uint64_t until = Clock::instance().now() + 3000;
        while (Clock::instance().now() < until) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                // Nothing here asks whether the message is a dialog key. Escape is dispatched to
                // the focused button as a plain key press and no IDCANCEL results.
                DispatchMessageA(&msg);
            }
            Sleep(1000);
        }
        pumping = false;
    };
    AppThread thread([&] { return static_cast<int>(dialog.DoModal()); });
    ASSERT_TRUE(thread.waitStarted());
    Automation ui(thread.threadId());
    ASSERT_TRUE(ui.setFocus(ui.control(kPush)));
    // Click the button by its key, then press Escape while its loop runs.
    HWND push = ui.control(kPush);
    // Posting only queues the command, so this call can return before the pump has ended. Sending
    // it would run the whole pump inside the call, and Escape could not be posted until it was
    // over.
    ui.onUiThread([&] {
        PostMessageA(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(kPush, BN_CLICKED),
                     reinterpret_cast<LPARAM>(push));
    });
    // Posted to the button rather than pressed through ui.key, so it waits in the thread's queue
    // for whichever loop is running, here the button's own pump.
    ui.onUiThread([&] { postKey(push, VK_ESCAPE); });
    ui.waitIdle();
    std::vector<UINT> got;
    ui.onUiThread([&] { got = dialog.commands; });
    EXPECT_EQ(got, std::vector<UINT>{kPush}) << "Escape reached no cancel";
    EXPECT_NE(ui.activeDialog(), nullptr);
    // Back in the modal loop, Escape works again.
    ASSERT_TRUE(ui.key(VK_ESCAPE));
    // The second Escape is met by the modal loop, so IDCANCEL now follows kPush in the list. The
    // dialog is still open, because it only records the command.
    ui.onUiThread([&] { got = dialog.commands; });
    EXPECT_EQ(got, (std::vector<UINT>{kPush, IDCANCEL}));
    ui.onUiThread([&] { dialog.EndDialog(0); });
    EXPECT_EQ(thread.join(), 0);
}

}  // namespace
