// Windows at the platform's level: destruction order, text, visibility, enabling,
// stacking (topmost with owned windows), painting and finding windows by title, with small
// framework windows that log what they get (test_windows.h).

#include <gtest/gtest.h>

#include "platform/automation/automation.h"
#include "platform/backends/headless/test_desktop.h"
#include "tests/platform/windowing/test_windows.h"

using namespace skyglass::platform;
using afx_test::Logged;
using afx_test::LoggingWnd;
using afx_test::messagesOf;
using skyglass::platform::headless::TestDesktop;

namespace {

// Exercises creation, destruction, state changes, stacking, painting and title search on a fresh
// headless desktop for each test. Each LoggingWnd writes its name and the message into the shared
// log before handling it, so one list gives the order across several windows, and messagesOf()
// picks out a single message. The windows are locals of the test bodies and therefore go before
// the log and the desktop. A test that counts only later messages clears the log after its set-up;
// the others count creation as well.
class Windows : public ::testing::Test {
  protected:
    TestDesktop desktop;
    std::vector<Logged> log;
};

TEST_F(Windows, DestroyingSendsDestroyParentFirstAndNcDestroyChildrenFirst) {
    LoggingWnd top("top", &log), owned("owned", &log), a("a", &log), b("b", &log),
        grand("a1", &log);
    ASSERT_TRUE(top.CreateTop("top"));
    ASSERT_TRUE(owned.CreateTop("owned", WS_POPUP, top.m_hWnd));
    ASSERT_TRUE(a.CreateChild(&top, 1));
    ASSERT_TRUE(b.CreateChild(&top, 2));
    ASSERT_TRUE(grand.CreateChild(&a, 3));
    // Copied before the destruction, which sets m_hWnd to null.
    HWND handles[] = {top.m_hWnd, owned.m_hWnd, a.m_hWnd, b.m_hWnd, grand.m_hWnd};
    log.clear();
    ASSERT_TRUE(top.DestroyWindow());
    // WM_DESTROY runs downwards: a window comes before its children, so a, then its child a1, then
    // b. The owned window comes before its owner.
    EXPECT_EQ(messagesOf(log, WM_DESTROY),
              (std::vector<std::string>{"owned", "top", "a", "a1", "b"}));
    // WM_NCDESTROY runs upwards: a1 comes before a, and top is last, once both its children have
    // had theirs.
    EXPECT_EQ(messagesOf(log, WM_NCDESTROY),
              (std::vector<std::string>{"owned", "a1", "a", "b", "top"}));
    for (HWND h : handles) EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(top.m_hWnd, nullptr);
    EXPECT_FALSE(top.DestroyWindow());
}

TEST_F(Windows, TextIsCutToTheBufferAndGoesThroughWmSetText) {
    LoggingWnd w("w", &log);
    ASSERT_TRUE(w.CreateTop("Wireless LAN Monitor"));
    // Nine bytes hold eight characters and the terminator; the returned length leaves the
    // terminator out.
    char buf[9];
    EXPECT_EQ(GetWindowTextA(w.m_hWnd, buf, sizeof buf), 8);
    EXPECT_STREQ(buf, "Wireless");
    EXPECT_EQ(w.GetWindowTextLength(), 20);
    w.SetWindowText("TempName");
    // The log still holds the creation messages, so a count of one also shows that the title given
    // at creation did not arrive as WM_SETTEXT.
    EXPECT_EQ(messagesOf(log, WM_SETTEXT).size(), 1u);
    CString text;
    w.GetWindowText(text);
    EXPECT_EQ(text, "TempName");
}

TEST_F(Windows, ShowAndEnableReportThePreviousState) {
    LoggingWnd top("top", &log), child("child", &log);
    ASSERT_TRUE(top.CreateTop("top"));
    ASSERT_TRUE(child.CreateChild(&top, 5));
    EXPECT_FALSE(top.IsWindowVisible());
    EXPECT_FALSE(child.IsWindowVisible()) << "visible style, hidden parent";
    // ShowWindow returns whether the window was visible before, not whether the call worked.
    EXPECT_FALSE(top.ShowWindow(SW_SHOW));
    EXPECT_TRUE(child.IsWindowVisible());
    EXPECT_TRUE(top.ShowWindow(SW_HIDE));
    EXPECT_FALSE(top.IsWindowVisible());
    // One for showing top and one for hiding it. The child gets none, though its effective
    // visibility changed with its parent's.
    EXPECT_EQ(messagesOf(log, WM_SHOWWINDOW).size(), 2u);

    // The result tells whether the window was disabled before, so false here means it was enabled.
    EXPECT_FALSE(child.EnableWindow(FALSE)) << "was enabled";
    EXPECT_TRUE(child.EnableWindow(FALSE)) << "was disabled";
    EXPECT_FALSE(child.IsWindowEnabled());
    EXPECT_TRUE(child.EnableWindow(TRUE));
    EXPECT_EQ(messagesOf(log, WM_ENABLE).size(), 2u) << "only changes send WM_ENABLE";
}

TEST_F(Windows, TopmostCarriesOwnedWindowsAndKeepsSizeAndPosition) {
    LoggingWnd frame("frame", &log), dialog("dialog", &log), other("other", &log);
    ASSERT_TRUE(frame.CreateTop("frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    ASSERT_TRUE(dialog.CreateTop("dialog", WS_POPUP | WS_VISIBLE, frame.m_hWnd));
    ASSERT_TRUE(other.CreateTop("other", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    // A place and size other than zero, so that the zeros passed to SetWindowPos below would show
    // if the no-move and no-size flags were ignored.
    frame.MoveWindow(10, 20, 300, 200);
    RECT before{};
    frame.GetWindowRect(&before);
    // Another window is made active first; otherwise an unwanted activation of the frame could go
    // unnoticed.
    other.SetActiveWindow();

    ASSERT_TRUE(frame.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0,
                                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE));
    EXPECT_TRUE(frame.GetExStyle() & WS_EX_TOPMOST);
    EXPECT_TRUE(dialog.GetExStyle() & WS_EX_TOPMOST) << "owned windows follow their owner";
    EXPECT_FALSE(other.GetExStyle() & WS_EX_TOPMOST);
    // Listed from the top down: the topmost pair, then the normal window.
    auto order = topLevelWindows();
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], dialog.m_hWnd) << "an owned window stays above its owner";
    EXPECT_EQ(order[1], frame.m_hWnd);
    EXPECT_EQ(order[2], other.m_hWnd);
    RECT after{};
    frame.GetWindowRect(&after);
    EXPECT_EQ(CRect(before), CRect(after));
    EXPECT_EQ(GetActiveWindow(), other.m_hWnd) << "no activation";

    ASSERT_TRUE(frame.SetWindowPos(&CWnd::wndNoTopMost, 0, 0, 0, 0,
                                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE));
    EXPECT_FALSE(frame.GetExStyle() & WS_EX_TOPMOST);
    EXPECT_FALSE(dialog.GetExStyle() & WS_EX_TOPMOST);
    // Raises the frame among the normal windows now that topmost is off; its owned dialog must
    // again end up above it.
    ASSERT_TRUE(
        frame.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE));
    order = topLevelWindows();
    EXPECT_EQ(order[0], dialog.m_hWnd);
    EXPECT_EQ(order[1], frame.m_hWnd);
    EXPECT_EQ(order[2], other.m_hWnd);
}

TEST_F(Windows, InvalidatedVisibleWindowsArePaintedOnceHiddenOnesNot) {
    int painted = 0;
    LoggingWnd shown("shown", &log), hidden("hidden", &log);
    shown.onMessage = [&](UINT m, WPARAM, LPARAM, LRESULT*) {
        // Everything but WM_PAINT goes on to the usual handling. A paint message must build the
        // CPaintDC, since a window left invalid would be asked to paint again.
        if (m != WM_PAINT) return false;
        ++painted;
        CPaintDC dc(&shown);  // validates
        return true;
    };
    ASSERT_TRUE(shown.CreateTop("shown", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    ASSERT_TRUE(hidden.CreateTop("hidden"));
    // A window created visible has a first paint due. It is used up here so that the counts cover
    // only the calls below.
    pumpReadyMessages();
    painted = 0;
    log.clear();
    // Two invalidations before the pump merge into one WM_PAINT.
    shown.Invalidate();
    shown.Invalidate();
    hidden.Invalidate();
    pumpReadyMessages();
    EXPECT_EQ(painted, 1);
    EXPECT_EQ(messagesOf(log, WM_PAINT), std::vector<std::string>{"shown"});
    pumpReadyMessages();
    EXPECT_EQ(painted, 1);
}

TEST_F(Windows, FindWindowMatchesTitlesWithoutRegardToCaseAndFollowsRenames) {
    LoggingWnd frame("frame", &log), child("child", &log);
    ASSERT_TRUE(frame.CreateTop("Wireless LAN Monitor"));
    ASSERT_TRUE(child.CreateChild(&frame, 7));
    child.SetWindowText("Child title");
    EXPECT_EQ(FindWindowA(nullptr, "wireless lan monitor"), frame.m_hWnd);
    // AfxWnd is the class these windows get when created with a null class name. When both class
    // and title are given, both have to match.
    EXPECT_EQ(FindWindowA("AfxWnd", "Wireless LAN Monitor"), frame.m_hWnd);
    EXPECT_EQ(FindWindowA("Button", "Wireless LAN Monitor"), nullptr);
    EXPECT_EQ(FindWindowA(nullptr, "Child title"), nullptr) << "only top-level windows";
    frame.SetWindowText("TempName");
    EXPECT_EQ(FindWindowA(nullptr, "Wireless LAN Monitor"), nullptr);
    // The framework's version returns the very CWnd object attached to the handle, not a temporary
    // wrapper.
    EXPECT_EQ(CWnd::FindWindow(nullptr, "TempName"), &frame);
    frame.DestroyWindow();
    EXPECT_EQ(FindWindowA(nullptr, "TempName"), nullptr);
}

}  // namespace
