#include "adapter/adapter_access.h"

#include "adapter/driver_codes.h"
#include "adapter/record_requests.h"
#include "w32n/transport.h"

std::optional<BYTE> OsKindFromVersion(const OSVERSIONINFOA& version) {
    if (version.dwPlatformId == VER_PLATFORM_WIN32_NT) {
        if (version.dwMajorVersion == 5) return OS_KIND_NT5;
        if (version.dwMajorVersion == 4) return OS_KIND_NT4;
        // NT majors below 4 and above 5 both end here, so 3.51 and 6.0 get the same kind.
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

bool CAdapterAccess::ProbeRadioType(ZAdapterRegistryInfo& record) {
    HANDLE probe = W32N_OpenAdapterA(record.GetDeviceName().c_str());
    if (probe == INVALID_HANDLE_VALUE) return false;
    BYTE code = 0;
    DWORD written = 0;
    const bool ok = m_channel.QueryOidOnHandle(probe, &record, OID_PRIV_RADIO_TYPE, &code,
                                               kRadioTypeSize, &written);
    // Nothing uses the probe handle afterwards.
    W32N_CloseAdapter(probe);
    if (!IsExactReply(ok, written, kRadioTypeSize) || !IsAcceptedRadioType(code)) return false;
    record.SetProbedRadioType(code);
    return true;
}

void CAdapterAccess::EnumerateAdapters() {
    // Remembered before the pointer is dropped, because the selection is restored by position:
    // with m_nCurAdapter 1, the second record of the new list becomes current, whichever device it
    // is.
    const bool hadCurrent = m_pCurAdapter != nullptr;
    m_pCurAdapter = nullptr;
    m_adapters.clear();
    for (int n = 0; n <= kMaxAdapterIndex; ++n) {
        auto record =
            std::make_unique<ZAdapterRegistryInfo>(ZAdapterRegistryInfo::SubkeyNameFor(n).c_str());
        if (!record->IsValid()) break;  // the walk ends at the first index without an adapter
        // A skipped adapter does not end the walk, so library index and list position can differ:
        // if index 0 is skipped and index 1 kept, index 1 becomes list position 0.
        if (!IsDescribed(record->GetDisplayName())) continue;
        if (!ProbeRadioType(*record)) continue;
        m_adapters.push_back(std::move(record));
    }
    // The probes opened the channel on whichever adapter came first; the next request
    // must open the current adapter instead.
    m_channel.Invalidate();
    if (hadCurrent) TakeCurrentFromList();
}

void CAdapterAccess::ReleaseAdapters() {
    // m_nCurAdapter keeps its value, but a later EnumerateAdapters selects nothing, since no
    // current adapter was set.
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
    // Must come before ReadRegDomain: an open channel sends requests to the adapter it already
    // holds, so the domain would be read from the previous one.
    m_channel.Invalidate();
    // Stored even when the list has no such record; TakeCurrentFromList can still resolve it after
    // a rebuild.
    m_nCurAdapter = index;
    m_pCurAdapter = GetAdapter(index);
    ReadRegDomain();
    return m_pCurAdapter != nullptr;
}

void CAdapterAccess::ReadRegDomain() {
    m_regDomain =
        m_pCurAdapter != nullptr ? QueryRegDomain(m_channel, m_pCurAdapter) : REG_DOMAIN_FALLBACK;
}

void CAdapterAccess::ClearCurrentAdapter() {
    m_pCurAdapter = nullptr;
    m_nCurAdapter = 0;
    m_regDomain = REG_DOMAIN_FALLBACK;
}

bool CAdapterAccess::BuildDriverKeyPath() {
    // Cleared first so that a failed build cannot leave the path of an earlier adapter behind.
    m_szDriverKeyPath.clear();
    if (m_pCurAdapter == nullptr) return false;
    // NT 4 is settled before the library is asked, because its path needs no library base.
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

bool CAdapterAccess::WriteNdiDefault(const char* name, std::string_view text) const {
    // The leading :: selects the free function; without it the name would resolve to this member,
    // which takes two arguments.
    return ::WriteNdiDefault(m_osKind, m_szDriverKeyPath, name, text);
}

void CAdapterAccess::SaveAllToRegistry(const DeviceConfigRecord& config, const WepRecord& wep,
                                       bool configLoaded, bool wepLoaded,
                                       const WepKeyTexts& wepKeys) {
    if (!BuildDriverKeyPath()) return;
    // The key object is local, so its handle is closed, and a store failure reported, by the end
    // of this method at the latest.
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
