// The Status page: what it shows for each record the driver answers, run whole in this
// process on the test clock with the simulated adapter; and its texts and scales alone.

#include "monitor/status_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "adapter/driver_codes.h"
#include "monitor/animated_picture.h"
#include "monitor/link_scale.h"
#include "simdriver/scenario.h"
#include "tests/monitor/monitor_run.h"

namespace {

using namespace monitor_test;
using skyglass::simdriver::Fault;
using skyglass::simdriver::LogEntry;

// The address that Record() puts into its records; the page shows it as 00-11-22-33-44-55, which
// tells a canned record from the simulated network's own 00-90-4B-10-20-01.
const BYTE kBssid[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};

// Builds a complete configuration record, so a test names just the bytes it is about. Link state,
// management status and similar bytes go in through data(), which lets a test store values that no
// link would report, such as state 200. The channel is 6 and the rate 11 Mbps unless the caller
// changes them afterwards.
DeviceConfigRecord Record(BYTE state, BYTE mode = NETWORK_INFRASTRUCTURE, BYTE signal = 0,
                          BYTE quality = 0) {
    DeviceConfigRecord r;
    r.SetNetworkMode(mode);
    r.SetChannel(6);
    r.SetSsid("Kovix Office");
    r.SetRate(RATE_11MBPS);
    std::memcpy(r.data() + DeviceConfigRecord::kBssid, kBssid, sizeof kBssid);
    r.data()[DeviceConfigRecord::kLinkState] = state;
    r.SetSignal(signal);
    r.SetLinkQuality(quality);
    return r;
}

// Runs the monitor with its dialog open on the Status page and feeds it records through driver
// faults. A typical test calls openOn(), then showRecord() or answer() with addFault(), and
// compares the controls after one tick. The ASSERT macros in these helpers return from the helper
// alone, so a failed openOn() does not by itself stop the test that called it.
class StatusPageRun : public MonitorRun {
  protected:
    // A run whose adapter has `radioType`, connected, with the dialog open on Status.
    void openOn(BYTE radioType = 11) {
        // The radio type has to be in the scenario before start(), because it decides the scales
        // the bars get. The three ticks let the adapter be found and the link come up before the
        // dialog is opened.
        auto scenario = skyglass::simdriver::Scenario::builtIn();
        scenario.adapters[0].radioType = radioType;
        ASSERT_TRUE(start(skyglass::platform::WindowsVersion::Win2000, scenario));
        ui->advance(3 * kTick);
        ASSERT_TRUE(ui->trayDoubleClick());
        ASSERT_TRUE(dialogOpen());
        ASSERT_EQ(read([] { return g_pCurrentPage; }), static_cast<CMonitorPage*>(&g_statusPage));
    }
    // The driver answers `record` from now on (every other fault cleared); the next poll
    // refreshes the page with it.
    void answer(const DeviceConfigRecord& record) {
        // The whole record is replayed as the reply to the configuration request. Since
        // clearFaults() drops every earlier fault, a test that wants a second fault beside the
        // record must add it after this call.
        Fault fault;
        fault.kind = Fault::Kind::kValue;
        fault.oid = OID_PRIV_CONFIG;
        fault.bytes.assign(record.data(), record.data() + record.size());
        driver().clearFaults(kAdapter);
        driver().addFault(kAdapter, fault);
    }
    // Answers the record and lets one poll pass, so the controls can be read as soon as it
    // returns.
    void showRecord(const DeviceConfigRecord& record) {
        answer(record);
        ui->advance(kTick);
    }
    // Adds to the faults already set, unlike answer(). With times = 1 a single request is spoiled
    // and the next one reaches the driver again; the default of -1 sets no such count.
    void addFault(DWORD oid, Fault::Kind kind, int times = -1) {
        Fault fault;
        fault.oid = oid;
        fault.kind = kind;
        fault.remaining = times;
        driver().addFault(kAdapter, fault);
    }
    std::string text(int id) const { return ui->text(ui->control(id)); }
    skyglass::platform::ControlDescription bar(int id) const {
        return ui->describe(ui->control(id));
    }
    // Gives "" when the control's description has no colour entry, which the tests take as a bar
    // whose colour was not set.
    std::string barColor(int id) const {
        const auto d = bar(id);
        const auto it = d.extra.find("bar-color");
        return it == d.extra.end() ? "" : it->second;
    }
    // A copy of the record the page keeps, taken after a refresh. It can differ from the record
    // answered, because the page stores signal and quality back after converting them to its
    // scale.
    DeviceConfigRecord pageRecord() const {
        return read([] { return g_statusPage.m_config; });
    }
    // Texts of the message boxes in order. Comparing the whole vector checks the number of boxes
    // as well as their wording.
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& box : ui->messageBoxes()) out.push_back(box.text);
        return out;
    }
};

// One radio type with raw signal and quality, and what must come of them. Position, text and
// stored byte are separate because they can disagree: on radio 12 a quality of 120 gives position
// 100, text "120 %" and stored value 120.
struct BarCase {
    const char* name;
    BYTE radio;
    BYTE signal, quality;
    int signalPos;
    const char* signalText;
    BYTE signalStored;
    int qualityPos;
    const char* qualityText;
    BYTE qualityStored;
    int range;
};

// Radio 11 has a scale of 40 and reports quality inverted, so 10 becomes 40 - 10 = 30, shown as 30
// * 100 / 40 = 75 %. A quality of 40 or more ends at 0 and does not wrap around. Signal 1 gives
// 2.5, cut to "2 %", and signal 55 is held at 40. Radio 12 has a scale of 100 and takes quality as
// it is read.
TEST_F(StatusPageRun, SignalAndQualityFollowTheRadiosScales) {
    const BarCase cases[] = {
        {"11: half signal, good quality", 11, 20, 10, 20, "50 %", 20, 30, "75 %", 30, 40},
        {"11: signal above the scale", 11, 55, 0, 40, "100 %", 40, 40, "100 %", 40, 40},
        {"11: quality at the scale", 11, 1, 40, 1, "2 %", 1, 0, "0 %", 0, 40},
        {"11: quality above the scale", 11, 0, 200, 0, "0 %", 0, 0, "0 %", 0, 40},
        {"12: quality shown as read", 12, 20, 120, 20, "20 %", 20, 100, "120 %", 120, 100},
        {"12: signal above the scale", 12, 150, 55, 100, "100 %", 100, 55, "55 %", 55, 100},
    };
    BYTE radio = 0;
    for (const auto& c : cases) {
        // A new monitor is started only when the radio type changes, so cases of one type must
        // stay next to each other. The starting value 0 matches no case and makes the first one
        // open a monitor; there is no thread to close at that point.
        if (c.radio != radio) {
            if (thread) closeNormally();
            openOn(c.radio);
            radio = c.radio;
        }
        showRecord(Record(LINK_CONNECTED, NETWORK_INFRASTRUCTURE, c.signal, c.quality));
        EXPECT_EQ(bar(IDC_STATUS_SIGNAL_BAR).rangeMax, c.range) << c.name;
        EXPECT_EQ(bar(IDC_STATUS_SIGNAL_BAR).position, c.signalPos) << c.name;
        EXPECT_EQ(text(IDC_STATUS_SIGNAL_TEXT), c.signalText) << c.name;
        EXPECT_EQ(bar(IDC_STATUS_QUALITY_BAR).rangeMax, c.range) << c.name;
        EXPECT_EQ(bar(IDC_STATUS_QUALITY_BAR).position, c.qualityPos) << c.name;
        EXPECT_EQ(text(IDC_STATUS_QUALITY_TEXT), c.qualityText) << c.name;
        // The converted values are expected here, not the raw ones: for the first case quality 30
        // although the driver sent 10.
        const DeviceConfigRecord stored = pageRecord();
        EXPECT_EQ(stored.GetSignal(), c.signalStored) << c.name;
        EXPECT_EQ(stored.GetLinkQuality(), c.qualityStored) << c.name;
        EXPECT_EQ(text(IDC_STATUS_LINK), "Kovix Office : 00-11-22-33-44-55") << c.name;
        // An infrastructure link leaves the bar without a colour of its own; the ad-hoc test below
        // depends on that difference.
        EXPECT_EQ(barColor(IDC_STATUS_SIGNAL_BAR), "") << c.name;
    }
}

// An ad-hoc link has no access point to measure, so the signal 7 and quality 9 of the record must
// not show up anywhere. Position is compared with each bar's own maximum, which keeps the check
// independent of the scale.
TEST_F(StatusPageRun, AdHocLinkShowsFullGreyBarsWithoutValues) {
    openOn(11);
    showRecord(Record(LINK_CONNECTED, NETWORK_ADHOC, 7, 9));
    for (int id : {IDC_STATUS_SIGNAL_BAR, IDC_STATUS_QUALITY_BAR}) {
        EXPECT_EQ(bar(id).position, bar(id).rangeMax) << id;
        EXPECT_EQ(barColor(id), "128,128,128") << id;
    }
    EXPECT_EQ(text(IDC_STATUS_SIGNAL_TEXT), "N/A");
    EXPECT_EQ(text(IDC_STATUS_QUALITY_TEXT), "N/A");
    EXPECT_EQ(text(IDC_STATUS_LINK), "Kovix Office : 00-11-22-33-44-55");
    EXPECT_EQ(text(IDC_STATUS_MODE), "802.11 Ad-Hoc");
    // The grey stays with the window, even back in infrastructure mode.
    showRecord(Record(LINK_CONNECTED, NETWORK_INFRASTRUCTURE, 20, 10));
    EXPECT_EQ(barColor(IDC_STATUS_SIGNAL_BAR), "128,128,128");
    EXPECT_EQ(text(IDC_STATUS_SIGNAL_TEXT), "50 %");
}

// A record and the link text it must produce; the empty bars are the same for every case and so
// are not listed.
struct LinkCase {
    const char* name;
    DeviceConfigRecord record;
    const char* text;
};

// Most cases carry signal 30 and quality 5, which would fill the bars on a connected link.
// Positions of 0 and "N/A" therefore show that the link state decides, not the values in the
// record.
TEST_F(StatusPageRun, LinkStatesOtherThanConnectedEmptyTheBars) {
    DeviceConfigRecord refused = Record(LINK_MANAGEMENT_ERROR);
    // 42 has no text of its own, so the page falls back to the number in hexadecimal: 42 is 0x2A.
    refused.data()[DeviceConfigRecord::kManagementStatus] = 42;
    const LinkCase cases[] = {
        {"authenticating", Record(LINK_AUTHENTICATING, 1, 30, 5), "Authenticating..."},
        {"failed join", Record(LINK_JOIN_BSSID_FAILED, 1, 30, 5),
         "Failed to join 00-11-22-33-44-55 in Channel 6"},
        {"unknown state", Record(200, 1, 30, 5), ""},
        {"management error 42", refused, "Management Error (0x2A)"},
    };
    openOn(11);
    for (const auto& c : cases) {
        showRecord(c.record);
        EXPECT_EQ(text(IDC_STATUS_LINK), c.text) << c.name;
        EXPECT_EQ(bar(IDC_STATUS_SIGNAL_BAR).position, 0) << c.name;
        EXPECT_EQ(bar(IDC_STATUS_QUALITY_BAR).position, 0) << c.name;
        EXPECT_EQ(text(IDC_STATUS_SIGNAL_TEXT), "N/A") << c.name;
        EXPECT_EQ(text(IDC_STATUS_QUALITY_TEXT), "N/A") << c.name;
    }
}

// Takes the path through the simulated driver's own station state where the tests above answer a
// canned record, so it also checks that the driver puts the status code where the page looks for
// it.
TEST_F(StatusPageRun, SimulatedJoinRefusalShowsItsStatusText) {
    auto scenario = skyglass::simdriver::Scenario::builtIn();
    ASSERT_TRUE(start(skyglass::platform::WindowsVersion::Win2000, scenario));
    ui->advance(3 * kTick);
    ASSERT_TRUE(ui->trayDoubleClick());
    driver().forceStationState(kAdapter, LINK_MANAGEMENT_ERROR, 42);
    ui->advance(kTick);
    EXPECT_EQ(text(IDC_STATUS_LINK), "Management Error (0x2A)");
    driver().forceStationState(kAdapter, LINK_MANAGEMENT_ERROR, MGMT_AP_FULL);
    ui->advance(kTick);
    EXPECT_EQ(text(IDC_STATUS_LINK), "Association Denied. Maximum Capacity.");
    // Without a forced state the driver reports its real link again, and the page must follow with
    // the address of the scenario's network.
    driver().forceStationState(kAdapter, std::nullopt);
    ui->advance(kTick);
    EXPECT_EQ(text(IDC_STATUS_LINK), "Kovix Office : 00-90-4B-10-20-01") << "follows the link";
}

// Values without an entry in their table must give an empty field, not a neighbour's text or a
// leftover from the previous record. The same record is changed step by step, so each showRecord()
// starts from a page that showed something else.
TEST_F(StatusPageRun, FieldsOutsideTheirTablesAreEmpty) {
    openOn(11);
    DeviceConfigRecord r = Record(LINK_CONNECTED, NETWORK_INFRASTRUCTURE, 20, 10);
    showRecord(r);
    EXPECT_EQ(text(IDC_STATUS_CHANNEL), "6");
    EXPECT_EQ(text(IDC_STATUS_RATE), "11 Mbps");
    EXPECT_EQ(text(IDC_STATUS_MODE), "Infrastructure");
    EXPECT_EQ(text(IDC_STATUS_ENCRYPTION), "Disable");
    // The two values next to the valid channels 1 to 14, one on each side.
    for (BYTE channel : {0, 15}) {
        r.SetChannel(channel);
        showRecord(r);
        EXPECT_EQ(text(IDC_STATUS_CHANNEL), "") << int(channel);
    }
    // The channel is still 15 here; rate and mode are checked together because each has its own
    // field.
    r.SetRate(7);
    r.SetNetworkMode(2);
    showRecord(r);
    EXPECT_EQ(text(IDC_STATUS_RATE), "");
    EXPECT_EQ(text(IDC_STATUS_MODE), "") << "no name for a mode beyond 0 and 1";
    r.SetRate(RATE_AUTO);
    showRecord(r);
    EXPECT_EQ(text(IDC_STATUS_RATE), "Auto");
}

TEST_F(StatusPageRun, SsidLengthBeyondTheFieldReadsOnlyTheField) {
    openOn(11);
    DeviceConfigRecord r = Record(LINK_CONNECTED, NETWORK_INFRASTRUCTURE, 20, 10);
    // The name fills its field to the last byte and has no terminator, while the length byte
    // claims 200. A reader that trusted the length would run on into the bytes behind the field,
    // so exactly 32 letters must appear.
    std::memset(r.data() + DeviceConfigRecord::kSsid, 'A', kSsidMax);
    r.data()[DeviceConfigRecord::kSsidLength] = 200;
    showRecord(r);
    EXPECT_EQ(text(IDC_STATUS_LINK), std::string(32, 'A') + " : 00-11-22-33-44-55");
}

TEST_F(StatusPageRun, NineDigitCounterResetsTheDriversCounters) {
    openOn(11);
    // Lets the driver count some frames first; otherwise the "0" at the end could also mean that
    // nothing had been counted.
    ui->advance(5 * kTick);
    const std::string before = text(IDC_STATUS_SENT);
    EXPECT_NE(before, "0") << "the link has counted frames";
    StatisticsRecord big;
    // 100000000 is the smallest number with nine digits, the length at which the page resets the
    // counters. The received counter stays short, so one long counter is enough.
    big.SetCounter(StatisticsRecord::DATA_TX_OK, 100000000);
    big.SetCounter(StatisticsRecord::DATA_RX_OK, 12);
    Fault fault;
    fault.kind = Fault::Kind::kValue;
    fault.oid = OID_PRIV_STATISTICS;
    fault.bytes.assign(big.data(), big.data() + big.size());
    // The big record is answered once. The page's second read, after the reset, then reaches the
    // driver's real counters, which is why both fields end at "0".
    fault.remaining = 1;
    driver().addFault(kAdapter, fault);
    driver().clearLog();
    ui->advance(kTick);
    // The log is kept in a local copy because both searches below need iterators into the same
    // container.
    const auto log = driver().log();
    const auto reset = std::find_if(log.begin(), log.end(), [](const LogEntry& e) {
        return e.oid == OID_PRIV_RESET_STATISTICS;
    });
    ASSERT_NE(reset, log.end());
    // The search starts at the reset, so the read that brought the big record, which came before
    // it, cannot satisfy the check.
    EXPECT_TRUE(std::any_of(reset, log.end(), [](const LogEntry& e) {
        return e.oid == OID_PRIV_STATISTICS;
    })) << "read again after the reset";
    EXPECT_EQ(text(IDC_STATUS_SENT), "0");
    EXPECT_EQ(text(IDC_STATUS_RECEIVED), "0");
    EXPECT_TRUE(messages().empty());
}

// 99999999 is the largest number with eight digits, one below the value that triggers the reset
// above. Together the two tests fix the limit from both sides.
TEST_F(StatusPageRun, EightDigitCounterIsShownAsIs) {
    openOn(11);
    StatisticsRecord stats;
    stats.SetCounter(StatisticsRecord::DATA_TX_OK, 99999999);
    stats.SetCounter(StatisticsRecord::DATA_RX_OK, 12345678);
    Fault fault;
    fault.kind = Fault::Kind::kValue;
    fault.oid = OID_PRIV_STATISTICS;
    fault.bytes.assign(stats.data(), stats.data() + stats.size());
    driver().addFault(kAdapter, fault);
    driver().clearLog();
    ui->advance(kTick);
    EXPECT_EQ(text(IDC_STATUS_SENT), "99999999");
    EXPECT_EQ(text(IDC_STATUS_RECEIVED), "12345678");
    const auto log = driver().log();
    EXPECT_TRUE(std::none_of(log.begin(), log.end(),
                             [](const LogEntry& e) { return e.oid == OID_PRIV_RESET_STATISTICS; }));
}

// Counters are unsigned 32-bit numbers: from 2^31 on they are ten digits long, never
// negative, so they also reset the driver's counters. The driver here keeps answering the
// same record, so the values read after the reset are shown.
TEST_F(StatusPageRun, CountersFrom2To31OnShowUnsignedAndReset) {
    openOn(11);
    // 0x7FFFFFFF is the last value that would also fit a signed number, 0x80000000 the first that
    // would turn negative. In the third case only the received counter is long, so either counter
    // must be able to trigger the reset.
    const struct {
        DWORD sent, received;
        const char *sentText, *receivedText;
    } cases[] = {
        {0x7FFFFFFF, 0, "2147483647", "0"},
        {0x80000000, 7, "2147483648", "7"},
        {5, 0xFFFFFFFF, "5", "4294967295"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sentText);
        StatisticsRecord stats;
        stats.SetCounter(StatisticsRecord::DATA_TX_OK, c.sent);
        stats.SetCounter(StatisticsRecord::DATA_RX_OK, c.received);
        Fault fault;
        fault.kind = Fault::Kind::kValue;
        fault.oid = OID_PRIV_STATISTICS;
        fault.bytes.assign(stats.data(), stats.data() + stats.size());
        driver().clearFaults(kAdapter);
        driver().addFault(kAdapter, fault);
        // Empties the log for each case; a reset from the previous case would otherwise count for
        // this one.
        driver().clearLog();
        ui->advance(kTick);
        EXPECT_EQ(text(IDC_STATUS_SENT), c.sentText);
        EXPECT_EQ(text(IDC_STATUS_RECEIVED), c.receivedText);
        const auto log = driver().log();
        EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const LogEntry& e) {
            return e.oid == OID_PRIV_RESET_STATISTICS;
        })) << "ten digits reset the counters";
    }
    EXPECT_TRUE(messages().empty());
}

TEST_F(StatusPageRun, WepLevelThreeChangesNothingInThatRefresh) {
    openOn(11);
    showRecord(Record(LINK_CONNECTED, NETWORK_INFRASTRUCTURE, 20, 10));
    // All the fields of the dialog are taken before the refresh, so a change in any of them is
    // noticed, not just in the link text.
    const auto fields = ui->dialogFields();
    // This record differs from the one shown in link state, mode and signal. A page that wrote any
    // field before looking at the WEP reading would fail the comparison. The WEP fault comes
    // second because answer() clears the faults.
    answer(Record(LINK_AUTHENTICATING, NETWORK_ADHOC, 0, 0));
    addFault(OID_PRIV_WEP, Fault::Kind::kLevel);
    ui->advance(kTick);
    EXPECT_EQ(ui->dialogFields(), fields);
    EXPECT_EQ(text(IDC_STATUS_LINK), "Kovix Office : 00-11-22-33-44-55");
    EXPECT_TRUE(messages().empty()) << "silent on a later refresh";
}

TEST_F(StatusPageRun, UnreadableConfigurationClearsTheLinkFields) {
    openOn(11);
    showRecord(Record(LINK_CONNECTED, NETWORK_INFRASTRUCTURE, 20, 10));
    // Removes the canned record, so that the short reply is the one fault left for the
    // configuration request.
    driver().clearFaults(kAdapter);
    addFault(OID_PRIV_CONFIG, Fault::Kind::kShort);
    // The poll itself stops at a record it cannot read; Escape in the page refreshes.
    ASSERT_TRUE(ui->setFocus(ui->control(IDC_STATUS_CHANNEL)));
    ASSERT_TRUE(ui->key(VK_ESCAPE));
    // Escape pressed on a control of the page is handled by the page and must not close the main
    // dialog.
    EXPECT_TRUE(dialogOpen());
    // The texts become empty, not "N/A": that one stands for a link whose state is known but has
    // no values to show.
    EXPECT_EQ(text(IDC_STATUS_LINK), "");
    EXPECT_EQ(text(IDC_STATUS_SIGNAL_TEXT), "");
    EXPECT_EQ(text(IDC_STATUS_QUALITY_TEXT), "");
    EXPECT_EQ(bar(IDC_STATUS_SIGNAL_BAR).position, 0);
    EXPECT_EQ(text(IDC_STATUS_CHANNEL), "6") << "the other fields keep what they show";
    EXPECT_TRUE(messages().empty());
}

// The fault is added after the adapter was found and before the dialog opens, which is why
// openOn() cannot be used. The failure then falls on the page's first read, the one that is
// reported; the test above shows that a later one stays silent.
TEST_F(StatusPageRun, UnreadableConfigurationAtOpeningIsReported) {
    ASSERT_TRUE(start());
    ui->advance(3 * kTick);
    addFault(OID_PRIV_CONFIG, Fault::Kind::kFail);
    ASSERT_TRUE(ui->trayDoubleClick());
    EXPECT_EQ(messages(), std::vector<std::string>{"Failed to get configuration"});
    EXPECT_TRUE(dialogOpen());
    EXPECT_EQ(text(IDC_STATUS_LINK), "");
}

TEST_F(StatusPageRun, UnreadableStatisticsHideThePage) {
    openOn(11);
    HWND page = read([] { return g_statusPage.GetSafeHwnd(); });
    ASSERT_TRUE(ui->visible(page));
    DeviceConfigRecord r = Record(LINK_CONNECTED, NETWORK_INFRASTRUCTURE, 20, 10);
    r.SetChannel(11);
    // The order matters: answer() clears the faults, so the statistics failure has to follow it.
    answer(r);
    // Just one read fails. The following tick reads good statistics again, which makes the second
    // check prove that the page does not come back by itself.
    addFault(OID_PRIV_STATISTICS, Fault::Kind::kFail, 1);
    ui->advance(kTick);
    EXPECT_FALSE(ui->visible(page));
    EXPECT_EQ(text(IDC_STATUS_CHANNEL), "11") << "the configuration fields still follow";
    ui->advance(kTick);
    EXPECT_FALSE(ui->visible(page)) << "until the page is made again";
}

// Enter and Escape act on the page when the focus is on one of its controls: Enter asks for a
// counter reset, Escape for a refresh. Neither may reach the main dialog and close it.
TEST_F(StatusPageRun, EnterInThePageResetsTheCountersAndReportsARefusal) {
    openOn(11);
    ASSERT_TRUE(ui->setFocus(ui->control(IDC_STATUS_CHANNEL)));
    driver().clearLog();
    ASSERT_TRUE(ui->key(VK_RETURN));
    auto log = driver().log();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                            [](const LogEntry& e) { return e.oid == OID_PRIV_RESET_STATISTICS; }));
    EXPECT_TRUE(dialogOpen());
    addFault(OID_PRIV_RESET_STATISTICS, Fault::Kind::kFail, 1);
    ASSERT_TRUE(ui->setFocus(ui->control(IDC_STATUS_CHANNEL)));
    ASSERT_TRUE(ui->key(VK_RETURN));
    EXPECT_EQ(messages(), std::vector<std::string>{"Failed to reset statistics"});
    // Escape within the page refreshes it at once; the dialog stays.
    answer(Record(LINK_SCANNING));
    ASSERT_TRUE(ui->setFocus(ui->control(IDC_STATUS_CHANNEL)));
    ASSERT_TRUE(ui->key(VK_ESCAPE));
    // The clock was not advanced since the record was set, so this text comes from the refresh
    // that Escape asked for and not from a poll.
    EXPECT_EQ(text(IDC_STATUS_LINK), "Scanning...");
    EXPECT_TRUE(dialogOpen());
}

TEST_F(StatusPageRun, LabelsAndScalesComeFromTheLanguageFile) {
    // The language file has to exist before openOn() starts the monitor. Transmit Rate has no
    // entry on purpose, to see the default label beside the translated one.
    folder.writeFile("res/Wlan.ini",
                     "[Languages]\nLanguage-1=Deutsch\n[Deutsch]\nChannel=Kanal :\n"
                     "MaxRssi=0\nMaxLinkQuality=276\nInfrastructure=Infrastruktur\n"
                     "ErrorMessage_C80211_MGMT_SC_AuthAlgNotSupported=Schluessel pruefen\n");
    openOn(11);
    EXPECT_EQ(text(IDC_STATUS_CHANNEL_LABEL), "Kanal :");
    EXPECT_EQ(text(IDC_STATUS_RATE_LABEL), "Transmit Rate :");
    EXPECT_EQ(text(IDC_STATUS_SENT_LABEL), "Data Transmitted :   ") << "kept from the template";
    EXPECT_EQ(bar(IDC_STATUS_SIGNAL_BAR).rangeMax, 1) << "a scale of 0 is held at 1";
    EXPECT_EQ(bar(IDC_STATUS_QUALITY_BAR).rangeMax, 20) << "276 kept in 8 bits";
    // With the scales of this file signal 20 is held at 1 of 1, which is 100 %. Quality 5 becomes
    // 20 - 5 = 15, and 15 * 100 / 20 is 75 %.
    showRecord(Record(LINK_CONNECTED, NETWORK_INFRASTRUCTURE, 20, 5));
    EXPECT_EQ(text(IDC_STATUS_SIGNAL_TEXT), "100 %");
    EXPECT_EQ(text(IDC_STATUS_QUALITY_TEXT), "75 %");
    EXPECT_EQ(text(IDC_STATUS_MODE), "Infrastruktur");
    DeviceConfigRecord refused = Record(LINK_MANAGEMENT_ERROR);
    refused.data()[DeviceConfigRecord::kManagementStatus] = MGMT_AUTH_ALGORITHM_UNSUPPORTED;
    showRecord(refused);
    EXPECT_EQ(text(IDC_STATUS_LINK), "Schluessel pruefen") << "the key with its trailing blank";
}

TEST_F(StatusPageRun, LogoIsLoadedWhenThePageOpens) {
    openOn(11);
    EXPECT_TRUE(read([] { return g_statusLogo.IsSurfaceReady(); }));
    const SIZE size = read([] { return g_statusLogo.GetPictureSize(); });
    EXPECT_GT(size.cx, 0);
    EXPECT_GT(size.cy, 0);
}

// ---- The texts and scales alone ----

TEST(StatusPageTexts, EveryLinkState) {
    // FormatLinkState() needs no monitor, so the numbers are tested directly. State 5 is missing
    // from the table; the connected state is checked on its own below, because it returns TRUE and
    // gives the name and address. State 13 takes address and channel from the record.
    const std::pair<BYTE, const char*> cases[] = {
        {0, "Initializing..."},
        {1, "Scanning..."},
        {2, "Joining..."},
        {3, "Authenticating..."},
        {4, "Associating..."},
        {6, "Out Of Range..."},
        {7, "Disassociating..."},
        {8, "Diauthenticating..."},
        {9, "Reassociating..."},
        {10, "Joinning specific BSSID..."},
        {11, "Changing Configuration..."},
        {12, "Upgrading Firmware..."},
        {13, "Failed to join 00-11-22-33-44-55 in Channel 6"},
        {14, "Resetting..."},
        {15, "Resetting..."},
        {16, ""},
        {240, ""},
        {255, ""},
    };
    for (const auto& [state, expected] : cases) {
        // The text starts filled, so an empty result for states such as 16 or 255 shows that the
        // function clears what was there.
        CString text = "stale";
        EXPECT_FALSE(CStatusPage::FormatLinkState(text, Record(state))) << int(state);
        EXPECT_EQ(std::string(text), expected) << int(state);
    }
    CString text;
    EXPECT_TRUE(CStatusPage::FormatLinkState(text, Record(LINK_CONNECTED)));
    EXPECT_EQ(std::string(text), "Kovix Office : 00-11-22-33-44-55");
}

TEST(StatusPageTexts, EveryManagementStatus) {
    // Codes with a text of their own come first; 0, 42 and 0xDEADBEEF have none and show the
    // number in capital hexadecimal digits without leading zeros.
    const std::pair<DWORD, const char*> cases[] = {
        {1, "Association Denied. Unspecified Error."},
        {10, "Association Denied. Check Capabilities."},
        {11, "Re-Association Denied."},
        {12, "Association Denied."},
        {13, "Authentication Error. Check Encryption Settings"},
        {14, "Authentication Error. Lost Sequence."},
        {15, "Authentication Error. Check Encryption Settings"},
        {16, "Authentication Error. Timeout."},
        {17, "Association Denied. Maximum Capacity."},
        {18, "Association Denied. Check Supported Rates."},
        {160, "Enable Encryption to join this BSS"},
        {161, "Disable Encryption to join this BSS"},
        {0, "Management Error (0x0)"},
        {42, "Management Error (0x2A)"},
        {0xDEADBEEF, "Management Error (0xDEADBEEF)"},
    };
    for (const auto& [code, expected] : cases) {
        DeviceConfigRecord r = Record(LINK_MANAGEMENT_ERROR);
        // The status is a 32-bit number at bytes 51 to 54, lowest byte first: 0xDEADBEEF is stored
        // as EF BE AD DE. That case would fail if fewer than four bytes were read.
        r.data()[51] = static_cast<BYTE>(code);
        r.data()[52] = static_cast<BYTE>(code >> 8);
        r.data()[53] = static_cast<BYTE>(code >> 16);
        r.data()[54] = static_cast<BYTE>(code >> 24);
        CString text;
        EXPECT_FALSE(CStatusPage::FormatLinkState(text, r));
        EXPECT_EQ(std::string(text), expected) << code;
    }
}

// The number is cut to its low 8 bits first and a result of 0 then becomes 1, because percentages
// are divided by the scale. So 296 gives 296 - 256 = 40, 256 gives 0 and then 1, and -1 gives 255.
// Text without a leading number counts as 0, while "12x" is read up to the letter.
TEST(StatusPageTexts, ScalesAreKeptInEightBitsAndNeverZero) {
    const std::pair<const char*, BYTE> cases[] = {
        {"40", 40}, {"100", 100}, {"296", 40}, {"255", 255}, {"0", 1},
        {"256", 1}, {"", 1},      {"abc", 1},  {"-1", 255},  {"12x", 12},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(ScaleFromText(text), expected) << text;
}

}  // namespace
