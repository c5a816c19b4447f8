#include "adapter/adapter_access.h"

#include "adapter/adapter_discovery.h"
#include "adapter/driver_codes.h"
#include "adapter/record_requests.h"
#include "w32n/transport.h"

std::optional<BYTE> OsKindFromVersion(const OSVERSIONINFOA& version) {
    if (version.dwPlatformId == VER_PLATFORM_WIN32_NT) {
        if (version.dwMajorVersion == 5) return OS_KIND_NT5;
        if (version.dwMajorVersion == 4) return OS_KIND_NT4;
        return OS_KIND_OTHER_NT;
    }
    if (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
        return version.dwMinorVersion == 0 ? OS_KIND_WIN95 : OS_KIND_WIN98;
    }
    return std::nullopt;
}

bool CAdapterAccess::IsDescribed(const std::string& displayName) const {
    for (const std::string& description : m_deviceDescriptions) {
        if (description == displayName) return true;
    }
    // The real adapters' driver names its adapters by their devices: those count too.
    return skyglass::w32n::driverReportsDescription(displayName);
}

void CAdapterAccess::EnumerateAdapters() {
    const bool hadCurrent = m_pCurAdapter != nullptr;
    m_pCurAdapter = nullptr;
    m_adapters.clear();
    DiscoveryRule rule;
    rule.considers = [this](const ZAdapterRegistryInfo& record) {
        return IsDescribed(record.GetDisplayName());
    };
    rule.queryRadioType = [this](HANDLE probe, const ZAdapterRegistryInfo& record, BYTE* code,
                                 DWORD* written) {
        return m_channel.QueryOidOnHandle(probe, &record, OID_PRIV_RADIO_TYPE, code, kRadioTypeSize,
                                          written);
    };
    rule.acceptsRadioType = IsAcceptedRadioType;
    m_adapters = DiscoverAdapters(rule);
    // The probes opened the channel on whichever adapter came first; the next request
    // must open the current adapter instead.
    m_channel.Invalidate();
    if (hadCurrent) TakeCurrentFromList();
}

void CAdapterAccess::ReleaseAdapters() {
    m_pCurAdapter = nullptr;
    m_adapters.clear();
}

ZAdapterRegistryInfo* CAdapterAccess::GetAdapter(int index) const {
    if (index < 0 || index >= static_cast<int>(m_adapters.size())) return nullptr;
    return m_adapters[static_cast<std::size_t>(index)].get();
}

void CAdapterAccess::TakeCurrentFromList() {
    m_pCurAdapter = GetAdapter(m_nCurAdapter);
}

bool CAdapterAccess::SelectAdapter(int index) {
    m_channel.Invalidate();
    m_nCurAdapter = index;
    m_pCurAdapter = GetAdapter(index);
    ReadRegDomain();
    return m_pCurAdapter != nullptr;
}

void CAdapterAccess::ReadRegDomain() {
    m_regDomain =
        m_pCurAdapter != nullptr ? ::QueryRegDomain(m_channel, m_pCurAdapter) : REG_DOMAIN_FALLBACK;
}

void CAdapterAccess::ClearCurrentAdapter() {
    m_pCurAdapter = nullptr;
    m_nCurAdapter = 0;
    m_regDomain = REG_DOMAIN_FALLBACK;
}

bool CAdapterAccess::QueryConfig(DeviceConfigRecord* config) {
    return ::QueryConfig(m_channel, m_pCurAdapter, config);
}

bool CAdapterAccess::QueryWep(WepRecord* wep) {
    return ::QueryWep(m_channel, m_pCurAdapter, wep);
}

bool CAdapterAccess::QueryBssList(BssListRecord* list) {
    return ::QueryBssList(m_channel, m_pCurAdapter, list);
}

bool CAdapterAccess::QueryStatistics(StatisticsRecord* stats) {
    return ::QueryStatistics(m_channel, m_pCurAdapter, stats);
}

bool CAdapterAccess::QueryVersion(VersionRecord* version) {
    return ::QueryVersion(m_channel, m_pCurAdapter, version);
}

bool CAdapterAccess::QueryByte(DWORD oid, BYTE* value) {
    return ::QueryByte(m_channel, m_pCurAdapter, oid, value);
}

bool CAdapterAccess::QueryMacAddress(BYTE* mac) {
    return ::QueryMacAddress(m_channel, m_pCurAdapter, mac);
}

bool CAdapterAccess::SendConfig(const DeviceConfigRecord& config) {
    return ::SendConfig(m_channel, m_pCurAdapter, config);
}

bool CAdapterAccess::SendWep(const WepRecord& wep) {
    return ::SendWep(m_channel, m_pCurAdapter, wep);
}

bool CAdapterAccess::SelectBss(DWORD index) {
    return ::SelectBss(m_channel, m_pCurAdapter, index);
}

bool CAdapterAccess::SendCommand(DWORD oid) {
    return ::SendCommand(m_channel, m_pCurAdapter, oid);
}

bool CAdapterAccess::QueryOid(DWORD oid, void* buffer, DWORD length, DWORD* bytesWritten) {
    return m_channel.QueryOid(m_pCurAdapter, oid, buffer, length, bytesWritten);
}

void CAdapterAccess::ResetState() {
    m_channel.Close();
    ReleaseAdapters();
    ClearCurrentAdapter();
    m_deviceDescriptions.clear();
    m_szDriverKeyPath.clear();
    m_osKind = OS_KIND_OTHER_NT;
}

bool CAdapterAccess::BuildDriverKeyPath() {
    m_szDriverKeyPath.clear();
    if (m_pCurAdapter == nullptr) return false;
    if (m_osKind == OS_KIND_NT4) {
        m_szDriverKeyPath = "System\\CurrentControlSet\\Services\\" +
                            m_pCurAdapter->GetServiceName() + "\\Parameters\\";
        return true;
    }
    const char* base = W32N_GetNetCardRegistryPath();
    if (base == nullptr || *base == '\0') return false;
    if (m_osKind == OS_KIND_WIN95 || m_osKind == OS_KIND_WIN98) {
        m_szDriverKeyPath = std::string(base) + "\\" + m_pCurAdapter->GetServiceName();
    } else {
        // Kinds 1 and 0: other NT versions keep their settings the way 2000 and XP do.
        m_szDriverKeyPath = std::string(base) + "\\" + m_pCurAdapter->GetSubkeyName();
    }
    return true;
}

CDriverParameterKey CAdapterAccess::OpenDriverParameterKey() {
    BuildDriverKeyPath();
    return CDriverParameterKey(m_osKind, m_szDriverKeyPath);
}

bool CAdapterAccess::WriteNdiDefault(const char* name, std::string_view text) const {
    return ::WriteNdiDefault(m_osKind, m_szDriverKeyPath, name, text);
}

void CAdapterAccess::SaveAllToRegistry(const DeviceConfigRecord& config, const WepRecord& wep,
                                       bool configLoaded, bool wepLoaded,
                                       const WepKeyTexts& wepKeys) {
    if (!BuildDriverKeyPath()) return;
    CDriverParameterKey key(m_osKind, m_szDriverKeyPath);
    ::SaveAllToRegistry(key, config, wep, configLoaded, wepLoaded, wepKeys);
}

void CAdapterAccess::SaveAdvancedToRegistry(const DeviceConfigRecord& config) {
    if (!BuildDriverKeyPath()) return;
    CDriverParameterKey key(m_osKind, m_szDriverKeyPath);
    ::SaveAdvancedToRegistry(key, config);
}

void CAdapterAccess::SaveJoinedNetwork(std::string_view ssid, BYTE bssType) {
    if (!BuildDriverKeyPath()) return;
    CDriverParameterKey key(m_osKind, m_szDriverKeyPath);
    ::SaveJoinedNetwork(key, ssid, bssType);
}
