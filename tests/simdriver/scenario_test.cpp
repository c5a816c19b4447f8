// The scenario file: what it describes and its errors, each with its line number.

#include "simdriver/scenario.h"

#include <gtest/gtest.h>

namespace skyglass::simdriver {
namespace {

TEST(ScenarioFile, BuiltInScenarioParses) {
    Scenario s;
    std::string error;
    ASSERT_TRUE(parseScenario(Scenario::builtInText(), &s, &error)) << error;
    ASSERT_EQ(s.adapters.size(), 1u);
    EXPECT_EQ(s.adapters[0].description, "Kovix 11Mbps Wireless LAN");
    EXPECT_EQ(s.adapters[0].radioType, 1);
    EXPECT_EQ(s.networks.size(), 4u);
}

TEST(ScenarioFile, ReadsEveryField) {
    // The adjacent literals join into one string, so a line of the scenario ends only where \n is
    // written: the network fills one line over two literals, the first adapter one line over five.
    // The regdomain line stands before both adapters. The first adapter takes its 0x30, the second
    // overrides it with 0x40.
    const char* text =
        "# a comment\n"
        "regdomain 0x30\n"
        "network ssid=\"Two  Blanks \\\"q\\\"\" bssid=00-11-22-33-44-55 channel=13 signal=10 "
        "quality=20 key=0102030405060708090A0B0C0D mode=adhoc fade=5000 back=9000 refuse=0x11\n"
        "\n"
        "adapter name=\"Kovix USB AirQuill (A)\" title=T service=USB7 radio=2 "
        "mac=00:A0:C5:00:00:07 "
        "driver=3.0.1.200 firmware=1.2.3.400 rev=A date=12312001 open=fail plugged=no upgrade=fail "
        "mode=adhoc channel=13 ssid=x rate=3 preamble=short frag=512 rts=100 power=1 wep=128 "
        "key2=0102030405060708090A0B0C0D keyindex=2 auth=shared wepmode=7   # trailing comment\n"
        "adapter index=5 name=Other radio=99 regdomain=0x40\n";
    Scenario s;
    std::string error;
    ASSERT_TRUE(parseScenario(text, &s, &error)) << error;
    ASSERT_EQ(s.networks.size(), 1u);
    const NetworkSetup& n = s.networks[0];
    // Quotes keep both blanks, and \" inside them reads as a plain quote.
    EXPECT_EQ(n.ssid, "Two  Blanks \"q\"");
    // The text writes this address with dashes and the adapter's with colons, so both separators
    // have to be accepted.
    EXPECT_EQ(n.bssid, (Mac{0, 0x11, 0x22, 0x33, 0x44, 0x55}));
    EXPECT_EQ(n.channel, 13);
    EXPECT_TRUE(n.wep) << "a key implies encryption";
    // 26 hexadecimal digits make 13 bytes.
    EXPECT_EQ(n.key.size(), 13u);
    EXPECT_TRUE(n.adhoc);
    EXPECT_EQ(n.fadeAtMs, 5000u);
    EXPECT_EQ(n.backAtMs, 9000u);
    // The prefix 0x is honoured: 0x11 is 16 + 1 = 17.
    EXPECT_EQ(n.refuseStatus, 17u);
    ASSERT_EQ(s.adapters.size(), 2u);
    const AdapterSetup& a = s.adapters[0];
    // The first adapter line gives no index, so this is the number it gets by itself.
    EXPECT_EQ(a.index, 0u);
    EXPECT_EQ(a.service, "USB7");
    EXPECT_EQ(a.regDomain, 0x30);
    EXPECT_EQ(a.driverVersion, (Version4{3, 0, 1, 200}));
    // No deviceid is given, so the parser has to supply one. An id shorter than four characters
    // would make substr throw instead of failing the comparison.
    EXPECT_EQ(a.matchingDeviceId.substr(a.matchingDeviceId.size() - 4), "4100");
    EXPECT_TRUE(a.openFails);
    EXPECT_FALSE(a.plugged);
    EXPECT_TRUE(a.upgradeFails);
    // The words and sizes of the file become the driver's numbers: adhoc is 0, a short preamble 1,
    // 128-bit WEP level 2 and shared authentication 1.
    EXPECT_EQ(a.params.mode, 0);
    EXPECT_EQ(a.params.preamble, 1);
    EXPECT_EQ(a.params.fragThreshold, 512);
    EXPECT_EQ(a.params.encryptionLevel, 2);
    // Keys count from 1 in the file and from 0 in the parameters: keyindex=2 is stored as 1 and
    // key2 fills keys[1], whose thirteenth byte is at [12].
    EXPECT_EQ(a.params.wepIndex, 1);
    EXPECT_EQ(a.params.keys[1][12], 0x0D);
    EXPECT_EQ(a.params.authType, 1);
    EXPECT_EQ(s.adapters[1].index, 5u);
    // Without a service field the name is built from the index, here 5.
    EXPECT_EQ(s.adapters[1].service, "KVXW5");
    EXPECT_EQ(s.adapters[1].regDomain, 0x40);
}

// Inside quotes only \" and \\ are escapes; any other backslash stays as written, so a
// device id or a path keeps its separators.
TEST(ScenarioFile, UnknownEscapeKeepsItsBackslash) {
    // Raw strings hold the bytes exactly as the file would. The last case ends in an escaped
    // backslash right before the closing quote: the pair has to be consumed together, or the quote
    // would count as escaped and the value as not closed.
    const struct {
        const char* value;  // as written between the quotes
        const char* read;
    } cases[] = {
        {R"(usb\vid_0bda&pid_4100)", R"(usb\vid_0bda&pid_4100)"},
        {R"(PCMCIA\KOVIX-11MBPS\n\t)", R"(PCMCIA\KOVIX-11MBPS\n\t)"},
        {R"(a\\b)", R"(a\b)"},
        {R"(say \"hi\")", R"(say "hi")"},
        {R"(trailing\\)", R"(trailing\)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        Scenario s;
        std::string error;
        const std::string text = std::string("adapter name=x deviceid=\"") + c.value + "\"\n";
        ASSERT_TRUE(parseScenario(text, &s, &error)) << error;
        ASSERT_EQ(s.adapters.size(), 1u);
        EXPECT_EQ(s.adapters[0].matchingDeviceId, c.read);
    }
}

// The whole message is compared, so a change of wording in the parser has to be made here as well.
struct BadCase {
    const char* text;
    const char* error;
};

class BadScenario : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadScenario, IsRefusedWithItsLineAndReason) {
    Scenario s;
    // The output is filled before the call, so a parser that cleared it or added to it before
    // finding the error would be caught by the count below.
    s.adapters.push_back(AdapterSetup::make(9, "untouched"));
    std::string error;
    EXPECT_FALSE(parseScenario(GetParam().text, &s, &error));
    EXPECT_EQ(error, GetParam().error);
    ASSERT_EQ(s.adapters.size(), 1u) << "a refused file changes nothing";
}

// Several values sit just past a limit: channel 15 of 14, index 10000 of 9999, an ssid of 33 bytes
// and 4294967296, one more than 32 bits hold. The first text opens with an empty line, which shows
// that blank lines are counted. The clash of two indexes concerns two lines, so its message names
// none.
INSTANTIATE_TEST_SUITE_P(
    Errors, BadScenario,
    ::testing::Values(
        BadCase{"\nrouter ssid=x\n",
                "line 2: unknown line kind 'router' (network, adapter or regdomain)"},
        BadCase{"network ssid=x\n", "line 1: a network needs a bssid"},
        BadCase{"network bssid=00:11:22:33:44:55 channel=15\n",
                "line 1: 'channel' must be a number from 1 to 14, not '15'"},
        BadCase{"network bssid=00:11:22:33:44 \n",
                "line 1: 'bssid' must be six hexadecimal pairs such as 00:90:4B:10:20:01, not "
                "'00:11:22:33:44'"},
        BadCase{"network bssid=00:11:22:33:44:55 ssid=\"open\n",
                "line 1: the quoted value of 'ssid' is not closed"},
        BadCase{"network bssid=00:11:22:33:44:55 ssid\n",
                "line 1: 'ssid' needs a value (ssid=...)"},
        BadCase{"adapter radio=1 radio=2\n", "line 1: 'radio' is given twice"},
        BadCase{"adapter colour=red\n",
                "line 1: unknown adapter field 'colour' (see docs/driver.md)"},
        BadCase{"adapter key1=123\n",
                "line 1: 'key1' must be 10 or 26 hexadecimal digits, not '123'"},
        BadCase{"adapter index=3\nadapter index=3\n", "two adapters have index 3"},
        BadCase{"adapter keyindex=7\n", "line 1: 'keyindex' must be a number from 1 to 4, not '7'"},
        BadCase{"network bssid=00:11:22:33:44:55 signal=109\n",
                "line 1: 'signal' must be a number from 0 to 100, not '109'"},
        BadCase{"adapter index=10000\n",
                "line 1: 'index' must be a number from 0 to 9999, not '10000'"},
        BadCase{"regdomain\n",
                "line 1: regdomain takes one code from 0 to 255, such as 'regdomain 0x30'"},
        BadCase{"network bssid=00:11:22:33:44:55 refuse=4294967296\n",
                "line 1: 'refuse' must be a number from 0 to 4294967295, not '4294967296'"},
        BadCase{"network bssid=00:11:22:33:44:55 fade=10 back=5\n",
                "line 1: 'back' must come after 'fade'"},
        BadCase{
            "adapter ssid=123456789012345678901234567890123\n",
            "line 1: 'ssid' must be at most 32 bytes, not '123456789012345678901234567890123'"}));

// Nothing was parsed, so the message names the path and has no line number.
TEST(ScenarioFile, MissingFileIsAClearError) {
    Scenario s;
    std::string error;
    EXPECT_FALSE(loadScenarioFile("/nonexistent/air.scn", &s, &error));
    EXPECT_EQ(error, "cannot open /nonexistent/air.scn");
}

}  // namespace
}  // namespace skyglass::simdriver
