/*
 * Turns version names into the emulated Windows version, sets it, and checks the platform, major
 * and minor numbers that GetVersionExA then reports. The version is shared by the whole process,
 * so the test that changes it restores the saved value at the end.
 */
#include <gtest/gtest.h>

#include "platform/win32/version.h"

using namespace skyglass::platform;

namespace {

struct VersionCase {
    const char* name;
    DWORD platformId, major, minor;
};

TEST(Version, EachEmulatedVersionReportsItsNumbers) {
    const VersionCase cases[] = {
        {"95", 1, 4, 0},   {"98", 1, 4, 10},   {"ME", 1, 4, 90},    {"nt4", 2, 4, 0},
        {"2000", 2, 5, 0}, {"xp", 2, 5, 1},    {"nt351", 2, 3, 51}, {"vista", 2, 6, 0},
        {"win98", 1, 4, 10},
    };
    auto saved = windowsVersion();
    for (const auto& c : cases) {
        auto v = parseWindowsVersion(c.name);
        ASSERT_TRUE(v) << c.name;
        setWindowsVersion(*v);
        OSVERSIONINFOA info{};
        // The caller states the structure's size: five DWORDs and 128 characters make 148. Another
        // size, such as 100 below, makes the call fail.
        info.dwOSVersionInfoSize = 148;
        ASSERT_TRUE(GetVersionExA(&info)) << c.name;
        EXPECT_EQ(info.dwPlatformId, c.platformId) << c.name;
        EXPECT_EQ(info.dwMajorVersion, c.major) << c.name;
        EXPECT_EQ(info.dwMinorVersion, c.minor) << c.name;
    }
    setWindowsVersion(WindowsVersion::Unknown);
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = 148;
    ASSERT_TRUE(GetVersionExA(&info));
    // Platform 1 is the Windows 95 family and 2 is NT; an unknown version must pass for neither.
    EXPECT_NE(info.dwPlatformId, 1u);
    EXPECT_NE(info.dwPlatformId, 2u);
    setWindowsVersion(saved);
}

TEST(Version, WrongSizeFieldFailsAndUnknownNameIsRefused) {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = 100;
    EXPECT_FALSE(GetVersionExA(&info));
    EXPECT_FALSE(parseWindowsVersion("Windows 11"));
}

}  // namespace
