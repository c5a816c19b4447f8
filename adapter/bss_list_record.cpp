/*
 * Keeps the last accepted survey reply as raw bytes and cuts entries out of it by index.
 * AcceptReply sets the count that bounds GetEntry, SetEntry and Entries. GetEntry returns a copy,
 * so a change reaches the list only through SetEntry.
 */
#include "adapter/bss_list_record.h"

#include <algorithm>

std::string BssEntry::GetSsid() const {
    const std::size_t n = std::min<std::size_t>(GetSsidLength(), 32);
    return std::string(reinterpret_cast<const char*>(data() + kSsid), n);
}

bool BssListRecord::AcceptReply(bool ok, const BYTE* reply, DWORD written) {
    // A null reply is allowed with zero bytes written, which gives an empty list.
    if (!IsAccepted(ok, written) || (written > 0 && reply == nullptr)) return false;
    // The reply may be our own buffer (a query into data()); move, then clear the rest.
    if (reply != m_bytes.data()) std::copy_n(reply, written, m_bytes.begin());
    std::fill(m_bytes.begin() + written, m_bytes.end(), BYTE{0});
    // A reply of 100 bytes gives 2 entries; the 8 bytes left over stay in the buffer but no index
    // reaches them.
    m_count = EntryCountFor(written);
    return true;
}

BssEntry BssListRecord::GetEntry(int index) const {
    BssEntry entry;
    if (index >= 0 && index < m_count) {
        std::copy_n(m_bytes.begin() + static_cast<std::size_t>(index) * kEntrySize, kEntrySize,
                    entry.data());
    }
    return entry;
}

void BssListRecord::SetEntry(int index, const BssEntry& entry) {
    if (index < 0 || index >= m_count) return;
    std::copy_n(entry.data(), kEntrySize,
                m_bytes.begin() + static_cast<std::size_t>(index) * kEntrySize);
}

std::vector<BssEntry> BssListRecord::Entries() const {
    std::vector<BssEntry> entries;
    entries.reserve(static_cast<std::size_t>(m_count));
    for (int i = 0; i < m_count; ++i) entries.push_back(GetEntry(i));
    return entries;
}
