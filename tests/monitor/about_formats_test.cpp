// The About page's texts: the driver date, the build date and the hardware revision.

#include "monitor/about_formats.h"

#include <gtest/gtest.h>

namespace {

TEST(AboutFormats, DriverDateWithZeroPaddedParts) {
    struct Case {
        const char* date;
        const char* shown;
    };
    const Case cases[] = {
        {"05032002", "May. 03, 2002"},
        {"01012000", "Jan. 01, 2000"},
        {"12312001", "Dec. 31, 2001"},
        {"13032002", "000. 03, 2002"},  // no such month: three zeros in its place
        {"00152001", "000. 15, 2001"},
        {"ab152001", "000. 15, 2001"},
        {" 7152001", "Jul. 15, 2001"},     // the number in the first two characters
        {"0503200299", "May. 03, 2002"},  // the first eight characters
    };
    for (const Case& c : cases) EXPECT_EQ(FormatDriverDate(c.date), c.shown) << c.date;
    EXPECT_EQ(FormatDriverDate("0503200"), std::nullopt) << "seven characters";
    EXPECT_EQ(FormatDriverDate(""), std::nullopt);
}

TEST(AboutFormats, BuildDateKeepsTheBlanksAroundTheDay) {
    EXPECT_EQ(FormatBuildDate("May  3 2002"), "May.  3 , 2002");
    EXPECT_EQ(FormatBuildDate("Dec 25 2026"), "Dec. 25 , 2026");
    // Shorter texts than the compiler's are padded, never read past.
    EXPECT_EQ(FormatBuildDate(""), "000.00, 0000");
    EXPECT_EQ(FormatBuildDate("May"), "May.00, 0May");
}

TEST(AboutFormats, ZeroPaddingOnTheLeftOnly) {
    EXPECT_EQ(ZeroPadded("", 3), "000");
    EXPECT_EQ(ZeroPadded("7", 2), "07");
    EXPECT_EQ(ZeroPadded("2002", 4), "2002");
    EXPECT_EQ(ZeroPadded("12345", 4), "12345");
}

TEST(AboutFormats, HardwareRevisionByTheLastFourCharacters) {
    EXPECT_EQ(HardwareRevision("PCMCIA\\KOVIX-11MBPS_WLAN-4100"), "Rev. A");
    EXPECT_EQ(HardwareRevision("USB\\VID_1A3D&PID_4102"), "Rev. B");
    EXPECT_EQ(HardwareRevision("4102"), "Rev. B");
    EXPECT_EQ(HardwareRevision("USB\\VID_1A3D&PID_4101"), std::nullopt);
    EXPECT_EQ(HardwareRevision("102"), std::nullopt);
    EXPECT_EQ(HardwareRevision("41020"), std::nullopt);
}

TEST(AboutFormats, MonthNames) {
    EXPECT_STREQ(MonthName(1), "Jan");
    EXPECT_STREQ(MonthName(12), "Dec");
    EXPECT_STREQ(MonthName(0), "");
    EXPECT_STREQ(MonthName(13), "");
}

}  // namespace
