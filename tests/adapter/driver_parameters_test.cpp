/*
 * Checks what the saving of adapter settings leaves in the registry, and how stored WEP keys are
 * read back and turned into bytes. Start boots one adapter under a given Windows version, selects
 * it, builds its driver key path and fills the configuration record. A test then saves and looks
 * at the result with the plain registry functions, independent of the code that wrote it. The
 * version decides the form: numbers are dwords on NT 4 and text on Windows 98, 2000 and Vista, and
 * on 98 the texts are also copied into subkeys of Ndi\params. Marker texts such as "old" or "kept"
 * show whether a value was touched.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "adapter/adapter_access.h"
#include "platform/win32/registry.h"
#include "sim_fixture.h"

namespace adapter_test {
namespace {

// A value as the registry holds it: the type and the raw bytes. Neither reader below looks at the
// type, so tests for which it matters compare it themselves.
struct RegValue {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    std::string Text() const {
        std::string s(data.begin(), data.end());
        // Cuts at the first terminator. Without one, find gives npos and the whole text is
        // returned.
        return s.substr(0, s.find('\0'));
    }
    DWORD Dword() const {
        // The lowest byte comes first: 00 04 00 00 is 4 << 8, or 1024. Data of another size, such
        // as the two bytes of the text "6", gives 0xFFFFFFFF. The cast keeps a high byte of 0x80
        // or more from being shifted into the sign bit of an int.
        return data.size() == 4 ? static_cast<DWORD>(data[0] | data[1] << 8 | data[2] << 16 |
                                                     static_cast<DWORD>(data[3]) << 24)
                                : 0xFFFFFFFF;
    }
};

// A null name reads the default value of the key, which is where the mirrors keep their text. A
// missing key and a missing value both give nullopt.
std::optional<RegValue> ReadValue(const std::string& path, const char* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    RegValue v;
    DWORD size = 0;
    // The first call asks only for the size, the second fetches the bytes into a buffer of that
    // size. The key is closed before either way out.
    LONG rc = RegQueryValueExA(key, name, nullptr, &v.type, nullptr, &size);
    if (rc == ERROR_SUCCESS) {
        v.data.resize(size);
        rc = RegQueryValueExA(key, name, nullptr, &v.type, v.data.data(), &size);
        v.data.resize(size);
    }
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) return std::nullopt;
    return v;
}

// Creates the key if it is missing; a null name writes its default value. A failed ASSERT leaves
// only this helper, and the test that called it runs on.
void WriteText(const std::string& path, const char* name, const std::string& text) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The size includes the terminator, as REG_SZ data should.
    ASSERT_EQ(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>(text.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// The key has to exist, but a name that is not there is passed over, so tests can hand in a whole
// list.
void DeleteValues(const std::string& path, const std::vector<std::string>& names) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    for (const auto& n : names) RegDeleteValueA(key, n.c_str());
    RegCloseKey(key);
}

// The values written from the configuration record. Tests delete them before a save and check
// afterwards that none, or only the expected ones, came back.
const std::vector<std::string> kConfigValues = {
    "PreambleType", "Frag_Threshold", "RTS_Threshold", "Operating_Mode",
    "Channel",      "ESSID",          "Rate"};
// Each of the four keys has three names: the plain one, and one for each key length, where a copy
// is kept.
const std::vector<std::string> kWepValues = {
    "WEP_KEY_1",     "WEP_KEY_2",    "WEP_KEY_3",          "WEP_KEY_4",
    "WEP64_KEY_1",   "WEP64_KEY_2",  "WEP64_KEY_3",        "WEP64_KEY_4",
    "WEP128_KEY_1",  "WEP128_KEY_2", "WEP128_KEY_3",       "WEP128_KEY_4",
    "WEP_KEY_INDEX", "WEP_Mode",     "AuthenticationType", "EncryptionLevel"};

class DriverParametersTest : public SimTest {
  protected:
    // The order matters: the descriptions must be set before the walk, an adapter selected before
    // the path can be built, and the OS kind known by then because it decides the form of the
    // path.
    void Start(sp::WindowsVersion version) {
        Boot(version, MakeScenario({{0, kKovixPci, 2}}));
        const sp::VersionFacts f = sp::versionFacts(version);
        OSVERSIONINFOA info{sizeof(OSVERSIONINFOA), f.major, f.minor, f.build, f.platformId, {}};
        m_access.SetOsKind(OsKindFromVersion(info).value_or(0));
        m_access.m_deviceDescriptions = {kKovixPci};
        m_access.EnumerateAdapters();
        ASSERT_TRUE(m_access.SelectAdapter(0));
        ASSERT_TRUE(m_access.BuildDriverKeyPath());
        // A copy of its own, so that a test can still look at the key after it has cleared the
        // current adapter.
        m_path = m_access.m_szDriverKeyPath;
        // These settings give the stored numbers that the tests expect: mode 1, channel 6, rate 3
        // and preamble 1, with the thresholds 1024 and 500 as they are.
        m_config.SetNetworkMode(NETWORK_INFRASTRUCTURE);
        m_config.SetChannel(6);
        m_config.SetSsid("Harbour");
        m_config.SetRate(RATE_11MBPS);
        m_config.SetPreamble(PREAMBLE_SHORT);
        m_config.SetFragThreshold(1024);
        m_config.SetRtsThreshold(500);
    }

    // The mirror of a value is a subkey with the value's name, and the text is that subkey's
    // default value, hence the null name in MirrorText.
    std::string Mirror(const char* name) const { return m_path + "\\Ndi\\params\\" + name; }
    std::optional<RegValue> Value(const char* name) const { return ReadValue(m_path, name); }
    std::string Text(const char* name) const {
        auto v = Value(name);
        return v ? v->Text() : "<missing>";
    }
    std::string MirrorText(const char* name) const {
        auto v = ReadValue(Mirror(name), nullptr);
        return v ? v->Text() : "<missing>";
    }

    // The two flags say which pages were loaded, first configuration and then security. Only the
    // values of a loaded page are written.
    void SaveConfigOnly() { m_access.SaveAllToRegistry(m_config, m_wep, true, false, m_keys); }

    CAdapterAccess m_access;
    std::string m_path;
    DeviceConfigRecord m_config;
    WepRecord m_wep;
    // Each text has 28 digits, more than either key length takes, so a save that did not cut it to
    // 10 or 26 digits would be noticed.
    WepKeyTexts m_keys = {"0123456789ABCDEF0123456789AB", "1111111111222222222233333333",
                          "AAAAAAAAAABBBBBBBBBBCCCCCCCC", "FFFFFFFFFFEEEEEEEEEEDDDDDDDD"};
};

TEST_F(DriverParametersTest, OnNt4ChannelSixIsADwordAndNoMirrorIsWritten) {
    Start(sp::WindowsVersion::NT4);
    // The subkey exists and holds a marker, so an unchanged text means that NT 4 has no mirroring,
    // not that there was no place to write to.
    WriteText(Mirror("Channel"), nullptr, "old");
    SaveConfigOnly();
    auto channel = Value("Channel");
    ASSERT_TRUE(channel.has_value());
    EXPECT_EQ(channel->type, REG_DWORD);
    EXPECT_EQ(channel->Dword(), 6u);
    EXPECT_EQ(MirrorText("Channel"), "old");
    EXPECT_EQ(Value("Frag_Threshold")->Dword(), 1024u);
    EXPECT_EQ(Value("ESSID")->type, REG_SZ) << "texts stay text on every kind";
    EXPECT_EQ(Text("ESSID"), "Harbour");
}

TEST_F(DriverParametersTest, OnWindows98ChannelSixIsTextMirroredIntoItsParameterDescription) {
    Start(sp::WindowsVersion::Win98);
    // Replaced by "6" below, which shows that the save itself wrote the mirror.
    WriteText(Mirror("Channel"), nullptr, "old");
    SaveConfigOnly();
    auto channel = Value("Channel");
    ASSERT_TRUE(channel.has_value());
    EXPECT_EQ(channel->type, REG_SZ);
    EXPECT_EQ(channel->Text(), "6");
    EXPECT_EQ(MirrorText("Channel"), "6");
    EXPECT_EQ(MirrorText("ESSID"), "Harbour") << "Apply mirrors the network name";
    EXPECT_EQ(MirrorText("RTS_Threshold"), "500");
}

TEST_F(DriverParametersTest, OnWindows98AMissingMirrorSubkeyIsNotCreated) {
    Start(sp::WindowsVersion::Win98);
    // The deletion must succeed, so the subkey was there after the boot and its absence later is
    // the result of this line.
    ASSERT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, Mirror("Channel").c_str()), ERROR_SUCCESS);
    SaveConfigOnly();
    EXPECT_EQ(Text("Channel"), "6");
    HKEY key = nullptr;
    EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, Mirror("Channel").c_str(), 0, KEY_READ, &key),
              ERROR_SUCCESS);
    // False reports that the subkey is missing. The next line uses a subkey that exists, to show
    // that the function does write on this version.
    EXPECT_FALSE(m_access.WriteNdiDefault("Channel", "7"));
    EXPECT_TRUE(m_access.WriteNdiDefault("Rate", "9"));
    EXPECT_EQ(MirrorText("Rate"), "9");
}

TEST_F(DriverParametersTest, OnWindows2000ChannelSixIsTextWithoutMirror) {
    Start(sp::WindowsVersion::Win2000);
    WriteText(Mirror("Channel"), nullptr, "old");
    SaveConfigOnly();
    auto channel = Value("Channel");
    ASSERT_TRUE(channel.has_value());
    EXPECT_EQ(channel->type, REG_SZ);
    EXPECT_EQ(channel->Text(), "6");
    EXPECT_EQ(MirrorText("Channel"), "old");
    // Here the subkey exists, so the refusal comes from the OS kind; on Windows 98 the same result
    // came from a missing subkey.
    EXPECT_FALSE(m_access.WriteNdiDefault("Channel", "6"));
}

TEST_F(DriverParametersTest, OtherNtVersionsKeepTheirSettingsLikeWindows2000) {
    Start(sp::WindowsVersion::Vista);
    // Kind 0 has no form of its own. The number is stored as text, as under Windows 2000, and not
    // as the dword of NT 4.
    EXPECT_EQ(m_access.GetOsKind(), 0);
    SaveConfigOnly();
    EXPECT_EQ(Value("Channel")->type, REG_SZ);
    EXPECT_EQ(Text("Channel"), "6");
}

TEST_F(DriverParametersTest, TheConfigurationValuesCarryTheRecordsFields) {
    Start(sp::WindowsVersion::Win2000);
    SaveConfigOnly();
    EXPECT_EQ(Text("PreambleType"), "1");
    EXPECT_EQ(Text("Frag_Threshold"), "1024");
    EXPECT_EQ(Text("RTS_Threshold"), "500");
    EXPECT_EQ(Text("Operating_Mode"), "1");
    EXPECT_EQ(Text("ESSID"), "Harbour");
    EXPECT_EQ(Text("Rate"), "3");
}

TEST_F(DriverParametersTest, EncryptionOffWritesOnlyAuthenticationAndLevel) {
    Start(sp::WindowsVersion::Win2000);
    DeleteValues(m_path, kWepValues);
    m_wep.SetEncryptionLevel(ENCRYPTION_OFF);
    m_wep.SetAuthType(AUTH_OPEN_SYSTEM);
    m_wep.SetDefaultKey(2);
    m_access.SaveAllToRegistry(m_config, m_wep, false, true, m_keys);
    EXPECT_EQ(Text("AuthenticationType"), "0");
    EXPECT_EQ(Text("EncryptionLevel"), "0");
    // The default key was set to 2 above, yet WEP_KEY_INDEX must be missing as well: with
    // encryption off, only the two values checked before this loop are written.
    for (const auto& name : kWepValues) {
        if (name == "AuthenticationType" || name == "EncryptionLevel") continue;
        EXPECT_FALSE(Value(name.c_str()).has_value()) << name;
    }
}

TEST_F(DriverParametersTest, ShortKeysWriteTheKeyAndItsLengthCopyAndLeaveTheLongOnes) {
    Start(sp::WindowsVersion::Win98);
    // Marks the copy of the other key length, which a save of short keys has to leave alone.
    WriteText(m_path, "WEP128_KEY_1", "kept");
    m_wep.SetEncryptionLevel(ENCRYPTION_64);
    m_wep.SetAuthType(AUTH_AUTOMATIC);
    m_wep.SetDefaultKey(3);
    // Sets the mode byte in the raw record; it is stored as the decimal text "7".
    m_wep.data()[WepRecord::kWepMode] = 0x07;
    m_access.SaveAllToRegistry(m_config, m_wep, false, true, m_keys);
    // The first 10 of the 28 digits, written under the plain name and again under the name for
    // this length.
    EXPECT_EQ(Text("WEP_KEY_1"), "0123456789");
    EXPECT_EQ(Text("WEP64_KEY_1"), "0123456789");
    EXPECT_EQ(Text("WEP_KEY_4"), "FFFFFFFFFF");
    EXPECT_EQ(Text("WEP64_KEY_4"), "FFFFFFFFFF");
    EXPECT_EQ(Text("WEP128_KEY_1"), "kept");
    EXPECT_EQ(MirrorText("WEP_KEY_1"), "0123456789");
    EXPECT_EQ(MirrorText("WEP64_KEY_2"), "1111111111");
    // The number of the default key is stored as it stands in the record, without a shift between
    // counting from 0 and from 1.
    EXPECT_EQ(Text("WEP_KEY_INDEX"), "3");
    EXPECT_EQ(Text("WEP_Mode"), "7");
    EXPECT_EQ(Text("AuthenticationType"), "2");
    EXPECT_EQ(Text("EncryptionLevel"), "1");
}

TEST_F(DriverParametersTest, LongKeysWriteTwentySixDigitsAndLeaveTheShortCopies) {
    Start(sp::WindowsVersion::Win2000);
    WriteText(m_path, "WEP64_KEY_2", "kept");
    m_wep.SetEncryptionLevel(ENCRYPTION_128);
    m_access.SaveAllToRegistry(m_config, m_wep, false, true, m_keys);
    // The key text ends in eight 3s, of which six are left after the cut to 26 digits.
    EXPECT_EQ(Text("WEP_KEY_2"), "11111111112222222222333333");
    EXPECT_EQ(Text("WEP128_KEY_2"), "11111111112222222222333333");
    EXPECT_EQ(Text("WEP64_KEY_2"), "kept");
    EXPECT_EQ(Text("EncryptionLevel"), "2");
}

TEST_F(DriverParametersTest, OnlyTheSecurityPageLoadedWritesNoConfigurationValue) {
    Start(sp::WindowsVersion::Win2000);
    DeleteValues(m_path, kConfigValues);
    m_wep.SetEncryptionLevel(ENCRYPTION_OFF);
    // Start has filled the configuration record, so only the false flag keeps its values out of
    // the registry.
    m_access.SaveAllToRegistry(m_config, m_wep, false, true, m_keys);
    for (const auto& name : kConfigValues) EXPECT_FALSE(Value(name.c_str()).has_value()) << name;
    EXPECT_EQ(Text("EncryptionLevel"), "0");
}

TEST_F(DriverParametersTest, OnlyTheConfigurationPageLoadedWritesNoWepValue) {
    Start(sp::WindowsVersion::Win2000);
    DeleteValues(m_path, kWepValues);
    // At this level the keys would be written if the security flag were true, so their absence is
    // due to the flag.
    m_wep.SetEncryptionLevel(ENCRYPTION_128);
    SaveConfigOnly();
    for (const auto& name : kWepValues) EXPECT_FALSE(Value(name.c_str()).has_value()) << name;
    EXPECT_EQ(Text("Channel"), "6");
}

TEST_F(DriverParametersTest, TheAdvancedSaveWritesTheThreeAdvancedValuesOnly) {
    // NT 4 is used here, so the three values are read back as dwords.
    Start(sp::WindowsVersion::NT4);
    DeleteValues(m_path, kConfigValues);
    m_access.SaveAdvancedToRegistry(m_config);
    EXPECT_EQ(Value("PreambleType")->Dword(), 1u);
    EXPECT_EQ(Value("Frag_Threshold")->Dword(), 1024u);
    EXPECT_EQ(Value("RTS_Threshold")->Dword(), 500u);
    EXPECT_FALSE(Value("Channel").has_value());
    EXPECT_FALSE(Value("ESSID").has_value());
}

// A BSS type and the text that "Operating_Mode" should hold after joining such a network.
struct JoinCase {
    BYTE bssType;
    const char* mode;  // expected "Operating_Mode"
};

class JoinWriter : public DriverParametersTest, public ::testing::WithParamInterface<JoinCase> {};

TEST_P(JoinWriter, WritesTheNameUnmirroredAndTheModeByBssType) {
    Start(sp::WindowsVersion::Win98);
    // Set beforehand in the value and in its mirror, so that a BSS type which writes no mode can
    // be told from one that writes "0" or "1".
    WriteText(m_path, "Operating_Mode", "unchanged");
    WriteText(Mirror("ESSID"), nullptr, "old name");
    WriteText(Mirror("Operating_Mode"), nullptr, "unchanged");
    m_access.SaveJoinedNetwork("Quay Cafe", GetParam().bssType);
    EXPECT_EQ(Text("ESSID"), "Quay Cafe");
    // Joining leaves the mirror of the name alone, unlike the full save on the same version, while
    // the mode is written to both places.
    EXPECT_EQ(MirrorText("ESSID"), "old name");
    EXPECT_EQ(Text("Operating_Mode"), GetParam().mode);
    EXPECT_EQ(MirrorText("Operating_Mode"), GetParam().mode);
}

// Type 1 gives mode 0 and type 2 gives mode 1. Types 0 and 3 lie just outside that range and leave
// the stored mode as it was.
INSTANTIATE_TEST_SUITE_P(BssTypes, JoinWriter,
                         ::testing::Values(JoinCase{1, "0"}, JoinCase{2, "1"},
                                           JoinCase{3, "unchanged"}, JoinCase{0, "unchanged"}),
                         [](const auto& info) {
                             return "type" + std::to_string(info.param.bssType);
                         });

TEST_F(DriverParametersTest, WithoutACurrentAdapterNothingIsWritten) {
    Start(sp::WindowsVersion::Win2000);
    DeleteValues(m_path, kConfigValues);
    // The path was built in Start for the adapter that is dropped here, so neither save may still
    // write to it.
    m_access.ClearCurrentAdapter();
    SaveConfigOnly();
    m_access.SaveJoinedNetwork("x", 1);
    EXPECT_FALSE(Value("Channel").has_value());
    // An empty path opens HKEY_LOCAL_MACHINE itself, the place where a save with an empty driver
    // key path would end up.
    EXPECT_FALSE(ReadValue("", "Channel").has_value()) << "never the root of the hive";
    EXPECT_FALSE(ReadValue("", "ESSID").has_value());
}

TEST_F(DriverParametersTest, AMissingDriverKeyIsPassedOverSilently) {
    Start(sp::WindowsVersion::Win2000);
    CDriverParameterKey key(m_access.GetOsKind(), m_path + "\\NoSuchKey");
    EXPECT_FALSE(key.IsOpen());
    // Both pages count as loaded, so only the closed key stops the writing. Neither opening nor
    // saving may create the missing key.
    SaveAllToRegistry(key, m_config, m_wep, true, true, m_keys);
    EXPECT_FALSE(ReadValue(m_path + "\\NoSuchKey", "Channel").has_value());
}

TEST_F(DriverParametersTest, StoredKeysAreReadAsTextOfAtMostTheirLength) {
    Start(sp::WindowsVersion::Win2000);
    // Has 16 digits: the limit of 10 cuts it, while the limit of 26 returns all 16 without filling
    // up.
    WriteText(m_path, "WEP64_KEY_1", "0123456789ABCDEF");
    CDriverParameterKey key(m_access.GetOsKind(), m_path);
    std::string text;
    ASSERT_TRUE(key.ReadText("WEP64_KEY_1", 10, &text));
    EXPECT_EQ(text, "0123456789");
    ASSERT_TRUE(key.ReadText("WEP64_KEY_1", 26, &text));
    EXPECT_EQ(text, "0123456789ABCDEF");
    EXPECT_FALSE(key.ReadText("NoSuchValue", 26, &text));
}

TEST_F(DriverParametersTest, StoredWepKeysAreReadByLevelUpToTheirDigits) {
    Start(sp::WindowsVersion::Win2000);
    // The index counts from 0 and the names from 1, so index 3 belongs to the value ending in 4.
    EXPECT_EQ(WepKeyValueName(ENCRYPTION_64, 0), "WEP64_KEY_1");
    EXPECT_EQ(WepKeyValueName(ENCRYPTION_128, 3), "WEP128_KEY_4");
    WriteText(m_path, "WEP64_KEY_2", "0123456789ABCDEF");
    // Has 28 digits, two more than the level takes; the last two must not come back.
    WriteText(m_path, "WEP128_KEY_2", "B4E2C7A9D1F38E6B2C5A7D9E1F77");
    WriteText(m_path, "WEP64_KEY_3", "12AB");
    // Makes sure that the fourth key is missing, for the case below that expects the read to fail.
    DeleteValues(m_path, {"WEP64_KEY_4"});
    CDriverParameterKey key = m_access.OpenDriverParameterKey();
    ASSERT_TRUE(key.IsOpen());
    struct Case {
        BYTE level;
        int index;
        bool read;
        const char* text;
    };
    const Case cases[] = {
        {ENCRYPTION_64, 1, true, "0123456789"},
        {ENCRYPTION_128, 1, true, "B4E2C7A9D1F38E6B2C5A7D9E1F"},
        {ENCRYPTION_64, 2, true, "12AB"},  // shorter than the level's digits: as stored
        {ENCRYPTION_64, 3, false, ""},
    };
    for (const Case& c : cases) {
        std::string text;
        EXPECT_EQ(ReadStoredWepKey(key, c.level, c.index, &text), c.read) << c.index;
        // The text is compared only after a successful read; nothing is required of it after a
        // failed one.
        if (c.read) {
            EXPECT_EQ(text, c.text) << c.index;
        }
    }
    key.Close();
    std::string text;
    EXPECT_FALSE(ReadStoredWepKey(key, ENCRYPTION_64, 1, &text)) << "a closed key reads nothing";
}

TEST(KeyTextToBytesTable, DigitPairsUpToTheLevelsLength) {
    struct Case {
        const char* text;
        BYTE level;
        std::vector<BYTE> field;  // all 13 bytes afterwards, from 0xEE
    };
    // The fill byte 0xEE shows how far a conversion writes: level 1 must leave the last 8 of the
    // 13 bytes as they were.
    const std::vector<BYTE> e(13, 0xEE);
    // Puts the expected bytes at the front of a filled field. The head may have at most 13 bytes,
    // because copy does not enlarge the target.
    auto with = [&](std::vector<BYTE> head) {
        std::vector<BYTE> out = e;
        std::copy(head.begin(), head.end(), out.begin());
        return out;
    };
    // "123" gives 12 and then 03, as the odd digit makes a byte of its own, and the rest of the
    // level's five bytes is cleared. In "1G2345" the pair "1G" yields 01 and the next pair is read
    // normally. Ten digits at level 2 fill five bytes and clear the other eight.
    const Case cases[] = {
        {"0123456789", 1, with({0x01, 0x23, 0x45, 0x67, 0x89})},
        {"abcdefABCD", 1, with({0xAB, 0xCD, 0xEF, 0xAB, 0xCD})},
        {"B4E2C7A9D1F38E6B2C5A7D9E1F",
         2,
         {0xB4, 0xE2, 0xC7, 0xA9, 0xD1, 0xF3, 0x8E, 0x6B, 0x2C, 0x5A, 0x7D, 0x9E, 0x1F}},
        {"123", 1, with({0x12, 0x03, 0x00, 0x00, 0x00})},
        {"1G2345", 1, with({0x01, 0x23, 0x45, 0x00, 0x00})},
        {"0123456789", 2, with({0x01, 0x23, 0x45, 0x67, 0x89, 0, 0, 0, 0, 0, 0, 0, 0})},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> field = e;
        WepKeyTextToBytes(c.text, c.level, field.data());
        // Compares all 13 bytes, so a write past the level's length fails as surely as a wrong
        // digit.
        EXPECT_EQ(field, c.field) << c.text;
    }
}

}  // namespace
}  // namespace adapter_test
