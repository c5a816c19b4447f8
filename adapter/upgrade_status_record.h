#pragma once
// UpgradeStatusRecord (OID_PRIV_FW_UPGRADE_STATUS, 2 bytes): how far the driver's own
// firmware upgrade (USB adapters) has come.
//
//   0 u8  upgrade state (UPGRADE_STATE_*, w32n/driver_interface.h)
//   1 u8  percent done, 0 to 100

#include "adapter/packed_record.h"
#include "w32n/driver_interface.h"

class UpgradeStatusRecord : public PackedRecord<kUpgradeStatusSize> {
  public:
    static constexpr std::size_t kState = 0;
    static constexpr std::size_t kPercent = 1;

    BYTE GetState() const { return U8(kState); }
    void SetState(BYTE v) { SetU8(kState, v); }
    BYTE GetPercent() const { return U8(kPercent); }
    void SetPercent(BYTE v) { SetU8(kPercent, v); }
    // States 0 (failed) and 2 (done) end the following of an upgrade.
    bool EndsUpgrade() const {
        return GetState() == UPGRADE_STATE_FAILED || GetState() == UPGRADE_STATE_DONE;
    }
};
