// The tray: the record's size, add/modify/delete rules, the tooltip cut to 63
// characters, and a person's mouse actions as callback messages.

#include "platform/windowing/tray.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/automation/automation.h"
#include "platform/backends/headless/test_desktop.h"
#include "tests/platform/windowing/test_windows.h"

using namespace skyglass::platform;
using afx_test::Logged;
using afx_test::LoggingWnd;
using skyglass::platform::headless::TestDesktop;

namespace {

// Hands tray records to Shell_NotifyIconA and reads the outcome back through trayIcons(),
// recordedTrayCalls() and the messages the owning window gets. The fixture creates one top-level
// window before each test body, because a record needs a window handle; record() fills a usable
// record and a test then changes what it is about. Mouse input enters through trayMouse(), and the
// test pumps the queue before it looks at what arrived.
constexpr UINT kCallback = WM_APP + 7;

class Tray : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(frame.CreateTop("frame")); }
    // Every field is filled whatever the flags say, so a test that passes fewer flags can show
    // that the unnamed fields are ignored. The record starts zeroed and at most 63 bytes are
    // copied, so the tip stays terminated.
    NOTIFYICONDATAA record(DWORD size = NOTIFYICONDATAA_V1_SIZE,
                           UINT flags = NIF_MESSAGE | NIF_ICON | NIF_TIP, const char* tip = "tip") {
        NOTIFYICONDATAA d{};
        d.cbSize = size;
        d.hWnd = frame.m_hWnd;
        d.uID = 1;
        d.uFlags = flags;
        d.uCallbackMessage = kCallback;
        d.hIcon = icon;
        std::strncpy(d.szTip, tip, sizeof d.szTip - 1);
        return d;
    }
    // Member order matters: the desktop is built before the frame and destroyed after it, and the
    // log outlives the window that writes to it.
    TestDesktop desktop;
    std::vector<Logged> log;
    LoggingWnd frame{"frame", &log};
    HICON icon = reinterpret_cast<HICON>(static_cast<std::uintptr_t>(0x1234));
};

TEST_F(Tray, TheRecordSizeMustBeThePlatformsOrOurs) {
    struct Case {
        DWORD size;
        bool ok;
    } cases[] = {
        {88, true}, {sizeof(NOTIFYICONDATAA), true}, {0, false}, {87, false}, {504, false}};
    for (const auto& c : cases) {
        // An accepted size leaves icon 1 in the tray. Without the reset the second valid size
        // would be refused as a duplicate.
        resetTray();
        auto d = record(c.size);
        EXPECT_EQ(Shell_NotifyIconA(NIM_ADD, &d) != FALSE, c.ok) << "size " << c.size;
        EXPECT_EQ(trayIcons().size(), c.ok ? 1u : 0u);
    }
    EXPECT_EQ(NOTIFYICONDATAA_V1_SIZE, 88u);
}

TEST_F(Tray, AddModifyAndDeleteFollowThePlatformsRules) {
    auto d = record();
    EXPECT_FALSE(Shell_NotifyIconA(NIM_MODIFY, &d)) << "nothing to modify yet";
    EXPECT_FALSE(Shell_NotifyIconA(NIM_DELETE, &d));
    EXPECT_TRUE(Shell_NotifyIconA(NIM_ADD, &d));
    EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &d)) << "already there";
    // A modification changes only what its flags name.
    auto m = record(NOTIFYICONDATAA_V1_SIZE, NIF_TIP, "new tip");
    // NIF_ICON is not among the flags, so this null must not replace the stored icon checked
    // below.
    m.hIcon = nullptr;
    EXPECT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &m));
    ASSERT_EQ(trayIcons().size(), 1u);
    EXPECT_EQ(trayIcons()[0].tip, "new tip");
    EXPECT_EQ(trayIcons()[0].icon, icon);
    EXPECT_EQ(trayIcons()[0].callbackMessage, kCallback);
    EXPECT_TRUE(Shell_NotifyIconA(NIM_DELETE, &d));
    EXPECT_TRUE(trayIcons().empty());
    auto calls = recordedTrayCalls();
    // Refused calls are recorded too: modify, delete, add, add, modify, delete. Index 2 is the
    // first add that succeeds, with flags 1 | 2 | 4 = 7.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_FALSE(calls[0].result);
    EXPECT_TRUE(calls[2].result);
    EXPECT_EQ(calls[2].size, 88u);
    EXPECT_EQ(calls[2].flags, 7u);
}

TEST_F(Tray, TheTooltipIsCutTo63Characters) {
    std::string longTip(100, 'x');
    auto d = record();
    // As the programs fill it: as much as fits, then the terminator.
    std::memcpy(d.szTip, longTip.data(), 63);
    d.szTip[63] = '\0';
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &d));
    EXPECT_EQ(trayIcons()[0].tip, std::string(63, 'x'));
    // Even a record without a terminator gives 63.
    std::memset(d.szTip, 'y', sizeof d.szTip);
    ASSERT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &d));
    EXPECT_EQ(trayIcons()[0].tip, std::string(63, 'y'));
}

TEST_F(Tray, MouseActionsArriveAsTheCallbackWithTheMouseMessage) {
    auto d = record();
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &d));
    // In a double click the second press arrives as WM_LBUTTONDBLCLK instead of another
    // WM_LBUTTONDOWN, and both releases are sent.
    struct Case {
        TrayMouse action;
        std::vector<UINT> messages;
    } cases[] = {
        {TrayMouse::Click, {WM_LBUTTONDOWN, WM_LBUTTONUP}},
        {TrayMouse::DoubleClick, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
        {TrayMouse::RightClick, {WM_RBUTTONDOWN, WM_RBUTTONUP}},
    };
    for (const auto& c : cases) {
        std::vector<UINT> got;
        // wParam carries the icon's id from the record, lParam the mouse message.
        frame.onMessage = [&](UINT m, WPARAM w, LPARAM l, LRESULT*) {
            if (m == kCallback) {
                EXPECT_EQ(w, 1u);
                got.push_back(static_cast<UINT>(l));
            }
            return m == kCallback;
        };
        ASSERT_TRUE(trayMouse(frame.m_hWnd, 1, c.action));
        pumpReadyMessages();
        EXPECT_EQ(got, c.messages);
    }
    EXPECT_FALSE(trayMouse(frame.m_hWnd, 2, TrayMouse::Click)) << "no such icon";
}

TEST_F(Tray, AWindowsIconsGoWithIt) {
    auto d = record();
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &d));
    // No NIM_DELETE is sent; destroying the window is enough.
    frame.DestroyWindow();
    EXPECT_TRUE(trayIcons().empty());
}

}  // namespace
