/*
 * Checks when CAdapterChannel opens an adapter, how long it keeps the handle, and what makes it
 * let go, then contrasts it with CReopeningChannel, which opens for every request. The fixture
 * boots a simulated driver, and the tests send requests through a channel built on the stack.
 * Results are judged less by return values than by the driver's request log, its count of open
 * handles per adapter and the process's count of kernel handles. The log is not cleared within a
 * test here, so the expected numbers of opens and closes are running totals.
 */
#include "adapter/adapter_channel.h"

#include <gtest/gtest.h>

#include "adapter/driver_codes.h"
#include "adapter/record_requests.h"
#include "adapter/reopening_channel.h"
#include "platform/win32/kernel_objects.h"
#include "sim_fixture.h"

namespace adapter_test {
namespace {

// Boots two adapters with different radio types, 2 for adapter 0 and 12 for adapter 1, so that the
// answer to a radio type query tells which of them replied.
class ChannelTest : public SimTest {
  protected:
    void SetUp() override {
        Boot(sp::WindowsVersion::Win2000, MakeScenario({{0, kKovixPci, 2}, {1, kKovixUsb, 12}}));
    }
};

// Two different requests leave two queries but a single open in the log, which shows that the
// handle was kept between them.
TEST_F(ChannelTest, TheFirstRequestOpensTheAdapterAndTheSecondReusesIt) {
    ZAdapterRegistryInfo adapter("0000");
    ASSERT_TRUE(adapter.IsValid());
    CAdapterChannel channel;
    EXPECT_FALSE(channel.IsOpen());
    BYTE state = 0xEE;
    DWORD written = 0;
    ASSERT_TRUE(channel.QueryOid(&adapter, OID_PRIV_STATION_STATE, &state, 1, &written));
    EXPECT_EQ(written, 1u);
    EXPECT_TRUE(channel.IsOpen());
    DeviceConfigRecord config;
    ASSERT_TRUE(QueryConfig(channel, &adapter, &config));

    const auto opens = Log("open");
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].device, "\\Device\\KVXW0");
    EXPECT_EQ(Log("query").size(), 2u);
    EXPECT_EQ(OpenHandlesOf(0), 1u);
}

TEST_F(ChannelTest, AnAdapterWhoseOpenFailsFailsEveryRequestAndIsOpenedAgainEachTime) {
    ZAdapterRegistryInfo adapter("0000");
    ASSERT_TRUE(adapter.IsValid());
    ASSERT_TRUE(Driver().setOpenFails(0, true));
    CAdapterChannel channel;
    // A recognisable start value: had a failed request written a count, even 0, the check after
    // the loop would notice.
    DWORD written = 0x1234;
    BYTE value = 0;
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(channel.QueryOid(&adapter, OID_PRIV_STATION_STATE, &value, 1, &written));
        EXPECT_FALSE(channel.IsOpen());
        EXPECT_EQ(channel.GetHandle(), INVALID_HANDLE_VALUE);
    }
    EXPECT_EQ(written, 0x1234u) << "a failed request leaves the count alone";
    // Refused opens are logged too. Three requests give three opens and no query, so the channel
    // neither remembers the failure nor sends anything without a handle.
    EXPECT_EQ(Log("open").size(), 3u);
    EXPECT_TRUE(Log("query").empty());

    ASSERT_TRUE(Driver().setOpenFails(0, false));
    // The same channel object recovers by itself as soon as the adapter can be opened, with no
    // Close() or Invalidate() in between.
    EXPECT_TRUE(channel.QueryOid(&adapter, OID_PRIV_STATION_STATE, &value, 1, &written));
    EXPECT_EQ(Log("open").size(), 4u);
}

// A null buffer with length 0 is a valid request: it reaches the driver, succeeds and sets the
// count to 0, replacing the start value.
TEST_F(ChannelTest, ARequestWithoutBufferIsSentAsItIsAndYieldsItsCount) {
    ZAdapterRegistryInfo adapter("0000");
    CAdapterChannel channel;
    DWORD written = 0xDEAD;
    ASSERT_TRUE(channel.QueryOid(&adapter, OID_PRIV_RESET_STATISTICS, nullptr, 0, &written));
    EXPECT_EQ(written, 0u);
    const auto queries = Log("query");
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(queries[0].oid, OID_PRIV_RESET_STATISTICS);
    EXPECT_EQ(queries[0].length, 0u);
    EXPECT_EQ(queries[0].status, 0u);
    EXPECT_TRUE(SendCommand(channel, &adapter, OID_PRIV_SURVEY_START));
}

TEST_F(ChannelTest, AfterInvalidateARequestForAnotherAdapterOpensItAndDefinesItsDeviceName) {
    ZAdapterRegistryInfo first("0000");
    ZAdapterRegistryInfo second("0001");
    CAdapterChannel channel;
    // Taken after the channel is constructed, so the one extra handle seen later comes from the
    // first request and not from the constructor.
    const std::size_t handlesBefore = sp::openHandleCount();
    BYTE type = 0;
    DWORD written = 0;
    ASSERT_TRUE(channel.QueryOid(&first, OID_PRIV_RADIO_TYPE, &type, 1, &written));
    EXPECT_EQ(type, 2);
    EXPECT_EQ(sp::openHandleCount(), handlesBefore + 1) << "the completion event";

    // Both the driver handle and the event go at once, not at the next request, as the three
    // checks below see before anything else is sent.
    channel.Invalidate();
    EXPECT_FALSE(channel.IsOpen());
    EXPECT_EQ(OpenHandlesOf(0), 0u) << "the forgotten handle is closed";
    EXPECT_EQ(sp::openHandleCount(), handlesBefore) << "and its event released";

    ASSERT_TRUE(channel.QueryOid(&second, OID_PRIV_RADIO_TYPE, &type, 1, &written));
    EXPECT_EQ(type, 12);
    const auto opens = Log("open");
    ASSERT_EQ(opens.size(), 2u);
    EXPECT_EQ(opens[1].device, "\\Device\\KVXW1");
    // The whole list is compared, so a missing, repeated or reordered definition fails as well as
    // a wrong one.
    const std::vector<sp::DosDeviceDefinition> expected = {
        {DDD_RAW_TARGET_PATH, "KVXW0", "\\Device\\KVXW0"},
        {DDD_RAW_TARGET_PATH, "KVXW1", "\\Device\\KVXW1"}};
    EXPECT_EQ(sp::recordedDosDevices(), expected);
}

// The adapter argument matters only while the channel is closed. The second request names adapter
// 1 but is answered with type 2, that of adapter 0, so code that switches adapters must call
// Invalidate() first.
TEST_F(ChannelTest, WhileOpenARequestGoesToTheOpenAdapterWhateverItNames) {
    ZAdapterRegistryInfo first("0000");
    ZAdapterRegistryInfo second("0001");
    CAdapterChannel channel;
    BYTE type = 0;
    DWORD written = 0;
    ASSERT_TRUE(channel.QueryOid(&first, OID_PRIV_RADIO_TYPE, &type, 1, &written));
    ASSERT_TRUE(channel.QueryOid(&second, OID_PRIV_RADIO_TYPE, &type, 1, &written));
    EXPECT_EQ(type, 2) << "the open flag keeps the first adapter until Invalidate";
    EXPECT_EQ(Log("open").size(), 1u);
}

// Close() may be called at any time. Before the first request it logs nothing, and a repeated call
// leaves the total at one close.
TEST_F(ChannelTest, CloseWithNothingOpenAndASecondCloseDoNothing) {
    ZAdapterRegistryInfo adapter("0000");
    CAdapterChannel channel;
    channel.Close();
    EXPECT_TRUE(Log("close").empty());
    EXPECT_EQ(channel.GetHandle(), INVALID_HANDLE_VALUE);
    BYTE value = 0;
    DWORD written = 0;
    ASSERT_TRUE(channel.QueryOid(&adapter, OID_PRIV_STATION_STATE, &value, 1, &written));
    channel.Close();
    EXPECT_EQ(Log("close").size(), 1u);
    EXPECT_EQ(channel.GetHandle(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(channel.GetEvent(), nullptr);
    channel.Close();
    EXPECT_EQ(Log("close").size(), 1u);
    EXPECT_EQ(OpenHandlesOf(0), 0u);
}

// Close() is not final: the next request opens the adapter again, which makes the second open in
// the log.
TEST_F(ChannelTest, AClosedChannelOpensAgainAtTheNextRequest) {
    ZAdapterRegistryInfo adapter("0000");
    CAdapterChannel channel;
    BYTE value = 0;
    DWORD written = 0;
    ASSERT_TRUE(channel.QueryOid(&adapter, OID_PRIV_STATION_STATE, &value, 1, &written));
    channel.Close();
    EXPECT_FALSE(channel.IsOpen());
    EXPECT_TRUE(channel.QueryOid(&adapter, OID_PRIV_STATION_STATE, &value, 1, &written));
    EXPECT_EQ(Log("open").size(), 2u);
}

TEST_F(ChannelTest, AFailedRequestKeepsTheChannelOpen) {
    ZAdapterRegistryInfo adapter("0000");
    CAdapterChannel channel;
    sim::Fault fail;
    fail.kind = sim::Fault::Kind::kFail;
    fail.oid = OID_PRIV_CONFIG;
    // The first query uses up the fault, so the second one succeeds on the same handle. The single
    // open proves that the channel was not reopened in between.
    fail.remaining = 1;
    ASSERT_TRUE(Driver().addFault(0, fail));
    DeviceConfigRecord config;
    EXPECT_FALSE(QueryConfig(channel, &adapter, &config));
    EXPECT_TRUE(channel.IsOpen());
    EXPECT_TRUE(QueryConfig(channel, &adapter, &config));
    EXPECT_EQ(Log("open").size(), 1u);
}

TEST_F(ChannelTest, NoAdapterNamedAndNothingOpenFailsWithoutARequest) {
    CAdapterChannel channel;
    BYTE value = 0;
    DWORD written = 0;
    EXPECT_FALSE(channel.QueryOid(nullptr, OID_PRIV_STATION_STATE, &value, 1, &written));
    // `written` serves only as four bytes of input here; the request fails before any open is
    // tried.
    EXPECT_FALSE(channel.SetOid(nullptr, OID_PRIV_SELECT_BSS, &written, 4));
    EXPECT_TRUE(Log("open").empty());
}

TEST_F(ChannelTest, QueryOnHandleSendsOnTheCallersHandleAfterMakingTheChannelReady) {
    ZAdapterRegistryInfo first("0000");
    ZAdapterRegistryInfo second("0001");
    CAdapterChannel channel;
    // Opened before the channel sends anything, so this is the first open in the log and the
    // channel's own, for KVXW0, is the second.
    HANDLE probe = W32N_OpenAdapterA(second.GetDeviceName().c_str());
    ASSERT_NE(probe, INVALID_HANDLE_VALUE);
    BYTE type = 0;
    DWORD written = 0;
    ASSERT_TRUE(channel.QueryOidOnHandle(probe, &first, OID_PRIV_RADIO_TYPE, &type, 1, &written));
    EXPECT_EQ(type, 12) << "answered by the adapter of the handle given";
    EXPECT_TRUE(channel.IsOpen()) << "the channel itself opened the adapter it was given";
    const auto opens = Log("open");
    ASSERT_EQ(opens.size(), 2u);
    EXPECT_EQ(opens[1].device, "\\Device\\KVXW0");
    // The test opened this handle outside the channel, so it also closes it.
    W32N_CloseAdapter(probe);
}

TEST_F(ChannelTest, OnWindows98NoDeviceNameIsDefinedAndTheServiceNameOpens) {
    // Boots again over the two adapters from SetUp(), this time with one adapter on a 9x system,
    // where the plain service name is passed to the open.
    Boot(sp::WindowsVersion::Win98, MakeScenario({{0, kKovixPci, 2}}));
    ZAdapterRegistryInfo adapter("0000");
    ASSERT_TRUE(adapter.IsValid());
    EXPECT_EQ(adapter.GetDeviceName(), "KVXW0");
    CAdapterChannel channel;
    BYTE value = 0;
    DWORD written = 0;
    ASSERT_TRUE(channel.QueryOid(&adapter, OID_PRIV_RADIO_TYPE, &value, 1, &written));
    EXPECT_TRUE(sp::recordedDosDevices().empty());
    EXPECT_EQ(Log("open").at(0).device, "KVXW0");
}

TEST_F(ChannelTest, TheReopeningChannelOpensForEveryRequestAndKeepsOnlyTheLastHandle) {
    ZAdapterRegistryInfo adapter("0000");
    const std::size_t handlesBefore = sp::openHandleCount();
    {
        // The inner scope ends the channel's life before the last two checks, which look at what
        // destruction leaves behind.
        CReopeningChannel channel;
        BYTE mac[6] = {};
        DWORD written = 0;
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(channel.QueryOid(&adapter, OID_802_3_CURRENT_ADDRESS, mac, 6, &written));
        }
        const BYTE index[4] = {0, 0, 0, 0};
        // The result is not checked, since only the open matters: three queries and this set make
        // four opens, of which three handles are closed again and one remains.
        channel.SetOid(&adapter, OID_PRIV_SELECT_BSS, index, 4);
        EXPECT_EQ(Log("open").size(), 4u);
        EXPECT_EQ(sp::recordedDosDevices().size(), 4u) << "defined again at every open";
        EXPECT_EQ(OpenHandlesOf(0), 1u) << "earlier handles are closed at the next open";
        EXPECT_EQ(sp::openHandleCount(), handlesBefore + 1);
    }
    EXPECT_EQ(OpenHandlesOf(0), 0u) << "destruction closes the last one";
    EXPECT_EQ(sp::openHandleCount(), handlesBefore);
}

// The channel is never closed explicitly, so the count falling from 1 to 0 is the work of the
// destructor.
TEST_F(ChannelTest, DestroyingAnOpenChannelClosesItsHandle) {
    ZAdapterRegistryInfo adapter("0000");
    {
        CAdapterChannel channel;
        BYTE value = 0;
        DWORD written = 0;
        ASSERT_TRUE(channel.QueryOid(&adapter, OID_PRIV_STATION_STATE, &value, 1, &written));
        EXPECT_EQ(OpenHandlesOf(0), 1u);
    }
    EXPECT_EQ(OpenHandlesOf(0), 0u);
}

}  // namespace
}  // namespace adapter_test
