/*
 * Applies the WEP record's limits on key length, accepted replies and bytes written to a key.
 */
#include "adapter/wep_record.h"

#include <algorithm>

int WepKeyBytesForLevel(BYTE level) {
    return level == ENCRYPTION_64 ? 5 : level == ENCRYPTION_128 ? kWepKeyBytes : 0;
}

int WepKeyDigitsForLevel(BYTE level) {
    return 2 * WepKeyBytesForLevel(level);
}

bool WepRecord::IsAccepted(bool ok, const BYTE* reply, DWORD written) {
    // The size and null checks come first, so the level byte is read only from a full reply.
    return PackedRecord::IsAccepted(ok, written) && reply != nullptr &&
           reply[kLevel] <= ENCRYPTION_128;
}

bool WepRecord::AcceptReply(bool ok, const BYTE* reply, DWORD written) {
    if (!IsAccepted(ok, reply, written)) return false;
    return PackedRecord::AcceptReply(ok, reply, written);
}

void WepRecord::SetKeyBytes(int index, const BYTE* bytes, int count) {
    if (index < 0 || index >= kWepKeyCount || bytes == nullptr) return;
    // A count of 20 copies 13 bytes, leaving the next key intact; a negative one copies none.
    std::copy_n(bytes, std::clamp(count, 0, kWepKeyBytes), m_bytes.begin() + KeyOffset(index));
}
