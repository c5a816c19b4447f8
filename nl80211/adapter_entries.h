#pragma once
// Where the real adapters appear in the registry, as the programs read adapters there:
// HKLM "Software\Microsoft\Windows NT\CurrentVersion\NetworkCards\<NNNN>" with
// "Description", "Title" and "ServiceName", and the driver key by the emulated version
// (2000/XP and other NT: the class key\<NNNN>; NT 4: Services\<service>\Parameters;
// 95/98/ME: Class\Net\<service>) with "DriverDesc", "MatchingDeviceId" and, when known,
// "Date". A refused write is passed over: the adapter is then not found.

#include <cstdint>
#include <string>

#include "nl80211/device_facts.h"

namespace skyglass::nl80211::adapter_entries {

std::string networkCardsPath();
std::string driverKeyPath(std::uint32_t index, const std::string& service);
// Removes every four-digit entry below NetworkCards: the driver owns them.
void clearNetworkCards();
void publish(std::uint32_t index, const std::string& service, const DeviceFacts& facts);

}  // namespace skyglass::nl80211::adapter_entries
