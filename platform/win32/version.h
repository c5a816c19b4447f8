#pragma once
// The operating-system version the programs see: a setting of the layer chosen per run
// (--windows=NAME or $SKYGLASS_WINDOWS), default Windows 2000.

#include <optional>
#include <string>
#include <string_view>

#include "platform/win32/win32_types.h"

struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;  // must be 148
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
};
using OSVERSIONINFO = OSVERSIONINFOA;
using LPOSVERSIONINFOA = OSVERSIONINFOA*;
static_assert(sizeof(OSVERSIONINFOA) == 148);

inline constexpr DWORD VER_PLATFORM_WIN32s = 0;
inline constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
inline constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

// Fails (FALSE, ERROR_INVALID_PARAMETER) unless the size field is 148.
BOOL GetVersionExA(LPOSVERSIONINFOA info);
inline BOOL GetVersionEx(LPOSVERSIONINFOA info) { return GetVersionExA(info); }

namespace skyglass::platform {

enum class WindowsVersion { Win95, Win98, WinMe, NT4, Win2000, XP, NT351, Vista, Unknown };

struct VersionFacts {
    DWORD major, minor, build, platformId;
    const char* csd;
};

void setWindowsVersion(WindowsVersion version);
WindowsVersion windowsVersion();
VersionFacts versionFacts(WindowsVersion version);
// "95", "98", "me", "nt4", "2000", "xp", "nt351", "vista", "unknown" (any case).
std::optional<WindowsVersion> parseWindowsVersion(std::string_view name);
std::string_view windowsVersionName(WindowsVersion version);
bool isNtFamily();

}  // namespace skyglass::platform
