// Site survey: started by its command, filling the list over a few seconds, cancellable;
// select BSS joins an entry of the last list.

#include "tests/simdriver/driver_fixture.h"
#include "w32n/status.h"

namespace skyglass::simdriver::testing {
namespace {

// A list entry is 46 bytes: channel at 0, SSID text from 1, SSID length at 33, BSSID at 34 to 39,
// raw signal at 40, BSS type at 45. Entry 3 therefore starts at byte 138. The text is cut by its
// length byte, not by a terminator. Callers check the list's size or entry count first, because
// nothing here bounds the index.
std::string ssidOf(const Answer& list, std::size_t entry) {
    const std::uint8_t* e = list.data.data() + entry * 46;
    return std::string(e + 1, e + 1 + e[33]);
}

TEST_F(DriverTest, SurveyFillsTheListChannelByChannel) {
    HANDLE h = openAdapter();
    EXPECT_EQ(query(h, oid::kSurveyState, 1).data[0], 0) << "no survey yet";
    ASSERT_EQ(query(h, oid::kSurveyStart, 0).status, 0u);
    std::vector<DWORD> counts;
    std::vector<std::uint8_t> states;
    // The reads fall at 0, 500, 1000 and so on up to 3500 ms. Channels 1, 3, 6 and 11 are due at
    // 200, 600, 1200 and 2200 ms, so the read at 1000 finds two entries and the one at 2500 finds
    // all four. The state still reads 1 at 2500 and turns to 2 by 3000, so a full list comes
    // before the end of the survey.
    for (int i = 0; i < 8; ++i) {
        counts.push_back(query(h, oid::kBssList, 552).bytes / 46);
        states.push_back(query(h, oid::kSurveyState, 1).data[0]);
        advance(500);
    }
    // Channels 1, 3, 6 and 11 are heard 200 ms per channel number after the start.
    EXPECT_EQ(counts, (std::vector<DWORD>{0, 1, 2, 3, 3, 4, 4, 4}));
    EXPECT_EQ(states, (std::vector<std::uint8_t>{1, 1, 1, 1, 1, 1, 2, 2}));

    Answer list = query(h, oid::kBssList, 552);
    ASSERT_EQ(list.bytes, 4u * 46);
    EXPECT_EQ(ssidOf(list, 0), "Kovix Guest");
    EXPECT_EQ(ssidOf(list, 3), "Harbour Lab");
    const std::uint8_t* lab = list.data.data() + 3 * 46;
    EXPECT_EQ(lab[0], 11);
    EXPECT_EQ(lab[41], 1) << "encryption in use";
    EXPECT_EQ(lab[45], 2) << "infrastructure";
    EXPECT_EQ(list.data[1 * 46 + 45], 1) << "Workshop is ad hoc";
    EXPECT_LE(lab[40], 40);
}

TEST_F(DriverTest, CancelStopsTheSurveyAndKeepsWhatWasFound) {
    HANDLE h = openAdapter();
    query(h, oid::kSurveyStart, 0);
    // At 700 ms channels 1 and 3 have been heard (200 and 600 ms) and channel 6 is not due until
    // 1200, so the cancel falls between two finds.
    advance(700);
    ASSERT_EQ(query(h, oid::kSurveyCancel, 0).status, 0u);
    EXPECT_NE(query(h, oid::kSurveyState, 1).data[0], 1);
    // An uncancelled survey is over by 3000 ms. Waiting well past that shows that no later channel
    // is added and that the state does not turn to finished by itself.
    advance(5000);
    EXPECT_EQ(query(h, oid::kBssList, 552).bytes, 2u * 46);
    EXPECT_NE(query(h, oid::kSurveyState, 1).data[0], 2);
}

TEST_F(DriverTest, SelectBssJoinsThatEntry) {
    HANDLE h = openAdapter();
    query(h, oid::kSurveyStart, 0);
    advance(kSurveyMs);
    Answer list = query(h, oid::kBssList, 552);
    ASSERT_EQ(ssidOf(list, 1), "Workshop");
    // The entry index goes in as four bytes, low byte first, and counts from 0.
    ASSERT_EQ(set(h, oid::kSelectBss, {1, 0, 0, 0}).status, 0u);
    // The adapter needs the configuration change time before the join shows in its station state;
    // the link itself comes up during the longer wait below.
    advance(kConfigChangeMs);
    EXPECT_EQ(query(h, oid::kStationState, 1).data[0], 10) << "joining a specific BSSID";
    advance(5000);
    Answer c = query(h, oid::kConfig, kConfigRecordSize);
    EXPECT_EQ(c.data[kConfigLinkStateOffset], LINK_CONNECTED);
    EXPECT_EQ(c.data[0], 0) << "ad hoc, as the entry";
    EXPECT_EQ(c.data[1], 3);
    EXPECT_EQ(std::string(c.data.begin() + 2, c.data.begin() + 2 + c.data[34]), "Workshop");

    // The four entries have indexes 0 to 3, so 4 is the first one refused.
    EXPECT_EQ(set(h, oid::kSelectBss, {4, 0, 0, 0}).status, w32n::kInvalidParameter)
        << "past the last entry";
    // A set buffer that is too short is answered with the length wanted, four bytes for the index.
    EXPECT_EQ(set(h, oid::kSelectBss, {0, 0}).needed, 4u);
}

// In the configuration record the SSID text starts at byte 2 and its length is at 34, each one
// byte later than in a survey entry.
std::string joinedSsid(const Answer& config) {
    return std::string(config.data.begin() + 2, config.data.begin() + 2 + config.data[34]);
}

TEST_F(DriverTest, SelectBssJoinsTheRowTheProgramWasShown) {
    // The program was shown a list that is not the driver's own (a faked reply): its row 0
    // is "Kovix Office", while the driver's row 0 would be "Kovix Guest".
    HANDLE h = openAdapter();
    query(h, oid::kSurveyStart, 0);
    advance(kSurveyMs);
    // The row is built to the driver's own 46-byte layout, since select reads channel, SSID, BSSID
    // and type back out of it. Bytes not set below stay 0, which includes the encryption byte at
    // 41.
    std::vector<std::uint8_t> row(46, 0);
    row[0] = 6;
    const std::string office = "Kovix Office";
    std::copy(office.begin(), office.end(), row.begin() + 1);
    row[33] = static_cast<std::uint8_t>(office.size());
    const Mac officeBssid{0x00, 0x90, 0x4B, 0x10, 0x20, 0x01};
    std::copy(officeBssid.begin(), officeBssid.end(), row.begin() + 34);
    row[40] = 30;
    row[45] = 2;
    Fault fake;
    fake.kind = Fault::Kind::kValue;
    fake.oid = oid::kBssList;
    fake.bytes = row;
    fake.remaining = 1;
    ASSERT_TRUE(driver().addFault(0, fake));
    // One row of 46 bytes proves that the fake reply arrived; the driver's own list would have had
    // four rows, 184 bytes.
    ASSERT_EQ(query(h, oid::kBssList, 552).bytes, 46u);

    ASSERT_EQ(set(h, oid::kSelectBss, {0, 0, 0, 0}).status, 0u);
    // Index 1 is valid in the driver's own list, so the refusal shows that the bound also comes
    // from the list that was shown. The refused select must not disturb the join already started
    // for row 0, which the checks below rely on.
    EXPECT_EQ(set(h, oid::kSelectBss, {1, 0, 0, 0}).status, w32n::kInvalidParameter)
        << "the list shown has one row";
    advance(5000);
    Answer c = query(h, oid::kConfig, 55);
    EXPECT_EQ(c.data[48], 5);
    EXPECT_EQ(joinedSsid(c), office);
    // The joined BSSID sits at bytes 42 to 47 of the configuration record.
    EXPECT_TRUE(std::equal(officeBssid.begin(), officeBssid.end(), c.data.begin() + 42));
}

TEST_F(DriverTest, SelectBssAfterANewSurveyWithNoListReadTakesTheListAsItReadsNow) {
    HANDLE h = openAdapter();
    query(h, oid::kSurveyStart, 0);
    advance(700);
    ASSERT_EQ(query(h, oid::kBssList, 552).bytes, 2u * 46) << "Guest and Workshop so far";
    // Starting again puts aside the list read above. Were it still used, index 1 would pick
    // Workshop from it and the first select below would succeed.
    query(h, oid::kSurveyStart, 0);
    advance(300);  // the new survey has heard channel 1 only
    EXPECT_EQ(set(h, oid::kSelectBss, {1, 0, 0, 0}).status, w32n::kInvalidParameter);
    ASSERT_EQ(set(h, oid::kSelectBss, {0, 0, 0, 0}).status, 0u);
    advance(5000);
    EXPECT_EQ(joinedSsid(query(h, oid::kConfig, 55)), "Kovix Guest");
}

// Networks whose survey entries carry what some drivers report: a raw signal of 0 and a
// BSS type that is neither ad hoc nor infrastructure.
class OddSurveyEntries : public DriverTest {
    // Quiet gives a raw signal of 0 but no type, and Bridge gives type 3 but no raw signal, so
    // each entry shows one given value and one default. The adapter starts in ad hoc mode, which
    // the join test needs in order to see that the mode is kept.
    Scenario scenario() override {
        Scenario s;
        std::string error;
        EXPECT_TRUE(parseScenario(
            "network ssid=Quiet bssid=00:90:4B:10:30:01 channel=2 signal=40 rawsignal=0\n"
            "network ssid=Bridge bssid=00:90:4B:10:30:02 channel=4 signal=60 bsstype=3\n"
            "adapter index=0 name=\"Kovix 11Mbps Wireless LAN\" radio=2 ssid=Quiet mode=adhoc\n",
            &s, &error))
            << error;
        return s;
    }
};

TEST_F(OddSurveyEntries, TheListCarriesTheScenariosBytesAndAJoinKeepsTheModeForAnOddType) {
    HANDLE h = openAdapter();
    query(h, oid::kSurveyStart, 0);
    advance(kSurveyMs);
    Answer list = query(h, oid::kBssList, 552);
    ASSERT_EQ(list.bytes, 2u * 46);
    EXPECT_EQ(ssidOf(list, 0), "Quiet");
    // The given raw 0 wins over signal=40; it is not taken as a missing value. Bridge, which gives
    // none, gets a nonzero byte from the driver.
    EXPECT_EQ(list.data[40], 0) << "raw signal as the scenario says";
    EXPECT_EQ(list.data[45], 2);
    EXPECT_EQ(ssidOf(list, 1), "Bridge");
    EXPECT_GT(list.data[46 + 40], 0);
    EXPECT_EQ(list.data[46 + 45], 3);

    // Bridge is the second entry because the list fills in channel order, 2 before 4.
    ASSERT_EQ(set(h, oid::kSelectBss, {1, 0, 0, 0}).status, 0u);
    advance(5000);
    Answer c = query(h, oid::kConfig, 55);
    EXPECT_EQ(joinedSsid(c), "Bridge");
    EXPECT_EQ(c.data[0], 0) << "type 3 says nothing of the mode: the adapter's stays";
    EXPECT_EQ(c.data[1], 4);
}

TEST(SurveyScenarioFields, OutOfRangeValuesAreRefusedWithTheirLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The two values lie just outside either end of the range, 256 above 255 and -1 below 0.
    const Case cases[] = {
        {"network bssid=00:00:00:00:00:01 rawsignal=256",
         "line 1: 'rawsignal' must be a number from 0 to 255, not '256'"},
        {"network bssid=00:00:00:00:00:01 bsstype=-1",
         "line 1: 'bsstype' must be a number from 0 to 255, not '-1'"},
    };
    for (const Case& c : cases) {
        Scenario s;
        std::string error;
        EXPECT_FALSE(parseScenario(c.text, &s, &error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
    Scenario s;
    std::string error;
    // Zero is inside the range and may be written in hexadecimal.
    ASSERT_TRUE(parseScenario("network bssid=00:00:00:00:00:01 rawsignal=0x00 bsstype=0", &s,
                              &error))
        << error;
    EXPECT_EQ(s.networks.at(0).surveySignal, 0);
    EXPECT_EQ(s.networks.at(0).bssType, 0);
}

class CrowdedAir : public DriverTest {
    Scenario scenario() override {
        Scenario s = Scenario::builtIn();
        s.networks.clear();
        // Channels run from 1 to 13 and then start again, so networks 13 and 14 are on 1 and 2.
        // Leaving out the two on channels 12 and 13 gives 13 that may be listed, one more than the
        // list holds, so both the channel rule and the limit have something to drop.
        for (int i = 0; i < 15; ++i) {
            NetworkSetup n;
            n.ssid = "net" + std::to_string(i);
            n.bssid = Mac{0, 0, 0, 0, 0, static_cast<std::uint8_t>(i)};
            n.channel = static_cast<std::uint8_t>(1 + i % 13);  // 12 and 13 are outside FCC
            n.signal = 10 + i;
            s.networks.push_back(n);
        }
        return s;
    }
};

TEST_F(CrowdedAir, AtMostTwelveEntriesOnTheDomainsChannels) {
    HANDLE h = openAdapter();
    query(h, oid::kSurveyStart, 0);
    advance(kSurveyMs);
    Answer list = query(h, oid::kBssList, 552);
    // Twelve entries of 46 bytes are 552, exactly the buffer that the list queries in these tests
    // pass.
    EXPECT_EQ(list.bytes, 12u * 46);
    for (std::size_t e = 0; e < 12; ++e) EXPECT_LE(list.data[e * 46], 11) << "FCC channels only";
}

}  // namespace
}  // namespace skyglass::simdriver::testing
