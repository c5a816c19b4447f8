/*
 * Checks the adapter's byte records and code tables against replies built by hand, with no driver
 * involved. A record test feeds bytes, a success flag and a byte count to AcceptReply, then reads
 * the fields back through getters or the raw bytes. Refused replies must leave the earlier
 * contents in place, so those tests load or fill the record first, or rely on its zero start. The
 * later tests call free functions for radio types, scales, regulatory domains and status codes,
 * several of them over the full range of a byte. Each test builds its own data, so they can run in
 * any order.
 */
#include "adapter/driver_records.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

// Gives consecutive byte values from start, so a getter that reads one byte too early or late
// returns a visibly wrong number. Pattern(55, 0x80) runs from 0x80 to 0xB6. With start 0, each
// byte equals its own offset, which several tests below use to work out the expected values.
std::vector<BYTE> Pattern(std::size_t n, BYTE start = 1) {
    std::vector<BYTE> bytes(n);
    std::iota(bytes.begin(), bytes.end(), start);
    return bytes;
}

TEST(DeviceConfigRecord, ReadsEveryFieldAtItsPackedOffset) {
    std::vector<BYTE> reply(55, 0);
    reply[0] = 1;
    reply[1] = 11;
    const char ssid[] = "corridor";
    // Copies the eight letters without the terminating zero. The text field runs from byte 2 to
    // byte 33, and its length is held apart, in byte 34.
    std::copy(ssid, ssid + 8, reply.begin() + 2);
    reply[34] = 8;
    reply[35] = 3;
    reply[36] = 0x5A;
    reply[37] = 1;
    reply[38] = 0x2A;  // 2346 = 0x092A, little-endian
    reply[39] = 0x09;
    reply[40] = 0x2B;
    // 0x092B is 2347, one more than the fragmentation value above, so swapping the two thresholds
    // would fail the checks.
    reply[41] = 0x09;
    for (int i = 0; i < 6; ++i) reply[42 + i] = static_cast<BYTE>(0xA0 + i);
    reply[48] = 241;
    reply[49] = 33;
    reply[50] = 7;
    reply[51] = 0xA1;  // 161
    DeviceConfigRecord rec;
    // An ASSERT rather than an EXPECT, because the getters below say nothing about the offsets if
    // the reply was not taken.
    ASSERT_TRUE(rec.AcceptReply(true, reply.data(), 55));
    EXPECT_EQ(rec.GetNetworkMode(), NETWORK_INFRASTRUCTURE);
    EXPECT_EQ(rec.GetChannel(), 11);
    EXPECT_EQ(rec.GetSsid(), "corridor");
    EXPECT_EQ(rec.GetRate(), RATE_11MBPS);
    EXPECT_EQ(rec.GetPowerManagement(), 0x5A);
    EXPECT_EQ(rec.GetPreamble(), PREAMBLE_SHORT);
    EXPECT_EQ(rec.GetFragThreshold(), FRAG_THRESHOLD_OFF);
    EXPECT_EQ(rec.GetRtsThreshold(), RTS_THRESHOLD_OFF);
    EXPECT_EQ(FormatMacAddress(rec.GetBssid()), "A0-A1-A2-A3-A4-A5");
    EXPECT_EQ(rec.GetLinkState(), LINK_MANAGEMENT_ERROR);
    EXPECT_EQ(rec.GetSignal(), 33);
    EXPECT_EQ(rec.GetLinkQuality(), 7);
    EXPECT_EQ(rec.GetManagementStatus(), MGMT_NETWORK_REFUSES_ENCRYPTION);
}

// Changes a record by its setters and compares it with the bytes first read. A setter that writes
// too wide, or clears bytes it does not own, fails here with the offset in the message.
TEST(DeviceConfigRecord, EditingTheConfigurationLeavesEveryOtherByteAsRead) {
    const auto read = Pattern(55, 0x80);
    DeviceConfigRecord rec;
    ASSERT_TRUE(rec.AcceptReply(true, read.data(), 55));
    rec.SetNetworkMode(0);
    rec.SetChannel(6);
    rec.SetSsid("lab");
    rec.SetRate(RATE_AUTO);
    rec.SetPreamble(PREAMBLE_LONG);
    rec.SetFragThreshold(512);
    rec.SetRtsThreshold(1000);
    // The offsets the setters may touch. "lab" changes only bytes 2 to 4 and the length at 34, so
    // the old text in bytes 5 to 33 has to survive. Byte 36, power management, is left out because
    // no setter was called for it. A new setter call above needs its offsets added here.
    std::vector<int> edited = {0, 1, 2, 3, 4, 34, 35, 37, 38, 39, 40, 41};
    for (int i = 0; i < 55; ++i) {
        if (std::find(edited.begin(), edited.end(), i) != edited.end()) continue;
        EXPECT_EQ(rec.bytes()[static_cast<std::size_t>(i)], read[static_cast<std::size_t>(i)])
            << "byte " << i;
    }
    EXPECT_EQ(rec.GetSsid(), "lab");
    // Thresholds are stored low byte first: 512 is 0x0200, giving 00 02, and 1000 is 0x03E8,
    // giving E8 03.
    EXPECT_EQ(rec.bytes()[38], 0x00);
    EXPECT_EQ(rec.bytes()[39], 0x02);
    EXPECT_EQ(rec.bytes()[40], 0xE8);
    EXPECT_EQ(rec.bytes()[41], 0x03);
}

// The length byte, not a terminator, decides how much GetSsid returns, while GetSsidText also
// stops at the first zero byte.
TEST(DeviceConfigRecord, SsidCountsOnlyItsLengthAndTextEndsAtAZero) {
    DeviceConfigRecord rec;
    rec.Fill(0x41);  // 'A'
    rec.data()[DeviceConfigRecord::kSsidLength] = 3;
    EXPECT_EQ(rec.GetSsid(), "AAA");
    rec.data()[DeviceConfigRecord::kSsidLength] = 200;  // beyond the field: only 32 count
    EXPECT_EQ(rec.GetSsid().size(), 32u);
    // The length byte still says 200 here, so the zero in the second position is what cuts the
    // text to "A".
    rec.data()[DeviceConfigRecord::kSsid + 1] = 0;
    EXPECT_EQ(rec.GetSsidText(), "A");
    // A name of 40 characters is cut to the 32 the field holds, and the length byte records 32
    // rather than 40.
    rec.SetSsid(std::string(40, 'x'));
    EXPECT_EQ(rec.GetSsidLength(), 32);
    EXPECT_EQ(rec.bytes()[DeviceConfigRecord::kSsidLength], 32);
}

// One reply to a fixed-size record: the success flag, the byte count reported, and whether it
// should be taken.
struct FixedReplyCase {
    const char* name;
    bool ok;
    DWORD written;
    bool accepted;
};

class ConfigReplyRule : public ::testing::TestWithParam<FixedReplyCase> {};

TEST_P(ConfigReplyRule, AcceptsOnlyASuccessfulExactReplyAndKeepsTheCopyOtherwise) {
    const auto& c = GetParam();
    DeviceConfigRecord rec;
    rec.Fill(0xEE);
    // The buffer holds 64 bytes, more than the longest count in the cases, 56, so no case claims
    // bytes beyond its end. An accepted copy shows 1 in the first byte and 55 in the last. A
    // refused one shows the 0xEE fill in both.
    const auto reply = Pattern(64);
    EXPECT_EQ(rec.AcceptReply(c.ok, reply.data(), c.written), c.accepted);
    EXPECT_EQ(rec.bytes()[0], c.accepted ? 1 : 0xEE);
    EXPECT_EQ(rec.bytes()[54], c.accepted ? 55 : 0xEE);
}

// The counts sit one below and one above the 55 bytes needed, plus none at all. The last case has
// the right count but a failed call, so the flag alone must refuse it. The names become part of
// the test names, so googletest needs them unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Replies, ConfigReplyRule,
                         ::testing::Values(FixedReplyCase{"exact", true, 55, true},
                                           FixedReplyCase{"short54", true, 54, false},
                                           FixedReplyCase{"long56", true, 56, false},
                                           FixedReplyCase{"empty", true, 0, false},
                                           FixedReplyCase{"failed", false, 55, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Pins the record sizes, since the exact-size rule compares the reported count with them. A field
// added or padded by mistake would make real replies of the old size fail.
TEST(FixedRecords, SizesAndRules) {
    EXPECT_EQ(DeviceConfigRecord::size(), 55u);
    EXPECT_EQ(WepRecord::size(), 57u);
    EXPECT_EQ(StatisticsRecord::size(), 48u);
    EXPECT_EQ(VersionRecord::size(), 13u);
    EXPECT_TRUE(StatisticsRecord::IsAccepted(true, 48));
    EXPECT_FALSE(StatisticsRecord::IsAccepted(true, 47));
    EXPECT_TRUE(VersionRecord::IsAccepted(true, 13));
    EXPECT_FALSE(VersionRecord::IsAccepted(false, 13));
    EXPECT_TRUE(IsExactReply(true, 6, kMacAddressSize));
    EXPECT_FALSE(IsExactReply(true, 5, kMacAddressSize));
}

TEST(WepRecord, ReadsFieldsAndKeys) {
    // Each byte starts equal to its offset. The four keys follow the five header bytes and take 13
    // bytes each, so they begin at 5, 18, 31 and 44, and the last byte of the last key is 44 + 12
    // = 56.
    auto reply = Pattern(57, 0);
    reply[0] = 2;
    reply[1] = 0x77;
    reply[2] = 2;
    reply[3] = 0;
    reply[4] = ENCRYPTION_128;
    WepRecord rec;
    ASSERT_TRUE(rec.AcceptReply(true, reply.data(), 57));
    EXPECT_EQ(rec.GetDefaultKey(), 2);
    EXPECT_EQ(rec.GetWepMode(), 0x77);
    EXPECT_EQ(rec.GetAuthType(), AUTH_AUTOMATIC);
    EXPECT_EQ(rec.GetEncryptionLevel(), ENCRYPTION_128);
    EXPECT_EQ(rec.GetKey(0)[0], 5);
    EXPECT_EQ(rec.GetKey(1)[0], 18);
    EXPECT_EQ(rec.GetKey(2)[0], 31);
    EXPECT_EQ(rec.GetKey(3)[12], 56);
}

// Unlike the records checked by flag and size alone, this one also looks inside the reply: byte 4
// must hold a level from 0 to 2. That is why its IsAccepted takes the data as well.
TEST(WepRecord, RefusesAnEncryptionLevelAboveTwo) {
    WepRecord rec;
    rec.Fill(0x11);
    auto reply = Pattern(57, 0);
    for (BYTE level : {BYTE{3}, BYTE{0xFF}}) {
        reply[4] = level;
        EXPECT_FALSE(WepRecord::IsAccepted(true, reply.data(), 57));
        EXPECT_FALSE(rec.AcceptReply(true, reply.data(), 57));
        EXPECT_EQ(rec.bytes()[4], 0x11) << "the previous copy stays";
    }
    for (BYTE level : {ENCRYPTION_OFF, ENCRYPTION_64, ENCRYPTION_128}) {
        reply[4] = level;
        EXPECT_TRUE(rec.AcceptReply(true, reply.data(), 57));
    }
    // The level left by the loop is valid, so only the count, one byte short, can cause this
    // refusal.
    EXPECT_FALSE(rec.AcceptReply(true, reply.data(), 56));
}

TEST(WepRecord, SettingALevelOneKeyKeepsTheOtherKeyBytes) {
    WepRecord rec;
    rec.Fill(0xCC);
    const BYTE key[5] = {1, 2, 3, 4, 5};
    // A 64-bit key is five bytes, so key 1 changes in bytes 18 to 22 only. The other eight bytes
    // of its slot and both neighbouring keys keep the fill.
    rec.SetKeyBytes(1, key, WepKeyBytesForLevel(ENCRYPTION_64));
    EXPECT_EQ(rec.GetKey(1)[4], 5);
    EXPECT_EQ(rec.GetKey(1)[5], 0xCC);
    EXPECT_EQ(rec.GetKey(0)[12], 0xCC);
    EXPECT_EQ(rec.GetKey(2)[0], 0xCC);
    // Two hex digits stand for one key byte: 5 bytes give 10 digits and 13 bytes give 26.
    EXPECT_EQ(WepKeyDigitsForLevel(ENCRYPTION_64), 10);
    EXPECT_EQ(WepKeyDigitsForLevel(ENCRYPTION_128), 26);
    EXPECT_EQ(WepKeyDigitsForLevel(ENCRYPTION_OFF), 0);
}

// One reply to the list record. The count is compared only when the reply is accepted. Otherwise
// the three earlier entries must still be there.
struct BssCase {
    const char* name;
    bool ok;
    DWORD written;
    bool accepted;
    int count;
};

class BssListRule : public ::testing::TestWithParam<BssCase> {};

TEST_P(BssListRule, CountsWholeEntriesOfAnAcceptedReply) {
    const auto& c = GetParam();
    BssListRecord list;
    // Three entries of 46 bytes are loaded first, so a refused reply has something to keep and an
    // accepted one has something to replace.
    const auto previous = Pattern(46 * 3);
    ASSERT_TRUE(list.AcceptReply(true, previous.data(), 46 * 3));
    std::vector<BYTE> reply(600, 0x22);
    EXPECT_EQ(list.AcceptReply(c.ok, reply.data(), c.written), c.accepted);
    EXPECT_EQ(list.GetCount(), c.accepted ? c.count : 3);
}

// The list accepts varying sizes up to 552 bytes, which is 12 entries of 46. A count of 100 gives
// two entries, and the 8 bytes left over are ignored. Zero bytes is a valid empty list here,
// though the fixed-size records refuse it.
INSTANTIATE_TEST_SUITE_P(Replies, BssListRule,
                         ::testing::Values(BssCase{"zero", true, 0, true, 0},
                                           BssCase{"hundred", true, 100, true, 2},
                                           BssCase{"full", true, 552, true, 12},
                                           BssCase{"over", true, 553, false, 0},
                                           BssCase{"failed", false, 46, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BssListRecord, EntriesKeepTheDriversOrderAndFields) {
    // Two entries of 46 bytes. Within each, byte 0 is the channel, 1 to 32 the name, 33 its
    // length, 34 to 39 the address, 40 the signal, 41 the encryption flag and 45 the network type.
    std::vector<BYTE> reply(92, 0);
    reply[0] = 3;
    const char ssid[] = "north";
    std::copy(ssid, ssid + 5, reply.begin() + 1);
    reply[33] = 5;
    for (int i = 0; i < 6; ++i) reply[34 + i] = static_cast<BYTE>(0x10 + i);
    reply[40] = 0;
    reply[41] = 1;
    reply[45] = BSS_ADHOC;
    reply[46] = 9;
    reply[46 + 33] = 77;  // hostile length: only 32 count
    reply[46 + 40] = 30;
    reply[46 + 45] = BSS_INFRASTRUCTURE;
    BssListRecord list;
    ASSERT_TRUE(list.AcceptReply(true, reply.data(), 92));
    ASSERT_EQ(list.GetCount(), 2);
    const BssEntry first = list.GetEntry(0);
    EXPECT_EQ(first.GetChannel(), 3);
    EXPECT_EQ(first.GetSsid(), "north");
    EXPECT_EQ(FormatMacAddress(first.GetBssid()), "10-11-12-13-14-15");
    EXPECT_EQ(first.GetRawSignal(), 0);
    EXPECT_EQ(first.GetSignal(), 4) << "a raw 0 is taken as 4";
    EXPECT_TRUE(first.UsesEncryption());
    EXPECT_EQ(first.GetBssType(), BSS_ADHOC);
    const BssEntry second = list.GetEntry(1);
    EXPECT_EQ(second.GetChannel(), 9);
    EXPECT_EQ(second.GetSsid().size(), 32u);
    EXPECT_EQ(second.GetSignal(), 30);
    EXPECT_FALSE(second.UsesEncryption());
    EXPECT_EQ(list.GetEntry(2).GetChannel(), 0) << "outside the list: an empty entry";

    BssEntry clamped = second;
    clamped.SetSignal(25);
    // The changed entry is written back by index, and reading the list again shows that the new
    // signal reached it.
    list.SetEntry(1, clamped);
    EXPECT_EQ(list.GetEntry(1).GetRawSignal(), 25);
}

TEST(StatisticsRecord, TwelveLittleEndianCounters) {
    auto reply = Pattern(48, 0);
    StatisticsRecord rec;
    ASSERT_TRUE(rec.AcceptReply(true, reply.data(), 48));
    // Bytes equal their offsets, so the low byte of each counter names where it starts: 0x00, 0x10
    // and 0x2C, which is 44, the last of the twelve.
    EXPECT_EQ(rec.GetDataFramesSent(), 0x03020100u);
    EXPECT_EQ(rec.GetDataFramesReceived(), 0x13121110u);
    EXPECT_EQ(rec.GetCounter(StatisticsRecord::COUNTER_44), 0x2F2E2D2Cu);
}

TEST(UpgradeStatusRecord, StateAndPercentOfAnExactReply) {
    UpgradeStatusRecord rec;
    // The third byte is there so that the reply with a count of 3 stays inside the array. Only a
    // count of 2 is accepted.
    const BYTE reply[3] = {UPGRADE_STATE_UPGRADING, 40, 0xEE};
    EXPECT_FALSE(rec.AcceptReply(true, reply, 1));
    EXPECT_FALSE(rec.AcceptReply(true, reply, 3));
    EXPECT_FALSE(rec.AcceptReply(false, reply, 2));
    EXPECT_EQ(rec.GetState(), 0) << "a refused reply keeps the record";
    ASSERT_TRUE(rec.AcceptReply(true, reply, 2));
    EXPECT_EQ(rec.GetState(), UPGRADE_STATE_UPGRADING);
    EXPECT_EQ(rec.GetPercent(), 40);
    for (int state = 0; state <= 5; ++state) {
        rec.SetState(static_cast<BYTE>(state));
        EXPECT_EQ(rec.EndsUpgrade(), state == UPGRADE_STATE_FAILED || state == UPGRADE_STATE_DONE)
            << state;
    }
}

TEST(VersionRecord, FormatsBothVersions) {
    // The driver version is three single bytes and a 16-bit number, 0x012C or 300. The firmware
    // version is four 16-bit numbers, the last 0x2710 or 10000. All are low byte first, and 3 + 2
    // + 8 makes the 13 bytes.
    const BYTE reply[13] = {1, 2, 3, 0x2C, 0x01, 4, 0, 5, 0, 6, 0, 0x10, 0x27};
    VersionRecord rec;
    ASSERT_TRUE(rec.AcceptReply(true, reply, 13));
    EXPECT_EQ(rec.FormatDriverVersion(), "1.2.3.300");
    EXPECT_EQ(rec.FormatFirmwareVersion(), "4.5.6.10000");
}

TEST(RadioType, AcceptedCodesAndScaleGroup) {
    // The counter is an int because a BYTE wraps from 255 to 0 and would never end the loop.
    for (int code = 0; code < 256; ++code) {
        const bool accepted = code == 1 || code == 2 || code == 3 || code == 11 || code == 12 ||
                              code == 13 || code == 21 || code == 22;
        EXPECT_EQ(IsAcceptedRadioType(static_cast<BYTE>(code)), accepted) << code;
        EXPECT_EQ(IsRfmdRadio(static_cast<BYTE>(code)), code == 12 || code == 21) << code;
        EXPECT_EQ(RadioOffers128BitKeys(static_cast<BYTE>(code)), accepted && code != 1) << code;
        EXPECT_EQ(IsUpgradableRadioType(static_cast<BYTE>(code)), code == 1 || code == 2) << code;
    }
}

TEST(Scale, PercentagesAndLinkQualityByRadioGroup) {
    // 30 of 40 is 75 percent, and 50 of 40 would be 125 but is held at 100.
    EXPECT_EQ(ScalePercent(30, 40), 75);
    EXPECT_EQ(ScalePercent(50, 40), 100);
    EXPECT_EQ(ScalePercent(1, 3), 33);
    EXPECT_EQ(ScalePercent(10, 0), 0) << "a zero full scale divides nothing";
    // The reading the pages keep: held to the full scale, never raised.
    EXPECT_EQ(ClampToScale(30, 40), 30);
    EXPECT_EQ(ClampToScale(40, 40), 40);
    EXPECT_EQ(ClampToScale(255, 40), 40);
    // Other radios: full scale minus the reading, clamped.
    EXPECT_EQ(LinkQualityShown(2, 10, 40), 30);
    EXPECT_EQ(ScalePercent(LinkQualityShown(2, 10, 40), 40), 75);
    // A lower reading means a better link for these radios, so 0 shows as 100 percent and a
    // reading of 40 or more as 0.
    EXPECT_EQ(ScalePercent(LinkQualityShown(2, 0, 40), 40), 100);
    EXPECT_EQ(ScalePercent(LinkQualityShown(2, 40, 40), 40), 0);
    EXPECT_EQ(ScalePercent(LinkQualityShown(2, 90, 40), 40), 0);
    // RFMD radios: as read, unscaled.
    EXPECT_EQ(LinkQualityShown(12, 120, 100), 120);
    EXPECT_EQ(LinkQualityShown(21, 7, 100), 7);
}

TEST(RegDomain, TableNamesAndChannels) {
    struct Row {
        BYTE code;
        const char* name;
        int first, last;
    };
    const Row rows[] = {{0x10, "FCC", 1, 11},    {0x20, "DOC", 1, 11},     {0x30, "ETSI", 1, 13},
                        {0x31, "SPAIN", 10, 11}, {0x32, "FRANCE", 10, 13}, {0x40, "MKK", 14, 14},
                        {0x41, "MKK1", 1, 14}};
    for (const auto& r : rows) {
        auto d = FindRegDomain(r.code);
        // Stops before the optional is dereferenced below, which would be undefined for a code
        // that was not found.
        ASSERT_TRUE(d.has_value()) << r.name;
        EXPECT_STREQ(d->name, r.name);
        EXPECT_EQ(d->firstChannel, r.first);
        EXPECT_EQ(d->lastChannel, r.last);
    }
    EXPECT_FALSE(FindRegDomain(0x42).has_value());
    // The rows above prove that seven domains are present. The size check catches an extra one.
    EXPECT_EQ(RegDomains().size(), 7u);
}

TEST(ChannelsOfDomainTable, EveryKnownDomainAndAnUnknownOne) {
    // Both ends are included, so range(14, 14) is the single channel 14.
    auto range = [](int a, int b) {
        std::vector<int> v;
        for (int c = a; c <= b; ++c) v.push_back(c);
        return v;
    };
    EXPECT_EQ(ChannelsOfDomain(0x10), range(1, 11));
    EXPECT_EQ(ChannelsOfDomain(0x20), range(1, 11));
    EXPECT_EQ(ChannelsOfDomain(0x30), range(1, 13));
    EXPECT_EQ(ChannelsOfDomain(0x31), range(10, 11));
    EXPECT_EQ(ChannelsOfDomain(0x32), range(10, 13));
    EXPECT_EQ(ChannelsOfDomain(0x40), range(14, 14));
    EXPECT_EQ(ChannelsOfDomain(0x41), range(1, 14));
    EXPECT_EQ(ChannelsOfDomain(0x77), range(1, 14)) << "unknown: the whole band";
}

TEST(RegDomain, AFailedOrOddSizedQueryGivesMkk1) {
    // The arguments are the success flag, the byte count and the code read. The code counts only
    // after a successful reply of exactly one byte. Otherwise the result is 0x41, whose channels
    // are 1 to 14.
    EXPECT_EQ(RegDomainFromReply(true, 1, 0x30), 0x30);
    EXPECT_EQ(RegDomainFromReply(false, 1, 0x30), 0x41);
    EXPECT_EQ(RegDomainFromReply(true, 0, 0x30), 0x41);
    EXPECT_EQ(RegDomainFromReply(true, 2, 0x30), 0x41);
}

TEST(Codes, StationStatesThatReleaseTheAdapterAndManagementStatus) {
    for (int s = 0; s < 256; ++s) {
        EXPECT_EQ(StationStateReleasesAdapter(static_cast<BYTE>(s)), s == 12 || s == 16 || s == 18);
    }
    // The known codes are 1, 10 to 18, and 160 and 161. The refused list below tries the values
    // next to those ranges.
    for (DWORD code : {1u, 10u, 11u, 12u, 13u, 14u, 15u, 16u, 17u, 18u, 160u, 161u}) {
        EXPECT_TRUE(IsKnownManagementStatus(code)) << code;
    }
    for (DWORD code : {0u, 2u, 9u, 19u, 159u, 162u}) EXPECT_FALSE(IsKnownManagementStatus(code));
}

TEST(Codes, MacAddressIsUpperCaseHexPairs) {
    // Values below 0x10 check that each byte keeps its leading zero.
    const BYTE mac[6] = {0x00, 0x0a, 0xFF, 0x1b, 0x2C, 0x03};
    EXPECT_EQ(FormatMacAddress(mac), "00-0A-FF-1B-2C-03");
}

}  // namespace
