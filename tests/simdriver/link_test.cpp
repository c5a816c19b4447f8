// The link: configuration change, scan, join, authentication, association and their
// failures; signal and quality scales; out of range; frame counters.

#include <set>

#include "tests/simdriver/driver_fixture.h"
#include "w32n/status.h"

namespace skyglass::simdriver::testing {
namespace {

std::uint8_t stateOf(const Answer& config) {
    return config.data[kConfigLinkStateOffset];
}
// The status is little-endian in bytes 51 to 54: 161, 0, 0, 0 gives 161. The top byte is widened
// to unsigned before the shift so that its high bit cannot land in the sign of an int.
std::uint32_t mgmtStatusOf(const Answer& c) {
    return c.data[51] | c.data[52] << 8 | c.data[53] << 16 |
           static_cast<std::uint32_t>(c.data[54]) << 24;
}

// Changes the mode, name and name length in a copy of a config record and keeps the rest. The
// 32-byte name field is zeroed first so that no tail of a longer old name remains: Harbour Lab
// fills bytes 2 to 12 and puts 11 in byte 34. The name must not exceed 32 bytes, or it would run
// over the length byte. Mode 1 joins an access point, mode 0 is ad hoc.
std::vector<std::uint8_t> withSsid(std::vector<std::uint8_t> config, const std::string& ssid,
                                   std::uint8_t mode = 1) {
    config[0] = mode;
    std::fill(config.begin() + 2, config.begin() + 34, 0);
    std::copy(ssid.begin(), ssid.end(), config.begin() + 2);
    config[34] = static_cast<std::uint8_t>(ssid.size());
    return config;
}

// Sample i is taken at i times 500 ms, so the link leaves state 1 by 2500 ms, passes through 2, 3
// and 4 and is connected at 4000 ms. The waits of 4000 ms and more in the other tests rest on this
// timetable.
TEST_F(DriverTest, ConfiguredNetworkIsJoinedStepByStep) {
    HANDLE h = openAdapter();
    std::vector<std::uint8_t> seen;
    for (int i = 0; i < 12; ++i) {
        seen.push_back(query(h, oid::kStationState, 1).data[0]);
        advance(500);
    }
    EXPECT_EQ(seen, (std::vector<std::uint8_t>{11, 1, 1, 1, 1, 2, 3, 4, 5, 5, 5, 5}));
    Answer c = query(h, oid::kConfig, kConfigRecordSize);
    EXPECT_EQ(stateOf(c), 5);
    EXPECT_EQ(c.data[1], 6) << "the access point's channel";
    // Bytes 42 to 47 hold the BSSID of the network that was joined.
    EXPECT_EQ(std::vector<std::uint8_t>(c.data.begin() + 42, c.data.begin() + 48),
              (std::vector<std::uint8_t>{0x00, 0x90, 0x4B, 0x10, 0x20, 0x01}));
    EXPECT_EQ(std::string(c.data.begin() + 2, c.data.begin() + 2 + c.data[34]), "Kovix Office");
    // Radio type 1 reads on the 40 scale; quality counts down from full scale.
    EXPECT_GE(c.data[49], 1);
    EXPECT_LE(c.data[49], 40);
    EXPECT_LE(c.data[50], 40);
    EXPECT_LT(c.data[50], 20) << "a good link has a low raw quality on this radio";
}

// The level and key to set, the name to join, and the link state and management status the attempt
// must end with.
struct JoinCase {
    const char* name;
    std::string ssid;
    std::uint8_t level;
    std::vector<std::uint8_t> key;
    std::uint8_t state;
    std::uint32_t mgmtStatus;
};

class JoinOutcome : public DriverTest, public ::testing::WithParamInterface<JoinCase> {};

// The WEP record is set before the config, so the key is in place when the new name starts a join.
// Both records are read first and changed in part, which keeps the fields the case is not about.
// The station state and the state in the config record must agree at the end.
TEST_P(JoinOutcome, EndsAsTheEncryptionSettingsDecide) {
    const JoinCase& jc = GetParam();
    HANDLE h = openAdapter();
    Answer wep = query(h, oid::kWep, 57);
    wep.data[4] = jc.level;
    // The key starts right after the level byte. An empty key copies nothing and leaves the bytes
    // as they were read.
    std::copy(jc.key.begin(), jc.key.end(), wep.data.begin() + 5);
    ASSERT_EQ(set(h, oid::kWep, wep.data).status, 0u);
    ASSERT_EQ(
        set(h, oid::kConfig, withSsid(query(h, oid::kConfig, kConfigRecordSize).data, jc.ssid))
            .status,
        0u);
    advance(6000);
    Answer c = query(h, oid::kConfig, kConfigRecordSize);
    EXPECT_EQ(stateOf(c), jc.state) << jc.name;
    EXPECT_EQ(mgmtStatusOf(c), jc.mgmtStatus) << jc.name;
    EXPECT_EQ(query(h, oid::kStationState, 1).data[0], jc.state);
}

// State 241 alone does not say why a join failed; the status does: 161 for a key on an open
// network, 160 for no key on a WEP network, 15 for a wrong key. A name that is not found ends in
// 13 with status 0, since no access point ever answered.
INSTANTIATE_TEST_SUITE_P(
    Wep, JoinOutcome,
    ::testing::Values(
        JoinCase{"open network, no key", "Kovix Office", 0, {}, 5, 0},
        JoinCase{"open network, key set", "Kovix Office", 1, {1, 2, 3, 4, 5}, 241, 161},
        JoinCase{"WEP network, no key", "Harbour Lab", 0, {}, 241, 160},
        JoinCase{"WEP network, wrong key", "Harbour Lab", 1, {1, 2, 3, 4, 5}, 241, 15},
        JoinCase{"WEP network, right key", "Harbour Lab", 1, {0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, 5, 0},
        JoinCase{"no such network", "Nowhere", 0, {}, 13, 0}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// A successful join reports the access point's channel, 6 for the built-in network. With nothing
// found there is no such channel, so the record must still show the 9 that was set.
TEST_F(DriverTest, FailedJoinNamesTheConfiguredChannel) {
    HANDLE h = openAdapter();
    auto config = withSsid(query(h, oid::kConfig, kConfigRecordSize).data, "Nowhere");
    config[1] = 9;
    ASSERT_EQ(set(h, oid::kConfig, config).status, 0u);
    advance(4000);
    Answer c = query(h, oid::kConfig, kConfigRecordSize);
    EXPECT_EQ(stateOf(c), 13);
    EXPECT_EQ(c.data[1], 9);
}

// A missing name ends in state 13 in mode 1, but in ad hoc mode the adapter becomes the first
// station and counts as connected, on the channel it was given.
TEST_F(DriverTest, AdHocWithNoOneToJoinStartsItsOwnNetwork) {
    HANDLE h = openAdapter();
    auto config = withSsid(query(h, oid::kConfig, kConfigRecordSize).data, "Garage", 0);
    config[1] = 4;
    ASSERT_EQ(set(h, oid::kConfig, config).status, 0u);
    advance(4000);
    Answer c = query(h, oid::kConfig, kConfigRecordSize);
    EXPECT_EQ(stateOf(c), 5);
    EXPECT_EQ(c.data[0], 0);
    EXPECT_EQ(c.data[1], 4);
    EXPECT_EQ(c.data[42], 0x02) << "a locally administered BSSID";
}

// Each try changes one byte of a record known to be good, so the refusal can come from nothing
// else. Channels 0 and 15 lie on either side of the valid range, and a name length of 33 is one
// more than the field holds.
TEST_F(DriverTest, BadConfigurationIsRefusedAndChangesNothing) {
    HANDLE h = openAdapter();
    advance(5000);
    auto good = query(h, oid::kConfig, kConfigRecordSize).data;
    for (auto [at, value] : std::vector<std::pair<int, std::uint8_t>>{
             {0, 2}, {1, 0}, {1, 15}, {34, 33}, {35, 5}, {37, 2}}) {
        auto bad = good;
        bad[static_cast<std::size_t>(at)] = value;
        EXPECT_EQ(set(h, oid::kConfig, bad).status, w32n::kInvalidParameter) << "byte " << at;
    }
    // The threshold is little-endian in bytes 38 and 39, so both have to be written: 255 and 0
    // make 255.
    auto lowFrag = good;
    lowFrag[38] = 255;  // 255: below the least fragmentation threshold, 256
    lowFrag[39] = 0;
    EXPECT_EQ(set(h, oid::kConfig, lowFrag).status, w32n::kInvalidParameter);
    EXPECT_EQ(stateOf(query(h, oid::kConfig, kConfigRecordSize)), 5) << "still connected";
}

// A network that disappears at 20000 ms and returns at 30000 ms. The adapter is set up with its
// name, so it joins without any config request.
class FadingNetwork : public DriverTest {
    Scenario scenario() override {
        Scenario s;
        NetworkSetup n;
        n.ssid = "Pier";
        n.bssid = Mac{0, 1, 2, 3, 4, 5};
        n.channel = 2;
        n.fadeAtMs = 20000;
        n.backAtMs = 30000;
        s.networks.push_back(n);
        AdapterSetup a = AdapterSetup::make(0, "Kovix 11Mbps Wireless LAN", 12);
        a.params.ssid = "Pier";
        s.adapters.push_back(a);
        return s;
    }
};

// The three looks come after 5000, 21000 and 31000 ms: before the gap, inside it and after it. The
// link has to recover by itself, because the test sets nothing in between.
TEST_F(FadingNetwork, GoesOutOfRangeAndComesBack) {
    HANDLE h = openAdapter();
    advance(5000);
    Answer c = query(h, oid::kConfig, kConfigRecordSize);
    EXPECT_EQ(stateOf(c), 5);
    // Radio type 12 reads on the 100 scale, quality as is.
    EXPECT_GT(c.data[49], 40);
    EXPECT_GT(c.data[50], 60);
    advance(16000);
    c = query(h, oid::kConfig, kConfigRecordSize);
    EXPECT_EQ(stateOf(c), 6);
    EXPECT_EQ(c.data[49], 0);
    advance(10000);
    EXPECT_EQ(stateOf(query(h, oid::kConfig, kConfigRecordSize)), 5);
}

// The network can be found but turns every station away with status 17.
class RefusingNetwork : public DriverTest {
    Scenario scenario() override {
        Scenario s;
        NetworkSetup n;
        n.ssid = "Full House";
        n.bssid = Mac{0, 0x11, 0x22, 0x33, 0x44, 0x55};
        n.refuseStatus = 17;  // the access point is full
        s.networks.push_back(n);
        AdapterSetup a = AdapterSetup::make(0, "Kovix 11Mbps Wireless LAN", 11);
        a.params.ssid = "Full House";
        s.adapters.push_back(a);
        return s;
    }
};

// The second wait is a full join time again, so an attempt made with the key has also ended before
// the status is read.
TEST_F(RefusingNetwork, EveryJoinEndsWithItsStatus) {
    HANDLE h = openAdapter();
    advance(6000);
    Answer c = query(h, oid::kConfig, 55);
    EXPECT_EQ(stateOf(c), 241);
    EXPECT_EQ(mgmtStatusOf(c), 17u);
    // A key set does not change the refusal.
    Answer wep = query(h, oid::kWep, 57);
    wep.data[4] = 1;
    ASSERT_EQ(set(h, oid::kWep, wep.data).status, 0u);
    advance(6000);
    EXPECT_EQ(mgmtStatusOf(query(h, oid::kConfig, 55)), 17u);
}

// Forcing only covers the link's answers. Without a status of its own, a forced 241 shows the
// link's status, and when the forcing ends the link is connected at once, as it never left the
// network.
TEST_F(DriverTest, ForcedManagementErrorReadsTheChosenStatus) {
    HANDLE h = openAdapter();
    advance(6000);
    ASSERT_TRUE(driver().forceStationState(0, 241, 42));
    Answer c = query(h, oid::kConfig, 55);
    EXPECT_EQ(stateOf(c), 241);
    EXPECT_EQ(mgmtStatusOf(c), 42u);
    ASSERT_TRUE(driver().forceStationState(0, 241));
    EXPECT_EQ(mgmtStatusOf(query(h, oid::kConfig, 55)), 0u) << "the link's own: it joined";
    ASSERT_TRUE(driver().forceStationState(0, std::nullopt));
    EXPECT_EQ(stateOf(query(h, oid::kConfig, 55)), 5);
}

// Thirty readings a second apart must stay within 1 to 40 and yet not all be equal. The lower
// bound matters because 0 is what an out of range link reports.
TEST_F(DriverTest, SignalDriftsButStaysOnTheScale) {
    HANDLE h = openAdapter();
    advance(5000);
    std::set<int> values;
    for (int i = 0; i < 30; ++i) {
        Answer c = query(h, oid::kConfig, kConfigRecordSize);
        ASSERT_EQ(stateOf(c), 5);
        ASSERT_GE(c.data[49], 1);
        ASSERT_LE(c.data[49], 40);
        values.insert(c.data[49]);
        advance(1000);
    }
    EXPECT_GT(values.size(), 1u) << "the signal drifts";
    driver().setSignal(0, 0);
    EXPECT_EQ(stateOf(query(h, oid::kConfig, kConfigRecordSize)), 6) << "no signal: out of range";
    // The signal is set on a scale of 100 whatever the radio's own scale: 20 of 100 is 8 of 40,
    // and the limit of 10 leaves room for drift.
    driver().setSignal(0, 20);
    Answer weak = query(h, oid::kConfig, kConfigRecordSize);
    EXPECT_EQ(stateOf(weak), 5);
    EXPECT_LE(weak.data[49], 10);
}

// The two counters read here are little-endian, at offsets 0 and 16. Of the 14 seconds, about ten
// are spent connected, as the join takes four. The reset is a query without a buffer, and the
// clock stands still after it, so both counters must read exactly 0.
TEST_F(DriverTest, FrameCountersAdvanceWhileConnectedAndReset) {
    HANDLE h = openAdapter();
    auto counter = [](const Answer& s, int at) {
        return s.data[at] | s.data[at + 1] << 8 | s.data[at + 2] << 16 | s.data[at + 3] << 24;
    };
    Answer before = query(h, oid::kStatistics, 48);
    EXPECT_EQ(counter(before, 0), 0) << "nothing sent before the link is up";
    advance(14000);
    Answer after = query(h, oid::kStatistics, 48);
    EXPECT_GT(counter(after, 0), 50);
    EXPECT_GT(counter(after, 16), 50);
    ASSERT_EQ(query(h, oid::kResetStatistics, 0).status, 0u);
    EXPECT_EQ(counter(query(h, oid::kStatistics, 48), 0), 0);
    EXPECT_EQ(counter(query(h, oid::kStatistics, 48), 16), 0);
}

// Each run sets the clock back to 1000 and reloads the driver, so drift and counters must follow
// from the clock alone and not from real time or leftover state. Forty steps of 700 ms cover the
// join and a long connected stretch.
TEST_F(DriverTest, SameClockSameAnswers) {
    auto run = [this] {
        platform::Clock::instance().useTestClock(1000);
        resetEmbeddedDriver();
        HANDLE h = W32N_OpenAdapterA("\\Device\\KVXW0");
        std::vector<std::uint8_t> all;
        for (int i = 0; i < 40; ++i) {
            for (DWORD which : {oid::kConfig, oid::kStatistics}) {
                Answer c = query(h, which, 55);
                // Statistics answers are shorter than the 55-byte buffer, so only the bytes
                // reported are kept and the filler stays out of the comparison.
                all.insert(all.end(), c.data.begin(), c.data.begin() + c.bytes);
            }
            advance(700);
        }
        W32N_CloseAdapter(h);
        return all;
    };
    auto first = run();
    auto second = run();
    EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace skyglass::simdriver::testing
