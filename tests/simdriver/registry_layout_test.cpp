// Where the driver keeps its adapters in the registry on each Windows version, and the
// driver parameters it reads back when an adapter starts.

#include <string>

#include "platform/win32/registry.h"
#include "simdriver/driver_registry.h"
#include "tests/simdriver/driver_fixture.h"

namespace skyglass::simdriver::testing {
namespace {

using platform::WindowsVersion;
namespace reg = platform::registry;

// Starts the driver under different Windows versions and reads back the registry keys it wrote,
// then edits saved parameters and checks what the driver does with them. The network card list is
// at the same path in the tests for 2000 and 98, while the parameters move: a numbered class key
// on 2000, a key named after the service on 98, and a Parameters key under the service on NT 4.
// The version has to be set before start(), which lays out the keys. Edited values reach an
// adapter through restart().
const std::string kCards = "HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards\\";
const std::string kNtClass =
    "HKLM\\System\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\";
const std::string k9xClass = "HKLM\\System\\CurrentControlSet\\Services\\Class\\Net\\";

// The marker is put in first and stays when the read finds nothing, so a missing value can be told
// from one that is present but empty.
std::string text(const std::string& path, const std::string& name) {
    std::string out = "<missing>";
    reg::readString(path, name, &out);
    return out;
}

// Passing no data buffer makes the query return only the type and size. 0xFFFF stands for a
// missing key as well as a missing value, and no registry type has that number.
DWORD valueType(const std::string& path, const std::string& name) {
    HKEY root = nullptr;
    std::string sub;
    reg::splitRootPath(path, &root, &sub);
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, sub.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return 0xFFFF;
    DWORD type = 0, size = 0;
    LONG rc = RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? type : 0xFFFF;
}

class RegistryLayout : public DriverTest {
  protected:
    // Adds a second adapter at index 1 beside the built-in one at index 0. Its title, date and
    // channel 3 are set explicitly so that a test can tell which adapter a key was written for.
    Scenario scenario() override {
        Scenario s = Scenario::builtIn();
        AdapterSetup usb = AdapterSetup::make(1, "Kovix USB AirQuill (A)", 2);
        usb.title = "Kovix USB AirQuill";
        usb.matchingDeviceId = "USB\\VID_1A3D&PID_4100";
        usb.date = "05032002";
        usb.params.channel = 3;
        s.adapters.push_back(usb);
        return s;
    }
};

TEST_F(RegistryLayout, Windows2000) {
    ASSERT_TRUE(driver().start());
    EXPECT_EQ(text(kCards + "0000", "Description"), "Kovix 11Mbps Wireless LAN");
    EXPECT_EQ(text(kCards + "0000", "ServiceName"), "KVXW0");
    EXPECT_EQ(text(kCards + "0001", "Title"), "Kovix USB AirQuill");
    EXPECT_EQ(text(kNtClass + "0001", "DriverDesc"), "Kovix USB AirQuill (A)");
    EXPECT_EQ(text(kNtClass + "0001", "MatchingDeviceId"), "USB\\VID_1A3D&PID_4100");
    EXPECT_EQ(text(kNtClass + "0001", "Date"), "05032002");
    std::string id = text(kNtClass + "0000", "MatchingDeviceId");
    // Only the end of the id is compared. A missing value gives "<missing>", whose last four
    // characters simply fail the comparison; an empty string would make substr throw.
    EXPECT_EQ(id.substr(id.size() - 4), "4102");
    EXPECT_EQ(text(kNtClass + "0000", "Date").size(), 8u);
    EXPECT_EQ(text(kNtClass + "0001", "Channel"), "3");
    // Windows 2000 keeps numbers as text, unlike the NT 4 layout below, where the channel is read
    // as a DWORD.
    EXPECT_EQ(valueType(kNtClass + "0001", "Channel"), REG_SZ);
    EXPECT_EQ(text(kNtClass + "0000", "ESSID"), "Kovix Office");
    EXPECT_EQ(text(kNtClass + "0000", "WEP64_KEY_1"), "0000000000");
    // Keys are saved as hexadecimal text, two digits a byte: 10 digits for a 5-byte key, 26 for a
    // 13-byte key.
    EXPECT_EQ(text(kNtClass + "0000", "WEP128_KEY_1").size(), 26u);
    EXPECT_EQ(valueType(kNtClass + "0000\\Ndi\\params\\Channel", ""), 0xFFFFu) << "no Ndi on NT";
}

TEST_F(RegistryLayout, Windows98KeepsParameterDescriptions) {
    platform::setWindowsVersion(WindowsVersion::Win98);
    ASSERT_TRUE(driver().start());
    EXPECT_EQ(text(kCards + "0001", "ServiceName"), "KVXW1");
    EXPECT_EQ(text(k9xClass + "KVXW1", "DriverDesc"), "Kovix USB AirQuill (A)");
    EXPECT_EQ(text(k9xClass + "KVXW1", "Channel"), "3");
    // An empty value name means the key's default value, which is where the current setting of
    // each described parameter is kept.
    EXPECT_EQ(text(k9xClass + "KVXW1\\Ndi\\params\\Channel", ""), "3");
    EXPECT_EQ(text(k9xClass + "KVXW0\\Ndi\\params\\ESSID", ""), "Kovix Office");
    // Only presence is checked here, so a changed default does not break the test, but a parameter
    // left out of the descriptions does.
    for (const char* name : {"Operating_Mode", "Rate", "PreambleType", "Frag_Threshold",
                             "RTS_Threshold", "WEP_KEY_1", "WEP64_KEY_4", "WEP128_KEY_2",
                             "WEP_KEY_INDEX", "WEP_Mode", "AuthenticationType", "EncryptionLevel"})
        EXPECT_NE(text(k9xClass + "KVXW0\\Ndi\\params\\" + name, ""), "<missing>") << name;
}

TEST_F(RegistryLayout, WindowsNt4KeepsNumbersAsDwords) {
    platform::setWindowsVersion(WindowsVersion::NT4);
    ASSERT_TRUE(driver().start());
    const std::string key = "HKLM\\System\\CurrentControlSet\\Services\\KVXW0\\Parameters";
    DWORD channel = 0;
    EXPECT_EQ(reg::readDword(key, "Channel", &channel), ERROR_SUCCESS);
    EXPECT_EQ(channel, 6u);
    EXPECT_EQ(text(key, "ESSID"), "Kovix Office");
    EXPECT_EQ(text(key, "DriverDesc"), "Kovix 11Mbps Wireless LAN");
}

TEST_F(RegistryLayout, AdapterStartsWithTheParametersSavedInItsKey) {
    ASSERT_TRUE(driver().start());
    const std::string key = kNtClass + "0000";
    // The first start() created this key. The values are replaced afterwards, and restart() makes
    // the driver read them again.
    reg::writeString(key, "Operating_Mode", "0");
    reg::writeString(key, "ESSID", "Workshop");
    reg::writeString(key, "Channel", "3");
    reg::writeString(key, "Rate", "9");  // out of range: the driver keeps its own
    reg::writeDword(key, "PreambleType", 1);
    driver().restart();
    HANDLE h = openAdapter();
    // Gives the restarted adapter time on the fixture's clock to join a network before its link
    // state is read.
    advance(6000);
    Answer c = query(h, oid::kConfig, kConfigRecordSize);
    EXPECT_EQ(c.data[kConfigLinkStateOffset], LINK_CONNECTED);
    EXPECT_EQ(c.data[0], 0);
    // The name starts at byte 2 and its length is in byte 34, after the 32 bytes a name may take.
    // "Workshop" has 8 characters, so bytes 2 to 9 are compared.
    EXPECT_EQ(std::string(c.data.begin() + 2, c.data.begin() + 2 + c.data[34]), "Workshop");
    EXPECT_EQ(c.data[35], 4);
    EXPECT_EQ(c.data[37], 1) << "a DWORD is read as well as text";
}

TEST_F(RegistryLayout, WepParametersAreReadByLevel) {
    ASSERT_TRUE(driver().start());
    const std::string key = kNtClass + "0000";
    reg::writeString(key, "EncryptionLevel", "1");
    reg::writeString(key, "WEP_KEY_2", "0A0B0C0D0E");
    reg::writeString(key, "WEP_KEY_INDEX", "1");
    driver().restart();
    HANDLE h = openAdapter();
    Answer w = query(h, oid::kWep, 57);
    EXPECT_EQ(w.data[0], 1);
    EXPECT_EQ(w.data[4], 1);
    // The offset fits 13-byte key slots after a five-byte head: the second slot starts at 5 + 13 =
    // 18, and four slots end at 5 + 4 * 13 = 57, the record's size. A 5-byte key fills bytes 18 to
    // 22.
    EXPECT_EQ(std::vector<std::uint8_t>(w.data.begin() + 18, w.data.begin() + 23),
              (std::vector<std::uint8_t>{0x0A, 0x0B, 0x0C, 0x0D, 0x0E}));
}

TEST_F(RegistryLayout, SavedParametersOutlastANewStartButNotANewScenario) {
    ASSERT_TRUE(driver().start());
    reg::writeString(kNtClass + "0000", "Channel", "9");
    // The driver is replaced but the registry is kept, so the saved channel 9 wins over the
    // scenario's 6.
    resetEmbeddedDriver(scenario());  // a new run of the same driver
    ASSERT_TRUE(driver().start());
    EXPECT_EQ(text(kNtClass + "0000", "Channel"), "9");
    std::string error;
    // Loading a scenario writes its own parameters over the saved ones, even when it is the same
    // scenario as before.
    ASSERT_TRUE(driver().loadScenario(scenario(), &error)) << error;
    EXPECT_EQ(text(kNtClass + "0000", "Channel"), "6");
}

TEST_F(RegistryLayout, StaleNetworkCardsAreRemovedAtStart) {
    // Both keys must exist before start(), which does the clearing. "0007" has the driver's
    // four-digit form but no adapter behind it; "Other" does not have that form and has to
    // survive.
    reg::writeString(kCards + "0007", "Description", "left over");
    reg::writeString(kCards + "Other", "Description", "not ours");
    ASSERT_TRUE(driver().start());
    EXPECT_EQ(text(kCards + "0007", "Description"), "<missing>");
    EXPECT_EQ(text(kCards + "Other", "Description"), "not ours");
}

}  // namespace
}  // namespace skyglass::simdriver::testing
