#pragma once
// The netlink side of the real adapters' driver: one generic-netlink socket for requests
// (nl80211 resolved once), one for the kernel's events (mlme, scan, config groups, read
// without blocking), and the ethtool driver information. Every request waits for the
// kernel's answer; none throws. Not thread-safe: the driver calls it under its lock.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "nl80211/translate.h"

struct nl_sock;
struct nl_msg;

namespace skyglass::nl80211 {

class Netlink {
  public:
    Netlink();
    ~Netlink();
    Netlink(const Netlink&) = delete;
    Netlink& operator=(const Netlink&) = delete;

    // Connects and resolves the family and its groups; false with the reason.
    bool open(std::string* error);
    bool isOpen() const { return m_sock != nullptr; }

    // One request: `put` adds the attributes, each answer message goes to `each`.
    // Returns 0 or the negative errno the kernel answered.
    using Put = std::function<void(nl_msg*)>;
    using Each = std::function<void(const nlmsghdr*, std::size_t)>;
    int request(std::uint8_t cmd, bool dump, const Put& put, const Each& each = {});

    std::vector<InterfaceInfo> interfaces();
    std::optional<InterfaceInfo> interface(std::uint32_t ifindex, int* error = nullptr);
    std::vector<StationInfo> stations(std::uint32_t ifindex);
    std::vector<BssInfo> scanResults(std::uint32_t ifindex);
    std::optional<WiphyInfo> wiphy(std::uint32_t index);
    std::optional<std::string> regDomain(std::uint32_t wiphy);
    std::optional<bool> powerSave(std::uint32_t ifindex);
    std::vector<SurveyInfo> survey(std::uint32_t ifindex);

    // The events received since the last call (none when the event socket failed).
    std::vector<Event> pendingEvents();

    int family() const { return m_family; }

  private:
    nl_sock* m_sock = nullptr;
    nl_sock* m_events = nullptr;
    int m_family = -1;
};

// ethtool's driver information of an interface (SIOCETHTOOL): driver name, version and
// firmware version; false when the interface gives none.
struct DriverInfo {
    std::string driver;
    std::string version;
    std::string firmware;
    std::string busInfo;
};
bool ethtoolDriverInfo(const std::string& ifname, DriverInfo* out);

}  // namespace skyglass::nl80211
