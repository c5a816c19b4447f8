#pragma once
// The adapter driver's numeric interface, as both sides speak it: the request codes
// (OIDs), the sizes of the records they carry and the offsets of the fields both sides
// read, and the one-byte codes of link and station state, management status, radio type,
// firmware upgrade state, survey state and regulatory domain. The programs' adapter access
// (adapter/) and the simulated driver (simdriver/) include this one definition; neither includes
// the other.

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

// Firmware upgrade OIDs (the firmware utility's procedures).
inline constexpr DWORD OID_PRIV_DFU_START = 0xFF02000E;          // set
inline constexpr DWORD OID_PRIV_DFU_DETECT_FLASH = 0xFF11000F;   // query
inline constexpr DWORD OID_PRIV_DFU_ERASE_FLASH = 0xFF120010;    // set
inline constexpr DWORD OID_PRIV_DFU_BLANK_CHECK = 0xFF110011;    // query
inline constexpr DWORD OID_PRIV_FW_UPGRADE = 0xFF020012;         // set
inline constexpr DWORD OID_PRIV_DFU_RESET = 0xFF010013;          // query
inline constexpr DWORD OID_PRIV_FW_UPGRADE_STATUS = 0xFF210014;  // query; 2 bytes

// Record sizes.
inline constexpr DWORD kConfigRecordSize = 55;
inline constexpr DWORD kWepRecordSize = 57;
inline constexpr DWORD kBssEntrySize = 46;
inline constexpr DWORD kMaxBssEntries = 12;
inline constexpr DWORD kBssListSize = kBssEntrySize * kMaxBssEntries;  // 552
inline constexpr DWORD kStatisticsRecordSize = 48;
inline constexpr DWORD kVersionRecordSize = 13;
inline constexpr DWORD kUpgradeStatusSize = 2;

// Offsets of the configuration record's read-only link fields.
inline constexpr DWORD kConfigLinkStateOffset = 48;         // u8, a LinkState
inline constexpr DWORD kConfigSignalOffset = 49;            // u8
inline constexpr DWORD kConfigLinkQualityOffset = 50;       // u8
inline constexpr DWORD kConfigManagementStatusOffset = 51;  // u32 little-endian, when 241

// Sizes of the one-value buffers.
inline constexpr DWORD kStationStateSize = 1;
inline constexpr DWORD kRadioTypeSize = 1;
inline constexpr DWORD kSurveyStateSize = 1;
inline constexpr DWORD kRegDomainSize = 1;
inline constexpr DWORD kSelectBssSize = 4;
inline constexpr DWORD kMacAddressSize = 6;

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

// Radio type codes.
inline constexpr BYTE RADIO_PCMCIA = 1;  // the firmware utility's "PCMCIA"
inline constexpr BYTE RADIO_USB = 2;     // the firmware utility's "USB"

// Firmware upgrade state: byte 0 of the upgrade status record (kUpgradeStatusSize), whose
// byte 1 is the percentage done (0 to 100). Any other value keeps the utility polling.
inline constexpr BYTE UPGRADE_STATE_FAILED = 0;     // ends the polling: failure
inline constexpr BYTE UPGRADE_STATE_UPGRADING = 1;  // "Upgrading Firmware..."
inline constexpr BYTE UPGRADE_STATE_DONE = 2;       // ends the polling: success
inline constexpr BYTE UPGRADE_STATE_ENTERING = 3;   // "Entering DFU mode..."
inline constexpr BYTE UPGRADE_STATE_RESETTING = 4;  // "Reseting Device..."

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
