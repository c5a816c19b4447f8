/*
 * Checks which adapters of the simulated driver are accepted into the list, how one of them
 * becomes current, and what is derived from it. The fixture boots a scenario and sets the accepted
 * descriptions. A test may then add faults before it calls EnumerateAdapters, and afterwards it
 * looks at the list, the current record or the driver's log of opens and queries. Selection works
 * on the list, so the walk has to come first, and the driver key path needs a selected adapter.
 * The plain tests at the end of the sections cover text fields, subkey names and the mapping from
 * Windows version to OS kind.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "adapter/adapter_access.h"
#include "adapter/record_requests.h"
#include "sim_fixture.h"
#include "w32n/w32n.h"

namespace adapter_test {
namespace {

// GoogleTest makes a new fixture object for each test, so no list, selection or open channel in
// m_access carries over from one test to the next.
class DiscoveryTest : public SimTest {
  protected:
    // Does not walk the adapters itself, which leaves room to inject faults or change the
    // descriptions first. The version must be one that OsKindFromVersion knows, since its result
    // is dereferenced unchecked.
    void Start(const std::vector<AdapterRow>& rows,
               sp::WindowsVersion version = sp::WindowsVersion::Win2000) {
        Boot(version, MakeScenario(rows));
        m_access.m_deviceDescriptions = {kKovixPci, kKovixUsb};
        m_access.SetOsKind(*OsKindFromVersion(VersionInfo(version)));
    }

    static OSVERSIONINFOA VersionInfo(sp::WindowsVersion version) {
        const sp::VersionFacts facts = sp::versionFacts(version);
        // The braces zero the whole structure, so the service pack text, which is not set below,
        // is empty.
        OSVERSIONINFOA info{};
        info.dwOSVersionInfoSize = sizeof info;
        info.dwMajorVersion = facts.major;
        info.dwMinorVersion = facts.minor;
        info.dwBuildNumber = facts.build;
        info.dwPlatformId = facts.platformId;
        return info;
    }

    // Keeps the order of the list, so one comparison checks both which adapters were accepted and
    // how they are sorted.
    std::vector<std::string> SubkeysFound() const {
        std::vector<std::string> names;
        for (const auto& r : m_access.GetAdapters()) names.push_back(r->GetSubkeyName());
        return names;
    }

    CAdapterAccess m_access;
};

// A row holds the index, the description and the radio code. Row 1 has the same code as row 0, so
// only its description can keep it out. The names 0000 and 0002 show that a subkey follows the
// adapter's index and not its place in the list.
TEST_F(DiscoveryTest, AcceptsDescribedAdaptersInIndexOrder) {
    Start({{0, kKovixUsb, 2}, {1, "Other Vendor NIC", 2}, {2, kKovixPci, 11}});
    m_access.EnumerateAdapters();
    EXPECT_EQ(m_access.GetAdapterCount(), 2);
    EXPECT_EQ(SubkeysFound(), (std::vector<std::string>{"0000", "0002"}));
    EXPECT_EQ(m_access.GetAdapters()[0]->GetDisplayName(), kKovixUsb);
    EXPECT_EQ(m_access.GetAdapters()[1]->GetDeviceName(), "\\Device\\KVXW2");
    EXPECT_EQ(m_access.GetAdapters()[1]->GetServiceName(), "KVXW2");
    const CRuntimeClass* cls = m_access.GetAdapters()[0]->GetRuntimeClass();
    EXPECT_EQ(std::string(cls->m_lpszClassName), ZAdapterRegistryInfo::kClassName);
    EXPECT_TRUE(m_access.GetAdapters()[0]->IsKindOf(runtimeClass<ZAdapterRegistryInfo>()));
    EXPECT_EQ(cls->CreateObject(), nullptr) << "made only by discovery, with a subkey";
}

TEST_F(DiscoveryTest, ADescriptionDifferingOnlyInLetterCaseIsLeftOut) {
    // The radio codes are equal, so the text alone decides. The exact description comes last to
    // show that the walk goes on past refused adapters.
    Start({{0, "KOVIX PCI AIRQUILL", 2}, {1, "kovix pci airquill", 2}, {2, kKovixPci, 2}});
    m_access.EnumerateAdapters();
    EXPECT_EQ(SubkeysFound(), (std::vector<std::string>{"0002"}));
}

TEST_F(DiscoveryTest, AGapInTheLibrarysIndicesEndsTheWalk) {
    // Nothing has index 1, so the walk stops there and never gets to index 2, although that
    // adapter has an accepted description and radio code.
    Start({{0, kKovixPci, 2}, {2, kKovixUsb, 2}});
    m_access.EnumerateAdapters();
    EXPECT_EQ(SubkeysFound(), (std::vector<std::string>{"0000"}));
    // The log tells an adapter that was never reached from one that was opened and then refused.
    for (const auto& open : Log("open")) EXPECT_NE(open.device, "\\Device\\KVXW2");
}

TEST_F(DiscoveryTest, AnEmptyDescriptionListAcceptsNothing) {
    Start({{0, kKovixPci, 2}});
    m_access.m_deviceDescriptions.clear();
    m_access.EnumerateAdapters();
    EXPECT_EQ(m_access.GetAdapterCount(), 0);
    // No device was opened, so the description is compared before the radio type is probed.
    EXPECT_TRUE(Log("open").empty());
}

// One radio code that the driver reports and whether an adapter with it stays in the list.
struct RadioCase {
    int code;
    bool accepted;
};

class RadioTypeProbe : public DiscoveryTest, public ::testing::WithParamInterface<RadioCase> {};

TEST_P(RadioTypeProbe, KeepsOnlyTheKnownCodes) {
    // The description is an accepted one, so the outcome depends on the code alone.
    Start({{0, kKovixPci, static_cast<std::uint8_t>(GetParam().code)}});
    m_access.EnumerateAdapters();
    EXPECT_EQ(m_access.GetAdapterCount(), GetParam().accepted ? 1 : 0);
}

// The codes lie on both sides of the limits: 0 is refused and 1 accepted, 22 accepted and 23
// refused, while 4 is a refused code between accepted ones.
INSTANTIATE_TEST_SUITE_P(Codes, RadioTypeProbe,
                         ::testing::Values(RadioCase{4, false}, RadioCase{21, true},
                                           RadioCase{0, false}, RadioCase{1, true},
                                           RadioCase{22, true}, RadioCase{23, false}),
                         [](const auto& info) { return "code" + std::to_string(info.param.code); });

// Adapters 0, 1 and 2 each fail in another way: a failed query, a short reply and a failed open.
// Adapter 3 has no fault and must still be found, so no failure may end the walk.
TEST_F(DiscoveryTest, AProbeThatFailsOrAnswersAnotherSizeLeavesTheAdapterOut) {
    Start({{0, kKovixPci, 2}, {1, kKovixUsb, 2}, {2, kKovixPci, 2}, {3, kKovixUsb, 2}});
    sim::Fault fail;
    fail.kind = sim::Fault::Kind::kFail;
    fail.oid = OID_PRIV_RADIO_TYPE;
    ASSERT_TRUE(Driver().addFault(0, fail));
    sim::Fault shortReply;
    shortReply.kind = sim::Fault::Kind::kShort;
    shortReply.oid = OID_PRIV_RADIO_TYPE;
    shortReply.count = 0;
    ASSERT_TRUE(Driver().addFault(1, shortReply));
    ASSERT_TRUE(Driver().setOpenFails(2, true));
    m_access.EnumerateAdapters();
    EXPECT_EQ(SubkeysFound(), (std::vector<std::string>{"0003"}));
}

TEST_F(DiscoveryTest, EveryProbeHandleIsClosedAndTheWalkEndsWithTheChannelClosed) {
    // Code 4 is refused and the other two are accepted, so the handles are checked after both
    // outcomes of a probe.
    Start({{0, kKovixPci, 4}, {1, kKovixUsb, 2}, {2, kKovixPci, 12}});
    m_access.EnumerateAdapters();
    EXPECT_EQ(m_access.GetAdapterCount(), 2);
    for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(OpenHandlesOf(i), 0u) << "adapter " << i;
    EXPECT_FALSE(m_access.m_channel.IsOpen());
}

// The probe opens the channel on the first adapter it probes, even one it then rejects;
// the next request must reach the current adapter, not that one.
TEST_F(DiscoveryTest, TheFirstRequestAfterAWalkReachesTheCurrentAdapter) {
    // With adapter 0 refused, position 0 of the list belongs to adapter 1 of the driver. A request
    // that went to the wrong one therefore shows in the log.
    Start({{0, kKovixPci, 4}, {1, kKovixUsb, 2}});
    m_access.EnumerateAdapters();
    ASSERT_EQ(m_access.GetAdapterCount(), 1);
    // Drops the opens and queries of the walk, so that what is checked below comes only from the
    // requests that follow.
    Driver().clearLog();
    // The poll takes the first record without invalidating the channel itself.
    m_access.m_nCurAdapter = 0;
    m_access.TakeCurrentFromList();
    m_access.ReadRegDomain();
    BYTE state = 0;
    ASSERT_TRUE(
        QueryByte(m_access.m_channel, m_access.m_pCurAdapter, OID_PRIV_STATION_STATE, &state));
    for (const auto& q : Log("query")) EXPECT_EQ(q.adapter, 1u) << "oid " << std::hex << q.oid;
    EXPECT_EQ(Log("open").at(0).device, "\\Device\\KVXW1");
}

TEST_F(DiscoveryTest, ReopeningTheListKeepsTheSelectedIndexOnTheNewList) {
    Start({{0, kKovixPci, 2}, {1, kKovixUsb, 2}, {2, kKovixPci, 21}});
    m_access.EnumerateAdapters();
    ASSERT_EQ(m_access.GetAdapterCount(), 3);
    ASSERT_TRUE(m_access.SelectAdapter(1));
    BYTE type = 0;
    // Opens the channel on the selected adapter, so the list is rebuilt while a channel is in use.
    ASSERT_TRUE(QueryByte(m_access.m_channel, m_access.m_pCurAdapter, OID_PRIV_RADIO_TYPE, &type));

    m_access.EnumerateAdapters();  // the list's drop-down
    m_access.TakeCurrentFromList();
    EXPECT_EQ(m_access.m_nCurAdapter, 1);
    ASSERT_NE(m_access.m_pCurAdapter, nullptr);
    EXPECT_EQ(m_access.m_pCurAdapter, m_access.GetAdapters()[1].get()) << "a record of the new list";
    EXPECT_EQ(m_access.m_pCurAdapter->GetSubkeyName(), "0001");
    Driver().clearLog();
    ASSERT_TRUE(QueryByte(m_access.m_channel, m_access.m_pCurAdapter, OID_PRIV_RADIO_TYPE, &type));
    // The log was cleared just before the query, so an open in it means that the rebuild had
    // closed the channel and the request opened it again on the same adapter.
    EXPECT_EQ(Log("open").at(0).device, "\\Device\\KVXW1");
}

TEST_F(DiscoveryTest, ARebuiltListShorterThanTheSelectionLeavesNoCurrentAdapter) {
    Start({{0, kKovixPci, 2}, {1, kKovixUsb, 2}, {2, kKovixPci, 2}});
    m_access.EnumerateAdapters();
    ASSERT_TRUE(m_access.SelectAdapter(2));
    // Leaves two records, positions 0 and 1, while the selected position is 2.
    ASSERT_TRUE(Driver().unplug(2));
    m_access.EnumerateAdapters();
    EXPECT_EQ(m_access.GetAdapterCount(), 2);
    // Checked before TakeCurrentFromList: the rebuild itself has to drop the pointer, because the
    // record it pointed to belonged to the old list.
    EXPECT_EQ(m_access.m_pCurAdapter, nullptr) << "never a record of the old list";
    m_access.TakeCurrentFromList();
    EXPECT_EQ(m_access.m_pCurAdapter, nullptr);
}

TEST_F(DiscoveryTest, SelectingAnAdapterReadsItsRegulatoryDomain) {
    // Boots by hand instead of through Start, since the domains have to be in the scenario before
    // the driver gets it. They differ, so a value left over from the first selection would be
    // noticed in the second.
    sim::Scenario s = MakeScenario({{0, kKovixPci, 2}, {1, kKovixUsb, 2}});
    s.adapters[0].regDomain = 0x30;
    s.adapters[1].regDomain = 0x32;
    Boot(sp::WindowsVersion::Win2000, s);
    m_access.m_deviceDescriptions = {kKovixPci, kKovixUsb};
    m_access.EnumerateAdapters();
    ASSERT_TRUE(m_access.SelectAdapter(0));
    EXPECT_EQ(m_access.m_regDomain, 0x30);
    ASSERT_TRUE(m_access.SelectAdapter(1));
    EXPECT_EQ(m_access.m_regDomain, 0x32);
    // Position 5 is past the end of the list. The failed selection does not keep the former
    // adapter: the pointer is cleared and the domain goes to 0x41, the value that a failed query
    // gives too.
    EXPECT_FALSE(m_access.SelectAdapter(5));
    EXPECT_EQ(m_access.m_pCurAdapter, nullptr);
    EXPECT_EQ(m_access.m_regDomain, 0x41);
}

TEST_F(DiscoveryTest, AFailedOrOddSizedDomainQueryGivesMkk1) {
    sim::Scenario s = MakeScenario({{0, kKovixPci, 2}});
    s.adapters[0].regDomain = 0x10;
    Boot(sp::WindowsVersion::Win2000, s);
    m_access.m_deviceDescriptions = {kKovixPci};
    m_access.EnumerateAdapters();
    for (auto kind :
         {sim::Fault::Kind::kFail, sim::Fault::Kind::kLong, sim::Fault::Kind::kFailFilled}) {
        sim::Fault fault;
        fault.kind = kind;
        fault.oid = OID_PRIV_REG_DOMAIN;
        // The fault serves one query and is then used up. Each pass thus meets only its own fault,
        // and the selection after the loop reads the real 0x10 again.
        fault.remaining = 1;
        ASSERT_TRUE(Driver().addFault(0, fault));
        m_access.m_regDomain = 0x10;
        // The selection succeeds although the domain query fails; only the domain falls back.
        ASSERT_TRUE(m_access.SelectAdapter(0));
        EXPECT_EQ(m_access.m_regDomain, 0x41) << sim::faultKindName(kind);
    }
    ASSERT_TRUE(m_access.SelectAdapter(0));
    EXPECT_EQ(m_access.m_regDomain, 0x10);
}

TEST_F(DiscoveryTest, ReleasingTheAdaptersForgetsTheCurrentOne) {
    Start({{0, kKovixPci, 2}});
    m_access.EnumerateAdapters();
    ASSERT_TRUE(m_access.SelectAdapter(0));
    // The list owns the records, so a current pointer that outlived the release would dangle.
    m_access.ReleaseAdapters();
    EXPECT_EQ(m_access.GetAdapterCount(), 0);
    EXPECT_TRUE(m_access.GetAdapters().empty());
    EXPECT_EQ(m_access.m_pCurAdapter, nullptr);
}

// ---- the record ----

TEST_F(DiscoveryTest, TheRecordFollowsThePlatform) {
    // Index 3 with an empty description: the display name has to come from the second text, set in
    // the next line.
    sim::Scenario s = MakeScenario({{3, "", 2}});
    s.adapters[0].title = "Second Name";
    for (auto version : {sp::WindowsVersion::Win2000, sp::WindowsVersion::WinMe}) {
        Boot(version, s);
        ZAdapterRegistryInfo record("0003");
        ASSERT_TRUE(record.IsValid());
        EXPECT_EQ(record.GetSubkeyName(), "0003");
        EXPECT_EQ(record.GetDisplayName(), "Second Name") << "the second when the first is empty";
        EXPECT_EQ(record.GetDeviceName(),
                  version == sp::WindowsVersion::WinMe ? "KVXW3" : "\\Device\\KVXW3");
        EXPECT_FALSE(ZAdapterRegistryInfo("0004").IsValid());
    }
    // The same scenario as before, so only the platform can make the record invalid.
    Boot(sp::WindowsVersion::Unknown, s);
    EXPECT_FALSE(ZAdapterRegistryInfo("0003").IsValid()) << "a platform neither NT nor 9x";
}

TEST(AdapterInfoText, ATextWithoutTerminatorEndsAtItsField) {
    W32N_ADAPTER_INFO info;
    // Fills the whole structure, terminators included, so the reader has only the size of the
    // field to stop it. The 'B' starts the second name, and a read that ran on would return more
    // than 260 characters.
    std::memset(&info, 'A', sizeof info);
    info.SecondDisplayName[0] = 'B';
    EXPECT_EQ(AdapterInfoText(info.FirstDisplayName), std::string(260, 'A'));
    info.FirstDisplayName[5] = '\0';
    EXPECT_EQ(AdapterInfoText(info.FirstDisplayName), "AAAAA");
    EXPECT_EQ(AdapterInfoText(info.SecondDisplayName).size(), 260u);
}

TEST(SubkeyName, FourDigitsWithLeadingZeros) {
    EXPECT_EQ(ZAdapterRegistryInfo::SubkeyNameFor(0), "0000");
    EXPECT_EQ(ZAdapterRegistryInfo::SubkeyNameFor(17), "0017");
    EXPECT_EQ(ZAdapterRegistryInfo::SubkeyNameFor(9999), "9999");
}

// ---- OS kind and the driver key path ----

TEST(OsKind, FromTheVersion) {
    struct Row {
        sp::WindowsVersion version;
        int kind;
    };
    // Kind 0 is a real result for NT versions without a kind of their own and differs from no
    // result, which the Win32s case below gives.
    const Row rows[] = {{sp::WindowsVersion::Win95, 3},   {sp::WindowsVersion::Win98, 4},
                        {sp::WindowsVersion::WinMe, 4},   {sp::WindowsVersion::NT4, 2},
                        {sp::WindowsVersion::Win2000, 1}, {sp::WindowsVersion::XP, 1},
                        {sp::WindowsVersion::NT351, 0},   {sp::WindowsVersion::Vista, 0}};
    for (const auto& r : rows) {
        const sp::VersionFacts f = sp::versionFacts(r.version);
        OSVERSIONINFOA info{sizeof(OSVERSIONINFOA), f.major, f.minor, f.build, f.platformId, {}};
        auto kind = OsKindFromVersion(info);
        ASSERT_TRUE(kind.has_value()) << sp::windowsVersionName(r.version);
        EXPECT_EQ(*kind, r.kind) << sp::windowsVersionName(r.version);
    }
    OSVERSIONINFOA win32s{sizeof(OSVERSIONINFOA), 3, 1, 0, VER_PLATFORM_WIN32s, {}};
    EXPECT_FALSE(OsKindFromVersion(win32s).has_value());
}

// A Windows version and the driver key path expected for it.
struct PathCase {
    sp::WindowsVersion version;
    const char* expected;  // %s: the library's path
};

class DriverKeyPath : public DiscoveryTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(DriverKeyPath, IsBuiltByOsKind) {
    // The first two adapters are not accepted, so the third stands at position 0 with subkey 0002.
    // A path built from the position would end in 0000. The service name ABC is unlike the usual
    // KVXW2, so the path must take it from the record.
    sim::Scenario s = MakeScenario({{0, "Other NIC", 2}, {1, "Other NIC", 2}, {2, kKovixPci, 2}});
    s.adapters[2].service = "ABC";
    Boot(GetParam().version, s);
    m_access.m_deviceDescriptions = {kKovixPci};
    m_access.SetOsKind(*OsKindFromVersion(VersionInfo(GetParam().version)));
    EXPECT_FALSE(m_access.BuildDriverKeyPath()) << "no current adapter";
    EXPECT_TRUE(m_access.m_szDriverKeyPath.empty());
    m_access.EnumerateAdapters();
    ASSERT_TRUE(m_access.SelectAdapter(0));
    ASSERT_TRUE(m_access.BuildDriverKeyPath());
    std::string expected = GetParam().expected;
    // The NT 4 path has no %s, and replace would throw if it were given npos as the position.
    const auto at = expected.find("%s");
    if (at != std::string::npos) expected.replace(at, 2, W32N_GetNetCardRegistryPath());
    EXPECT_EQ(m_access.m_szDriverKeyPath, expected);
}

// NT 4 has a fixed path under the service name, with a closing backslash. Windows 95 and 98 append
// the service name to the library's path; the others append the subkey name, also those of kind 0.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DriverKeyPath,
    ::testing::Values(PathCase{sp::WindowsVersion::NT4,
                               "System\\CurrentControlSet\\Services\\ABC\\Parameters\\"},
                      PathCase{sp::WindowsVersion::Win2000, "%s\\0002"},
                      PathCase{sp::WindowsVersion::XP, "%s\\0002"},
                      PathCase{sp::WindowsVersion::Win95, "%s\\ABC"},
                      PathCase{sp::WindowsVersion::Win98, "%s\\ABC"},
                      PathCase{sp::WindowsVersion::NT351, "%s\\0002"},
                      PathCase{sp::WindowsVersion::Vista, "%s\\0002"}),
    [](const auto& info) { return std::string(sp::windowsVersionName(info.param.version)); });

}  // namespace
}  // namespace adapter_test
