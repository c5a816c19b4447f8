#pragma once
// Whether this process may change an interface: CAP_NET_ADMIN in its effective set, and
// no other manager (NetworkManager, iwd, wpa_supplicant) running the interface, whose next
// scan or reconnect would undo ours. Reads /proc below `root`.

#include <filesystem>
#include <optional>
#include <string>

namespace skyglass::nl80211 {

bool hasNetAdmin(const std::filesystem::path& root = "/");

// The name of the manager that runs `ifname`, none when none does. NetworkManager and iwd
// manage every wireless interface they see; wpa_supplicant the ones named on its command
// line (-iNAME, -i NAME), or every one when it runs on D-Bus without one.
std::optional<std::string> otherManager(const std::string& ifname,
                                        const std::filesystem::path& root = "/");

}  // namespace skyglass::nl80211
