#pragma once
// The sizes and limits of the firmware upgrade's driver requests. The upgrade status
// record is adapter/upgrade_status_record.h.

#include "platform/win32/win32_types.h"
#include "w32n/driver_interface.h"

// The upgrade's request codes (OID_PRIV_DFU_*, OID_PRIV_FW_UPGRADE, its status) and the
// status record's size and states are the driver interface's (w32n/driver_interface.h).
// PCMCIA steps in the order sent: start (the whole image), detect flash (2 bytes), erase
// flash (the 2 detected bytes), blank check, upgrade (the image length, 16 bits
// little-endian; USB: the whole image), reset.
inline constexpr DWORD kFlashIdSize = 2;
inline constexpr DWORD kUpgradeLengthSize = 2;

// The longest image the utility sends (its length travels as 16 bits).
inline constexpr DWORD kMaxImageLength = 32768;
