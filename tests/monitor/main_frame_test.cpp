// The monitor's start-up, tray icon, poll and tray menu, run whole in this process on the
// test clock with the simulated adapter.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "adapter/driver_codes.h"
#include "platform/afx/cwnd.h"
#include "platform/backends/headless/headless_backend.h"
#include "platform/win32/beep.h"
#include "platform/win32/profile.h"
#include "platform/win32/registry.h"
#include "platform/windowing/window_functions.h"
#include "tests/monitor/monitor_run.h"

namespace {

using namespace monitor_test;
using skyglass::platform::TrayCallRecord;

// The key where a normal close saves the tray menu's settings; the tests read it directly to see
// what was or was not written.
constexpr const char* kSettingsKey = "HKCU\\Software\\Kovix\\Skyglass\\Settings";

struct OsKindCase {
    WindowsVersion version;
    BYTE kind;
};

TEST_F(MonitorRun, OsKindForEachEmulatedVersion) {
    // Windows 98 and Me share kind 4, and 2000 and XP share kind 1. NT 3.51 and Vista get 0 but
    // still start, unlike the Unknown version in the next test.
    const OsKindCase cases[] = {
        {WindowsVersion::Win95, 3}, {WindowsVersion::Win98, 4},   {WindowsVersion::WinMe, 4},
        {WindowsVersion::NT4, 2},   {WindowsVersion::Win2000, 1}, {WindowsVersion::XP, 1},
        {WindowsVersion::NT351, 0}, {WindowsVersion::Vista, 0},
    };
    for (const auto& c : cases) {
        const auto name = std::string(skyglass::platform::windowsVersionName(c.version));
        // Each case is a complete run, closed again before the next version is started.
        ASSERT_TRUE(start(c.version)) << name;
        EXPECT_EQ(read([] { return GetSkyglassApp()->m_nOsKind; }), c.kind) << name;
        EXPECT_EQ(read([] { return g_pMainDialog->GetOsKind(); }), c.kind) << name;
        EXPECT_EQ(closeNormally(), 0) << name;
    }
}

TEST_F(MonitorRun, UnsupportedPlatformShowsMessageAndEnds) {
    // start reports false because the program ended during its start-up; the join that follows
    // gives its exit code, which is 0 and not an error.
    EXPECT_FALSE(start(WindowsVersion::Unknown));
    EXPECT_EQ(thread->join(), 0);
    const auto boxes = ui->messageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Operating System not supported");
    // The mask removes the icon bits, so only the choice of buttons is compared.
    EXPECT_EQ(boxes[0].type & MB_TYPEMASK, MB_OK);
    EXPECT_EQ(frame(), nullptr);
    // Time goes on for three ticks to show that no timer was left behind that would add an icon.
    ui->advance(3 * kTick);
    EXPECT_TRUE(skyglass::platform::recordedTrayCalls().empty());
}

TEST_F(MonitorRun, SecondStartBeepsOnceAndShowsNoIcon) {
    // The first monitor's frame: a top-level window with the monitor's title.
    HWND first = CreateWindowExA(0, nullptr, kMonitorWindowTitle, WS_OVERLAPPEDWINDOW, 0, 0, 100,
                                 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(first, nullptr);

    // The running monitor is recognised by the title of its window alone; a plain window made by
    // the test is enough to stop the second start.
    EXPECT_FALSE(start());
    EXPECT_EQ(thread->join(), 0);
    // The whole list is compared, so a second beep or another sound would fail as well.
    EXPECT_EQ(skyglass::platform::recordedBeeps(), std::vector<UINT>{MB_ICONEXCLAMATION});
    ui->advance(3 * kTick);
    EXPECT_TRUE(skyglass::platform::recordedTrayCalls().empty());
    EXPECT_TRUE(icons().empty());
    // Only the first monitor's window carries the title; it was left alone.
    EXPECT_EQ(FindWindowA(nullptr, kMonitorWindowTitle), first);
    char title[64] = {};
    GetWindowTextA(first, title, sizeof title);
    EXPECT_STREQ(title, kMonitorWindowTitle);
    // A window can only be destroyed by the thread that created it, which here is the test's own
    // thread.
    DestroyWindow(first);
}

TEST_F(MonitorRun, HiddenFrameKeepsTheMonitorTitle) {
    ASSERT_TRUE(start());
    HWND main = frame();
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(ui->visible(main));
    EXPECT_TRUE(skyglass::platform::recordedBeeps().empty());
    ui->advance(5 * kTick);
    // The title has to survive the polls, because a second start looks for exactly this text even
    // though the window is hidden.
    EXPECT_EQ(ui->text(main), kMonitorWindowTitle);
    EXPECT_EQ(FindWindowA(nullptr, kMonitorWindowTitle), main);
    EXPECT_EQ(closeNormally(), 0);
    EXPECT_TRUE(icons().empty());
}

TEST_F(MonitorRun, FirstIconOnTheSecondTick) {
    ASSERT_TRUE(start());
    EXPECT_TRUE(icons().empty());
    // kTick is one default poll period, 2000 ms. The first tick finds the adapter, and the second
    // asks for its state and shows the icon.
    ui->advance(kTick);
    EXPECT_TRUE(icons().empty()) << "the first tick only builds the adapter list";
    EXPECT_EQ(read([] { return g_pMainDialog->GetAdapterCount(); }), 1);
    ui->advance(kTick);
    ASSERT_EQ(icons().size(), 1u);
    EXPECT_EQ(icons()[0].tip, "Wireless LAN Monitor");
    EXPECT_EQ(icons()[0].id, kTrayIconId);
    const auto calls = skyglass::platform::recordedTrayCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].message, NIM_ADD);
    EXPECT_EQ(calls[0].size, 88u);
    EXPECT_EQ(calls[0].flags, NIF_MESSAGE | NIF_ICON | NIF_TIP);
    // The icon's mouse messages come back under a message number held in g_nIconPressedMsg, so the
    // number is read from the program instead of being written here.
    EXPECT_EQ(calls[0].callbackMessage, read([] { return g_nIconPressedMsg; }));
    // The call carries the test clock's time: two periods of 2000 ms give 4000.
    EXPECT_EQ(calls[0].at, 2 * kTick);
}

// One poll answer and the icon it must give. The configuration's mode and signal count only when
// the station state is the connected one.
struct IconCase {
    const char* name;
    BYTE stationState;
    BYTE mode;
    BYTE signal;
    char expected;  // 'o' ok, 'w' weak, 'n' not ok
};

TEST_F(MonitorRun, IconFollowsStateModeAndSignal) {
    // In infrastructure mode the limits lie between 11 and 12 and between 24 and 25: 11 is not ok,
    // 12 to 24 is weak, 25 and above is ok. Ad hoc is ok at any of the signals tried, even 0. The
    // last three rows have a signal of 90, which would be ok when connected, and still give not ok
    // because of their state.
    const IconCase cases[] = {
        {"infrastructure 11", 5, 1, 11, 'n'}, {"infrastructure 12", 5, 1, 12, 'w'},
        {"infrastructure 24", 5, 1, 24, 'w'}, {"infrastructure 25", 5, 1, 25, 'o'},
        {"infrastructure 0", 5, 1, 0, 'n'},   {"infrastructure 255", 5, 1, 255, 'o'},
        {"ad hoc 0", 5, 0, 0, 'o'},           {"ad hoc 11", 5, 0, 11, 'o'},
        {"ad hoc 200", 5, 0, 200, 'o'},       {"scanning", 1, 1, 90, 'n'},
        {"out of range", 6, 0, 90, 'n'},      {"management error", 241, 1, 90, 'n'},
    };
    ASSERT_TRUE(start());
    ui->advance(2 * kTick);
    const TrayIcons all = dialogIcons();
    // If two of the three handles were equal, the comparisons in the loop could pass with the
    // wrong icon.
    ASSERT_NE(all.ok, all.weak);
    ASSERT_NE(all.ok, all.notOk);
    ASSERT_NE(all.weak, all.notOk);
    for (const auto& c : cases) {
        driver().forceStationState(kAdapter, c.stationState);
        answerConfig(c.mode, c.signal);
        // The cases share one run, so each starts from the icon of the case before it, and one
        // tick has to be enough to change it.
        ui->advance(kTick);
        const HICON expected = c.expected == 'o'   ? all.ok
                               : c.expected == 'w' ? all.weak
                                                   : all.notOk;
        ASSERT_EQ(icons().size(), 1u) << c.name;
        EXPECT_EQ(shownIcon(), expected) << c.name;
    }
}

TEST_F(MonitorRun, UnchangedIconIsNotSentAgain) {
    ASSERT_TRUE(start());
    driver().forceStationState(kAdapter, LINK_CONNECTED);
    answerConfig(1, 30);
    ui->advance(2 * kTick);
    answerConfig(1, 60);  // still ok
    // 30 and 60 both lie in the ok range, so three polls go by without a call to the tray. Only
    // the step down to 20 changes the icon.
    ui->advance(3 * kTick);
    answerConfig(1, 20);  // weak: one modification
    ui->advance(kTick);
    const auto calls = skyglass::platform::recordedTrayCalls();
    // One add from the start and one modification for the weak signal; the polls in between left
    // no trace.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].message, NIM_ADD);
    EXPECT_EQ(calls[1].message, NIM_MODIFY);
    EXPECT_EQ(calls[1].icon, dialogIcons().weak);
}

TEST_F(MonitorRun, UnplugWhileDialogOpenClosesItAndPlugBringsIconBack) {
    ASSERT_TRUE(start());
    ui->advance(2 * kTick);
    ASSERT_EQ(icons().size(), 1u);
    // Half a period puts the double-click between two polls, at 5000 ms; the other half, after the
    // unplug, reaches the tick at 6000.
    ui->advance(kTick / 2);
    ASSERT_TRUE(ui->trayDoubleClick());
    ASSERT_TRUE(dialogOpen());
    ASSERT_NE(ui->activeDialog(), nullptr);
    EXPECT_EQ(read([] { return g_pMainDialog->m_nCurrentPage; }), PAGE_STATUS);

    driver().unplug(kAdapter);
    ui->advance(kTick / 2);  // the next tick
    // The poll closes the dialog by itself; nothing was pressed.
    EXPECT_FALSE(dialogOpen());
    EXPECT_EQ(ui->activeDialog(), nullptr);
    EXPECT_TRUE(icons().empty());
    EXPECT_EQ(read([] { return g_pMainDialog->GetAdapterCount(); }), 0);

    ui->advance(3 * kTick);
    EXPECT_TRUE(icons().empty()) << "no adapter: no icon";

    driver().plug(kAdapter);
    // Coming back costs the same two ticks as a start: one to find the adapter and one to show the
    // icon.
    ui->advance(kTick);
    EXPECT_TRUE(icons().empty());
    ui->advance(kTick);
    EXPECT_EQ(icons().size(), 1u) << "back within two ticks";
    // The next double-click opens the dialog again.
    ASSERT_TRUE(ui->trayDoubleClick());
    EXPECT_TRUE(dialogOpen());
    ASSERT_TRUE(pressEscape());
    EXPECT_FALSE(dialogOpen());
}

TEST_F(MonitorRun, FirmwareUpgradeStateReleasesTheAdapter) {
    for (BYTE state : {BYTE{12}, BYTE{16}, BYTE{18}}) {
        ASSERT_TRUE(start()) << int(state);
        ui->advance(5 * kTick);
        ASSERT_EQ(icons().size(), 1u);
        ASSERT_TRUE(ui->trayDoubleClick());
        ASSERT_TRUE(dialogOpen());

        driver().forceStationState(kAdapter, state);
        ui->advance(kTick);
        EXPECT_FALSE(dialogOpen()) << int(state);
        EXPECT_TRUE(icons().empty()) << int(state);
        EXPECT_FALSE(read([] { return g_pMainDialog->m_channel.IsOpen(); }));
        // Unlike an unplugged adapter, this one stays in the list while its channel is closed.
        // That is why the icon is back after one tick and not after two.
        EXPECT_EQ(read([] { return g_pMainDialog->GetAdapterCount(); }), 1) << "the adapter stays known";

        driver().forceStationState(kAdapter, LINK_CONNECTED);
        ui->advance(kTick);
        EXPECT_EQ(icons().size(), 1u) << "back at the next tick";
        EXPECT_EQ(closeNormally(), 0);
    }
}

// While the firmware is written, the poll asks the station state and nothing else: no
// configuration record, and no open and close of the adapter on every tick.
TEST_F(MonitorRun, DuringAnUpgradeThePollAsksOnlyTheStationState) {
    for (BYTE state : {BYTE{12}, BYTE{16}, BYTE{18}}) {
        SCOPED_TRACE(int(state));
        ASSERT_TRUE(start());
        ui->advance(5 * kTick);
        ASSERT_EQ(icons().size(), 1u);
        driver().forceStationState(kAdapter, state);
        // The configuration record cannot be read while the firmware is written: the
        // adapter is let go of all the same.
        skyglass::simdriver::Fault noConfig;
        // No count is given, so the fault lasts until clearFaults below. The tick must not depend
        // on a configuration record to decide that the adapter is to be let go.
        noConfig.oid = OID_PRIV_CONFIG;
        driver().addFault(kAdapter, noConfig);
        // Cleared after the adapter was opened at the start, so the opens counted below all belong
        // to the upgrade.
        driver().clearLog();
        ui->advance(kTick);
        EXPECT_TRUE(icons().empty());
        // The first tick asks the state through the channel that is still open, sees the upgrade
        // and closes it.
        EXPECT_FALSE(read([] { return g_pMainDialog->m_channel.IsOpen(); }));
        ui->advance(4 * kTick);
        int opens = 0, stateQueries = 0;
        for (const auto& e : driver().log()) {
            if (e.what == "open") ++opens;
            if (e.what == "query" || e.what == "set") {
                // Any other request, a set included, fails here, so the count below is of state
                // queries alone.
                EXPECT_EQ(e.oid, OID_PRIV_STATION_STATE) << e.what;
                ++stateQueries;
            }
        }
        // One query from the first tick and four from the ticks after it.
        EXPECT_EQ(stateQueries, 5) << "one a tick";
        // The second tick has to open the adapter to ask its state; the third to the fifth use
        // that same channel.
        EXPECT_EQ(opens, 1) << "opened again once after letting go, then kept";
        EXPECT_TRUE(icons().empty());

        driver().clearFaults(kAdapter);
        driver().forceStationState(kAdapter, LINK_CONNECTED);
        ui->advance(kTick);
        EXPECT_EQ(icons().size(), 1u) << "back at the next tick";
        EXPECT_EQ(closeNormally(), 0);
    }
}

TEST_F(MonitorRun, StoppedStationOnlyShowsNotOkOutsideWindows95) {
    for (auto version : {WindowsVersion::Win98, WindowsVersion::NT4, WindowsVersion::Win2000}) {
        ASSERT_TRUE(start(version));
        ui->advance(2 * kTick);
        driver().forceStationState(kAdapter, STATION_STOPPED);
        ui->advance(3 * kTick);
        // The same state ends the program on Windows 95, as the next test shows; on these versions
        // the poll goes on.
        EXPECT_FALSE(thread->finished());
        ASSERT_EQ(icons().size(), 1u);
        EXPECT_EQ(shownIcon(), dialogIcons().notOk);
        EXPECT_EQ(closeNormally(), 0);
    }
}

TEST_F(MonitorRun, StoppedStationEndsTheMonitorOnWindows95WithoutSaving) {
    // In the "fast" style the child goes on from this very point, with the fixture as it is now,
    // instead of running the test again from its beginning.
    GTEST_FLAG_SET(death_test_style, "fast");
    // The poll ends the process itself, so the run takes place in a child. Its console output goes
    // to stderr because the expected text is searched for there: the icon must be removed before
    // the exit. Exit code 0 tells the poll's own exit from the 3 the child would give if the tick
    // came back.
    EXPECT_EXIT(
        {
            skyglass::platform::automation::setConsoleOutput(stderr);
            ASSERT_TRUE(start(WindowsVersion::Win95));
            ui->advance(2 * kTick);
            // A setting that a normal close would save.
            ASSERT_TRUE(ui->trayRightClick());
            ASSERT_TRUE(ui->chooseMenu("Always on top"));
            driver().forceStationState(kAdapter, STATION_STOPPED);
            ui->advance(kTick);
            std::_Exit(3);  // not reached: the tick ends the process
        },
        ::testing::ExitedWithCode(0), "tray delete id=1");
    DWORD saved = 0;
    EXPECT_EQ(skyglass::platform::registry::readDword(kSettingsKey, "AlwaysOnTop", &saved),
              ERROR_FILE_NOT_FOUND);
}

TEST_F(MonitorRun, LongTooltipIsCutTo63Characters) {
    // 100 characters, so the cut at 63 leaves the 60 T and three x, a result that differs from a
    // cut at either end of the T part.
    const std::string tip = std::string(60, 'T') + std::string(40, 'x');
    folder.writeFile("res/Wlan.ini",
                     "[Languages]\nLanguage-1=English\n[English]\nToolTipText=" + tip + "\n");
    ASSERT_TRUE(start());
    // The frame keeps the whole text; it is cut only on the way to the tray.
    EXPECT_EQ(read([] { return std::string(g_pMainFrame->m_strToolTip); }), tip);
    ui->advance(2 * kTick);
    ASSERT_EQ(icons().size(), 1u);
    EXPECT_EQ(icons()[0].tip, tip.substr(0, 63));
    EXPECT_EQ(skyglass::platform::recordedTrayCalls().back().tip, tip.substr(0, 63));
}

TEST_F(MonitorRun, LongTooltipIsCutAtACharacterBoundary) {
    // 62 ASCII bytes, then "ü" (two bytes) would straddle the 63rd byte.
    const std::string tip = std::string(62, 'T') + "\xC3\xBC" + "xyz";
    folder.writeFile("res/Wlan.ini",
                     "[Languages]\nLanguage-1=Deutsch\n[Deutsch]\nToolTipText=" + tip + "\n");
    ASSERT_TRUE(start());
    ui->advance(2 * kTick);
    ASSERT_EQ(icons().size(), 1u);
    // The ü would take bytes 63 and 64, so it is dropped whole, and with it everything behind it.
    // The tip ends one byte below the limit.
    EXPECT_EQ(icons()[0].tip, std::string(62, 'T'));
}

TEST(TrayTip, CutLengths) {
    // Lengths are in bytes, with 63 as the most allowed. A character is kept only if all its bytes
    // fit: 61 + 2 gives 63 and stays, while 61 + 3 gives 64, so the cut goes back to 61. The
    // four-byte character after 60 letters goes back to 60 in the same way.
    const std::pair<std::string, std::size_t> cases[] = {
        {std::string(63, 'a'), 63},
        {std::string(80, 'a'), 63},
        {std::string(61, 'a') + "\xC3\xBC" + "b", 63},          // ends exactly after it
        {std::string(62, 'a') + "\xC3\xBC", 62},                // would split it
        {std::string(61, 'a') + "\xE2\x82\xAC" + "b", 61},      // three bytes, split
        {std::string(60, 'a') + "\xF0\x9F\x93\xB6" + "b", 60},  // four bytes, split
        {"", 0},
    };
    for (const auto& [tip, length] : cases) EXPECT_EQ(TipLength(tip.c_str()), length) << tip;
}

TEST(PollPeriod, OnlyAPlainNumberInRangeIsTaken) {
    // Only digits are accepted, so a sign, a blank, a unit or an exponent makes the whole text
    // invalid, and it is not read up to the bad character. The range is 10 to 2147483647; one
    // below or one above gives the default of 2000. Leading zeros do no harm: "0500" is 500.
    const std::pair<const char*, UINT> cases[] = {
        {"2000", 2000},
        {"500", 500},
        {"10", 10},
        {"9", 2000},
        {"0", 2000},
        {"-1", 2000},
        {"2147483647", 0x7FFFFFFF},
        {"2147483648", 2000},
        {"99999999999", 2000},
        {"", 2000},
        {"1e3", 2000},
        {" 500", 2000},
        {"500ms", 2000},
        {"+500", 2000},
        {"0500", 500},
    };
    for (const auto& [text, period] : cases) EXPECT_EQ(PollPeriodFromText(text), period) << text;
}

TEST_F(MonitorRun, PollPeriodThatIsNotANumberKeepsTheDefault) {
    folder.writeFile("res/Wlan.ini",
                     "[Languages]\nLanguage-1=English\n[English]\nLanguageChangeTimerMsec=-1\n");
    ASSERT_TRUE(start());
    // With the default of 2000 ms the second tick falls at 4000, which is when the icon is
    // expected.
    ui->advance(2 * kTick);
    EXPECT_EQ(icons().size(), 1u) << "polled every 2000 ms";
}

TEST_F(MonitorRun, RefusedTrayAddIsTriedAgainAtTheNextPoll) {
    ASSERT_TRUE(start());
    // Only the next call to the tray is refused. That is the add made by the second tick.
    skyglass::platform::refuseTrayCalls(1);
    ui->advance(2 * kTick);
    EXPECT_TRUE(icons().empty());
    // The flag follows the result of the call and not the attempt; because it stays false, the
    // next poll sends an add and not a modification.
    EXPECT_FALSE(read([] { return g_pMainFrame->m_bIconShown; }));
    ui->advance(kTick);
    ASSERT_EQ(icons().size(), 1u);
    const auto calls = skyglass::platform::recordedTrayCalls();
    // The refused add and the one a tick later: the monitor neither repeats the call within the
    // tick nor gives up.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].message, NIM_ADD);
    EXPECT_FALSE(calls[0].result);
    EXPECT_EQ(calls[1].message, NIM_ADD);
    EXPECT_TRUE(calls[1].result);
}

TEST_F(MonitorRun, IconLostWithARestartedTrayHostComesBack) {
    ASSERT_TRUE(start());
    driver().forceStationState(kAdapter, LINK_CONNECTED);
    answerConfig(1, 60);
    ui->advance(2 * kTick);
    ASSERT_EQ(icons().size(), 1u);
    skyglass::platform::resetTray();  // the host restarted and knows no icon
    // An unchanged icon is not sent, so the signal has to drop from 60 to 20 for the monitor to
    // call the tray and notice the loss.
    answerConfig(1, 20);              // weak: a modification, which fails
    ui->advance(kTick);
    EXPECT_TRUE(icons().empty());
    // The failed modification is not repaired in its own tick. The next poll adds the icon anew,
    // already with the weak picture.
    ui->advance(kTick);
    ASSERT_EQ(icons().size(), 1u);
    EXPECT_EQ(shownIcon(), dialogIcons().weak);
    const auto calls = skyglass::platform::recordedTrayCalls();
    ASSERT_GE(calls.size(), 2u);
    // Counted from the end of the list, so calls made before the tray was reset do not matter.
    EXPECT_EQ(calls[calls.size() - 2].message, NIM_MODIFY);
    EXPECT_FALSE(calls[calls.size() - 2].result);
    EXPECT_EQ(calls.back().message, NIM_ADD);
}

// Three runs in a row over one registry. The first turns the setting on and closes normally, the
// second turns it off but ends without a close, and the third shows that the value of the first is
// still in force.
TEST_F(MonitorRun, AlwaysOnTopIsRememberedAndWrittenOnlyByANormalClose) {
    DWORD value = 0;
    ASSERT_TRUE(start());
    EXPECT_FALSE(read([] { return g_bAlwaysOnTop; })) << "no setting: not topmost";
    ui->advance(2 * kTick);
    ASSERT_TRUE(ui->trayRightClick());
    auto items = ui->menuItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].text, "Always on top");
    EXPECT_EQ(items[0].id, ID_TRAY_ALWAYSONTOP);
    EXPECT_FALSE(items[0].checked);
    EXPECT_EQ(items[1].text, "About...");
    EXPECT_EQ(items[2].text, "Exit");
    ASSERT_TRUE(ui->chooseMenu("Always on top"));
    EXPECT_TRUE(read([] { return g_bAlwaysOnTop; }));
    HWND main = frame();
    // The menu item acts at once on the hidden frame, before anything is saved.
    EXPECT_TRUE(read([&] { return (CWnd::FromHandle(main)->GetExStyle() & WS_EX_TOPMOST) != 0; }));
    EXPECT_EQ(skyglass::platform::registry::readDword(kSettingsKey, "AlwaysOnTop", &value),
              ERROR_FILE_NOT_FOUND)
        << "nothing written before the close";
    // Exit from the menu.
    ASSERT_TRUE(ui->trayRightClick());
    ASSERT_TRUE(ui->chooseMenu("Exit"));
    EXPECT_EQ(thread->join(), 0);
    EXPECT_TRUE(icons().empty());
    ASSERT_EQ(skyglass::platform::registry::readDword(kSettingsKey, "AlwaysOnTop", &value),
              ERROR_SUCCESS);
    EXPECT_EQ(value, 1u);

    // The next run starts with it, and turns it off, but ends without a close.
    ASSERT_TRUE(start());
    EXPECT_TRUE(read([] { return g_bAlwaysOnTop; }));
    ui->advance(2 * kTick);
    ASSERT_TRUE(ui->trayRightClick());
    // The menu was built anew for this run, so its items are read again; the check mark now comes
    // from the saved setting.
    items = ui->menuItems();
    ASSERT_FALSE(items.empty());
    EXPECT_TRUE(items[0].checked);
    ASSERT_TRUE(ui->chooseMenu("Always on top"));
    EXPECT_FALSE(read([] { return g_bAlwaysOnTop; }));
    // Ends the program without the close that saves, so the change to "off" lives only in this
    // run's memory.
    EXPECT_EQ(endWithoutClose(), 0);
    ASSERT_EQ(skyglass::platform::registry::readDword(kSettingsKey, "AlwaysOnTop", &value),
              ERROR_SUCCESS);
    // Still the 1 from the first run's close.
    EXPECT_EQ(value, 1u);

    // A third run still starts topmost; its dialog makes the frame topmost on opening.
    ASSERT_TRUE(start());
    EXPECT_TRUE(read([] { return g_bAlwaysOnTop; }));
    ui->advance(2 * kTick);
    ASSERT_TRUE(ui->trayDoubleClick());
    ASSERT_TRUE(dialogOpen());
    main = frame();
    // The second run only checked the variable; here the window itself is topmost once its dialog
    // has opened.
    EXPECT_TRUE(read([&] { return (CWnd::FromHandle(main)->GetExStyle() & WS_EX_TOPMOST) != 0; }));
    // With "Always on top" set, a double-click on the icon closes the open dialog.
    ASSERT_TRUE(ui->trayDoubleClick());
    EXPECT_FALSE(dialogOpen());
}

TEST_F(MonitorRun, DoubleClickWithoutAlwaysOnTopLeavesTheDialogOpen) {
    ASSERT_TRUE(start());
    ui->advance(2 * kTick);
    ASSERT_TRUE(ui->trayDoubleClick());
    ASSERT_TRUE(dialogOpen());
    HWND dialog = ui->activeDialog();
    // The counterpart of the end of the test before: with the setting off, the same double-click
    // must not close the dialog.
    ASSERT_TRUE(ui->trayDoubleClick());
    EXPECT_TRUE(dialogOpen());
    // The same handle shows that the dialog stayed open and was not closed and made again.
    EXPECT_EQ(ui->activeDialog(), dialog);
    EXPECT_EQ(ui->text(dialog), "Solvane QX300 USB Adapter Utility");
    // Enter does nothing; Escape closes.
    ASSERT_TRUE(pressKey(VK_RETURN));
    EXPECT_TRUE(dialogOpen());
    ASSERT_TRUE(pressEscape());
    EXPECT_FALSE(dialogOpen());
}

TEST_F(MonitorRun, AboutOpensTheDialogOnTheAboutPage) {
    ASSERT_TRUE(start());
    ui->advance(2 * kTick);
    ASSERT_TRUE(ui->trayRightClick());
    ASSERT_TRUE(ui->chooseMenu("About..."));
    ASSERT_TRUE(dialogOpen());
    EXPECT_EQ(read([] { return g_pMainDialog->m_nCurrentPage; }), PAGE_ABOUT);
    ASSERT_TRUE(pressEscape());
    // A double-click opens it on the Status page.
    ASSERT_TRUE(ui->trayDoubleClick());
    ASSERT_TRUE(dialogOpen());
    EXPECT_EQ(read([] { return g_pMainDialog->m_nCurrentPage; }), PAGE_STATUS);
    // About while it is open switches to the About page.
    ASSERT_TRUE(ui->trayRightClick());
    // The open dialog changes its page in place, where the first "About..." had to open it.
    ASSERT_TRUE(ui->chooseMenu("About..."));
    EXPECT_TRUE(dialogOpen());
    EXPECT_EQ(read([] { return g_pMainDialog->m_nCurrentPage; }), PAGE_ABOUT);
}

TEST_F(MonitorRun, AboutAndDoubleClickDoNothingOnceTheAdapterVanishedUnderTheMenu) {
    ASSERT_TRUE(start());
    ui->advance(2 * kTick);
    ASSERT_EQ(icons().size(), 1u);
    ui->onUiThread([] {
        // With this set, a double-click would close an open dialog. Together with the flag below
        // it makes a cancel that reached the absent dialog visible.
        g_bAlwaysOnTop = TRUE;
        g_bSettingsModified = TRUE;  // a cancel would clear it
    });
    ASSERT_TRUE(ui->trayRightClick());
    ASSERT_TRUE(ui->menuOpen());
    HWND main = frame();
    // The double-click that was on its way when the adapter went.
    driver().unplug(kAdapter);
    // The poll timer goes on while the menu is open, so the adapter can disappear between the
    // click on the icon and the choice in the menu.
    ui->advance(kTick);  // a tick inside the menu's loop: adapter lost, icon gone
    EXPECT_TRUE(icons().empty());
    EXPECT_EQ(read([] { return g_pMainDialog->GetAdapterCount(); }), 0);

    // The menu itself still works and the choice is delivered; it is the handler that must find
    // there is no adapter and do nothing.
    ASSERT_TRUE(ui->chooseMenu("About..."));
    EXPECT_FALSE(dialogOpen());
    EXPECT_EQ(ui->activeDialog(), nullptr);
    // The page is not changed in advance either, so a later opening is not led to About.
    EXPECT_EQ(read([] { return g_pMainDialog->m_nCurrentPage; }), PAGE_STATUS);

    // The icon is gone, so there is nothing to double-click. The message is posted as the tray
    // would send it, with the icon's id first and the mouse message second.
    ui->onUiThread([&] { PostMessageA(main, g_nIconPressedMsg, kTrayIconId, WM_LBUTTONDBLCLK); });
    // Posting returns at once, so the queue has to be worked off before the checks mean anything.
    ui->waitIdle();
    EXPECT_EQ(ui->activeDialog(), nullptr);
    EXPECT_TRUE(read([] { return g_bSettingsModified; })) << "nothing acted on the missing dialog";
    EXPECT_FALSE(thread->finished());
}

// Works with two timers: the poll every 2000 ms and a watchdog every 5000 ms that runs from the
// opening of the menu at 4000. Both ask for the station state, so the number of queries in each
// stretch tells which of them is running.
TEST_F(MonitorRun, MenuWatchdogPollsAndStopsWhenTheCursorLeavesUpOrLeft) {
    ASSERT_TRUE(start());
    ui->advance(2 * kTick);
    ui->setCursorPos(POINT{500, 400});
    ASSERT_TRUE(ui->trayRightClick());
    // The position at the click is stored; the watchdog later measures from it whether the cursor
    // has left.
    EXPECT_EQ(read([] { return g_ptTrayClick.x; }), 500);
    driver().clearLog();
    ui->advance(5000);  // the watchdog (t = 9000) and two poll ticks (6000, 8000)
    auto stateQueries = [&] {
        const auto log = driver().log();
        return std::count_if(log.begin(), log.end(), [](const auto& e) {
            return e.what == "query" && e.oid == OID_PRIV_STATION_STATE;
        });
    };
    // Two polls, at 6000 and 8000, and the watchdog at 9000.
    EXPECT_EQ(stateQueries(), 3) << "the watchdog's tick polls as well";
    EXPECT_TRUE(ui->menuOpen()) << "the cursor has not left the menu";
    // One pixel to the left of the stored 500 is already enough to count as having left.
    ui->setCursorPos(POINT{499, 400});
    driver().clearLog();
    ui->advance(5000);  // poll ticks at 10000, 12000, 14000; the watchdog (14000) stops now
    // Polls at 10000, 12000 and 14000 and the watchdog at 14000, which still polls on the tick
    // that ends it.
    EXPECT_EQ(stateQueries(), 4);
    // The watchdog's dialog took the activation: the menu ended with it, choosing nothing.
    EXPECT_FALSE(ui->menuOpen());
    EXPECT_FALSE(read([] { return g_bTrayMenuOpen; }));
    driver().clearLog();
    ui->advance(10000);
    // From 14000 to 24000 the poll fires five times. A watchdog still running would add two more,
    // at 19000 and 24000.
    EXPECT_EQ(stateQueries(), 5) << "only the poll timer is left";
    EXPECT_EQ(icons().size(), 1u) << "the monitor goes on";
}

TEST_F(MonitorRun, PollTickWithNoDialogIssuesTwoRequestsAndReadsNoFile) {
    // The file has to exist, because with none there would be nothing to parse and the count below
    // would prove nothing.
    folder.writeFile("res/Wlan.ini", "[Languages]\nLanguage-1=English\n[English]\nTab1=Status\n");
    ASSERT_TRUE(start());
    // Lets the monitor settle first: finding the adapter and adding the icon need requests of
    // their own, which must not be counted.
    ui->advance(3 * kTick);
    ASSERT_EQ(icons().size(), 1u);
    driver().clearLog();
    const auto parses = skyglass::platform::profileParseCount();
    ui->advance(kTick);
    const auto log = driver().log();
    // Exactly two requests and in this order. The state comes first since it decides whether the
    // configuration may be asked for at all, as the upgrade tests show.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].what, "query");
    EXPECT_EQ(log[0].oid, OID_PRIV_STATION_STATE);
    EXPECT_EQ(log[1].what, "query");
    EXPECT_EQ(log[1].oid, OID_PRIV_CONFIG);
    ui->advance(4 * kTick);
    // The count did not move over five ticks; the texts the poll needs were taken from the file
    // before.
    EXPECT_EQ(skyglass::platform::profileParseCount(), parses);
}

TEST_F(MonitorRun, LanguageFileSetsPeriodIconsAndAcceptedAdapters) {
    ScopedCurrentFolder& run = folder;
    // An icon file for "ok" and "weak"; the "not ok" file is missing: its resource is used.
    std::ifstream ico(
        std::string(std::getenv("SKYGLASS_SOURCE_DIR")) + "/resources/tray_ok_165.ico",
        std::ios::binary);
    // Needs SKYGLASS_SOURCE_DIR to name the source tree; without the real icon file the checks on
    // the "ok" icon could not work.
    ASSERT_TRUE(ico);
    // The extra parentheses around the first iterator keep the line from being read as the
    // declaration of a function.
    std::string bytes((std::istreambuf_iterator<char>(ico)), std::istreambuf_iterator<char>());
    run.writeFile("res/MyOk.ico", bytes);
    run.writeFile("res/Wlan.ini",
                  "[Languages]\nLanguage-1=English\n[English]\n"
                  "LanguageChangeTimerMsec=500\nTaskBarOkIcon=MyOk.ico\n"
                  "TaskBarNotOkIcon=Missing.ico\n"
                  "DeviceDescription-1=Some Other Adapter\n");
    ASSERT_TRUE(start());
    // Five periods of 500 ms are more than the two ticks an accepted adapter would need for its
    // icon.
    ui->advance(5 * 500);
    EXPECT_TRUE(icons().empty()) << "the built-in adapter is not among the descriptions";
    // A description in the file replaces the built-in list; it is not added to it.
    EXPECT_EQ(read([] { return g_pMainDialog->m_deviceDescriptions; }),
              std::vector<std::string>{"Some Other Adapter"});
    const TrayIcons all = dialogIcons();
    // Loading the same resource again gives the same handle, so equal or different handles tell
    // whether an icon came from the resource or from a file.
    const HICON resourceOk = read([] { return GetSkyglassApp()->LoadIcon(IDI_TRAY_OK); });
    const HICON resourceNotOk = read([] { return GetSkyglassApp()->LoadIcon(IDI_TRAY_NOTOK); });
    EXPECT_NE(all.ok, nullptr);
    EXPECT_NE(all.ok, resourceOk) << "ok icon from the file";
    EXPECT_NE(all.weak, nullptr);
    // The file named in the language file does not exist, and the monitor falls back to the
    // built-in icon without failing.
    EXPECT_EQ(all.notOk, resourceNotOk);
    EXPECT_EQ(closeNormally(), 0);

    run.writeFile("res/Wlan.ini",
                  "[Languages]\nLanguage-1=English\n[English]\nLanguageChangeTimerMsec=500\n"
                  "DeviceDescription-1=Kovix 11Mbps Wireless LAN\n");
    // The new file takes effect with a new run. Its one description is now the simulated adapter's
    // exact name.
    ASSERT_TRUE(start());
    ui->advance(500);
    EXPECT_TRUE(icons().empty());
    ui->advance(500);
    // The icon appears at 1000 ms, before even the first tick of a 2000 ms period.
    EXPECT_EQ(icons().size(), 1u) << "the second tick of a 500 ms period";
}

TEST_F(MonitorRun, BuiltInDescriptionsWithoutALanguageFile) {
    ASSERT_TRUE(start());
    const auto descriptions = read([] { return g_pMainDialog->m_deviceDescriptions; });
    ASSERT_EQ(descriptions.size(), 11u);
    EXPECT_EQ(descriptions.front(), "Wireless 802.11 USB Adapter");
    // The two blanks before "USB" belong to the text and have to be kept.
    EXPECT_EQ(descriptions.back(), "Solvane QX300  USB Adapter");
    // The folder comes from the current directory at the start, which is where the fixture's
    // folder helper writes the language files.
    EXPECT_EQ(read([] { return std::string(GetSkyglassApp()->m_strResDir); }),
              std::filesystem::current_path().string() + "\\res\\");
}

}  // namespace

namespace {

using namespace monitor_test;

TEST_F(MonitorRun, DialogOpensWithItsTabsTitleAndAdapterList) {
    folder.writeFile("res/Wlan.ini",
                     "[Languages]\nLanguage-1=Deutsch\n[Deutsch]\nTab2=Konfiguration\n"
                     "CancelButon=Abbrechen\nDlgTitle=Adapterprogramm\n");
    ASSERT_TRUE(start());
    ui->advance(2 * kTick);
    // Opened twice, because the tabs and the adapter list are filled on each opening and must not
    // grow the second time.
    for (int opening = 0; opening < 2; ++opening) {
        ASSERT_TRUE(ui->trayDoubleClick());
        HWND dialog = ui->activeDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(ui->text(dialog), "Adapterprogramm");
        // The tab strip by its object: the Status page's link field has the same id.
        HWND tabStrip = read([] { return g_pMainDialog->m_tabPages.GetSafeHwnd(); });
        const auto tabs = ui->describe(tabStrip);
        // Only Tab2 is given in the file; the other tabs keep their default texts, so each text is
        // looked up by itself.
        EXPECT_EQ(tabs.items, (std::vector<std::string>{"Status", "Konfiguration", "Security",
                                                        "Site Survey", "About"}));
        EXPECT_EQ(tabs.selection, PAGE_STATUS);
        EXPECT_EQ(ui->text(ui->control(IDCANCEL)), "Abbrechen");
        EXPECT_FALSE(ui->enabled(ui->control(IDC_APPLY)));
        HWND adapters = ui->control(IDC_ADAPTER_COMBO);
        EXPECT_FALSE(ui->visible(adapters));
        const auto list = ui->describe(adapters);
        // The list is filled even though it is hidden with one adapter.
        EXPECT_EQ(list.items, std::vector<std::string>{"Kovix 11Mbps Wireless LAN"});
        EXPECT_EQ(list.selection, 0);
        ASSERT_TRUE(pressEscape());
        EXPECT_FALSE(dialogOpen());
    }
    // "About..." while it is open selects the About tab.
    ASSERT_TRUE(ui->trayDoubleClick());
    ASSERT_TRUE(ui->trayRightClick());
    ASSERT_TRUE(ui->chooseMenu("About..."));
    EXPECT_EQ(ui->describe(read([] { return g_pMainDialog->m_tabPages.GetSafeHwnd(); })).selection,
              PAGE_ABOUT);
}

// Language files that are damaged, binary, made of very long lines, or gone between two
// lookups: the monitor keeps running, its icon stays, every page opens, and each text is
// what the file still says (cut to 1999 characters) or its default.
TEST_F(MonitorRun, DamagedLanguageFilesLeaveTheMonitorWorking) {
    // The fixed seed gives the same bytes in each run, so a failure can be repeated.
    std::mt19937 random(21);
    std::string binary;
    for (int i = 0; i < 8192; ++i) binary += static_cast<char>(random());
    struct Case {
        const char* name;
        std::string file;
        // When set, the file is deleted between the start and the opening of the dialog.
        bool removedAfterStart;
        std::string title;
    };
    const std::string header = "[Languages]\nLanguage-1=English\n[English]\n";
    // In four cases the title is still in the file: binary data and broken lines around a whole
    // section must not hide it, and 5000 letters are cut to 1999. In the last one "Before" was
    // there at the start, but the title is looked up when the dialog opens, and by then only the
    // default is left.
    const Case cases[] = {
        {"binary after the texts", header + "DlgTitle=Found\n" + binary, false, "Found"},
        {"binary before the texts", binary + "\n" + header + "DlgTitle=Found\n", false, "Found"},
        {"malformed lines", "[Languages\nLanguage-1\n=English\n]\n[[English]\n" + header +
                                "Tab1\n=x\n[\nDlgTitle=Kept\n",
         false, "Kept"},
        {"very long lines", header + std::string(200000, 'x') + "\nDlgTitle=" +
                                std::string(5000, 'T') + "\r\n" + std::string(70000, '[') + "\n",
         false, std::string(1999, 'T')},
        {"gone after the start", header + "DlgTitle=Before\n", true,
         "Solvane QX300 USB Adapter Utility"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.writeFile("res/Wlan.ini", c.file);
        ASSERT_TRUE(start());
        ui->advance(2 * kTick);
        // Checked before the file is removed, so the start itself is known to have coped with it.
        ASSERT_EQ(icons().size(), 1u);
        if (c.removedAfterStart) std::filesystem::remove(folder.folder() / "res" / "Wlan.ini");
        ASSERT_TRUE(ui->trayDoubleClick());
        ASSERT_TRUE(dialogOpen());
        EXPECT_EQ(ui->text(ui->activeDialog()), c.title);
        HWND tabs = ui->control(IDC_PAGE_TAB);
        for (int page = PAGE_STATUS; page <= PAGE_ABOUT; ++page) {
            ASSERT_TRUE(ui->pick(tabs, page)) << page;
            // A tick on each page lets the poll refresh it while its texts come from the damaged
            // file.
            ui->advance(kTick);
        }
        EXPECT_FALSE(thread->finished());
        EXPECT_EQ(icons().size(), 1u);
        // The next case writes a new file and needs a new run, and a normal exit code shows that
        // the damage did not surface at the end either.
        EXPECT_EQ(closeNormally(), 0);
    }
}

}  // namespace
