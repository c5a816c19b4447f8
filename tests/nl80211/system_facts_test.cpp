// What the driver reads from the system besides nl80211: the device's model and ids,
// the right to change an interface and the other managers, and the monitor's acceptance
// of the descriptions the driver reports.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "nl80211/device_facts.h"
#include "nl80211/privileges.h"
#include "w32n/transport.h"

namespace {

namespace fs = std::filesystem;
using namespace skyglass::nl80211;

// A fresh temporary directory stands in for "/", and the functions under test take it as their
// root, so nothing is read from the machine's own /sys, /proc or /run.
class FakeRoot : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, so the pattern has to be a writable string, and
        // m_root is taken from it afterwards.
        std::string pattern = (fs::temp_directory_path() / "nl80211-root-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
    }
    void TearDown() override { fs::remove_all(m_root); }
    void write(const fs::path& relative, const std::string& text) {
        fs::create_directories((m_root / relative).parent_path());
        // Replaces any earlier content. Binary mode keeps NUL and CR bytes as given, and the
        // temporary stream closes at the end of the statement, so the text is on disk before the
        // next read.
        std::ofstream(m_root / relative, std::ios::binary) << text;
    }
    fs::path m_root;
};

TEST(Nl80211Facts, MatchingIdFromModalias) {
    // PCI ids keep the last four of eight digits, 00008086 giving 8086, and letters become upper
    // case, 0bda giving 0BDA. An unhandled bus or a cut-off string comes back unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"pci:v00008086d00002723sv00008086sd00000084bc02sc80i00", "PCI\\VEN_8086&DEV_2723"},
        {"usb:v0bdap8179d0000dc00dsc00dp00icFFiscFFipFFin00", "USB\\VID_0BDA&PID_8179"},
        {"sdio:c00v02D0d4324", "SDIO\\VID_02D0&PID_4324"},
        {"platform:wcn36xx", "platform:wcn36xx"},
        {"pci:v0000", "pci:v0000"},
    };
    for (auto [in, out] : cases) EXPECT_EQ(matchingIdFromModalias(in), out) << in;
}

TEST_F(FakeRoot, ModelFromUdevThenSysfsThenDriver) {
    // udev's database names the model.
    write("sys/class/net/wlan0/device/modalias", "pci:v00008086d00002723sv0sd0bc02sc80i00\n");
    // The 3 in n3 is the interface index passed to deviceFacts below.
    write("run/udev/data/n3", "I:1\nE:ID_VENDOR_FROM_DATABASE=Acme Radio\nE:ID_MODEL_FROM_DATABASE=AX9 Wireless\n");
    fs::create_directories(m_root / "sys/bus/pci/drivers/iwlwifi");
    // The link's parent directory exists because the modalias was written first. The driver's name
    // comes from the link's target and wins over the "ethdrv" argument.
    fs::create_directory_symlink(m_root / "sys/bus/pci/drivers/iwlwifi",
                                 m_root / "sys/class/net/wlan0/device/driver");
    DeviceFacts f = deviceFacts(m_root, "wlan0", 3, "ethdrv");
    EXPECT_EQ(f.description, "AX9 Wireless");
    EXPECT_EQ(f.vendor, "Acme Radio");
    EXPECT_EQ(f.driver, "iwlwifi");
    EXPECT_EQ(f.matchingDeviceId, "PCI\\VEN_8086&DEV_2723");

    // A USB interface without udev: the product text of its device, one level up.
    write("sys/class/net/wlan1/device/../product", "USB Stick 11n\r\n");
    // Here device is a plain directory, so the product file lands in wlan1 itself. The line ending
    // must be trimmed; with no driver link the passed name stands, and with no modalias the id is
    // built from it.
    f = deviceFacts(m_root, "wlan1", 4, "rtl8xxxu");
    EXPECT_EQ(f.description, "USB Stick 11n");
    EXPECT_EQ(f.driver, "rtl8xxxu");
    EXPECT_EQ(f.matchingDeviceId, "nl80211\\rtl8xxxu");

    // Nothing known but the driver; nothing at all.
    f = deviceFacts(m_root, "wlan2", 5, "mac80211_hwsim");
    EXPECT_EQ(f.description, "mac80211_hwsim");
    EXPECT_TRUE(f.date.empty());
    // With the driver empty too, the description falls back to the interface name and the id loses
    // its backslash part.
    f = deviceFacts(m_root, "wlan3", 6, "");
    EXPECT_EQ(f.description, "Wireless interface wlan3");
    EXPECT_EQ(f.matchingDeviceId, "nl80211");
}

TEST_F(FakeRoot, RightsAndOtherManagers) {
    // CapEff is a hex mask and CAP_NET_ADMIN is bit 12, 0x1000. The second mask has many bits set,
    // but its low part 25fb lacks that one.
    write("proc/self/status", "Name:\tx\nCapEff:\t0000000000001000\n");
    EXPECT_TRUE(hasNetAdmin(m_root));
    write("proc/self/status", "Name:\tx\nCapEff:\t00000000a80425fb\n");
    EXPECT_FALSE(hasNetAdmin(m_root));

    EXPECT_FALSE(otherManager("wlan0", m_root));
    write("proc/12/comm", "wpa_supplicant\n");
    // The explicit length, 36, keeps the NULs between arguments; a plain C string would end at the
    // first one. The interface is joined to its option, -iwlan1, so this process counts for wlan1
    // alone.
    write("proc/12/cmdline", std::string("wpa_supplicant\0-B\0-iwlan1\0-c\0x.conf\0", 36));
    EXPECT_FALSE(otherManager("wlan0", m_root));
    EXPECT_EQ(otherManager("wlan1", m_root), "wpa_supplicant");
    write("proc/13/comm", "wpa_supplicant\n");
    write("proc/13/cmdline", std::string("wpa_supplicant\0-u\0", 18));  // on D-Bus: every one
    EXPECT_EQ(otherManager("wlan0", m_root), "wpa_supplicant");
    // Process 13 would still answer for wlan0, so it goes before NetworkManager is tried. That one
    // is recognised by comm alone, with no command line.
    fs::remove_all(m_root / "proc/13");
    write("proc/77/comm", "NetworkManager\n");
    EXPECT_EQ(otherManager("wlan0", m_root), "NetworkManager");
}

// The monitor's accepted descriptions include what the driver in use reports.
class Reporting : public skyglass::w32n::Transport {
  public:
    std::uint32_t open(std::string_view) override { return 0; }
    void close(std::uint32_t) override {}
    std::uint32_t request(std::uint32_t, skyglass::w32n::Request&) override { return 50; }
    bool ensureStarted() override { return true; }
    std::string kind() const override { return "nl80211"; }
    // An exact, case-sensitive match, which the lower-case check below relies on.
    bool reportsDescription(std::string_view name) const override { return name == "AX9 Wireless"; }
};

TEST(Nl80211Acceptance, DescriptionsOfTheDriverInUse) {
    // The transport is shared by the whole process: the first reset gives the undecided state,
    // where the answer is false, and the last keeps this fake out of later tests.
    skyglass::w32n::resetTransport();
    EXPECT_FALSE(skyglass::w32n::driverReportsDescription("AX9 Wireless"));  // none decided
    skyglass::w32n::useTransport(std::make_shared<Reporting>());
    EXPECT_TRUE(skyglass::w32n::driverReportsDescription("AX9 Wireless"));
    EXPECT_FALSE(skyglass::w32n::driverReportsDescription("ax9 wireless"));
    skyglass::w32n::resetTransport();
}

}  // namespace
