#pragma once
// The real adapters' driver: every wireless interface of the machine (or the one named
// by $SKYGLASS_INTERFACE) as an adapter of the request library, answered in process from
// the kernel's nl80211 (w32n/transport.h has the contract). Reads need no privileges;
// sets need CAP_NET_ADMIN and an interface no other manager runs, and otherwise fail as a
// refused request, said once on stderr.
//
// Adapters: subkey numbers in interface index order as the interfaces are first seen; a
// removed interface keeps its entry and opens fail (1167) until an interface of the same
// name is back, as an unplugged card's would.

#include <filesystem>
#include <memory>
#include <string>

#include "w32n/transport.h"

namespace skyglass::nl80211 {

struct DriverOptions {
    std::string onlyInterface;              // empty: every wireless interface
    std::filesystem::path systemRoot = "/";  // where /sys, /run/udev and /proc are read
};

// The transport, or null with the reason when the kernel offers no nl80211.
std::shared_ptr<w32n::Transport> makeDriver(const DriverOptions& options, std::string* error);

// The programs' set-up: registers the driver for $SKYGLASS_DRIVER=nl80211 (taking
// $SKYGLASS_INTERFACE); one without nl80211 says so once on stderr and has no adapter.
void installDriver();

}  // namespace skyglass::nl80211
