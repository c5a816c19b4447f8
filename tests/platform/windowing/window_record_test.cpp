// The window record's shown state: every change reaches the window's peer through the
// record's setters, after the messages that belong before it; and only the window's own
// thread may change it (checked in debug and sanitizer builds).

#include "platform/windowing/window_record.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/backends/headless/test_desktop.h"
#include "platform/windowing/window_functions.h"
#include "platform/windowing/window_messages.h"
#include "platform/windowing/window_styles.h"
#include "tests/platform/windowing/test_windows.h"

using namespace skyglass::platform;
using afx_test::LoggingWnd;
using skyglass::platform::headless::TestDesktop;

namespace {

// Stands in for a backend's peer: writes each update into the window's log.
class RecordingPeer : public WindowPeer {
  public:
    // The list is borrowed, not owned, so it must outlive the window record that holds this peer.
    explicit RecordingPeer(std::vector<std::string>* events) : m_events(events) {}
    void update(unsigned aspects) override {
        m_events->push_back("update " + std::to_string(aspects));
    }

  private:
    std::vector<std::string>* m_events;
};

// Must build the same text as RecordingPeer::update, since the tests compare whole strings.
std::string updateOf(unsigned aspects) {
    return "update " + std::to_string(aspects);
}

// Window messages and peer updates go into one list, which is what lets a test check their order
// relative to each other.
class ShownState : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(w.CreateTop("w", WS_OVERLAPPEDWINDOW));
        // Returning false lets the normal handling go on, so the handler only observes.
        w.onMessage = [this](UINT message, WPARAM, LPARAM, LRESULT*) {
            if (message == WM_SHOWWINDOW) events.push_back("WM_SHOWWINDOW");
            if (message == WM_ENABLE) events.push_back("WM_ENABLE");
            return false;
        };
        // Installed after creation, so whatever creating the window showed is not in the list. The
        // record owns the peer.
        windowRecord(w.m_hWnd)->peer = std::make_unique<RecordingPeer>(&events);
    }

    TestDesktop desktop;
    std::vector<std::string> events;  // outlives the window, whose peer writes here
    LoggingWnd w{"w", nullptr};
};

TEST_F(ShownState, EachChangeReachesThePeerOnceAfterItsMessages) {
    SetWindowTextA(w.m_hWnd, "renamed");
    ShowWindow(w.m_hWnd, SW_SHOWNA);
    ShowWindow(w.m_hWnd, SW_SHOWNA);  // no change: nothing to show
    EnableWindow(w.m_hWnd, FALSE);
    EnableWindow(w.m_hWnd, FALSE);  // no change
    MoveWindow(w.m_hWnd, 5, 6, 70, 80, FALSE);
    MoveWindow(w.m_hWnd, 5, 6, 70, 80, FALSE);  // no change
    // Seven calls make four changes. Showing the window also sets WS_VISIBLE in its style, so both
    // aspects come in a single update, after WM_SHOWWINDOW.
    EXPECT_EQ(events, (std::vector<std::string>{
                          updateOf(aspect::kText),
                          "WM_SHOWWINDOW",
                          updateOf(aspect::kVisible | aspect::kStyle),
                          "WM_ENABLE",
                          updateOf(aspect::kEnabled),
                          updateOf(aspect::kGeometry),
                      }));
    const WindowRecord* r = readWindowRecord(w.m_hWnd);
    EXPECT_EQ(r->text, "renamed");
    EXPECT_TRUE(r->style & WS_VISIBLE);
    EXPECT_TRUE(r->style & WS_DISABLED);
    EXPECT_EQ(r->rect.right - r->rect.left, 70);
}

TEST_F(ShownState, ANoticeKeptBySeveralChangesSendsOneUpdate) {
    WindowRecord* r = windowRecord(w.m_hWnd);
    {
        // A setter returns a notice that sends its update when it is destroyed. Adding the second
        // notice merges its aspects into the first, so the end of the scope sends one update with
        // both bits.
        PeerNotice shown = r->setText("one");
        shown += r->setFont(nullptr);
        EXPECT_TRUE(events.empty()) << "kept until the end of the scope";
    }
    EXPECT_EQ(events, (std::vector<std::string>{updateOf(aspect::kText | aspect::kFont)}));
    events.clear();
    // The unnamed notice dies at the end of this statement, so the update is in the list before
    // the next line.
    r->setText("two");  // not kept: shown at once
    EXPECT_EQ(events, (std::vector<std::string>{updateOf(aspect::kText)}));
}

TEST_F(ShownState, ANoticeForAWindowGoneMeanwhileIsDropped) {
    PeerNotice shown = windowRecord(w.m_hWnd)->setText("last");
    w.DestroyWindow();
    // Drops whatever the destruction itself logged, so that only an update from send() could fill
    // the list again.
    events.clear();
    shown.send();
    EXPECT_TRUE(events.empty());
}

#ifndef NDEBUG
using ShownStateDeathTest = ShownState;

TEST_F(ShownStateDeathTest, AChangeFromAnotherThreadIsCaught) {
    // This style runs the test binary again for the dying process, which then builds its own
    // desktop and window instead of forking a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    HWND h = w.m_hWnd;
    EXPECT_DEATH(
        {
            std::thread foreign([h] { windowRecord(h)->setText("from elsewhere"); });
            foreign.join();
        },
        "window state written from a foreign thread: text of window");
}
#else
// Keeps the same test name in builds without the check, where it shows up as skipped.
TEST(ShownStateDeathTest, AChangeFromAnotherThreadIsCaught) {
    GTEST_SKIP() << "the owner-thread check is in debug and sanitizer builds only";
}
#endif

}  // namespace
