// The sample program's skeleton run in-process on the test clock: tray icon, timer ticks
// inside a modal dialog's loop, and a tick that closes the dialog.

#include "tests/platform/afx/sample/sample_app.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/automation/automation.h"
#include "platform/backends/headless/test_desktop.h"

using namespace skyglass::platform;
using skyglass::platform::automation::AppThread;
using skyglass::platform::automation::Automation;
using skyglass::platform::headless::TestDesktop;

namespace {

class SampleApp : public ::testing::Test {
  protected:
    TestDesktop desktop;
    afx_sample::CSampleApp app;

    static int runApp() {
        char name[] = "afx_sample";
        char* argv[] = {name, nullptr};
        return AfxWinMain(1, argv);
    }

    std::vector<afx_sample::Event> events(Automation& ui) {
        std::vector<afx_sample::Event> copy;
        ui.onUiThread([&] { copy = app.events; });
        return copy;
    }

    static const afx_sample::Event* find(const std::vector<afx_sample::Event>& events,
                                         const std::string& what) {
        auto it = std::find_if(events.begin(), events.end(),
                               [&](const auto& e) { return e.what == what; });
        return it == events.end() ? nullptr : &*it;
    }
};

TEST_F(SampleApp, TicksReachTheModalLoopAndOneClosesTheDialog) {
    AppThread thread(&SampleApp::runApp);
    ASSERT_TRUE(thread.waitStarted());
    Automation ui(thread.threadId());

    // Hidden frame, tray icon with the title as tip.
    HWND frame = ui.findTopLevel(afx_sample::kTitle);
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(ui.visible(frame));
    EXPECT_TRUE(ui.trayIcons().empty());

    // The first tick (t = 2000) brings the icon, with the title as its tip.
    ui.advance(2000);
    ASSERT_EQ(ui.trayIcons().size(), 1u);
    EXPECT_EQ(ui.trayIcons()[0].tip, afx_sample::kTitle);

    // Half a period later the icon is double-clicked: the dialog runs modally.
    ui.advance(1000);
    ASSERT_TRUE(ui.trayDoubleClick());
    HWND dialog = ui.activeDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ui.text(dialog), "Sample");
    EXPECT_FALSE(ui.enabled(frame)) << "the owner is disabled while the dialog runs";

    // The next tick (t = 4000) arrives inside the modal loop and shows in the dialog.
    ui.advance(1000);
    EXPECT_EQ(ui.text(ui.control(afx_sample::IDC_TICKS)), "Ticks: 1");
    ASSERT_NE(ui.activeDialog(), nullptr);

    // The one after (t = 6000) closes it; the call that opened it returns at once.
    ui.advance(2000);
    EXPECT_EQ(ui.activeDialog(), nullptr);
    EXPECT_TRUE(ui.enabled(frame));
    auto log = events(ui);
    const auto* opened = find(log, "dialog opened");
    const auto* closing = find(log, "tick closes dialog");
    const auto* returned = find(log, "dialog returned 2");
    ASSERT_TRUE(opened && closing && returned);
    EXPECT_EQ(opened->at, 3000u);
    EXPECT_EQ(closing->at, 6000u);
    EXPECT_EQ(returned->at, 6000u);
    EXPECT_GT(&*returned, &*closing);

    // Ticks go on after the dialog closed.
    ui.advance(2000);
    log = events(ui);
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const auto& e) { return e.what == "tick"; }),
              4);

    // Exit from the tray menu ends the program.
    ASSERT_TRUE(ui.trayRightClick());
    ASSERT_TRUE(ui.menuOpen());
    ASSERT_TRUE(ui.chooseMenu("Exit"));
    EXPECT_EQ(thread.join(), 0);
    EXPECT_TRUE(trayIcons().empty());
}

TEST_F(SampleApp, EscapeClosesTheDialogBeforeAnyTick) {
    AppThread thread(&SampleApp::runApp);
    ASSERT_TRUE(thread.waitStarted());
    Automation ui(thread.threadId());
    ui.advance(2000);
    ASSERT_TRUE(ui.trayDoubleClick());
    ASSERT_NE(ui.activeDialog(), nullptr);
    ASSERT_TRUE(ui.key(VK_ESCAPE));
    EXPECT_EQ(ui.activeDialog(), nullptr);
    auto log = events(ui);
    ASSERT_NE(find(log, "dialog returned 2"), nullptr);
    EXPECT_EQ(find(log, "dialog returned 2")->at, 2000u);
    HWND frame = ui.findTopLevel(afx_sample::kTitle);
    ui.onUiThread([&] { PostMessageA(frame, WM_CLOSE, 0, 0); });
    EXPECT_EQ(thread.join(), 0);
}

TEST_F(SampleApp, TheFrameIsFoundByItsTitleWhileTheProgramRuns) {
    AppThread first(&SampleApp::runApp);
    ASSERT_TRUE(first.waitStarted());
    Automation ui(first.threadId());
    // The title is what a second start looks for.
    EXPECT_NE(FindWindowA(nullptr, afx_sample::kTitle), nullptr);
    HWND frame = ui.findTopLevel(afx_sample::kTitle);
    ui.onUiThread([&] { PostMessageA(frame, WM_CLOSE, 0, 0); });
    EXPECT_EQ(first.join(), 0);
    EXPECT_EQ(FindWindowA(nullptr, afx_sample::kTitle), nullptr);
}

}  // namespace
