#pragma once
// The monitor's vocabulary with the adapter's driver: the OIDs it sends, and the
// one-byte codes the driver answers with (station and link state, radio type, site
// survey state, regulatory domain), with the rules the programs apply to them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win32/win32_types.h"

// Driver OIDs. Command OIDs (survey start and cancel, statistics reset) carry no data:
// they are sent as queries with a null buffer and length 0.
inline constexpr DWORD OID_PRIV_CONFIG = 0xFF000002;            // query, set; 55 bytes
inline constexpr DWORD OID_PRIV_STATION_STATE = 0xFF000003;     // query; 1 byte
inline constexpr DWORD OID_PRIV_WEP = 0xFF000009;               // query, set; 57 bytes
inline constexpr DWORD OID_PRIV_RADIO_TYPE = 0xFF010001;        // query; 1 byte
inline constexpr DWORD OID_PRIV_SURVEY_START = 0xFF010004;      // query, command
inline constexpr DWORD OID_PRIV_BSS_LIST = 0xFF010005;          // query; up to 552 bytes
inline constexpr DWORD OID_PRIV_SURVEY_STATE = 0xFF010006;      // query; 1 byte
inline constexpr DWORD OID_PRIV_SURVEY_CANCEL = 0xFF010008;     // query, command
inline constexpr DWORD OID_PRIV_VERSION = 0xFF01000A;           // query; 13 bytes
inline constexpr DWORD OID_PRIV_STATISTICS = 0xFF01000C;        // query; 48 bytes
inline constexpr DWORD OID_PRIV_RESET_STATISTICS = 0xFF01000D;  // query, command
inline constexpr DWORD OID_PRIV_REG_DOMAIN = 0xFF01000E;        // query; 1 byte
inline constexpr DWORD OID_PRIV_SELECT_BSS = 0xFF020007;        // set; 4 bytes
inline constexpr DWORD OID_802_3_CURRENT_ADDRESS = 0x01010102;  // query; 6 bytes

// Sizes of the one-value buffers.
inline constexpr DWORD kStationStateSize = 1;
inline constexpr DWORD kRadioTypeSize = 1;
inline constexpr DWORD kSurveyStateSize = 1;
inline constexpr DWORD kRegDomainSize = 1;
inline constexpr DWORD kSelectBssSize = 4;
inline constexpr DWORD kMacAddressSize = 6;

// A one-value reply is taken only when the request succeeded and wrote exactly `size`.
inline bool IsExactReply(bool ok, DWORD written, DWORD size) {
    return ok && written == size;
}

// Link state (byte 48 of the configuration record); the station state OID reports the
// same codes and a few of its own.
enum LinkState : BYTE {
    LINK_INITIALIZING = 0,
    LINK_SCANNING = 1,
    LINK_JOINING = 2,
    LINK_AUTHENTICATING = 3,
    LINK_ASSOCIATING = 4,
    LINK_CONNECTED = 5,
    LINK_OUT_OF_RANGE = 6,
    LINK_DISASSOCIATING = 7,
    LINK_DEAUTHENTICATING = 8,
    LINK_REASSOCIATING = 9,
    LINK_JOINING_BSSID = 10,
    LINK_CHANGING_CONFIG = 11,
    LINK_UPGRADING_FIRMWARE = 12,
    LINK_JOIN_BSSID_FAILED = 13,
    LINK_RESETTING = 14,
    LINK_RESETTING_2 = 15,
    LINK_MANAGEMENT_ERROR = 241,
};

// Station-state codes beyond the link states, named by what the monitor does on them.
inline constexpr BYTE STATION_RELEASE_16 = 16;  // let go of the adapter, like 12
inline constexpr BYTE STATION_RELEASE_18 = 18;  // let go of the adapter, like 12
inline constexpr BYTE STATION_STOPPED = 240;    // ends survey following; quits on Windows 95

// 12, 16 and 18: the monitor closes its dialog, removes its icon and lets go of the adapter.
inline bool StationStateReleasesAdapter(BYTE state) {
    return state == LINK_UPGRADING_FIRMWARE || state == STATION_RELEASE_16 ||
           state == STATION_RELEASE_18;
}

// 802.11 management status codes (bytes 51 to 54 when the link state is 241).
enum ManagementStatus : DWORD {
    MGMT_UNSPECIFIED_FAILURE = 1,
    MGMT_CAPABILITIES_UNSUPPORTED = 10,
    MGMT_REASSOCIATION_DENIED = 11,
    MGMT_ASSOCIATION_DENIED = 12,
    MGMT_AUTH_ALGORITHM_UNSUPPORTED = 13,
    MGMT_AUTH_SEQUENCE_OUT_OF_ORDER = 14,
    MGMT_CHALLENGE_FAILURE = 15,
    MGMT_AUTH_TIMEOUT = 16,
    MGMT_AP_FULL = 17,
    MGMT_BASIC_RATES_UNSUPPORTED = 18,
    MGMT_NETWORK_NEEDS_ENCRYPTION = 160,
    MGMT_NETWORK_REFUSES_ENCRYPTION = 161,
};
// True for the codes above; any other is shown as a generic management error.
bool IsKnownManagementStatus(DWORD status);

// Radio type codes.
inline constexpr BYTE RADIO_PCMCIA = 1;  // the firmware utility's "PCMCIA"
inline constexpr BYTE RADIO_USB = 2;     // the firmware utility's "USB"
// The codes discovery accepts: 1, 2, 3, 11, 12, 13, 21, 22.
bool IsAcceptedRadioType(BYTE code);
// Codes 12 and 21: full scales from the "RFMD" keys, link quality shown as read.
bool IsRfmdRadio(BYTE code);
// Every code but 1 offers 128-bit keys as well as 40/64-bit ones.
bool RadioOffers128BitKeys(BYTE code);

// Signal strength and link quality. The full scale comes from the text lookup (chosen
// by IsRfmdRadio); these take it as a number.
// min(value, fullScale) * 100 / fullScale, in integer arithmetic. A full scale of 0
// (a language file that says so) gives 0 instead of a division by zero.
int ScalePercent(int value, int fullScale);
// The link quality as shown: as read for an RFMD radio, else the full scale minus the
// reading clamped to the full scale (a low raw value means good quality).
int LinkQualityShown(BYTE radioType, int raw, int fullScale);

// Site survey state.
inline constexpr BYTE SURVEY_RUNNING = 1;   // a survey runs; start none
inline constexpr BYTE SURVEY_FINISHED = 2;  // any other value: not finished yet

// Regulatory domain.
inline constexpr BYTE REG_DOMAIN_FCC = 0x10;
inline constexpr BYTE REG_DOMAIN_DOC = 0x20;
inline constexpr BYTE REG_DOMAIN_ETSI = 0x30;
inline constexpr BYTE REG_DOMAIN_SPAIN = 0x31;
inline constexpr BYTE REG_DOMAIN_FRANCE = 0x32;
inline constexpr BYTE REG_DOMAIN_MKK = 0x40;
inline constexpr BYTE REG_DOMAIN_MKK1 = 0x41;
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
// The domain code from a query's outcome: the byte read when the request succeeded and
// wrote exactly one byte, else REG_DOMAIN_FALLBACK.
BYTE RegDomainFromReply(bool ok, DWORD written, BYTE value);

// MAC address, "%02X-%02X-%02X-%02X-%02X-%02X" of six bytes in order.
std::string FormatMacAddress(const BYTE* mac);
