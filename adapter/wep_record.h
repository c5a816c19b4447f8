#pragma once
// WepRecord (OID_PRIV_WEP, 57 bytes): the WEP settings.
//
//   0 u8  default (transmit) key index, 0 to 3
//   1 u8  WEP mode (sent back as read)
//   2 u16 authentication type: 0 open system, 1 shared key, 2 automatic
//   4 u8  encryption level: 0 off, 1 40/64-bit keys, 2 128-bit keys
//   5, 18, 31, 44: keys 1 to 4, 13 bytes each (level 1 uses the first 5)

#include "adapter/packed_record.h"
#include "w32n/driver_interface.h"

inline constexpr BYTE ENCRYPTION_OFF = 0;
inline constexpr BYTE ENCRYPTION_64 = 1;
inline constexpr BYTE ENCRYPTION_128 = 2;
inline constexpr WORD AUTH_OPEN_SYSTEM = 0;
inline constexpr WORD AUTH_SHARED_KEY = 1;
inline constexpr WORD AUTH_AUTOMATIC = 2;
inline constexpr int kWepKeyCount = 4;
inline constexpr int kWepKeyBytes = 13;

// Key bytes used at an encryption level: 5 at level 1, 13 at level 2, 0 otherwise.
int WepKeyBytesForLevel(BYTE level);
// Hexadecimal digits of a key text at a level: 10 at level 1, 26 at level 2, 0 otherwise.
int WepKeyDigitsForLevel(BYTE level);

class WepRecord : public PackedRecord<kWepRecordSize> {
  public:
    static constexpr std::size_t kDefaultKey = 0;
    static constexpr std::size_t kWepMode = 1;
    static constexpr std::size_t kAuthType = 2;
    static constexpr std::size_t kLevel = 4;
    static constexpr std::size_t kKeys = 5;

    // The record's rule: exactly 57 bytes from a successful query, and an encryption
    // level of 0, 1 or 2. A record with another level is refused.
    static bool IsAccepted(bool ok, const BYTE* reply, DWORD written);
    // Takes `reply` when IsAccepted; otherwise keeps the previous content.
    bool AcceptReply(bool ok, const BYTE* reply, DWORD written);
    // True when this record's own level is one its readers take.
    bool HasValidLevel() const { return GetEncryptionLevel() <= ENCRYPTION_128; }

    BYTE GetDefaultKey() const { return U8(kDefaultKey); }
    void SetDefaultKey(BYTE v) { SetU8(kDefaultKey, v); }
    BYTE GetWepMode() const { return U8(kWepMode); }
    WORD GetAuthType() const { return U16(kAuthType); }
    void SetAuthType(WORD v) { SetU16(kAuthType, v); }
    BYTE GetEncryptionLevel() const { return U8(kLevel); }
    void SetEncryptionLevel(BYTE v) { SetU8(kLevel, v); }

    // Key `index` (0 to 3): its 13 bytes.
    const BYTE* GetKey(int index) const { return data() + KeyOffset(index); }
    // Writes `count` bytes (at most 13) into key `index`; its other bytes keep their values.
    void SetKeyBytes(int index, const BYTE* bytes, int count);
    static std::size_t KeyOffset(int index) {
        return kKeys + static_cast<std::size_t>(index) * kWepKeyBytes;
    }
};
