#include "nl80211/adapter_entries.h"

#include <cstdio>
#include <vector>

#include "platform/win32/registry.h"
#include "platform/win32/version.h"
#include "w32n/transport.h"

namespace skyglass::nl80211::adapter_entries {

namespace {
bool setText(HKEY key, const char* name, const std::string& text) {
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}

}  // namespace

std::string networkCardsPath() {
    return "Software\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards";
}

std::string driverKeyPath(std::uint32_t index, const std::string& service) {
    if (platform::windowsVersion() == platform::WindowsVersion::NT4)
        return "System\\CurrentControlSet\\Services\\" + service + "\\Parameters";
    char number[8];
    std::snprintf(number, sizeof number, "%04u", index);
    return std::string(w32n::netCardRegistryPath()) + "\\" +
           (platform::isNtFamily() ? std::string(number) : service);
}

void clearNetworkCards() {
    HKEY cards = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, networkCardsPath().c_str(), 0, KEY_ALL_ACCESS,
                      &cards) != ERROR_SUCCESS)
        return;
    std::vector<std::string> names;
    for (DWORD i = 0;; ++i) {
        char name[64];
        DWORD size = sizeof name;
        LONG rc = RegEnumKeyExA(cards, i, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        if (rc == ERROR_SUCCESS) names.emplace_back(name, size);
        else if (rc != ERROR_MORE_DATA) break;
    }
    for (const auto& n : names)
        if (n.size() == 4 && n.find_first_not_of("0123456789") == std::string::npos)
            RegDeleteKeyA(cards, n.c_str());
    RegCloseKey(cards);
}

void publish(std::uint32_t index, const std::string& service, const DeviceFacts& facts) {
    char number[8];
    std::snprintf(number, sizeof number, "%04u", index);
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, (networkCardsPath() + "\\" + number).c_str(), 0,
                        nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) == ERROR_SUCCESS) {
        setText(key, "Description", facts.description);
        setText(key, "Title", service + (facts.vendor.empty() ? "" : " (" + facts.vendor + ")"));
        setText(key, "ServiceName", service);
        RegCloseKey(key);
    }
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, driverKeyPath(index, service).c_str(), 0, nullptr,
                        REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) == ERROR_SUCCESS) {
        setText(key, "DriverDesc", facts.description);
        setText(key, "MatchingDeviceId", facts.matchingDeviceId);
        if (!facts.date.empty()) setText(key, "Date", facts.date);
        RegCloseKey(key);
    }
}

}  // namespace skyglass::nl80211::adapter_entries
