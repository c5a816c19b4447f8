#pragma once
// VersionRecord (OID_PRIV_VERSION, 13 bytes): the driver's and the firmware's version.
//
//   0, 1, 2 u8 and 3 u16: driver version; 5, 7, 9, 11 u16: firmware version.

#include <string>

#include "adapter/packed_record.h"
#include "w32n/driver_interface.h"

class VersionRecord : public PackedRecord<kVersionRecordSize> {
  public:
    // The four numbers of each version, in order.
    DWORD GetDriverPart(int i) const;
    DWORD GetFirmwarePart(int i) const;
    // "%d.%d.%d.%d" of each.
    std::string FormatDriverVersion() const;
    std::string FormatFirmwareVersion() const;
};
