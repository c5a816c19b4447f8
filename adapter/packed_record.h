#pragma once
// A driver record of fixed size held as its packed little-endian bytes. The typed
// records derive from it and name the fields; the bytes are what goes to and comes
// from the driver, so a set sends back exactly what was read, with only the edited
// fields changed.

#include <algorithm>
#include <array>
#include <cstddef>

#include "adapter/packed_bytes.h"
#include "platform/win32/win32_types.h"

template <DWORD N>
class PackedRecord {
  public:
    static constexpr DWORD kSize = N;

    BYTE* data() { return m_bytes.data(); }
    const BYTE* data() const { return m_bytes.data(); }
    static constexpr DWORD size() { return N; }
    const std::array<BYTE, N>& bytes() const { return m_bytes; }
    void Fill(BYTE value) { m_bytes.fill(value); }

    // The rule of the fixed records: the query succeeded and wrote exactly N bytes.
    static bool IsAccepted(bool ok, DWORD written) { return ok && written == N; }

    // Takes `reply` (of `written` bytes) as the new content when the rule accepts it and
    // returns true; otherwise keeps the previous content and returns false.
    bool AcceptReply(bool ok, const BYTE* reply, DWORD written) {
        if (!IsAccepted(ok, written) || reply == nullptr) return false;
        std::copy(reply, reply + N, m_bytes.begin());
        return true;
    }

    bool operator==(const PackedRecord&) const = default;

  protected:
    BYTE U8(std::size_t at) const { return m_bytes[at]; }
    void SetU8(std::size_t at, BYTE v) { m_bytes[at] = v; }
    WORD U16(std::size_t at) const { return skyglass::adapter::ReadU16(&m_bytes[at]); }
    void SetU16(std::size_t at, WORD v) { skyglass::adapter::WriteU16(&m_bytes[at], v); }
    DWORD U32(std::size_t at) const { return skyglass::adapter::ReadU32(&m_bytes[at]); }
    void SetU32(std::size_t at, DWORD v) { skyglass::adapter::WriteU32(&m_bytes[at], v); }

    std::array<BYTE, N> m_bytes{};
};
