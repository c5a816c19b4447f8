// Balloons on a tray icon (NIF_INFO): taken from the full-size record only, recorded with
// the call, and leaving the icon's picture and tip alone.

#include <gtest/gtest.h>

#include <cstring>

#include "platform/backends/headless/test_desktop.h"
#include "platform/windowing/tray.h"
#include "tests/platform/windowing/test_windows.h"

using namespace skyglass::platform;
using afx_test::Logged;
using afx_test::LoggingWnd;
using skyglass::platform::headless::TestDesktop;

namespace {

// Each test starts with one icon on the tray, id 1 on frame, showing the icon handle and "tip",
// and with an empty call record.
class TrayBalloon : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(frame.CreateTop("frame"));
        // The icon is added with the old, shorter record, so the tests also show that a full-size
        // modify reaches an icon added that way.
        NOTIFYICONDATAA d = base(NOTIFYICONDATAA_V1_SIZE, NIF_ICON | NIF_TIP);
        std::strcpy(d.szTip, "tip");
        ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &d));
        clearRecordedTrayCalls();
    }
    NOTIFYICONDATAA base(DWORD size, UINT flags) {
        NOTIFYICONDATAA d{};
        d.cbSize = size;
        d.hWnd = frame.m_hWnd;
        d.uID = 1;
        d.uFlags = flags;
        d.hIcon = icon;
        return d;
    }
    // Picture and tip are filled with new values whatever the flags say, so a modify that ignored
    // uFlags would show up in trayIcons(). The texts are copied unchecked and must fit their
    // fields, terminator included.
    NOTIFYICONDATAA balloon(DWORD size, UINT flags, const char* title, const char* text) {
        NOTIFYICONDATAA d = base(size, flags);
        d.hIcon = other;
        std::strcpy(d.szTip, "changed");
        std::strcpy(d.szInfoTitle, title);
        std::strcpy(d.szInfo, text);
        d.dwInfoFlags = NIIF_INFO;
        return d;
    }
    // Order matters: the desktop is built before the window and outlives it, and the log exists
    // before frame takes its address.
    TestDesktop desktop;
    std::vector<Logged> log;
    LoggingWnd frame{"frame", &log};
    HICON icon = reinterpret_cast<HICON>(static_cast<std::uintptr_t>(0x1234));
    HICON other = reinterpret_cast<HICON>(static_cast<std::uintptr_t>(0x5678));
};

TEST_F(TrayBalloon, TakenFromTheFullRecordOnlyAndChangesNothingElse) {
    struct Case {
        DWORD size;
        const char* title;
        const char* text;
        bool taken;
    } cases[] = {
        {sizeof(NOTIFYICONDATAA), "Title", "Connected to Office", true},
        {NOTIFYICONDATAA_V1_SIZE, "Title", "lost", false},  // the old record has no balloon
    };
    for (const auto& c : cases) {
        // Without this the second case would find two calls recorded.
        clearRecordedTrayCalls();
        auto d = balloon(c.size, NIF_INFO, c.title, c.text);
        // The short record still succeeds with NIF_INFO set; only the balloon texts are dropped.
        EXPECT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &d));
        const auto calls = recordedTrayCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].infoTitle, c.taken ? c.title : "");
        EXPECT_EQ(calls[0].info, c.taken ? c.text : "");
        const auto icons = trayIcons();
        ASSERT_EQ(icons.size(), 1u);
        EXPECT_EQ(icons[0].icon, icon) << "NIF_ICON was not given";
        EXPECT_EQ(icons[0].tip, "tip") << "NIF_TIP was not given";
    }
}

TEST_F(TrayBalloon, TextsAreTakenUpToTheirFieldsEnds) {
    auto d = balloon(sizeof(NOTIFYICONDATAA), NIF_INFO, "", "");
    // All 256 bytes are filled, yet 255 come back, as the last place is kept for the terminator;
    // likewise 63 of the title's 64.
    std::memset(d.szInfo, 'x', sizeof d.szInfo);  // no terminator
    std::memset(d.szInfoTitle, 'y', sizeof d.szInfoTitle);
    EXPECT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &d));
    const auto call = recordedTrayCalls().back();
    EXPECT_EQ(call.info, std::string(255, 'x'));
    EXPECT_EQ(call.infoTitle, std::string(63, 'y'));
}

TEST_F(TrayBalloon, NeedsTheIconAndGoesWithAModifyOfItsFields) {
    auto d = balloon(sizeof(NOTIFYICONDATAA), NIF_INFO | NIF_TIP, "T", "both");
    EXPECT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &d));
    EXPECT_EQ(trayIcons()[0].tip, "changed");
    EXPECT_EQ(recordedTrayCalls().back().info, "both");

    // The refused call is still recorded, with a false result.
    d.uID = 2;  // no such icon
    EXPECT_FALSE(Shell_NotifyIconA(NIM_MODIFY, &d));
    EXPECT_FALSE(recordedTrayCalls().back().result);
    // base() sets id 1 again, so this removes the fixture's icon.
    auto gone = base(sizeof(NOTIFYICONDATAA), 0);
    EXPECT_TRUE(Shell_NotifyIconA(NIM_DELETE, &gone));
    // Also id 1, now deleted: a modify does not bring the icon back.
    auto late = balloon(sizeof(NOTIFYICONDATAA), NIF_INFO, "T", "late");
    EXPECT_FALSE(Shell_NotifyIconA(NIM_MODIFY, &late)) << "nothing to hang it on";
}

}  // namespace
