#pragma once
// Where the simulated driver keeps its adapters in the registry, as the platform would:
// - HKLM "Software\Microsoft\Windows NT\CurrentVersion\NetworkCards\<NNNN>" with the values
//   "Description" (first display name), "Title" (second display name) and "ServiceName",
//   which w32n's W32N_GetAdapterRegistryInfoBySubkeyIndex reads;
// - the driver's key, by the emulated Windows version:
//     2000, XP and other NT: "<Class\{4D36E972-...}>\<NNNN>"
//     NT 4:                  "System\CurrentControlSet\Services\<service>\Parameters"
//     95, 98, ME:            "System\CurrentControlSet\Services\Class\Net\<service>",
//                            with "Ndi\params\<value>" below it for each driver parameter
//   holding "DriverDesc", "MatchingDeviceId", "Date" and the driver parameters.
// Every call returns false (or the fallback) when the registry refuses; none throws.

#include <string>

#include "simdriver/scenario.h"

namespace skyglass::simdriver::driver_registry {

std::string networkCardsPath();
std::string driverKeyPath(const AdapterSetup& adapter);
// "MatchingDeviceId" as written: the adapter's own, or one by bus ending in 4102.
std::string matchingDeviceId(const AdapterSetup& adapter);

// Removes every four-digit entry below NetworkCards (the driver owns them).
bool clearNetworkCards();

// Writes the adapter's network-card entry and driver key. Parameter values already in the
// key are kept unless `overwriteParams` (a new scenario was loaded); `params` gives the
// values to write.
bool publishAdapter(const AdapterSetup& adapter, const DriverParams& params, bool overwriteParams);

// The driver parameters in the adapter's key; a value missing, of the wrong type or out of
// range leaves the one of `fallback`.
DriverParams readParams(const AdapterSetup& adapter, const DriverParams& fallback);

std::string hexKey(const WepKey& key, std::size_t bytes);

}  // namespace skyglass::simdriver::driver_registry
