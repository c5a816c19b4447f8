// Site survey: started by its command, filling the list over a few seconds, cancellable;
// select BSS joins an entry of the last list.

#include "tests/simdriver/driver_fixture.h"
#include "w32n/status.h"

namespace skyglass::simdriver::testing {
namespace {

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
    advance(700);
    ASSERT_EQ(query(h, oid::kSurveyCancel, 0).status, 0u);
    EXPECT_NE(query(h, oid::kSurveyState, 1).data[0], 1);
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
    ASSERT_EQ(set(h, oid::kSelectBss, {1, 0, 0, 0}).status, 0u);
    advance(kConfigChangeMs);
    EXPECT_EQ(query(h, oid::kStationState, 1).data[0], 10) << "joining a specific BSSID";
    advance(5000);
    Answer c = query(h, oid::kConfig, kConfigRecordSize);
    EXPECT_EQ(c.data[kConfigLinkStateOffset], LINK_CONNECTED);
    EXPECT_EQ(c.data[0], 0) << "ad hoc, as the entry";
    EXPECT_EQ(c.data[1], 3);
    EXPECT_EQ(std::string(c.data.begin() + 2, c.data.begin() + 2 + c.data[34]), "Workshop");

    EXPECT_EQ(set(h, oid::kSelectBss, {4, 0, 0, 0}).status, w32n::kInvalidParameter)
        << "past the last entry";
    EXPECT_EQ(set(h, oid::kSelectBss, {0, 0}).needed, 4u);
}

class CrowdedAir : public DriverTest {
    Scenario scenario() override {
        Scenario s = Scenario::builtIn();
        s.networks.clear();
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
    EXPECT_EQ(list.bytes, 12u * 46);
    for (std::size_t e = 0; e < 12; ++e) EXPECT_LE(list.data[e * 46], 11) << "FCC channels only";
}

}  // namespace
}  // namespace skyglass::simdriver::testing
