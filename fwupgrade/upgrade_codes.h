#pragma once
// The driver requests of the firmware upgrade and the upgrade status record.

#include "platform/win32/win32_types.h"
#include "w32n/driver_interface.h"

// The upgrade's request codes (OID_PRIV_DFU_*, OID_PRIV_FW_UPGRADE, its status) and the
// status record's size are the driver interface's (w32n/driver_interface.h). PCMCIA
// steps in the order sent: start (the whole image), detect flash (2 bytes), erase flash
// (the 2 detected bytes), blank check, upgrade (the image length, 16 bits little-endian;
// USB: the whole image), reset.
inline constexpr DWORD kFlashIdSize = 2;
inline constexpr DWORD kUpgradeLengthSize = 2;

// UpgradeStatusRecord (kUpgradeStatusSize): byte 0 the upgrade state, byte 1 the
// percentage done (0 to 100).
inline constexpr BYTE UPGRADE_STATE_FAILED = 0;     // ends the polling: failure
inline constexpr BYTE UPGRADE_STATE_UPGRADING = 1;  // "Upgrading Firmware..."
inline constexpr BYTE UPGRADE_STATE_DONE = 2;       // ends the polling: success
inline constexpr BYTE UPGRADE_STATE_ENTERING = 3;   // "Entering DFU mode..."
inline constexpr BYTE UPGRADE_STATE_RESETTING = 4;  // "Reseting Device..."

// The longest image the utility sends (its length travels as 16 bits).
inline constexpr DWORD kMaxImageLength = 32768;
