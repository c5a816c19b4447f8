#pragma once
// StatisticsRecord (OID_PRIV_STATISTICS, 48 bytes): twelve u32 frame counters.

#include "adapter/packed_record.h"
#include "w32n/driver_interface.h"

class StatisticsRecord : public PackedRecord<kStatisticsRecordSize> {
  public:
    enum Counter : int {
        DATA_TX_OK = 0,
        DATA_TX_FAILED = 1,
        MGMT_TX_OK = 2,
        MGMT_TX_FAILED = 3,
        DATA_RX_OK = 4,
        DATA_RX_FAILED = 5,
        MGMT_RX_OK = 6,
        MGMT_RX_FAILED = 7,
        RX_REJECTED = 8,
        COUNTER_36 = 9,  // not interpreted by the monitor
        TX_REJECTED = 10,
        COUNTER_44 = 11,  // not interpreted by the monitor
    };
    static constexpr int kCounters = 12;

    // Counter `index` (0 to 11), at byte offset 4 * index.
    DWORD GetCounter(int index) const { return U32(static_cast<std::size_t>(index) * 4); }
    void SetCounter(int index, DWORD v) { SetU32(static_cast<std::size_t>(index) * 4, v); }
    // The two counters the Status page shows (offsets 0 and 16).
    DWORD GetDataFramesSent() const { return GetCounter(DATA_TX_OK); }
    DWORD GetDataFramesReceived() const { return GetCounter(DATA_RX_OK); }
};
