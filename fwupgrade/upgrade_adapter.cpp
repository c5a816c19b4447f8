/*
 * Finds the adapters that can be upgraded and carries requests to them. Construction probes the
 * registry records in index order and keeps the usable ones; ReadAdapterFacts then makes the first
 * of them current and reads its address and radio type. The three request methods share one
 * channel and close it after each request, whether it succeeded or not.
 */
#include "fwupgrade/upgrade_adapter.h"

#include "adapter/driver_codes.h"
#include "w32n/w32n.h"

CUpgradeAdapter::CUpgradeAdapter() {
    Discover();
}

CUpgradeAdapter::~CUpgradeAdapter() {
    ReleaseAdapters();
    m_channel.Close();
}

void CUpgradeAdapter::Discover() {
    ReleaseAdapters();
    for (int n = 0; n <= kMaxAdapterIndex; ++n) {
        auto record =
            std::make_unique<ZAdapterRegistryInfo>(ZAdapterRegistryInfo::SubkeyNameFor(n).c_str());
        if (!record->IsValid()) break;  // the walk ends at the first index without an adapter
        HANDLE probe = W32N_OpenAdapterA(record->GetDeviceName().c_str());
        // An adapter that does not open is only skipped; later indices are still tried.
        if (probe == INVALID_HANDLE_VALUE) continue;
        BYTE code = 0;
        DWORD written = 0;
        const BOOL ok = QueryOidOnHandle(probe, record.get(), OID_PRIV_RADIO_TYPE, &code,
                                         kRadioTypeSize, &written);
        // Closed before the result is judged, so a rejected adapter leaves no probe handle open.
        W32N_CloseAdapter(probe);
        if (!ok || written != kRadioTypeSize || (code != RADIO_PCMCIA && code != RADIO_USB))
            continue;
        m_adapters.push_back(std::move(record));
        ++m_nAdapters;
    }
}

void CUpgradeAdapter::ReleaseAdapters() {
    // Points into a record owned by the list, so it is cleared before the records are destroyed.
    m_pCurAdapter = nullptr;
    m_adapters.clear();
    m_nAdapters = 0;
}

BOOL CUpgradeAdapter::ReadAdapterFacts() {
    m_pCurAdapter = m_adapters.empty() ? nullptr : m_adapters.front().get();
    DWORD written = 0;
    // A reply of any other length is no address: the missing bytes must not show as 00.
    if (!QueryOid(m_pCurAdapter, OID_802_3_CURRENT_ADDRESS, m_macAddress, sizeof m_macAddress,
                  &written) ||
        written != sizeof m_macAddress)
        return FALSE;
    // Still holds 6 from the address request; cleared so that the check below sees only this
    // request's count.
    written = 0;
    if (!QueryOid(m_pCurAdapter, OID_PRIV_RADIO_TYPE, &m_radioType, kRadioTypeSize, &written))
        return FALSE;
    return written == kRadioTypeSize;
}

BOOL CUpgradeAdapter::QueryOid(const ZAdapterRegistryInfo* adapter, DWORD oid, void* buffer,
                               DWORD length, DWORD* bytesWritten) {
    const bool ok = m_channel.QueryOid(adapter, oid, buffer, length, bytesWritten);
    // A long upgrade makes many requests: none may leave its handle or event behind.
    m_channel.Close();
    return ok;
}

BOOL CUpgradeAdapter::SetOid(const ZAdapterRegistryInfo* adapter, DWORD oid, const void* buffer,
                             DWORD length) {
    const bool ok = m_channel.SetOid(adapter, oid, buffer, length);
    m_channel.Close();
    return ok;
}

BOOL CUpgradeAdapter::QueryOidOnHandle(HANDLE handle, const ZAdapterRegistryInfo* adapter,
                                       DWORD oid, void* buffer, DWORD length,
                                       DWORD* bytesWritten) {
    // The handle stays the caller's: Discover closes its probe itself.
    const bool ok = m_channel.QueryOidOnHandle(handle, adapter, oid, buffer, length, bytesWritten);
    m_channel.Close();
    return ok;
}

void CUpgradeAdapter::Close() {
    m_channel.Close();
}
