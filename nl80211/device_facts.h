#pragma once
// What the system knows of a wireless interface's device, for its adapter entries: the
// model (udev's database, else the device's own product text in sysfs, else the kernel
// driver's name), the bus ids in the form the driver key holds them, and the date of the
// driver's module file. Plain file reads below `root` (tests give a folder of their own).

#include <cstdint>
#include <filesystem>
#include <string>

namespace skyglass::nl80211 {

struct DeviceFacts {
    std::string description;       // the model, never empty
    std::string vendor;            // may be empty
    std::string driver;            // kernel driver, may be empty
    std::string matchingDeviceId;  // "PCI\VEN_8086&DEV_2723", "USB\VID_0BDA&PID_8179", ...
    std::string date;              // MMDDYYYY, empty when unknown
};

DeviceFacts deviceFacts(const std::filesystem::path& root, const std::string& ifname,
                        std::uint32_t ifindex, const std::string& ethtoolDriver);

// "pci:v00008086d00002723sv..." -> "PCI\VEN_8086&DEV_2723"; other buses keep the text.
std::string matchingIdFromModalias(const std::string& modalias);

}  // namespace skyglass::nl80211
