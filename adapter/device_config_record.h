#pragma once
// DeviceConfigRecord (OID_PRIV_CONFIG, 55 bytes): the network configuration together
// with the current link status.
//
//   0 u8 network mode       35 u8 transmit rate         48 u8 link state (read only)
//   1 u8 channel            36 u8 power management      49 u8 signal strength, raw
//   2 32 bytes SSID         37 u8 preamble type         50 u8 link quality, raw
//  34 u8 SSID length        38 u16 fragmentation thr.   51 u32 management status
//                           40 u16 RTS/CTS threshold
//                           42 6 bytes BSSID

#include <string>
#include <string_view>

#include "adapter/packed_record.h"
#include "w32n/driver_interface.h"

inline constexpr BYTE NETWORK_ADHOC = 0;
inline constexpr BYTE NETWORK_INFRASTRUCTURE = 1;
inline constexpr BYTE RATE_1MBPS = 0;
inline constexpr BYTE RATE_2MBPS = 1;
inline constexpr BYTE RATE_5_5MBPS = 2;
inline constexpr BYTE RATE_11MBPS = 3;
inline constexpr BYTE RATE_AUTO = 4;
inline constexpr BYTE PREAMBLE_LONG = 0;
inline constexpr BYTE PREAMBLE_SHORT = 1;
inline constexpr WORD FRAG_THRESHOLD_MIN = 256;
inline constexpr WORD FRAG_THRESHOLD_OFF = 2346;
inline constexpr WORD RTS_THRESHOLD_MIN = 1;
inline constexpr WORD RTS_THRESHOLD_OFF = 2347;
inline constexpr int kSsidMax = 32;

class DeviceConfigRecord : public PackedRecord<kConfigRecordSize> {
  public:
    static constexpr std::size_t kNetworkMode = 0;
    static constexpr std::size_t kChannel = 1;
    static constexpr std::size_t kSsid = 2;
    static constexpr std::size_t kSsidLength = 34;
    static constexpr std::size_t kRate = 35;
    static constexpr std::size_t kPowerManagement = 36;
    static constexpr std::size_t kPreamble = 37;
    static constexpr std::size_t kFragThreshold = 38;
    static constexpr std::size_t kRtsThreshold = 40;
    static constexpr std::size_t kBssid = 42;
    static constexpr std::size_t kLinkState = kConfigLinkStateOffset;
    static constexpr std::size_t kSignal = kConfigSignalOffset;
    static constexpr std::size_t kLinkQuality = kConfigLinkQualityOffset;
    static constexpr std::size_t kManagementStatus = kConfigManagementStatusOffset;

    BYTE GetNetworkMode() const { return U8(kNetworkMode); }
    void SetNetworkMode(BYTE v) { SetU8(kNetworkMode, v); }
    BYTE GetChannel() const { return U8(kChannel); }
    void SetChannel(BYTE v) { SetU8(kChannel, v); }

    // The SSID length byte as read (the driver's 0 to 32; anything larger is kept here).
    BYTE GetSsidLength() const { return U8(kSsidLength); }
    // The SSID bytes that count: as many as the length says, at most 32. May hold zeros.
    std::string GetSsid() const;
    // The SSID as text: GetSsid() ended at its first zero byte.
    std::string GetSsidText() const;
    // Writes the first 32 bytes at most of `ssid` and its length; the SSID bytes beyond
    // that length keep their values.
    void SetSsid(std::string_view ssid);

    BYTE GetRate() const { return U8(kRate); }
    void SetRate(BYTE v) { SetU8(kRate, v); }
    BYTE GetPowerManagement() const { return U8(kPowerManagement); }
    BYTE GetPreamble() const { return U8(kPreamble); }
    void SetPreamble(BYTE v) { SetU8(kPreamble, v); }
    WORD GetFragThreshold() const { return U16(kFragThreshold); }
    void SetFragThreshold(WORD v) { SetU16(kFragThreshold, v); }
    WORD GetRtsThreshold() const { return U16(kRtsThreshold); }
    void SetRtsThreshold(WORD v) { SetU16(kRtsThreshold, v); }
    const BYTE* GetBssid() const { return data() + kBssid; }
    BYTE GetLinkState() const { return U8(kLinkState); }
    BYTE GetSignal() const { return U8(kSignal); }
    void SetSignal(BYTE v) { SetU8(kSignal, v); }
    BYTE GetLinkQuality() const { return U8(kLinkQuality); }
    void SetLinkQuality(BYTE v) { SetU8(kLinkQuality, v); }
    DWORD GetManagementStatus() const { return U32(kManagementStatus); }
};
