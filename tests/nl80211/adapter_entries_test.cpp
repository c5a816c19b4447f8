// The real adapters' registry entries: where the request library and the About page read
// them, on each emulated Windows version.
#include "nl80211/adapter_entries.h"

#include <gtest/gtest.h>

#include "platform/win32/registry.h"
#include "platform/win32/state_root.h"
#include "platform/win32/version.h"
#include "w32n/transport.h"
#include "w32n/w32n.h"

namespace {

using namespace skyglass;
using platform::WindowsVersion;

// Gives the value under HKLM, or "<missing>" on any read error, so an absent value shows up in a
// failed comparison as text.
std::string text(const std::string& key, const std::string& name) {
    std::string out;
    return platform::registry::readString("HKLM\\" + key, name, &out) == ERROR_SUCCESS ? out : "<missing>";
}

// The root is a member, so it exists before SetUp and goes only after TearDown. The transport and
// the Windows version outlast a fixture, so TearDown puts both back for the next test.
class AdapterEntries : public ::testing::Test {
  protected:
    void SetUp() override { w32n::useTransport(nullptr); }  // no driver: the registry only
    void TearDown() override {
        w32n::resetTransport();
        platform::setWindowsVersion(WindowsVersion::Win2000);
    }
    platform::ScopedTempStateRoot m_root;
};

TEST_F(AdapterEntries, WhereEachVersionReadsThem) {
    nl80211::DeviceFacts facts;
    facts.description = "AX9 Wireless";
    facts.vendor = "Acme Radio";
    facts.matchingDeviceId = "PCI\\VEN_8086&DEV_2723";
    facts.date = "03142026";
    struct Case {
        WindowsVersion version;
        std::string driverKey;
    };
    // Index 1 shows only in the Win2000 key, as the four digits 0001; the NT4 and Win98 keys end
    // in or contain the interface name instead.
    const Case cases[] = {
        {WindowsVersion::Win2000,
         "System\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\0001"},
        {WindowsVersion::NT4, "System\\CurrentControlSet\\Services\\wlan1\\Parameters"},
        {WindowsVersion::Win98, "System\\CurrentControlSet\\Services\\Class\\Net\\wlan1"},
    };
    for (const Case& c : cases) {
        platform::setWindowsVersion(c.version);
        // Emptied on each pass, after the version is set, so the lookup at index 1 below finds
        // what this pass published.
        nl80211::adapter_entries::clearNetworkCards();
        nl80211::adapter_entries::publish(1, "wlan1", facts);
        EXPECT_EQ(nl80211::adapter_entries::driverKeyPath(1, "wlan1"), c.driverKey);
        W32N_ADAPTER_INFO info{};
        ASSERT_EQ(W32N_GetAdapterRegistryInfoBySubkeyIndex(&info, 1), 0u);
        EXPECT_STREQ(info.FirstDisplayName, "AX9 Wireless");
        // The second name joins interface and vendor. With the vendor empty, as in the last part
        // of the test, the title is the bare interface name, without brackets.
        EXPECT_STREQ(info.SecondDisplayName, "wlan1 (Acme Radio)");
        EXPECT_STREQ(info.ServiceName, "wlan1");
        EXPECT_EQ(text(c.driverKey, "DriverDesc"), "AX9 Wireless");
        EXPECT_EQ(text(c.driverKey, "MatchingDeviceId"), "PCI\\VEN_8086&DEV_2723");
        EXPECT_EQ(text(c.driverKey, "Date"), "03142026");
    }

    // No date known: none written. Clearing takes the four-digit entries, not the others.
    facts.date.clear();
    facts.vendor.clear();
    platform::setWindowsVersion(WindowsVersion::Win2000);
    nl80211::adapter_entries::publish(0, "wlan0", facts);
    // Index 0 was not used in the loop, so no earlier Date can be lying in this key.
    const std::string key0 =
        "System\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\0000";
    EXPECT_EQ(text(key0, "Date"), "<missing>");
    const std::string cards = nl80211::adapter_entries::networkCardsPath();
    EXPECT_EQ(text(cards + "\\0000", "Title"), "wlan0");
    platform::registry::writeString("HKLM\\" + cards + "\\Other", "Description", "kept");
    nl80211::adapter_entries::clearNetworkCards();
    W32N_ADAPTER_INFO info{};
    // Both must fail: index 0 was published just above, index 1 by the loop.
    EXPECT_NE(W32N_GetAdapterRegistryInfoBySubkeyIndex(&info, 0), 0u);
    EXPECT_NE(W32N_GetAdapterRegistryInfoBySubkeyIndex(&info, 1), 0u);
    EXPECT_EQ(text(cards + "\\Other", "Description"), "kept");
}

}  // namespace
