// The translation from the kernel's nl80211 messages to the driver's records, on
// messages built as the kernel builds them.
#include "nl80211/translate.h"

#include <gtest/gtest.h>

#include "tests/nl80211/kernel_messages.h"
#include "w32n/driver_interface.h"

namespace {

using namespace skyglass::nl80211;
namespace km = kernel_messages;

// The 0x02 in the first octet marks a locally administered unicast address. The access point and
// the own interface differ in the fifth byte alone, so a mix-up of the two still shows in a
// comparison.
constexpr km::Mac kAp{0x02, 0x00, 0x00, 0x00, 0x01, 0x00};
constexpr km::Mac kOwn{0x02, 0x00, 0x00, 0x00, 0x00, 0x00};

// Copies six bytes without a bounds check, so the callers assert the record's size before they
// pass a pointer into it.
Mac macAt(const std::uint8_t* p) {
    Mac m;
    std::copy(p, p + 6, m.begin());
    return m;
}

// Reads two bytes with the low one first: 2A 09 gives 0x092A, or 2346. The shift binds tighter
// than the OR, and neither index is checked against the buffer.
std::uint16_t u16(const Bytes& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
// The cast comes before the shift because a 16-bit value promotes to a signed int, where a high
// half of 0x8000 or more would overflow.
std::uint32_t u32(const Bytes& b, std::size_t at) {
    return u16(b, at) | static_cast<std::uint32_t>(u16(b, at + 2)) << 16;
}

TEST(Nl80211Parse, InterfaceFieldsAndBrokenMessages) {
    auto m = km::interfaceMessage(3, "wlan0", NL80211_IFTYPE_STATION, kOwn, "Lab Open", 2437);
    InterfaceInfo i;
    ASSERT_TRUE(parseInterface(km::header(m), m.size(), &i));
    EXPECT_EQ(i.ifindex, 3u);
    EXPECT_EQ(i.name, "wlan0");
    EXPECT_EQ(i.iftype, static_cast<std::uint32_t>(NL80211_IFTYPE_STATION));
    ASSERT_TRUE(i.mac);
    EXPECT_EQ(*i.mac, kOwn);
    EXPECT_EQ(std::string(i.ssid.begin(), i.ssid.end()), "Lab Open");
    EXPECT_EQ(i.frequency, 2437u);

    // Received short of its own length, or of the headers: no interface.
    EXPECT_FALSE(parseInterface(km::header(m), m.size() - 1, &i));
    // One byte less than the 16-byte netlink header and the 4-byte generic netlink header
    // together.
    EXPECT_FALSE(parseInterface(km::header(m), 19, &i));
    EXPECT_FALSE(parseInterface(nullptr, 0, &i));

    struct Case {
        const char* what;
        std::function<void(nl_msg*)> body;
    };
    // Apart from the two index rows, each body carries a valid index, so the refusal can come from
    // nothing but the attribute the row names.
    const Case broken[] = {
        {"a five-byte MAC", [](nl_msg* msg) {
             nla_put_u32(msg, NL80211_ATTR_IFINDEX, 3);
             nla_put(msg, NL80211_ATTR_MAC, 5, kOwn.data());
         }},
        {"a 33-byte SSID", [](nl_msg* msg) {
             nla_put_u32(msg, NL80211_ATTR_IFINDEX, 3);
             // One byte over the 32 that an SSID may have.
             std::string ssid(33, 'x');
             nla_put(msg, NL80211_ATTR_SSID, 33, ssid.data());
         }},
        {"a two-byte index", [](nl_msg* msg) { nla_put_u16(msg, NL80211_ATTR_IFINDEX, 3); }},
        {"no index", [](nl_msg* msg) { nla_put_string(msg, NL80211_ATTR_IFNAME, "wlan0"); }},
        {"a name without its end", [](nl_msg* msg) {
             nla_put_u32(msg, NL80211_ATTR_IFINDEX, 3);
             // Five bytes hold the letters but not the terminating NUL, which nla_put_string would
             // have added.
             nla_put(msg, NL80211_ATTR_IFNAME, 5, "wlan0");
         }},
    };
    for (const Case& c : broken) {
        auto bad = km::message(NL80211_CMD_NEW_INTERFACE, c.body);
        EXPECT_FALSE(parseInterface(km::header(bad), bad.size(), &i)) << c.what;
    }

    // A duplicated attribute: the last one counts, as in the kernel's own parser.
    auto twice = km::message(NL80211_CMD_NEW_INTERFACE, [](nl_msg* msg) {
        nla_put_u32(msg, NL80211_ATTR_IFINDEX, 3);
        nla_put_u32(msg, NL80211_ATTR_IFINDEX, 9);
    });
    ASSERT_TRUE(parseInterface(km::header(twice), twice.size(), &i));
    EXPECT_EQ(i.ifindex, 9u);
}

TEST(Nl80211Parse, StationCountersSignalAndRate) {
    // Just the address is set here; the numbers expected below come from the defaults of the
    // message helper.
    km::Station s;
    s.mac = kAp;
    auto m = km::stationMessage(s);
    StationInfo st;
    ASSERT_TRUE(parseStation(km::header(m), m.size(), &st));
    EXPECT_EQ(st.mac, kAp);
    EXPECT_EQ(st.signalDbm, -55);
    EXPECT_EQ(st.signalAvgDbm, -57);
    // Bit rates count in units of 100 kbit/s, so 110 is 11 Mbit/s.
    EXPECT_EQ(st.txBitrate, 110u);
    EXPECT_TRUE(st.shortPreamble);

    auto counters = statisticsCounters(st);
    EXPECT_EQ(counters[0], 497u);  // sent less failed
    EXPECT_EQ(counters[1], 3u);
    EXPECT_EQ(counters[4], 1000u);
    EXPECT_EQ(counters[5], 7u);
    EXPECT_EQ(counters[6], 3000u);
    EXPECT_EQ(counters[9], 20u);
    EXPECT_EQ(counters[11], 1u);

    // Reset point: counts since; a counter that started over counts from 0 again.
    std::array<std::uint32_t, 12> baseline{};
    // Slot 0 is an ordinary reset point: 497 - 400 = 97. Slot 4 has a baseline above its present
    // count of 1000, where plain unsigned subtraction would wrap to a huge number; the record
    // shows 1000 instead. Slots left at zero pass their counts through.
    baseline[0] = 400;
    baseline[4] = 5000;
    Bytes rec = statisticsRecord(counters, baseline);
    ASSERT_EQ(rec.size(), kStatisticsRecordSize);
    // Counter n stands at byte 4n of the record, so slots 0, 4 and 6 are read at 0, 16 and 24.
    EXPECT_EQ(u32(rec, 0), 97u);
    EXPECT_EQ(u32(rec, 16), 1000u);
    EXPECT_EQ(u32(rec, 24), 3000u);

    // A station without its information, or with a rate nest that breaks its bounds.
    auto bare = km::message(NL80211_CMD_NEW_STATION, [](nl_msg* msg) {
        nla_put(msg, NL80211_ATTR_MAC, 6, kAp.data());
    });
    EXPECT_FALSE(parseStation(km::header(bare), bare.size(), &st));
    auto badRate = km::message(NL80211_CMD_NEW_STATION, [](nl_msg* msg) {
        nla_put(msg, NL80211_ATTR_MAC, 6, kAp.data());
        nlattr* info = nla_nest_start(msg, NL80211_ATTR_STA_INFO);
        nlattr* rate = nla_nest_start(msg, NL80211_STA_INFO_TX_BITRATE);
        // The kernel sends this rate as four bytes. One byte here, two nests deep, has to fail the
        // whole message although the address before it is valid.
        nla_put_u8(msg, NL80211_RATE_INFO_BITRATE32, 1);
        // The inner nest is closed before the outer one, since closing writes the nest's length
        // from its start up to the present end of the message.
        nla_nest_end(msg, rate);
        nla_nest_end(msg, info);
    });
    EXPECT_FALSE(parseStation(km::header(badRate), badRate.size(), &st));
}

// One view is changed in three steps and turned into a record after each, so whatever a step
// doesn't set carries over from the one before.
TEST(Nl80211Records, ConfigRecordOfAConnectedStation) {
    LinkView v;
    v.frequency = 2437;
    std::string ssid = "Lab Open";
    v.ssid.assign(ssid.begin(), ssid.end());
    v.txBitrate = 55;
    v.shortPreamble = true;
    v.powerSave = true;
    // The kernel's value for no fragmentation. The record has 16 bits for it and shows 2346, the
    // top of its range.
    v.fragThreshold = 0xFFFFFFFF;
    v.rtsThreshold = 500;
    v.bssid = kAp;
    v.linkState = LINK_CONNECTED;
    v.signalDbm = -70;
    v.qualityDbm = -40;
    Bytes r = configRecord(v);
    ASSERT_EQ(r.size(), kConfigRecordSize);
    EXPECT_EQ(r[0], 1);  // infrastructure
    EXPECT_EQ(r[1], 6);
    // The SSID has a fixed 32-byte field from byte 2 to 33, and its true length follows at 34.
    EXPECT_EQ(r[34], 8);
    EXPECT_EQ(std::string(r.begin() + 2, r.begin() + 10), ssid);
    EXPECT_EQ(r[35], 2);  // 5.5 Mbit/s
    EXPECT_EQ(r[36], 1);
    EXPECT_EQ(r[37], 1);
    EXPECT_EQ(u16(r, 38), 2346);  // off
    EXPECT_EQ(u16(r, 40), 500);
    EXPECT_EQ(macAt(r.data() + 42), kAp);
    EXPECT_EQ(r[48], LINK_CONNECTED);
    // The scale runs from -100 dBm at 0 to -40 dBm at 100 percent: (-70 + 100) * 100 / 60 = 50.
    // Byte 50 does the same with qualityDbm, where -40 gives 100.
    EXPECT_EQ(r[49], 50);
    EXPECT_EQ(r[50], 100);
    EXPECT_EQ(u32(r, 51), 0u);

    // Not connected: no signal; refused: the kernel's status code at 51.
    v.linkState = LINK_MANAGEMENT_ERROR;
    v.managementStatus = 15;
    r = configRecord(v);
    // The view still holds -70 and -40 dBm, so these zeros come from the link state and not from
    // missing readings.
    EXPECT_EQ(r[49], 0);
    EXPECT_EQ(r[50], 0);
    EXPECT_EQ(u32(r, 51), 15u);

    // Ad hoc on 5 GHz: the channel number as it is; thresholds kept in their ranges.
    v.adhoc = true;
    // Channel 36 is (5180 - 5000) / 5. The thresholds below lie under their ranges and are raised
    // to the lowest values, 256 and 1. The link state is still the refused one, which leaves these
    // fields alone.
    v.frequency = 5180;
    v.fragThreshold = 100;
    v.rtsThreshold = 0;
    r = configRecord(v);
    EXPECT_EQ(r[0], 0);
    EXPECT_EQ(r[1], 36);
    EXPECT_EQ(u16(r, 38), 256);
    EXPECT_EQ(u16(r, 40), 1);
}

// Fourteen networks go in weakest first, from -110 dBm for net0 to -45 dBm for net13. Sorting
// turns them round and drops net0 and net1, so entry i of the record is net(13 - i).
TEST(Nl80211Records, BssListStrongestFirstAtMostTwelve) {
    std::vector<BssInfo> list;
    for (int n = 0; n < 14; ++n) {
        km::Bss b;
        b.bssid = {0x02, 0, 0, 0, 0x10, static_cast<std::uint8_t>(n)};
        b.signalMbm = -11000 + n * 500;  // the last is the strongest
        b.ssid = "net" + std::to_string(n);
        // net0 to net12 take the 2.4 GHz channels 1 to 13, from 2412 to 2472 MHz; net13 alone is
        // on 5 GHz.
        b.freq = n == 13 ? 5180 : 2412 + 5 * (n % 13);
        // Capability bit 0x0002 marks an ad hoc network and 0x0001 one with an access point.
        b.capability = n == 12 ? 0x0002 : 0x0001;
        // The privacy capability bit stays clear here and for net10, so the privacy byte of both
        // has to come from their information elements.
        if (n == 13) b.rsn = true;           // WPA2: privacy shown
        if (n == 11) b.capability |= 0x0010;  // WEP
        if (n == 10) b.wpaVendor = true;     // WPA
        auto m = km::bssMessage(b);
        BssInfo info;
        ASSERT_TRUE(parseBss(km::header(m), m.size(), &info)) << n;
        list.push_back(info);
    }
    auto sorted = strongestFirst(list);
    ASSERT_EQ(sorted.size(), 12u);
    Bytes r = bssListRecord(sorted);
    ASSERT_EQ(r.size(), 12u * 46);
    // An entry has 46 bytes: channel at 0, SSID from 1 to 32, its length at 33, BSSID from 34,
    // signal at 40, privacy at 41 and network type at 45. The pointers reach into r, which must
    // not be resized while they are in use.
    auto entry = [&r](int i) { return r.data() + i * 46; };
    EXPECT_EQ(entry(0)[0], 36);  // 5 GHz
    EXPECT_EQ(std::string(entry(0) + 1, entry(0) + 1 + entry(0)[33]), "net13");
    EXPECT_EQ(entry(0)[41], 1);
    // The list counts the type differently from the configuration record: 2 is infrastructure and
    // 1 ad hoc here, against 1 and 0 there.
    EXPECT_EQ(entry(0)[45], 2);
    EXPECT_EQ(entry(1)[45], 1);  // net12, ad hoc
    EXPECT_EQ(entry(1)[41], 0);
    EXPECT_EQ(entry(2)[41], 1);  // net11, WEP
    EXPECT_EQ(entry(3)[41], 1);  // net10, WPA
    EXPECT_EQ(entry(4)[41], 0);
    for (int i = 1; i < 12; ++i) EXPECT_GE(entry(i - 1)[40], entry(i)[40]);
    // This is net2: -11000 + 2 * 500 = -10000 mBm, or -100 dBm. percentFromDbm gives 0 for that,
    // and the list raises it to 1.
    EXPECT_EQ(entry(11)[40], 1);  // -100 dBm is the bottom of the scale: still heard
    EXPECT_EQ(macAt(entry(0) + 34), list[13].bssid);
}

TEST(Nl80211Parse, BssElementsEdgeCases) {
    km::Bss b;
    b.bssid = kAp;
    b.ssid = std::string(32, 'S');
    auto m = km::bssMessage(b);
    BssInfo info;
    ASSERT_TRUE(parseBss(km::header(m), m.size(), &info));
    EXPECT_EQ(info.ssid.size(), 32u);
    EXPECT_EQ(info.signalDbm, -60);

    // An element running past the run ends the reading there; an oversized SSID element is
    // cut to 32 bytes.
    auto cut = km::message(NL80211_CMD_NEW_SCAN_RESULTS, [](nl_msg* msg) {
        nlattr* bss = nla_nest_start(msg, NL80211_ATTR_BSS);
        nla_put(msg, NL80211_BSS_BSSID, 6, kAp.data());
        nla_put_u32(msg, NL80211_BSS_FREQUENCY, 2412);
        // Element 0 is the SSID and claims 40 bytes, which the resize to 2 + 40 supplies in full.
        // Element 48, the RSN element, then claims 10 bytes where one is left, so it must not
        // count as encryption.
        std::vector<std::uint8_t> ies{0, 40};
        ies.resize(42, 'L');
        ies.insert(ies.end(), {48, 10, 1});
        nla_put(msg, NL80211_BSS_INFORMATION_ELEMENTS, static_cast<int>(ies.size()), ies.data());
        nla_nest_end(msg, bss);
    });
    ASSERT_TRUE(parseBss(km::header(cut), cut.size(), &info));
    EXPECT_EQ(info.ssid.size(), 32u);
    EXPECT_FALSE(info.rsnOrWpa);
    // info held -60 from the first message, so the empty value shows that parseBss clears what a
    // message lacks.
    EXPECT_FALSE(info.signalDbm);
    Bytes r = bssListRecord({info});
    // A network without any signal reading gets the same lowest value of 1 as one at the bottom of
    // the scale.
    EXPECT_EQ(r[40], 1);

    auto noFreq = km::message(NL80211_CMD_NEW_SCAN_RESULTS, [](nl_msg* msg) {
        nlattr* bss = nla_nest_start(msg, NL80211_ATTR_BSS);
        nla_put(msg, NL80211_BSS_BSSID, 6, kAp.data());
        nla_nest_end(msg, bss);
    });
    // A missing signal is tolerated above, but a BSS without its frequency is refused.
    EXPECT_FALSE(parseBss(km::header(noFreq), noFreq.size(), &info));
}

TEST(Nl80211Parse, WiphyRegPowerSurveyAndEvents) {
    auto wiphy = km::message(NL80211_CMD_NEW_WIPHY, [](nl_msg* msg) {
        nla_put_u32(msg, NL80211_ATTR_WIPHY, 1);
        nla_put_string(msg, NL80211_ATTR_WIPHY_NAME, "phy1");
        nla_put_u32(msg, NL80211_ATTR_WIPHY_FRAG_THRESHOLD, 0xFFFFFFFF);
        nla_put_u32(msg, NL80211_ATTR_WIPHY_RTS_THRESHOLD, 1000);
    });
    WiphyInfo w;
    ASSERT_TRUE(parseWiphy(km::header(wiphy), wiphy.size(), &w));
    EXPECT_EQ(w.index, 1u);
    // The parser hands on the kernel's value for off unchanged; turning it into 2346 is left to
    // configRecord.
    EXPECT_EQ(w.fragThreshold, 0xFFFFFFFFu);
    EXPECT_EQ(w.rtsThreshold, 1000u);

    std::string alpha2;
    auto reg = km::message(NL80211_CMD_GET_REG, [](nl_msg* msg) {
        nla_put_string(msg, NL80211_ATTR_REG_ALPHA2, "DE");
    });
    ASSERT_TRUE(parseRegDomain(km::header(reg), reg.size(), &alpha2));
    EXPECT_EQ(alpha2, "DE");
    auto shortReg = km::message(NL80211_CMD_GET_REG, [](nl_msg* msg) {
        // With its NUL this payload is two bytes long, so a check for two bytes alone would let it
        // through.
        nla_put_string(msg, NL80211_ATTR_REG_ALPHA2, "D");
    });
    EXPECT_FALSE(parseRegDomain(km::header(shortReg), shortReg.size(), &alpha2));

    // Starts as true so that the false below can't be a value left untouched.
    bool ps = true;
    auto power = km::message(NL80211_CMD_GET_POWER_SAVE, [](nl_msg* msg) {
        nla_put_u32(msg, NL80211_ATTR_PS_STATE, NL80211_PS_DISABLED);
    });
    ASSERT_TRUE(parsePowerSave(km::header(power), power.size(), &ps));
    EXPECT_FALSE(ps);

    auto survey = km::message(NL80211_CMD_NEW_SURVEY_RESULTS, [](nl_msg* msg) {
        nla_put_u32(msg, NL80211_ATTR_IFINDEX, 3);
        nlattr* s = nla_nest_start(msg, NL80211_ATTR_SURVEY_INFO);
        nla_put_u32(msg, NL80211_SURVEY_INFO_FREQUENCY, 2412);
        // The noise is a signed byte in an unsigned attribute: -92 travels as 164 and must be read
        // back with its sign.
        nla_put_u8(msg, NL80211_SURVEY_INFO_NOISE, static_cast<std::uint8_t>(-92));
        // A flag attribute has no payload; being present is its value.
        nla_put_flag(msg, NL80211_SURVEY_INFO_IN_USE);
        nla_nest_end(msg, s);
    });
    SurveyInfo si;
    ASSERT_TRUE(parseSurvey(km::header(survey), survey.size(), &si));
    EXPECT_EQ(si.frequency, 2412u);
    EXPECT_EQ(si.noiseDbm, -92);
    EXPECT_TRUE(si.inUse);

    // One event object takes all three messages in turn, so fields of an earlier message must not
    // survive into the next.
    Event e;
    auto refused = km::message(NL80211_CMD_CONNECT, [](nl_msg* msg) {
        nla_put_u32(msg, NL80211_ATTR_IFINDEX, 3);
        nla_put(msg, NL80211_ATTR_MAC, 6, kAp.data());
        nla_put_u16(msg, NL80211_ATTR_STATUS_CODE, 15);
    });
    ASSERT_TRUE(parseEvent(km::header(refused), refused.size(), &e));
    EXPECT_EQ(e.cmd, NL80211_CMD_CONNECT);
    EXPECT_EQ(e.ifindex, 3u);
    EXPECT_EQ(e.statusCode, 15);
    auto lost = km::message(NL80211_CMD_DISCONNECT, [](nl_msg* msg) {
        nla_put_u32(msg, NL80211_ATTR_IFINDEX, 3);
        nla_put_u16(msg, NL80211_ATTR_REASON_CODE, 4);
    });
    ASSERT_TRUE(parseEvent(km::header(lost), lost.size(), &e));
    EXPECT_EQ(e.reasonCode, 4);
    // The refused connect before this left 15 here; the parser has to empty it for a message
    // without a status code.
    EXPECT_FALSE(e.statusCode);
    auto cqm = km::message(NL80211_CMD_NOTIFY_CQM, [](nl_msg* msg) {
        nla_put_u32(msg, NL80211_ATTR_IFINDEX, 3);
        nlattr* c = nla_nest_start(msg, NL80211_ATTR_CQM);
        nla_put_flag(msg, NL80211_ATTR_CQM_BEACON_LOSS_EVENT);
        nla_nest_end(msg, c);
    });
    ASSERT_TRUE(parseEvent(km::header(cqm), cqm.size(), &e));
    EXPECT_TRUE(e.beaconLoss);
}

TEST(Nl80211Mappings, Tables) {
    // Readings outside -100 to -40 dBm are held at 0 and 100.
    const std::pair<int, int> dbm[] = {{-120, 0}, {-100, 0}, {-70, 50}, {-55, 75}, {-40, 100}, {-10, 100}};
    for (auto [in, out] : dbm) EXPECT_EQ(percentFromDbm(in), out) << in;

    // Each band has its own base: 2437 is (2437 - 2407) / 5 = 6, 5955 is (5955 - 5950) / 5 = 1 and
    // 4920 is (4920 - 4000) / 5 = 184. 2484 doesn't fit the 5 MHz steps and is 14 by itself.
    // Frequencies outside the known bands give 0.
    const std::pair<std::uint32_t, int> freq[] = {{2412, 1},  {2437, 6},   {2472, 13}, {2484, 14},
                                                  {5180, 36}, {5825, 165}, {5955, 1},  {4920, 184},
                                                  {900, 0},   {60480, 0}};
    for (auto [in, out] : freq) EXPECT_EQ(channelFromFrequency(in), out) << in;
    EXPECT_EQ(frequencyFromChannel(1), 2412u);
    EXPECT_EQ(frequencyFromChannel(14), 2484u);
    // Channel numbers repeat between bands, as 1 does for 2412 and 5955, so the way back covers
    // 2.4 GHz and answers 0 for channel 36.
    EXPECT_EQ(frequencyFromChannel(36), 0u);

    // Codes 0 to 3 need an exact match: 6 Mbit/s is not rounded to 5.5 but gets 4, as does an
    // unknown rate.
    const std::pair<std::optional<std::uint32_t>, int> rates[] = {
        {10, 0}, {20, 1}, {55, 2}, {110, 3}, {540, 4}, {60, 4}, {std::nullopt, 4}};
    for (auto [in, out] : rates) EXPECT_EQ(rateCode(in), out);

    // 0x41 is both Japan's code and the fallback for countries without one of their own, such as
    // BR.
    const std::pair<const char*, int> countries[] = {
        {"US", 0x10}, {"CA", 0x20}, {"DE", 0x30}, {"GB", 0x30}, {"ES", 0x31},
        {"FR", 0x32}, {"JP", 0x41}, {"00", 0x41}, {"BR", 0x41}, {"", 0x41}};
    for (auto [in, out] : countries) EXPECT_EQ(regDomainFromCountry(in), out) << in;

    using V = std::array<std::uint32_t, 4>;
    // Text before the first digit is skipped, and reading stops at a character that is neither
    // digit nor dot: "77d01142" yields 77 and the ".0" after it is not reached. At most four
    // numbers are kept, missing ones are 0, and one too big for 32 bits stays at the maximum.
    const std::pair<const char*, V> versions[] = {
        {"6.1.0", {6, 1, 0, 0}},          {"1.2.3.4.5", {1, 2, 3, 4}},
        {"N/A", {0, 0, 0, 0}},            {"", {0, 0, 0, 0}},
        {"6.1.0-rc7", {6, 1, 0, 0}},      {"iwlwifi 36.77d01142.0", {36, 77, 0, 0}},
        {"99999999999.1", {0xFFFFFFFF, 1, 0, 0}}};
    for (auto [in, out] : versions) EXPECT_EQ(parseVersionNumbers(in), out) << in;

    // The first version's leading three numbers get one byte each and its fourth two bytes; the
    // second version gets two bytes per number. What doesn't fit is held at the field's maximum,
    // 300 becoming 255 and 70000 becoming 0xFFFF, rather than cut to its low bits.
    Bytes v = versionRecord("5.300.1.70000", "2.4");
    ASSERT_EQ(v.size(), kVersionRecordSize);
    EXPECT_EQ(v[0], 5);
    EXPECT_EQ(v[1], 255);  // one byte
    EXPECT_EQ(v[2], 1);
    EXPECT_EQ(u16(v, 3), 0xFFFF);
    EXPECT_EQ(u16(v, 5), 2);
    EXPECT_EQ(u16(v, 7), 4);
    EXPECT_EQ(u16(v, 9), 0);
}

TEST(Nl80211Sets, RecordsTheSetsTake) {
    LinkView view;
    view.linkState = LINK_CONNECTED;
    view.frequency = 2412;
    // A record made by configRecord must be accepted by parseConfigRequest, so the two have to
    // keep one layout and the same ranges.
    Bytes record = configRecord(view);
    ConfigRequest c;
    ASSERT_TRUE(parseConfigRequest(record.data(), record.size(), &c));
    EXPECT_EQ(c.mode, 1);
    EXPECT_EQ(c.channel, 1);
    EXPECT_EQ(c.fragThreshold, 2346);
    EXPECT_EQ(c.rtsThreshold, 2347);
    EXPECT_EQ(fragThresholdToKernel(c.fragThreshold), 0xFFFFFFFFu);
    EXPECT_EQ(rtsThresholdToKernel(c.rtsThreshold), 0xFFFFFFFFu);
    EXPECT_EQ(fragThresholdToKernel(512), 512u);
    // The values for off differ by one: fragmentation is off at 2346, RTS at 2347, so 2346 is
    // still a real RTS threshold.
    EXPECT_EQ(rtsThresholdToKernel(2346), 2346u);

    struct Bad {
        std::size_t at;
        std::uint8_t value;
    };
    // Each row spoils one byte of a valid record. At 38 and 40 it is the low byte of a threshold:
    // 0x092A and 0x092B both become 0x09FF, or 2559, which is above either range.
    const Bad bad[] = {{0, 2}, {34, 33}, {35, 5}, {37, 2}, {38, 0xFF}, {40, 0xFF}, {39, 0}};
    for (Bad b : bad) {
        Bytes r = record;
        r[b.at] = b.value;
        // Clearing the high byte alone would leave 42; both bytes must go for a threshold of 0.
        if (b.at == 39) r[38] = 0;  // fragmentation 0
        EXPECT_FALSE(parseConfigRequest(r.data(), r.size(), &c)) << b.at;
    }
    Bytes adhoc = record;
    adhoc[0] = 0;
    adhoc[1] = 36;  // no ad hoc channel of 2.4 GHz
    EXPECT_FALSE(parseConfigRequest(adhoc.data(), adhoc.size(), &c));
    // The last field is four bytes long and starts at 51, so 54 bytes cut off its end.
    EXPECT_FALSE(parseConfigRequest(record.data(), 54, &c));

    WepSettings w;
    w.defaultKey = 2;
    w.authType = 1;
    w.level = 2;
    // Thirteen bytes are a 104-bit WEP key. It sits in the slot that defaultKey names, and the
    // round trip below must bring it back there.
    w.keys[2] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    Bytes wep = wepRecord(w);
    ASSERT_EQ(wep.size(), kWepRecordSize);
    WepSettings back;
    ASSERT_TRUE(parseWepRecord(wep.data(), wep.size(), &back));
    EXPECT_TRUE(back == w);
    // The first pair must keep its type spelled out, since the bare braces after it take theirs
    // from it.
    for (auto [at, value] : {std::pair{0, 4}, {2, 3}, {4, 3}}) {
        Bytes r = wep;
        r[at] = static_cast<std::uint8_t>(value);
        EXPECT_FALSE(parseWepRecord(r.data(), r.size(), &back)) << at;
    }

    // These rates count in units of 500 kbit/s: 2 is 1 Mbit/s and 22 is 11 Mbit/s. Code 4 stands
    // for no single rate, so its list is empty.
    EXPECT_EQ(legacyRatesOf(0), std::vector<std::uint8_t>{2});
    EXPECT_EQ(legacyRatesOf(3), std::vector<std::uint8_t>{22});
    EXPECT_TRUE(legacyRatesOf(4).empty());
}

}  // namespace
