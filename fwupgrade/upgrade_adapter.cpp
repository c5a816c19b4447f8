#include "fwupgrade/upgrade_adapter.h"

#include "adapter/adapter_discovery.h"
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
    DiscoveryRule rule;  // no device description is compared
    rule.queryRadioType = [this](HANDLE probe, const ZAdapterRegistryInfo& record, BYTE* code,
                                 DWORD* written) {
        return QueryOidOnHandle(probe, &record, OID_PRIV_RADIO_TYPE, code, kRadioTypeSize,
                                written) != FALSE;
    };
    rule.acceptsRadioType = IsUpgradableRadioType;
    m_adapters = DiscoverAdapters(rule);
    m_nAdapters = static_cast<int>(m_adapters.size());
}

void CUpgradeAdapter::ReleaseAdapters() {
    m_pCurAdapter = nullptr;
    m_adapters.clear();
    m_nAdapters = 0;
}

BOOL CUpgradeAdapter::ReadAdapterFacts() {
    m_pCurAdapter = m_adapters.empty() ? nullptr : m_adapters.front().get();
    DWORD written = 0;
    // A reply of any other length is no address: the missing bytes must not show as 00.
    const BOOL addressRead = QueryOid(m_pCurAdapter, OID_802_3_CURRENT_ADDRESS, m_macAddress,
                                      sizeof m_macAddress, &written);
    if (!IsExactReply(addressRead != FALSE, written, kMacAddressSize)) return FALSE;
    written = 0;
    const BOOL ok =
        QueryOid(m_pCurAdapter, OID_PRIV_RADIO_TYPE, &m_radioType, kRadioTypeSize, &written);
    return IsExactReply(ok != FALSE, written, kRadioTypeSize);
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
    const bool ok = m_channel.QueryOidOnHandle(handle, adapter, oid, buffer, length, bytesWritten);
    m_channel.Close();
    return ok;
}

BOOL CUpgradeAdapter::QueryUpgradeStatus(const ZAdapterRegistryInfo* adapter,
                                         UpgradeStatusRecord* status) {
    BYTE reply[UpgradeStatusRecord::kSize] = {};
    DWORD written = 0;
    const BOOL ok =
        QueryOid(adapter, OID_PRIV_FW_UPGRADE_STATUS, reply, UpgradeStatusRecord::kSize, &written);
    return status != nullptr && status->AcceptReply(ok != FALSE, reply, written);
}

void CUpgradeAdapter::Close() {
    m_channel.Close();
}
