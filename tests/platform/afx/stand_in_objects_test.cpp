// Stand-in objects: a window made without a framework object gets a temporary CWnd when
// the framework is asked for it (GetDlgItem), the same one each time.

#include <gtest/gtest.h>

#include "platform/backends/headless/test_desktop.h"
#include "tests/platform/windowing/test_windows.h"

using namespace skyglass::platform;
using afx_test::Logged;
using afx_test::LoggingWnd;
using skyglass::platform::headless::TestDesktop;

namespace {

class StandIns : public ::testing::Test {
  protected:
    TestDesktop desktop;
    std::vector<Logged> log;
};

TEST_F(StandIns, StandInObjectsNameWindowsWithoutOne) {
    LoggingWnd frame("frame", &log);
    ASSERT_TRUE(frame.CreateTop("frame"));
    HWND child =
        CreateWindowExA(0, "AfxWnd", "plain", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, frame.m_hWnd,
                        reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(9)), nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    CWnd* standIn = frame.GetDlgItem(9);
    ASSERT_NE(standIn, nullptr);
    EXPECT_EQ(standIn->m_hWnd, child);
    EXPECT_EQ(frame.GetDlgItem(9), standIn) << "the same object each time";
    EXPECT_EQ(CWnd::FromHandlePermanent(child), nullptr);
    CString text;
    standIn->GetWindowText(text);
    EXPECT_EQ(text, "plain");
    EXPECT_EQ(frame.GetDlgItem(10), nullptr);
}

}  // namespace
