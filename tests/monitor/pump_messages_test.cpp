// The programs' own queue drain: every waiting message is dispatched, and a quit message
// is handed on instead of being swallowed.

#include "monitor/pump_messages.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/windowing/message_queue.h"
#include "platform/windowing/window_functions.h"
#include "platform/windowing/window_record.h"
#include "platform/backends/headless/test_desktop.h"

namespace {

std::vector<UINT> g_seen;

LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= WM_USER) g_seen.push_back(message);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

class PumpMessagesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_seen.clear();
        skyglass::platform::WindowClassInfo info;
        info.name = "PumpMessagesTest";
        info.proc = RecordingProc;
        skyglass::platform::registerWindowClass(std::move(info));
        m_hwnd = CreateWindowExA(0, "PumpMessagesTest", "pump", 0, 0, 0, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(m_hwnd, nullptr);
    }
    void TearDown() override {
        DestroyWindow(m_hwnd);
        // Leave no quit message behind for the next case.
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    skyglass::platform::headless::TestDesktop m_desktop;
    HWND m_hwnd = nullptr;
};

TEST_F(PumpMessagesTest, DispatchesEveryWaitingMessageInOrder) {
    PostMessageA(m_hwnd, WM_USER + 1, 0, 0);
    PostMessageA(m_hwnd, WM_USER + 2, 0, 0);
    EXPECT_TRUE(PumpMessages());
    EXPECT_EQ(g_seen, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(PumpMessagesTest, QuitEndsTheDrainAndIsPostedAgain) {
    PostMessageA(m_hwnd, WM_USER + 1, 0, 0);
    PostQuitMessage(7);
    EXPECT_FALSE(PumpMessages());
    EXPECT_EQ(g_seen, (std::vector<UINT>{WM_USER + 1}));
    // The loop outside still receives the quit with its exit code.
    MSG msg{};
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 7u);
}

}  // namespace
