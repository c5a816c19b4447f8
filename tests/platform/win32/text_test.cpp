// The layer's text helpers: ASCII case folding, hex digits, a whole file from its
// descriptor.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/win32/text.h"

using namespace skyglass::platform;

namespace {

TEST(Text, CaseFoldingTouchesLettersOnly) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
        int order;
    } cases[] = {
        {"Wlan.INI", "wLAN.ini", true, 0},
        {"Wlan.ini", "Wlan.in", false, 1},
        {"a[", "A{", false, -1},            // '[' and '{' are not a letter pair
        {"", "", true, 0},
        {"abc", "ABD", false, -1},
        {"\xc3\xa9", "\xc3\x89", false, 1},  // e-acute: UTF-8 bytes compare as they are
        {"Z", "a", false, 1},               // "z" > "a": folded before comparing
    };
    for (const auto& c : cases) {
        EXPECT_EQ(equalsNoCase(c.a, c.b), c.equal) << c.a << " " << c.b;
        EXPECT_EQ(compareNoCase(c.a, c.b), c.order) << c.a << " " << c.b;
        EXPECT_EQ(compareNoCase(c.b, c.a), -c.order) << c.b << " " << c.a;
    }
    EXPECT_EQ(lowerCase("NIC-1_\xc3\x89"), "nic-1_\xc3\x89");
    EXPECT_EQ(upperCase("WlanMonitor 2"), "WLANMONITOR 2");
}

TEST(Text, HexDigitsAndBytes) {
    const std::string digits = "0123456789abcdefABCDEF";
    const int values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 10, 11, 12, 13, 14, 15};
    for (size_t i = 0; i < digits.size(); ++i) EXPECT_EQ(hexDigitValue(digits[i]), values[i]);
    for (char c : std::string("gG/:@`x \0", 9)) EXPECT_EQ(hexDigitValue(c), -1) << int(c);
    const std::uint8_t bytes[] = {0x00, 0x01, 0xAB, 0xff};
    EXPECT_EQ(hexBytes(bytes, 4), "0001ABFF");
    EXPECT_EQ(hexBytes(bytes, 0), "");
}

TEST(Text, AWholeFileIsReadFromItsStart) {
    char name[] = "/tmp/skyglass-text-XXXXXX";
    int fd = ::mkstemp(name);
    ASSERT_GE(fd, 0);
    ::unlink(name);
    std::string content(10000, 'x');  // more than one read
    content += "end";
    ASSERT_EQ(::write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    EXPECT_EQ(readWholeFile(fd), content);  // the offset was at the end
    EXPECT_EQ(readWholeFile(fd), content);
    ::close(fd);
}

}  // namespace
