#pragma once
// The rules the programs apply to what the adapter's driver answers (station and link
// state, radio type, regulatory domain, signal scales). The codes themselves are the
// driver interface's (w32n/driver_interface.h), shared with the simulated driver.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/win32_types.h"
#include "w32n/driver_interface.h"

// A one-value reply is taken only when the request succeeded and wrote exactly `size`.
inline bool IsExactReply(bool ok, DWORD written, DWORD size) {
    return ok && written == size;
}

// 12, 16 and 18: the monitor closes its dialog, removes its icon and lets go of the adapter.
inline bool StationStateReleasesAdapter(BYTE state) {
    return state == LINK_UPGRADING_FIRMWARE || state == STATION_RELEASE_16 ||
           state == STATION_RELEASE_18;
}

// True for the ManagementStatus codes (driver_interface.h); any other is shown as a
// generic management error.
bool IsKnownManagementStatus(DWORD status);

// The codes discovery accepts: 1, 2, 3, 11, 12, 13, 21, 22.
bool IsAcceptedRadioType(BYTE code);
// The codes the firmware utility accepts: 1 (PCMCIA) and 2 (USB).
bool IsUpgradableRadioType(BYTE code);
// Codes 12 and 21: full scales from the "RFMD" keys, link quality shown as read.
bool IsRfmdRadio(BYTE code);
// Every code but 1 offers 128-bit keys as well as 40/64-bit ones.
bool RadioOffers128BitKeys(BYTE code);

// Signal strength and link quality. The full scale comes from the text lookup (chosen
// by IsRfmdRadio); these take it as a number.
// The reading held to its full scale: min(value, fullScale).
int ClampToScale(int value, int fullScale);
// ClampToScale(value, fullScale) * 100 / fullScale, in integer arithmetic. A full scale of 0
// (a language file that says so) gives 0 instead of a division by zero.
int ScalePercent(int value, int fullScale);
// The link quality as shown: as read for an RFMD radio, else the full scale minus the
// reading clamped to the full scale (a low raw value means good quality).
int LinkQualityShown(BYTE radioType, int raw, int fullScale);

// Stands in whenever the domain query fails or does not write exactly one byte.
inline constexpr BYTE REG_DOMAIN_FALLBACK = REG_DOMAIN_MKK1;

struct RegDomainInfo {
    BYTE code;
    const char* name;  // as shown: "FCC", "ETSI", ...
    int firstChannel;
    int lastChannel;
};
// The table of known domains, in code order.
const std::array<RegDomainInfo, 7>& RegDomains();
// The entry of `code`, or nullopt for a code the table does not know.
std::optional<RegDomainInfo> FindRegDomain(BYTE code);
// The channels of a regulatory domain in rising order: 0x10 and 0x20 1 to 11, 0x30 1 to
// 13, 0x31 10 to 11, 0x32 10 to 13, 0x40 14, 0x41 1 to 14. A code the table does not know
// offers 1 to 14, the whole band the driver accepts.
std::vector<int> ChannelsOfDomain(BYTE regDomain);

// The domain code from a query's outcome: the byte read when the request succeeded and
// wrote exactly one byte, else REG_DOMAIN_FALLBACK.
BYTE RegDomainFromReply(bool ok, DWORD written, BYTE value);

// MAC address, "%02X-%02X-%02X-%02X-%02X-%02X" of six bytes in order.
std::string FormatMacAddress(const BYTE* mac);
