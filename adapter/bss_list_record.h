#pragma once
// BssListRecord (OID_PRIV_BSS_LIST, up to 552 bytes): the result of the last site
// survey, a run of 46-byte BssEntry records (at most 12) in the driver's order, which
// OID_PRIV_SELECT_BSS refers to by index.
//
// BssEntry:  0 u8 channel          34 6 bytes BSSID        42 3 bytes not used
//            1 32 bytes SSID       40 u8 signal, raw       45 u8 BSS type
//           33 u8 SSID length      41 u8 encryption in use

#include <string>
#include <vector>

#include "adapter/packed_record.h"
#include "w32n/driver_interface.h"

inline constexpr BYTE BSS_ADHOC = 1;
inline constexpr BYTE BSS_INFRASTRUCTURE = 2;

class BssEntry : public PackedRecord<kBssEntrySize> {
  public:
    static constexpr std::size_t kChannel = 0;
    static constexpr std::size_t kSsid = 1;
    static constexpr std::size_t kSsidLength = 33;
    static constexpr std::size_t kBssid = 34;
    static constexpr std::size_t kSignal = 40;
    static constexpr std::size_t kEncryption = 41;
    static constexpr std::size_t kBssType = 45;

    BYTE GetChannel() const { return U8(kChannel); }
    BYTE GetSsidLength() const { return U8(kSsidLength); }
    // The SSID bytes that count: as many as the length says, at most 32.
    std::string GetSsid() const;
    const BYTE* GetBssid() const { return data() + kBssid; }
    BYTE GetRawSignal() const { return U8(kSignal); }
    // The signal strength with its rule: a raw 0 is taken as 4.
    BYTE GetSignal() const { return GetRawSignal() == 0 ? BYTE{4} : GetRawSignal(); }
    void SetSignal(BYTE v) { SetU8(kSignal, v); }
    bool UsesEncryption() const { return U8(kEncryption) != 0; }
    BYTE GetBssType() const { return U8(kBssType); }
};

class BssListRecord {
  public:
    static constexpr DWORD kSize = kBssListSize;
    static constexpr DWORD kEntrySize = BssEntry::kSize;
    static constexpr int kMaxEntries = static_cast<int>(kMaxBssEntries);

    // The list's rule: the query succeeded and wrote at most 552 bytes.
    static bool IsAccepted(bool ok, DWORD written) { return ok && written <= kSize; }
    // Entries in a reply of `written` bytes: written / 46, the remainder ignored.
    static int EntryCountFor(DWORD written) { return static_cast<int>(written / kEntrySize); }

    // Takes the first `written` bytes of `reply` when IsAccepted and returns true;
    // otherwise keeps the previous list and returns false.
    bool AcceptReply(bool ok, const BYTE* reply, DWORD written);

    // The 552-byte buffer a query fills.
    BYTE* data() { return m_bytes.data(); }
    static constexpr DWORD size() { return kSize; }

    int GetCount() const { return m_count; }
    // Entry `index` (0 to GetCount() - 1); an index outside gives an all-zero entry.
    BssEntry GetEntry(int index) const;
    // Writes back entry `index` (a page stores the clamped signal into it).
    void SetEntry(int index, const BssEntry& entry);
    std::vector<BssEntry> Entries() const;

  private:
    std::array<BYTE, kSize> m_bytes{};
    int m_count = 0;
};
