// The control side: plug and unplug, failing opens, forced station states, faults per
// OID, and the log of every request.

#include "tests/simdriver/driver_fixture.h"
#include "w32n/status.h"

namespace skyglass::simdriver::testing {
namespace {

// Unplugging does not close the handle: its requests fail with a device error, not an invalid
// handle, and it answers again after the plug without being reopened.
TEST_F(DriverTest, UnplugFailsOpensAndRequestsAndPlugBringsTheAdapterBack) {
    HANDLE h = openAdapter();
    ASSERT_EQ(query(h, oid::kStationState, 1).status, 0u);
    ASSERT_TRUE(driver().unplug(0));
    EXPECT_EQ(query(h, oid::kStationState, 1).status, w32n::kDeviceNotConnected);
    EXPECT_EQ(W32N_OpenAdapterA("\\Device\\KVXW0"), INVALID_HANDLE_VALUE);
    W32N_ADAPTER_INFO info{};
    EXPECT_EQ(W32N_GetAdapterRegistryInfoBySubkeyIndex(&info, 0), 0u)
        << "the network-card entry stays; only the device is gone";

    ASSERT_TRUE(driver().plug(0));
    // No time passes after the plug, so the link is still in state 11, the first state of a fresh
    // join.
    HANDLE again = openAdapter();
    ASSERT_NE(again, INVALID_HANDLE_VALUE);
    EXPECT_EQ(query(again, oid::kStationState, 1).data[0], 11) << "the adapter starts over";
    EXPECT_EQ(query(h, oid::kStationState, 1).status, 0u) << "the old handle works again";
}

TEST_F(DriverTest, ForcedStationStates) {
    HANDLE h = openAdapter();
    // The link tests see the join complete at 4000 ms, so at five seconds the link's own state is
    // 5. That is the value expected once the forcing ends.
    advance(5000);
    // Each forced value replaces the one before; there is no need to clear in between.
    for (std::uint8_t forced : {12, 16, 18, 240}) {
        driver().forceStationState(0, forced);
        EXPECT_EQ(query(h, oid::kStationState, 1).data[0], forced);
    }
    driver().forceStationState(0, 12);
    EXPECT_EQ(query(h, oid::kConfig, kConfigRecordSize).data[kConfigLinkStateOffset],
              LINK_UPGRADING_FIRMWARE)
        << "a link code shows in the record too";
    driver().forceStationState(0, 240);
    EXPECT_EQ(query(h, oid::kConfig, kConfigRecordSize).data[kConfigLinkStateOffset],
              LINK_CONNECTED)
        << "240 is a station state only";
    // An empty value ends the forcing. The link underneath stayed connected all along, so 5 is
    // back without any clock step.
    driver().forceStationState(0, std::nullopt);
    EXPECT_EQ(query(h, oid::kStationState, 1).data[0], 5);
}

// The fault's OID and the queried one are separate fields, so a case can also check that a fault
// leaves another OID alone. status and bytes are what the faulted query must return.
struct FaultCase {
    const char* name;
    Fault fault;
    DWORD oid;
    DWORD length;
    DWORD status;
    DWORD bytes;
};

class Faults : public DriverTest, public ::testing::WithParamInterface<FaultCase> {};

// What count means depends on the kind: the answer's length for short and long, milliseconds for a
// delay, the level byte for the WEP level. bytes holds the replacement record of a value fault.
// The number of requests a fault lasts for is not set here; a case that needs it sets remaining on
// the result.
Fault make(Fault::Kind kind, DWORD which, std::optional<std::uint32_t> count = std::nullopt,
           std::vector<std::uint8_t> bytes = {}) {
    Fault f;
    f.kind = kind;
    f.oid = which;
    f.count = count;
    f.bytes = std::move(bytes);
    return f;
}

// Queries the chosen OID under the fault, then an OID that no case faults, then the chosen one
// again after clearing. The last query must succeed in every case, so a case has to use an OID and
// length the adapter normally answers.
TEST_P(Faults, ChangeTheAnswerOfTheirOidOnly) {
    const FaultCase& fc = GetParam();
    HANDLE h = openAdapter();
    ASSERT_TRUE(driver().addFault(0, fc.fault));
    Answer a = query(h, fc.oid, fc.length);
    EXPECT_EQ(a.status, fc.status) << fc.name;
    EXPECT_EQ(a.bytes, fc.bytes) << fc.name;
    EXPECT_EQ(query(h, oid::kRadioType, 1).bytes, 1u) << "other OIDs answer as usual";
    driver().clearFaults(0);
    EXPECT_EQ(query(h, fc.oid, fc.length).status, 0u);
}

// Without a count, short and long are off by one: a 55-byte config answers 54 or 56. With a count,
// that is the length reported, so the BSS list claims 600 bytes for a 552-byte buffer and still
// returns status 0. A short answer of 0 bytes is a success too. The value case faults one OID and
// asks another, which must keep its usual single byte.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Faults,
    ::testing::Values(
        FaultCase{"fail", make(Fault::Kind::kFail, oid::kConfig), oid::kConfig, 55,
                  w32n::kGeneralFailure, 0},
        FaultCase{"short config", make(Fault::Kind::kShort, oid::kConfig), oid::kConfig, 55, 0, 54},
        FaultCase{"short station state", make(Fault::Kind::kShort, oid::kStationState, 0),
                  oid::kStationState, 1, 0, 0},
        FaultCase{"long bss list", make(Fault::Kind::kLong, oid::kBssList, 600), oid::kBssList, 552,
                  0, 600},
        FaultCase{"long config", make(Fault::Kind::kLong, oid::kConfig), oid::kConfig, 55, 0, 56},
        FaultCase{"value", make(Fault::Kind::kValue, oid::kFwUpgradeStatus, std::nullopt, {5, 40}),
                  oid::kRegDomain, 1, 0, 1}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Only the level, byte 4 of the record, is wrong. The length stays at the full 57, so a caller
// that checks lengths alone would not notice.
TEST_F(DriverTest, WepRecordWithAWrongLevel) {
    HANDLE h = openAdapter();
    driver().addFault(0, make(Fault::Kind::kLevel, oid::kWep, 3));
    Answer w = query(h, oid::kWep, 57);
    EXPECT_EQ(w.bytes, 57u);
    EXPECT_EQ(w.data[4], 3);
}

TEST_F(DriverTest, ValueFaultReplacesTheRecord) {
    HANDLE h = openAdapter();
    driver().addFault(0, make(Fault::Kind::kValue, oid::kRegDomain, std::nullopt, {0x31}));
    Answer d = query(h, oid::kRegDomain, 1);
    EXPECT_EQ(d.bytes, 1u);
    EXPECT_EQ(d.data[0], 0x31);
}

// The limit counts matching requests, not requests per OID: the version and the first radio type
// query use up both, and the third request is answered normally.
TEST_F(DriverTest, FaultsCanBeLimitedToSomeRequests) {
    HANDLE h = openAdapter();
    Fault f = make(Fault::Kind::kFail, 0);  // every OID
    f.remaining = 2;
    driver().addFault(0, f);
    EXPECT_NE(query(h, oid::kVersion, 13).status, 0u);
    EXPECT_NE(query(h, oid::kRadioType, 1).status, 0u);
    EXPECT_EQ(query(h, oid::kRadioType, 1).status, 0u);
}

// The query itself moves the test clock, and by exactly the count. The link goes on meanwhile: it
// is in state 3 at 3000 ms and in 4 at 3500 ms, so an answer made at 3200 ms reads authenticating,
// where one made at the start would not.
TEST_F(DriverTest, DelayTakesClockTime) {
    HANDLE h = openAdapter();
    driver().addFault(0, make(Fault::Kind::kDelay, oid::kConfig, 3200));
    DWORD before = GetTickCount();
    Answer c = query(h, oid::kConfig, kConfigRecordSize);
    EXPECT_EQ(c.bytes, 55u);
    EXPECT_EQ(GetTickCount() - before, 3200u);
    EXPECT_EQ(c.data[kConfigLinkStateOffset], LINK_AUTHENTICATING)
        << "answered as of the end of the delay";
}

// The request that meets the fault reports the lost connection. After that the handle itself is
// invalid, even for an OID without a fault, so a program has to open the adapter again to recover.
TEST_F(DriverTest, DropClosesEveryHandleOfTheConnection) {
    HANDLE h = openAdapter();
    driver().addFault(0, make(Fault::Kind::kDrop, oid::kConfig));
    EXPECT_EQ(query(h, oid::kConfig, kConfigRecordSize).status, w32n::kConnectionLost);
    EXPECT_EQ(query(h, oid::kRadioType, 1).status, w32n::kInvalidHandle);
    driver().clearFaults(0);
    EXPECT_NE(openAdapter(), INVALID_HANDLE_VALUE) << "opening again works";
}

// The exact count of four needs the log cleared first and no other request in between. The set is
// refused because of its value, yet it is logged with its error status.
TEST_F(DriverTest, LogRecordsEveryRequest) {
    driver().clearLog();
    HANDLE h = openAdapter();
    query(h, oid::kStationState, 1);
    set(h, oid::kSelectBss, {9, 0, 0, 0});
    W32N_CloseAdapter(h);
    // The handle was closed by hand so that the close is logged; forgetting it here keeps TearDown
    // from closing it a second time.
    m_opened.clear();
    auto log = driver().log();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].what, "open");
    EXPECT_EQ(log[0].device, "\\Device\\KVXW0");
    EXPECT_EQ(log[1].what, "query");
    EXPECT_EQ(log[1].oid, oid::kStationState);
    EXPECT_EQ(log[1].bytesDone, 1u);
    EXPECT_EQ(log[2].what, "set");
    EXPECT_EQ(log[2].status, w32n::kInvalidParameter);
    EXPECT_EQ(log[3].what, "close");
    EXPECT_NE(formatLogEntry(log[1]).find("station-state"), std::string::npos);
}

// Three adapters with indices 0, 1 and 3, where 1 is present but refuses to open. The base SetUp
// calls this override, so the driver starts with these instead of the built-in scenario.
class CustomAdapters : public DriverTest {
    Scenario scenario() override {
        Scenario s = Scenario::builtIn();
        s.adapters.clear();
        s.adapters.push_back(AdapterSetup::make(0, "Some Other Adapter", 4));
        AdapterSetup failing = AdapterSetup::make(1, "Kovix PCI AirQuill", 21);
        failing.openFails = true;
        s.adapters.push_back(failing);
        s.adapters.push_back(AdapterSetup::make(3, "Kovix USB AirQuill (A3)", 2));  // a gap at 2
        return s;
    }
};

// The subkey index is the adapter's own index, not its position in the list: 2 fails, while 3
// finds the third adapter. Adapter 1 opens once its refusal is switched off, with no restart of
// the driver.
TEST_F(CustomAdapters, NamesRadioTypesFailingOpensAndGaps) {
    W32N_ADAPTER_INFO info{};
    ASSERT_EQ(W32N_GetAdapterRegistryInfoBySubkeyIndex(&info, 0), 0u);
    EXPECT_STREQ(info.FirstDisplayName, "Some Other Adapter");
    HANDLE h0 = openAdapter("\\Device\\KVXW0");
    EXPECT_EQ(query(h0, oid::kRadioType, 1).data[0], 4);
    EXPECT_EQ(W32N_OpenAdapterA("\\Device\\KVXW1"), INVALID_HANDLE_VALUE);
    EXPECT_NE(W32N_GetAdapterRegistryInfoBySubkeyIndex(&info, 2), 0u);
    ASSERT_EQ(W32N_GetAdapterRegistryInfoBySubkeyIndex(&info, 3), 0u);
    EXPECT_STREQ(info.ServiceName, "KVXW3");
    driver().setOpenFails(1, false);
    EXPECT_NE(openAdapter("\\Device\\KVXW1"), INVALID_HANDLE_VALUE);
}

}  // namespace
}  // namespace skyglass::simdriver::testing

namespace skyglass::simdriver::testing {
namespace {

// The second root starts without the entries that the first lookup found, so the second lookup
// passes only if the adapters are entered there again without a driver reset.
TEST_F(DriverTest, ANewStateRootGetsTheAdaptersAgain) {
    W32N_ADAPTER_INFO info{};
    ASSERT_EQ(W32N_GetAdapterRegistryInfoBySubkeyIndex(&info, 0), 0u);
    platform::ScopedTempStateRoot another;  // a later case that did not reset the driver
    EXPECT_EQ(W32N_GetAdapterRegistryInfoBySubkeyIndex(&info, 0), 0u);
    EXPECT_STREQ(info.FirstDisplayName, "Kovix 11Mbps Wireless LAN");
}

}  // namespace
}  // namespace skyglass::simdriver::testing
