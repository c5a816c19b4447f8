/*
 * Answers version questions from a constant table, with one atomic process-wide setting choosing
 * the row. The setting takes its first value from the environment when first used, and
 * setWindowsVersion replaces it. GetVersionExA and isNtFamily read it afresh on each call, so a
 * change shows in the next answer.
 */
#include "platform/win32/version.h"

#include <cctype>

#include "platform/win32/kernel_objects.h"
#include "platform/win32/text.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace skyglass::platform {

namespace {
struct Entry {
    WindowsVersion version;
    std::string_view name;
    VersionFacts facts;
};
// Row order matters: versionFacts falls back on index 4, the Win2000 row, so a row added above it
// would change the fallback.
constexpr Entry kVersions[] = {
    {WindowsVersion::Win95, "95", {4, 0, 950, VER_PLATFORM_WIN32_WINDOWS, ""}},
    {WindowsVersion::Win98, "98", {4, 10, 2222, VER_PLATFORM_WIN32_WINDOWS, " A "}},
    {WindowsVersion::WinMe, "me", {4, 90, 3000, VER_PLATFORM_WIN32_WINDOWS, " "}},
    {WindowsVersion::NT4, "nt4", {4, 0, 1381, VER_PLATFORM_WIN32_NT, "Service Pack 6"}},
    {WindowsVersion::Win2000, "2000", {5, 0, 2195, VER_PLATFORM_WIN32_NT, "Service Pack 4"}},
    {WindowsVersion::XP, "xp", {5, 1, 2600, VER_PLATFORM_WIN32_NT, "Service Pack 2"}},
    {WindowsVersion::NT351, "nt351", {3, 51, 1057, VER_PLATFORM_WIN32_NT, "Service Pack 5"}},
    {WindowsVersion::Vista, "vista", {6, 0, 6002, VER_PLATFORM_WIN32_NT, "Service Pack 2"}},
    {WindowsVersion::Unknown, "unknown", {1, 0, 0, 7, ""}},
};

// An unset variable and a name the table lacks both lead to Win2000.
WindowsVersion initialVersion() {
    if (const char* env = std::getenv("SKYGLASS_WINDOWS"))
        if (auto v = parseWindowsVersion(env)) return *v;
    return WindowsVersion::Win2000;
}

std::atomic<WindowsVersion>& current() {
    static std::atomic<WindowsVersion> v{initialVersion()};
    return v;
}

}  // namespace

void setWindowsVersion(WindowsVersion version) { current() = version; }
WindowsVersion windowsVersion() { return current(); }

VersionFacts versionFacts(WindowsVersion version) {
    for (const auto& e : kVersions)
        if (e.version == version) return e.facts;
    return kVersions[4].facts;
}

std::optional<WindowsVersion> parseWindowsVersion(std::string_view name) {
    // Drops an optional "win" prefix, so "WinXP" is looked up as "XP" and matches "xp". The length
    // test keeps a bare "win" from becoming an empty name.
    if (name.size() > 3 && equalsNoCase(name.substr(0, 3), "win")) name.remove_prefix(3);
    for (const auto& e : kVersions)
        if (equalsNoCase(name, e.name)) return e.version;
    return std::nullopt;
}

std::string_view windowsVersionName(WindowsVersion version) {
    for (const auto& e : kVersions)
        if (e.version == version) return e.name;
    return "2000";
}

// The Unknown row has platform 7, so it does not count as NT.
bool isNtFamily() { return versionFacts(windowsVersion()).platformId == VER_PLATFORM_WIN32_NT; }

}  // namespace skyglass::platform

BOOL GetVersionExA(LPOSVERSIONINFOA info) {
    // The caller must set the size field before the call; on failure nothing in the structure is
    // written.
    if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto facts = skyglass::platform::versionFacts(skyglass::platform::windowsVersion());
    info->dwMajorVersion = facts.major;
    info->dwMinorVersion = facts.minor;
    info->dwBuildNumber = facts.build;
    info->dwPlatformId = facts.platformId;
    // Clearing the field first and copying at most 127 bytes leaves the text terminated and no old
    // bytes behind it.
    std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
    std::strncpy(info->szCSDVersion, facts.csd, sizeof info->szCSDVersion - 1);
    return TRUE;
}
