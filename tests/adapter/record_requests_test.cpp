/*
 * Sends record queries and sets to a simulated driver and checks what is accepted, refused and put
 * on the wire. The fixture boots one adapter on one network; a test then plants a one-time fault
 * just before the request it should spoil, and compares the caller's record with a copy taken
 * earlier. Tests of outgoing data first put a recorder in front of the current transport, which
 * the base fixture's TearDown removes again.
 */
#include "adapter/record_requests.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "adapter/adapter_channel.h"
#include "sim_fixture.h"

namespace adapter_test {
namespace {

// Passes every call on to the driver the library chose and keeps the bytes of each set.
class SetRecorder : public skyglass::w32n::Transport {
  public:
    explicit SetRecorder(std::shared_ptr<Transport> inner) : m_inner(std::move(inner)) {}
    std::uint32_t open(std::string_view name) override { return m_inner->open(name); }
    void close(std::uint32_t handle) override { m_inner->close(handle); }
    // Type 1 is a set. Its bytes are copied before the call goes on, because the buffer belongs to
    // the caller and the recording has to outlive the request; other types pass through
    // unrecorded.
    std::uint32_t request(std::uint32_t handle, skyglass::w32n::Request& req) override {
        if (req.type == 1) {
            const auto* p = static_cast<const BYTE*>(req.buffer);
            sets.emplace_back(req.oid, std::vector<BYTE>(p, p + req.length));
        }
        return m_inner->request(handle, req);
    }
    bool ensureStarted() override { return m_inner->ensureStarted(); }
    std::string kind() const override { return "recorder"; }

    std::vector<std::pair<DWORD, std::vector<BYTE>>> sets;

  private:
    std::shared_ptr<Transport> m_inner;
};

class RecordRequestsTest : public SimTest {
  protected:
    // The scenario has to be complete before Boot hands it to the driver, and the registry object
    // is made last, once adapter 0 exists under "0000".
    void SetUp() override {
        sim::Scenario s = MakeScenario({{0, kKovixPci, 2}});
        sim::NetworkSetup net;
        net.ssid = "Harbour";
        net.bssid = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
        s.networks.push_back(net);
        s.adapters[0].params.ssid = "Harbour";
        Boot(sp::WindowsVersion::Win2000, s);
        m_adapter = std::make_unique<ZAdapterRegistryInfo>("0000");
        ASSERT_TRUE(m_adapter->IsValid());
    }

    // remaining = 1 lets the fault spoil one matching request, after which the driver answers
    // normally again. The tests pass a length or a level in count, and a whole reply in bytes.
    void AddFault(sim::Fault::Kind kind, DWORD oid, std::optional<std::uint32_t> count = {},
                  std::vector<std::uint8_t> bytes = {}) {
        sim::Fault f;
        f.kind = kind;
        f.oid = oid;
        f.count = count;
        f.bytes = std::move(bytes);
        f.remaining = 1;
        ASSERT_TRUE(Driver().addFault(0, f));
    }

    std::unique_ptr<ZAdapterRegistryInfo> m_adapter;
    CAdapterChannel m_channel;
};

// 54 is one byte short of the 55 a configuration record has. The first query runs before the fault
// is planted, which gives a good copy to compare with; the logged status 0 shows that the length
// was refused, not the request.
TEST_F(RecordRequestsTest, AConfigurationReplyOf54BytesIsRefusedAndTheCopyKept) {
    DeviceConfigRecord config;
    ASSERT_TRUE(QueryConfig(m_channel, m_adapter.get(), &config));
    const DeviceConfigRecord before = config;
    AddFault(sim::Fault::Kind::kShort, OID_PRIV_CONFIG, 54);
    EXPECT_FALSE(QueryConfig(m_channel, m_adapter.get(), &config));
    EXPECT_TRUE(config == before);
    EXPECT_EQ(Log("query").back().status, 0u) << "the request itself succeeded";
}

struct BssReplyCase {
    const char* name;
    std::size_t bytes;
    bool accepted;
    int count;
};

class BssReply : public RecordRequestsTest, public ::testing::WithParamInterface<BssReplyCase> {};

// The list starts empty, so a refused reply and an accepted empty one both leave a count of 0; the
// return value tells them apart. 553 bytes is one over the 552 in the case's name.
TEST_P(BssReply, IsTakenByItsByteCount) {
    BssListRecord list;
    std::vector<std::uint8_t> reply(GetParam().bytes, 0x01);
    AddFault(sim::Fault::Kind::kValue, OID_PRIV_BSS_LIST, {}, reply);
    EXPECT_EQ(QueryBssList(m_channel, m_adapter.get(), &list), GetParam().accepted);
    EXPECT_EQ(list.GetCount(), GetParam().count);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BssReply,
                         ::testing::Values(BssReplyCase{"zero", 0, true, 0},
                                           BssReplyCase{"hundred", 100, true, 2},
                                           BssReplyCase{"over552", 553, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecordRequestsTest, AWepRecordOfLevelThreeIsRefused) {
    WepRecord wep;
    ASSERT_TRUE(QueryWep(m_channel, m_adapter.get(), &wep));
    const WepRecord before = wep;
    AddFault(sim::Fault::Kind::kLevel, OID_PRIV_WEP, 3);
    EXPECT_FALSE(QueryWep(m_channel, m_adapter.get(), &wep));
    EXPECT_TRUE(wep == before);
}

TEST_F(RecordRequestsTest, AConfigurationSetSendsTheUntouchedBytesExactly) {
    auto recorder = std::make_shared<SetRecorder>(skyglass::w32n::currentTransport());
    skyglass::w32n::useTransport(recorder);
    DeviceConfigRecord config;
    ASSERT_TRUE(QueryConfig(m_channel, m_adapter.get(), &config));
    const DeviceConfigRecord read = config;
    config.SetChannel(11);
    config.SetSsid("Lab");
    config.SetRate(RATE_2MBPS);
    config.SetFragThreshold(800);
    ASSERT_TRUE(SendConfig(m_channel, m_adapter.get(), config));
    ASSERT_EQ(recorder->sets.size(), 1u);
    EXPECT_EQ(recorder->sets[0].first, OID_PRIV_CONFIG);
    const std::vector<BYTE>& sent = recorder->sets[0].second;
    ASSERT_EQ(sent.size(), 55u);
    // These offsets lie outside the four settings changed above, so they must go back to the
    // driver just as they were read. Offset 1 holds the channel and becomes 11.
    for (std::size_t i : {36u, 42u, 43u, 44u, 45u, 46u, 47u, 48u, 51u, 52u, 53u, 54u}) {
        EXPECT_EQ(sent[i], read.bytes()[i]) << "byte " << i;
    }
    EXPECT_EQ(std::vector<BYTE>(config.bytes().begin(), config.bytes().end()), sent);
    EXPECT_EQ(sent[1], 11);
}

TEST_F(RecordRequestsTest, SelectingABssSendsItsIndexAsFourLittleEndianBytes) {
    auto recorder = std::make_shared<SetRecorder>(skyglass::w32n::currentTransport());
    skyglass::w32n::useTransport(recorder);
    SelectBss(m_channel, m_adapter.get(), 0x0102);
    ASSERT_EQ(recorder->sets.size(), 1u);
    EXPECT_EQ(recorder->sets[0].first, OID_PRIV_SELECT_BSS);
    // Two different nonzero bytes make the order visible: 0x0102 goes out as 02 01 00 00, where
    // big-endian would give 00 00 01 02.
    EXPECT_EQ(recorder->sets[0].second, (std::vector<BYTE>{0x02, 0x01, 0, 0}));
}

TEST_F(RecordRequestsTest, TheFixedRecordsAndTheAddressAreRead) {
    StatisticsRecord stats;
    EXPECT_TRUE(QueryStatistics(m_channel, m_adapter.get(), &stats));
    VersionRecord version;
    ASSERT_TRUE(QueryVersion(m_channel, m_adapter.get(), &version));
    EXPECT_EQ(version.FormatDriverVersion(), "2.1.0.17");
    EXPECT_EQ(version.FormatFirmwareVersion(), "1.0.8.3");
    BYTE mac[6] = {};
    ASSERT_TRUE(QueryMacAddress(m_channel, m_adapter.get(), mac));
    EXPECT_EQ(FormatMacAddress(mac), "00-A0-C5-4E-00-00");
    BYTE type = 0;
    ASSERT_TRUE(QueryByte(m_channel, m_adapter.get(), OID_PRIV_RADIO_TYPE, &type));
    EXPECT_EQ(type, 2);
    AddFault(sim::Fault::Kind::kShort, OID_PRIV_VERSION);
    EXPECT_FALSE(QueryVersion(m_channel, m_adapter.get(), &version));
    AddFault(sim::Fault::Kind::kLong, OID_PRIV_STATION_STATE);
    EXPECT_FALSE(QueryByte(m_channel, m_adapter.get(), OID_PRIV_STATION_STATE, &type));
    EXPECT_EQ(type, 2) << "a refused byte leaves the previous one";
}

TEST_F(RecordRequestsTest, AFailedDomainQueryGivesMkk1) {
    // The first query uses the fault up, so the second one reads the driver's own 0x10; the
    // fallback value is not remembered.
    AddFault(sim::Fault::Kind::kFail, OID_PRIV_REG_DOMAIN);
    EXPECT_EQ(QueryRegDomain(m_channel, m_adapter.get()), REG_DOMAIN_MKK1);
    EXPECT_EQ(QueryRegDomain(m_channel, m_adapter.get()), 0x10);
}

}  // namespace
}  // namespace adapter_test
