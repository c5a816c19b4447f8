#pragma once
// The driver requests of the firmware upgrade and the upgrade status record.

#include "platform/win32/win32_types.h"

// PCMCIA device-firmware-upgrade steps, in the order they are sent.
inline constexpr DWORD OID_PRIV_DFU_START = 0xFF02000E;         // set; the whole image
inline constexpr DWORD OID_PRIV_DFU_DETECT_FLASH = 0xFF11000F;  // query; 2 bytes
inline constexpr DWORD OID_PRIV_DFU_ERASE_FLASH = 0xFF120010;   // set; the 2 detected bytes
inline constexpr DWORD OID_PRIV_DFU_BLANK_CHECK = 0xFF110011;   // query, command
// PCMCIA: the image length, 16 bits little-endian; USB: the whole image.
inline constexpr DWORD OID_PRIV_FW_UPGRADE = 0xFF020012;
inline constexpr DWORD OID_PRIV_DFU_RESET = 0xFF010013;          // query, command
inline constexpr DWORD OID_PRIV_FW_UPGRADE_STATUS = 0xFF210014;  // query; 2 bytes (USB)

inline constexpr DWORD kFlashIdSize = 2;
inline constexpr DWORD kUpgradeLengthSize = 2;

// UpgradeStatusRecord: byte 0 the upgrade state, byte 1 the percentage done (0 to 100).
inline constexpr DWORD kUpgradeStatusSize = 2;
inline constexpr BYTE UPGRADE_STATE_FAILED = 0;     // ends the polling: failure
inline constexpr BYTE UPGRADE_STATE_UPGRADING = 1;  // "Upgrading Firmware..."
inline constexpr BYTE UPGRADE_STATE_DONE = 2;       // ends the polling: success
inline constexpr BYTE UPGRADE_STATE_ENTERING = 3;   // "Entering DFU mode..."
inline constexpr BYTE UPGRADE_STATE_RESETTING = 4;  // "Reseting Device..."

// The longest image the utility sends (its length travels as 16 bits).
inline constexpr DWORD kMaxImageLength = 32768;
