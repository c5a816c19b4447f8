/*
 * Builds one adapter record from a subkey name: the constructor reads the Windows version, then
 * takes the NT or the 9x path. Both paths fetch the library's block by index and set m_bValid as
 * their last step, so an early return leaves the record invalid.
 */
#include "adapter/adapter_registry_info.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/win32/registry.h"

namespace {
constexpr const char* kNetworkCardsKey =
    "Software\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards";
}

std::string AdapterInfoText(const char (&field)[W32N_INFO_TEXT]) {
    // The library's block is outside input: never read past the 260 bytes of a text.
    return std::string(field, ::strnlen(field, W32N_INFO_TEXT));
}

ZAdapterRegistryInfo::ZAdapterRegistryInfo(const char* subkeyName) {
    m_osVersion.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    if (!GetVersionExA(&m_osVersion)) return;
    if (subkeyName == nullptr) return;
    // Base 10 is given explicitly because of the leading zeros: with base 0, "0010" would be read
    // as octal and give 8.
    const DWORD index = static_cast<DWORD>(std::strtoul(subkeyName, nullptr, 10));
    if (m_osVersion.dwPlatformId == VER_PLATFORM_WIN32_NT) {
        FillNt(subkeyName, index);
    } else if (m_osVersion.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
        FillWindows(subkeyName, index);
    }
}

std::string ZAdapterRegistryInfo::SubkeyNameFor(int n) {
    char name[kSubkeyNameSize];
    std::snprintf(name, sizeof name, "%4.4d", n);
    return name;
}

void ZAdapterRegistryInfo::CopySubkeyName(const char* subkeyName) {
    std::snprintf(m_szSubkeyName, sizeof m_szSubkeyName, "%s", subkeyName);
}

void ZAdapterRegistryInfo::FillNt(const char* subkeyName, DWORD index) {
    if (W32N_GetAdapterRegistryInfoBySubkeyIndex(&m_info, index) != 0) return;
    CopySubkeyName(subkeyName);
    m_strDeviceName = "\\Device\\" + GetServiceName();
    HKEY key = nullptr;
    // The key is opened only as a test and closed again; no value is read from it. If it does not
    // open, the names are already filled in but the record stays invalid.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kNetworkCardsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return;
    }
    RegCloseKey(key);
    m_bValid = TRUE;
}

void ZAdapterRegistryInfo::FillWindows(const char* subkeyName, DWORD index) {
    CopySubkeyName(subkeyName);
    if (W32N_GetAdapterRegistryInfoBySubkeyIndex(&m_info, index) != 0) return;
    m_strDeviceName = GetServiceName();
    m_bValid = TRUE;
}

std::string ZAdapterRegistryInfo::GetDisplayName() const {
    std::string first = AdapterInfoText(m_info.FirstDisplayName);
    return first.empty() ? AdapterInfoText(m_info.SecondDisplayName) : first;
}
