// The Site Survey page, run whole in the monitor on the test clock with the simulated
// adapter: the list and its signal scale, following a survey, cancelling, the tab lock,
// the join and its registry values, and Exit while a survey is followed.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "adapter/driver_codes.h"
#include "monitor/site_survey_page.h"
#include "platform/windowing/person_input.h"
#include "platform/win32/beep.h"
#include "platform/win32/registry.h"
#include "platform/win32/sync.h"
#include "simdriver/scenario.h"
#include "tests/monitor/monitor_run.h"

namespace {

using namespace monitor_test;
using skyglass::platform::PersonAction;
using skyglass::platform::PersonActionKind;
using skyglass::simdriver::Fault;

constexpr const char* kDriverKey =
    "System\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\0000";

// Five networks in range, in the channel order the survey lists them.
constexpr const char* kAir =
    "network ssid=\"Kovix Guest\" bssid=00:90:4B:10:20:03 channel=1 signal=30\n"
    "network ssid=Workshop bssid=02:90:4B:10:20:04 channel=3 signal=55 mode=adhoc rawsignal=0\n"
    "network ssid=Bridge bssid=00:90:4B:10:20:05 channel=4 signal=60 bsstype=3\n"
    "network ssid=\"Kovix Office\" bssid=00:90:4B:10:20:01 channel=6 signal=78\n"
    "network ssid=\"Harbour Lab\" bssid=00:90:4B:10:20:02 channel=11 signal=45 wep=on\n";

std::string AdapterLine(int radio, const char* extra = "") {
    return "adapter index=0 name=\"Kovix 11Mbps Wireless LAN\" radio=" + std::to_string(radio) +
           " mac=00:A0:C5:4E:11:01 " + extra + "\n";
}

skyglass::simdriver::Scenario ScenarioOf(const std::string& text) {
    skyglass::simdriver::Scenario s;
    std::string error;
    EXPECT_TRUE(skyglass::simdriver::parseScenario(text, &s, &error)) << error;
    return s;
}

// A registry value of the driver key as text (numbers of REG_DWORD in decimal); "" when
// the value is missing.
std::string DriverValue(const char* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDriverKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "";
    DWORD type = 0;
    DWORD size = 0;
    std::string text;
    if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
        std::vector<BYTE> data(size + 1, 0);
        RegQueryValueExA(key, name, nullptr, &type, data.data(), &size);
        if (type == REG_DWORD) {
            DWORD v = 0;
            std::copy(data.begin(), data.begin() + 4, reinterpret_cast<BYTE*>(&v));
            text = std::to_string(v);
        } else {
            text.assign(reinterpret_cast<const char*>(data.data()));
        }
    }
    RegCloseKey(key);
    return text;
}

void SetDriverValue(const char* name, const std::string& text) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDriverKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
    RegCloseKey(key);
}

class SurveyRun : public MonitorRun {
  protected:
    // A monitor with `adapter` and the networks of kAir, its adapter found and its icon up.
    void startWith(const std::string& adapter, const std::string& air = kAir) {
        ASSERT_TRUE(start(WindowsVersion::Win2000, ScenarioOf(air + adapter)));
        ui->advance(2 * kTick);
    }
    void openSurveyPage() {
        ASSERT_TRUE(ui->trayDoubleClick());
        ASSERT_TRUE(ui->pick(tabs(), PAGE_SITE_SURVEY));
        ASSERT_EQ(read([] { return g_pCurrentPage; }), &g_siteSurveyPage);
    }
    // Re-Scan, followed until the survey is complete.
    void rescan() { ASSERT_TRUE(ui->click(IDC_SURVEY_RESCAN)); }
    // Re-Scan clicked without waiting for the page: a survey it follows keeps the thread
    // busy between its polls, so the test acts meanwhile.
    void postRescan() {
        ASSERT_TRUE(skyglass::platform::postPersonAction(ui->control(IDC_SURVEY_RESCAN),
                                                         PersonAction{}));
    }
    void postAction(HWND hwnd, PersonActionKind kind, int index = -1) {
        PersonAction action;
        action.kind = kind;
        action.index = index;
        ASSERT_TRUE(skyglass::platform::postPersonAction(hwnd, action));
    }

    HWND list() const { return ui->control(IDC_SURVEY_LIST); }
    // The main dialog's own controls: pages have controls of the same ids (the hidden
    // Cancel here, 1003 on the Status page), which the automation finds first.
    HWND dialogItem(int id) const {
        HWND dialog = ui->activeDialog();
        HWND item = nullptr;
        ui->onUiThread([&] { item = GetDlgItem(dialog, id); });
        return item;
    }
    HWND dialogCancel() const { return dialogItem(IDCANCEL); }
    HWND tabs() const { return dialogItem(IDC_PAGE_TAB); }
    std::vector<std::vector<std::string>> rows() const { return ui->describe(list()).rows; }
    int selectedTab() const { return ui->describe(tabs()).selection; }
    bool following() const {
        return read([] { return g_siteSurveyPage.IsFollowingSurvey(); });
    }

    // Requests the driver received for `oid` of kind `what` ("query", "set").
    int requests(const char* what, DWORD oid) {
        const auto log = driver().log();
        return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const auto& e) {
            return e.what == what && e.oid == oid;
        }));
    }
    void fault(DWORD oid, Fault::Kind kind, std::vector<std::uint8_t> bytes = {},
               int times = -1) {
        Fault f;
        f.kind = kind;
        f.oid = oid;
        f.bytes = std::move(bytes);
        f.remaining = times;
        ASSERT_TRUE(driver().addFault(kAdapter, f));
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const auto& box : ui->messageBoxes()) texts.push_back(box.text);
        return texts;
    }
};

TEST_F(SurveyRun, ColumnsAndTheListOfACompleteSurvey) {
    startWith(AdapterLine(2));
    openSurveyPage();
    const auto before = ui->describe(list());
    EXPECT_EQ(before.columns, (std::vector<std::string>{"SSID", "MAC Address", "Channel",
                                                        "Signal", "WEP", "Mode"}));
    EXPECT_TRUE(before.rows.empty()) << "no survey has run";
    EXPECT_EQ(ui->text(ui->control(IDC_SURVEY_RESCAN)), "Re-Scan");
    EXPECT_FALSE(ui->visible(ui->control(IDCANCEL)));

    const auto started = ui->now();
    rescan();
    // Channel 11 is heard 2.2 s after the start and the survey is done after 3 s: the page
    // polls once a second and stops at the first poll that reads it complete.
    EXPECT_EQ(ui->now() - started, 3000u);
    EXPECT_FALSE(following());
    EXPECT_TRUE(ui->enabled(ui->control(IDC_SURVEY_RESCAN)));
    EXPECT_FALSE(ui->enabled(ui->control(IDCANCEL)));
    const auto shown = rows();
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[0][0], "Kovix Guest");
    EXPECT_EQ(shown[0][1], "00-90-4B-10-20-03");
    EXPECT_EQ(shown[0][2], "1");
    EXPECT_EQ(shown[0][4], "No");
    EXPECT_EQ(shown[0][5], "Infrastructure");
    EXPECT_EQ(shown[1][5], "Ad-Hoc");
    EXPECT_EQ(shown[2][5], "") << "BSS type 3 names no mode";
    EXPECT_EQ(shown[4][0], "Harbour Lab");
    EXPECT_EQ(shown[4][4], "Yes");
    EXPECT_EQ(requests("query", OID_PRIV_SURVEY_START), 1);
}

TEST_F(SurveyRun, TheSignalScaleAndTheBytesWrittenBack) {
    struct Case {
        int radio;
        int raw;
        const char* shown;
        int writtenBack;
    };
    const Case cases[] = {
        {2, 0, "10 %", 4},      // a raw 0 counts as 4 of 40
        {2, 60, "100 %", 40},   // clamped to the full scale
        {2, 37, "92 %", 37},    // 37 * 100 / 40, truncated
        {21, 37, "37 %", 37},   // the 100 scale of radio type 21
        {21, 0, "4 %", 4},      //
        {21, 255, "100 %", 100},
        {12, 99, "99 %", 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.radio) + "/" + std::to_string(c.raw));
        startWith(AdapterLine(c.radio), "network ssid=Only bssid=00:90:4B:10:40:01 channel=1 "
                                        "signal=50 rawsignal=" +
                                            std::to_string(c.raw) + "\n");
        openSurveyPage();
        rescan();
        ASSERT_EQ(rows().size(), 1u);
        EXPECT_EQ(rows()[0][3], c.shown);
        EXPECT_EQ(read([] { return g_siteSurveyPage.m_bssList.GetEntry(0).GetRawSignal(); }),
                  c.writtenBack);
        EXPECT_EQ(read([] { return g_siteSurveyPage.m_radioType; }), c.radio);
        closeNormally();
    }
}

TEST_F(SurveyRun, AScaleOfZeroFromTheLanguageFileIsHeldAtOne) {
    folder.writeFile("res/Wlan.ini", "[Languages]\nLanguage-1=English\n[English]\nMaxRssi=0\n");
    startWith(AdapterLine(2), "network ssid=Only bssid=00:90:4B:10:40:01 channel=1 rawsignal=0\n");
    openSurveyPage();
    rescan();
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0][3], "100 %");
}

TEST_F(SurveyRun, ListRepliesCountWhole46ByteEntries) {
    struct Case {
        std::size_t bytes;
        std::size_t rows;
    };
    const Case cases[] = {{92, 2}, {100, 2}, {45, 0}, {552, 12}};
    startWith(AdapterLine(2));
    openSurveyPage();
    rescan();
    ASSERT_EQ(rows().size(), 5u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        std::vector<std::uint8_t> reply(c.bytes, 0);
        for (std::size_t at = 0; at + 46 <= reply.size(); at += 46) {
            reply[at] = static_cast<std::uint8_t>(1 + at / 46);  // channel
            reply[at + 1] = 'N';
            reply[at + 33] = 1;
            reply[at + 40] = 20;
            reply[at + 45] = 2;
        }
        // Leaving the page and coming back fills the list again.
        ui->pick(tabs(), PAGE_STATUS);
        driver().clearFaults(kAdapter);
        fault(OID_PRIV_BSS_LIST, Fault::Kind::kValue, reply);
        ui->pick(tabs(), PAGE_SITE_SURVEY);
        ASSERT_EQ(rows().size(), c.rows);
        if (c.rows >= 2) {
            EXPECT_EQ(rows()[1][2], "2");
        }
    }
}

TEST_F(SurveyRun, AnUnreadableListEndsTheFollowingAndKeepsTheRows) {
    struct Case {
        Fault::Kind kind;
        const char* what;
    };
    const Case cases[] = {{Fault::Kind::kLong, "553 bytes"}, {Fault::Kind::kFail, "refused"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startWith(AdapterLine(2));
        openSurveyPage();
        postRescan();
        Sleep(1500);  // polls at 0 and 1000 ms: channels 1, 3 and 4 were heard
        Fault f;
        f.kind = c.kind;
        f.oid = OID_PRIV_BSS_LIST;
        f.count = 553;
        ASSERT_TRUE(driver().addFault(kAdapter, f));
        Sleep(1000);
        ui->waitIdle();
        EXPECT_EQ(rows().size(), 3u);
        EXPECT_TRUE(following()) << "stays Scanning until cancelled";
        EXPECT_TRUE(messages().empty());
        closeNormally();
    }
}

TEST_F(SurveyRun, SsidLengthAbove32TakesNoByteBeyondTheField) {
    startWith(AdapterLine(2));
    std::vector<std::uint8_t> entry(46, 'x');
    for (int i = 0; i < 32; ++i) entry[1 + i] = static_cast<std::uint8_t>('A' + i % 26);
    entry[0] = 6;
    entry[33] = 200;
    entry[45] = 2;
    fault(OID_PRIV_BSS_LIST, Fault::Kind::kValue, entry);
    openSurveyPage();
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0][0], "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF");
}

TEST_F(SurveyRun, JoiningARowGoesToItsNetworkAndWritesItsValues) {
    struct Case {
        int row;
        const char* ssid;
        const char* modeBefore;  // "Operating_Mode" before the join ...
        const char* modeAfter;   // ... and after it
    };
    const Case cases[] = {
        {3, "Kovix Office", "0", "1"},
        {1, "Workshop", "1", "0"},
        {2, "Bridge", "0", "0"},  // type 3: the mode stays as it was, the name is written
        {2, "Bridge", "1", "1"},
    };
    startWith(AdapterLine(2));
    openSurveyPage();
    rescan();
    ASSERT_EQ(rows().size(), 5u);
    ASSERT_TRUE(ui->pick(tabs(), PAGE_STATUS));
    int joins = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ssid) + " from mode " + c.modeBefore);
        SetDriverValue("Operating_Mode", c.modeBefore);
        SetDriverValue("ESSID", "Before");
        ASSERT_TRUE(ui->pick(tabs(), PAGE_SITE_SURVEY));
        ASSERT_EQ(rows().size(), 5u) << "the last survey's list";
        ui->onUiThread([] { g_bConfigLoaded = TRUE; });

        ASSERT_TRUE(ui->doubleClickRow(list(), c.row));
        EXPECT_EQ(requests("set", OID_PRIV_SELECT_BSS), ++joins);
        EXPECT_EQ(DriverValue("ESSID"), c.ssid);
        EXPECT_EQ(DriverValue("Operating_Mode"), c.modeAfter);
        EXPECT_EQ(selectedTab(), PAGE_STATUS);
        EXPECT_EQ(read([] { return g_pCurrentPage; }), g_pMainDialog->GetPage(PAGE_STATUS));
        EXPECT_FALSE(read([] { return g_bConfigLoaded; })) << "older edits must not be applied";
        EXPECT_TRUE(messages().empty());

        ui->advance(3 * kTick);
        const auto status = driver().status(kAdapter);
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(status->params.ssid, c.ssid) << "the driver joined the row shown";
    }
}

TEST_F(SurveyRun, ARefusedJoinStillWritesTheValuesAndShowsTheStatusPage) {
    startWith(AdapterLine(2));
    openSurveyPage();
    rescan();
    fault(OID_PRIV_SELECT_BSS, Fault::Kind::kFail);
    ASSERT_TRUE(ui->doubleClickRow(list(), 4));
    EXPECT_EQ(messages(), std::vector<std::string>{"Failed to select Access Point"});
    EXPECT_EQ(DriverValue("ESSID"), "Harbour Lab");
    EXPECT_EQ(DriverValue("Operating_Mode"), "1");
    EXPECT_EQ(selectedTab(), PAGE_STATUS);
}

TEST_F(SurveyRun, DoubleClickWithNoRowSelectedBeepsAndSendsNothing) {
    startWith(AdapterLine(2));
    openSurveyPage();
    rescan();
    skyglass::platform::clearRecordedBeeps();
    ASSERT_TRUE(ui->doubleClickRow(list(), -1));
    EXPECT_EQ(skyglass::platform::recordedBeeps(), std::vector<UINT>{MB_ICONEXCLAMATION});
    EXPECT_EQ(requests("set", OID_PRIV_SELECT_BSS), 0);
    EXPECT_EQ(selectedTab(), PAGE_SITE_SURVEY);
}

TEST_F(SurveyRun, DoubleClickWhileASurveyIsFollowedBeepsAndSendsNothing) {
    startWith(AdapterLine(2));
    openSurveyPage();
    // The survey never reads complete: the page follows it until the station stops.
    fault(OID_PRIV_SURVEY_STATE, Fault::Kind::kValue, {0});
    postRescan();
    Sleep(3500);
    ASSERT_EQ(rows().size(), 5u) << "the rows fill while the survey is followed";
    EXPECT_TRUE(following());
    skyglass::platform::clearRecordedBeeps();
    postAction(list(), PersonActionKind::DoubleClickRow, 3);
    Sleep(1000);
    EXPECT_EQ(skyglass::platform::recordedBeeps(), std::vector<UINT>{MB_ICONEXCLAMATION});
    EXPECT_EQ(requests("set", OID_PRIV_SELECT_BSS), 0);

    // Station state 240 seen by the poll ends the following; the buttons keep their states.
    driver().forceStationState(kAdapter, STATION_STOPPED);
    ui->advance(kTick);
    EXPECT_FALSE(following());
    EXPECT_FALSE(ui->enabled(ui->control(IDC_SURVEY_RESCAN)));
    EXPECT_TRUE(ui->enabled(ui->control(IDCANCEL)));
}

TEST_F(SurveyRun, AMinuteOfSurveyIsFollowedOnTheTestClock) {
    startWith(AdapterLine(2));
    openSurveyPage();
    // Sixty-one reads say "not complete" (Re-Scan's own and sixty polls); the next poll
    // reads the driver's own state, complete long since.
    fault(OID_PRIV_SURVEY_STATE, Fault::Kind::kValue, {0}, 61);
    const auto started = ui->now();
    rescan();
    EXPECT_EQ(ui->now() - started, 60000u);
    EXPECT_FALSE(following());
    EXPECT_EQ(requests("query", OID_PRIV_SURVEY_STATE), 62);
    EXPECT_EQ(rows().size(), 5u);
}

TEST_F(SurveyRun, SurveyStateOneEmptiesTheListAndStaysScanningUntilCancelled) {
    startWith(AdapterLine(2));
    openSurveyPage();
    rescan();
    ASSERT_EQ(rows().size(), 5u);
    fault(OID_PRIV_SURVEY_STATE, Fault::Kind::kValue, {SURVEY_RUNNING}, 1);
    const int starts = requests("query", OID_PRIV_SURVEY_START);
    rescan();
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(requests("query", OID_PRIV_SURVEY_START), starts) << "no survey is started";
    EXPECT_TRUE(following());
    ui->advance(5 * kTick);
    EXPECT_TRUE(following()) << "nothing but the user ends it";
    EXPECT_FALSE(ui->enabled(ui->control(IDC_SURVEY_RESCAN)));

    // The tab lock: another tab leaves the Site Survey tab selected and its page shown.
    ASSERT_TRUE(ui->pick(tabs(), PAGE_ABOUT));
    EXPECT_EQ(selectedTab(), PAGE_SITE_SURVEY);
    EXPECT_EQ(read([] { return g_pCurrentPage; }), &g_siteSurveyPage);

    // Escape on the page: the survey is cancelled and the page is idle again.
    ASSERT_TRUE(ui->setFocus(list()));
    ASSERT_TRUE(ui->key(VK_ESCAPE));
    EXPECT_FALSE(following());
    EXPECT_EQ(requests("query", OID_PRIV_SURVEY_CANCEL), 1);
    EXPECT_TRUE(ui->enabled(ui->control(IDC_SURVEY_RESCAN)));
    EXPECT_FALSE(ui->enabled(ui->control(IDCANCEL)));
    EXPECT_TRUE(dialogOpen());
    ASSERT_TRUE(ui->pick(tabs(), PAGE_ABOUT));
    EXPECT_EQ(selectedTab(), PAGE_ABOUT);
}

TEST_F(SurveyRun, RefusedSurveyRequestsShowTheirMessageAndStayScanning) {
    struct Case {
        DWORD oid;
        Fault::Kind kind;
        int times;
        const char* message;
    };
    const Case cases[] = {
        {OID_PRIV_SURVEY_STATE, Fault::Kind::kFail, 1, "Failed to get Site Survey state"},
        {OID_PRIV_SURVEY_STATE, Fault::Kind::kShort, 1, "Failed to get Site Survey state"},
        {OID_PRIV_SURVEY_START, Fault::Kind::kFail, 1, "Failed to initiate Site Survey"},
        // The first poll reads the state, the second fails: the loop's own read.
        {OID_PRIV_SURVEY_STATE, Fault::Kind::kFail, -2, "Failed to get Site Survey state"},
    };
    startWith(AdapterLine(2));
    openSurveyPage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ui->clearMessageBoxes();
        driver().clearFaults(kAdapter);
        if (c.times == -2) {
            fault(c.oid, Fault::Kind::kValue, {0}, 1);
            fault(c.oid, c.kind, {}, 1);
        } else {
            fault(c.oid, c.kind, {}, c.times);
        }
        rescan();
        EXPECT_EQ(messages(), std::vector<std::string>{c.message});
        EXPECT_TRUE(following());
        EXPECT_FALSE(ui->enabled(ui->control(IDC_SURVEY_RESCAN)));
        ASSERT_TRUE(ui->setFocus(list()));
        ASSERT_TRUE(ui->key(VK_ESCAPE));
        EXPECT_FALSE(following());
    }
}

TEST_F(SurveyRun, ARefusedCancelIsTriedAgainByTheNextCancel) {
    startWith(AdapterLine(2));
    openSurveyPage();
    fault(OID_PRIV_SURVEY_STATE, Fault::Kind::kValue, {SURVEY_RUNNING}, 1);
    rescan();
    fault(OID_PRIV_SURVEY_CANCEL, Fault::Kind::kFail, {}, 1);
    ASSERT_TRUE(ui->setFocus(list()));
    ASSERT_TRUE(ui->key(VK_ESCAPE));
    EXPECT_EQ(messages(), std::vector<std::string>{"Failed to cancel Site Survey"});
    EXPECT_TRUE(read([] { return g_siteSurveyPage.m_bSurveyEngaged; }));
    // Escape again: the button is disabled now, so the cancel comes with the page's end.
    ui->clearMessageBoxes();
    ASSERT_TRUE(ui->pick(tabs(), PAGE_STATUS));
    EXPECT_EQ(requests("query", OID_PRIV_SURVEY_CANCEL), 2);
    EXPECT_TRUE(messages().empty());
    EXPECT_FALSE(read([] { return g_siteSurveyPage.m_bSurveyEngaged; }));
}

TEST_F(SurveyRun, TheWindowsEndCancelsOnlyASurveyThatWasEngaged) {
    startWith(AdapterLine(2));
    openSurveyPage();
    ASSERT_TRUE(ui->pick(tabs(), PAGE_STATUS));
    EXPECT_EQ(requests("query", OID_PRIV_SURVEY_CANCEL), 0);
    ASSERT_TRUE(ui->pick(tabs(), PAGE_SITE_SURVEY));
    rescan();
    ASSERT_TRUE(ui->click(dialogCancel()));  // the main dialog closes with the page
    EXPECT_FALSE(dialogOpen());
    EXPECT_EQ(requests("query", OID_PRIV_SURVEY_CANCEL), 1);
    // A new window starts disengaged.
    openSurveyPage();
    EXPECT_FALSE(read([] { return g_siteSurveyPage.m_bSurveyEngaged; }));
}

TEST_F(SurveyRun, ClosingTheDialogEndsASurveyBeingFollowed) {
    startWith(AdapterLine(2));
    openSurveyPage();
    fault(OID_PRIV_SURVEY_STATE, Fault::Kind::kValue, {0});
    postRescan();
    Sleep(2500);
    ASSERT_TRUE(following());
    postAction(dialogCancel(), PersonActionKind::Click);
    Sleep(1000);
    ui->waitIdle();
    EXPECT_FALSE(dialogOpen());
    EXPECT_FALSE(following());
    EXPECT_EQ(requests("query", OID_PRIV_SURVEY_CANCEL), 1);
}

TEST_F(SurveyRun, ExitFromTheTrayDuringASurveyEndsTheProgram) {
    startWith(AdapterLine(2));
    openSurveyPage();
    fault(OID_PRIV_SURVEY_STATE, Fault::Kind::kValue, {0});
    postRescan();
    Sleep(2500);
    ASSERT_TRUE(following());
    ASSERT_TRUE(ui->trayRightClick());
    ASSERT_TRUE(ui->chooseMenu("Exit"));
    EXPECT_EQ(thread->join(), 0);
    EXPECT_TRUE(icons().empty());
}

// The adapter lost in the middle of a survey being followed: unplugged, or the driver's
// connection dropped at a poll. The monitor stays, the user learns it at once, and with the
// adapter back the icon returns and a new survey lists every network again.
TEST_F(SurveyRun, TheAdapterLostDuringASurveyLeavesTheMonitorAndTheNextSurveyWorks) {
    enum class Loss { kUnplug, kDrop };
    struct Case {
        const char* name;
        Loss loss;
    };
    for (const Case& c : {Case{"unplugged", Loss::kUnplug}, Case{"connection dropped", Loss::kDrop}}) {
        SCOPED_TRACE(c.name);
        startWith(AdapterLine(2));
        openSurveyPage();
        fault(OID_PRIV_SURVEY_STATE, Fault::Kind::kValue, {0});
        postRescan();
        Sleep(2500);
        ASSERT_TRUE(following());
        driver().clearFaults(kAdapter);
        if (c.loss == Loss::kUnplug) {
            ASSERT_TRUE(driver().unplug(kAdapter));
        } else {
            fault(OID_PRIV_SURVEY_STATE, Fault::Kind::kDrop, {}, 1);
        }
        Sleep(3 * kTick);
        ui->waitIdle();
        if (c.loss == Loss::kUnplug) {
            // The poll finds the adapter gone and closes the dialog; the page's end tries
            // the cancel, which the missing adapter refuses, and says so.
            EXPECT_FALSE(dialogOpen());
            EXPECT_FALSE(following());
            EXPECT_TRUE(icons().empty());
            EXPECT_EQ(messages(), std::vector<std::string>{"Failed to cancel Site Survey"});
        } else {
            // The poll's state read failed: said, and the page waits for the user's cancel.
            EXPECT_TRUE(dialogOpen());
            EXPECT_TRUE(following());
            EXPECT_EQ(icons().size(), 1u) << "the next poll reached the driver again";
            EXPECT_EQ(messages(), std::vector<std::string>{"Failed to get Site Survey state"});
        }
        ASSERT_FALSE(thread->finished()) << "the monitor stays";

        if (c.loss == Loss::kUnplug) {
            ASSERT_TRUE(driver().plug(kAdapter));
        }
        ui->clearMessageBoxes();
        ui->advance(3 * kTick);
        EXPECT_EQ(icons().size(), 1u);
        if (dialogOpen()) {
            ASSERT_TRUE(ui->click(dialogCancel()));
        }
        openSurveyPage();
        rescan();
        EXPECT_EQ(rows().size(), 5u);
        EXPECT_TRUE(messages().empty());
        ASSERT_TRUE(ui->click(dialogCancel()));
        EXPECT_EQ(closeNormally(), 0);
    }
}

}  // namespace
