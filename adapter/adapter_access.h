#pragma once
// CAdapterAccess: the monitor's shared adapter state and the operations on it — the
// adapter list and the current adapter, the regulatory domain, the path of the driver's
// parameter key and the one channel to the driver. The main dialog derives from it, so
// that the main frame, the dialog and the pages reach the same members by the names
// they use; none of this needs a window.
//
// Invariants: the adapter list is private and its count is derived from it
// (GetAdapterCount); m_pCurAdapter is null or a record of the list (a rebuild never
// leaves it on a deleted record); after every discovery walk the channel is Closed, so
// the next request opens the current adapter.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "adapter/adapter_channel.h"
#include "adapter/adapter_registry_info.h"
#include "adapter/driver_codes.h"
#include "adapter/driver_parameters.h"
#include "platform/win32/version.h"

// The OS kind of a version: 1 NT 5.x, 2 NT 4, 0 other NT, 3 Windows 95 (9x minor 0),
// 4 Windows 98/ME (9x minor not 0); nullopt for any other platform (unsupported).
std::optional<BYTE> OsKindFromVersion(const OSVERSIONINFOA& version);

class CAdapterAccess {
  public:
    // Library indices that can be named with four digits.
    static constexpr int kMaxAdapterIndex = 9999;

    CAdapterAccess() = default;
    virtual ~CAdapterAccess() = default;
    CAdapterAccess(const CAdapterAccess&) = delete;
    CAdapterAccess& operator=(const CAdapterAccess&) = delete;

    // The OS kind of the run (the application sets it once at start-up; 0 until then).
    void SetOsKind(BYTE osKind) { m_osKind = osKind; }
    BYTE GetOsKind() const { return m_osKind; }

    // Rebuilds the adapter list: walks the library's indices 0, 1, 2, ... up to
    // the first without an adapter, keeping each adapter whose display name equals one of
    // m_deviceDescriptions (byte for byte) and whose radio type probe answers an accepted
    // code. Each probe opens its own handle, queries through the channel's
    // QueryOidOnHandle and closes the handle. Ends with the channel invalidated. If a
    // current adapter was set, it becomes the record at m_nCurAdapter in the new list (or
    // none when the list is shorter). Shows nothing: a failing adapter is left out.
    void EnumerateAdapters();
    // Deletes every record; no current adapter.
    void ReleaseAdapters();
    // The record at `index`, or null.
    ZAdapterRegistryInfo* GetAdapter(int index) const;
    // The number of adapters in the list, and the list itself, in discovery order.
    int GetAdapterCount() const { return static_cast<int>(m_adapters.size()); }
    const std::vector<std::unique_ptr<ZAdapterRegistryInfo>>& GetAdapters() const {
        return m_adapters;
    }
    // m_pCurAdapter becomes the record at m_nCurAdapter, or none when the list is shorter
    // (the adapter list's drop-down after its rebuild).
    void TakeCurrentFromList();
    // Selects the adapter at `index`: m_nCurAdapter and m_pCurAdapter, the channel
    // invalidated, and the regulatory domain read for it. False when there is no record
    // at `index` (m_pCurAdapter is then null and m_regDomain 0x41).
    bool SelectAdapter(int index);
    // Queries OID_PRIV_REG_DOMAIN for the current adapter into m_regDomain (0x41 when the
    // query fails or does not write exactly one byte).
    void ReadRegDomain();
    // Forgets the current adapter: m_pCurAdapter null, m_nCurAdapter 0, m_regDomain 0x41.
    void ClearCurrentAdapter();

    // Writes m_szDriverKeyPath for m_pCurAdapter by the OS kind:
    //   1 and 0: <W32N_GetNetCardRegistryPath()>\<subkey name>
    //   2:       System\CurrentControlSet\Services\<service name>\Parameters\  (NT 4)
    //   3, 4:    <W32N_GetNetCardRegistryPath()>\<service name>
    // False (and an empty path) when there is no current adapter or no library path.
    bool BuildDriverKeyPath();

    // Driver parameters (adapter/driver_parameters.h), each building the key path first.
    // The mirror of one value: see ::WriteNdiDefault; uses the path as it stands.
    bool WriteNdiDefault(const char* name, std::string_view text) const;
    // What Apply has just sent; called only after its configuration set succeeded.
    void SaveAllToRegistry(const DeviceConfigRecord& config, const WepRecord& wep,
                           bool configLoaded, bool wepLoaded, const WepKeyTexts& wepKeys);
    // The Configuration page's three advanced values, after its own set succeeded.
    void SaveAdvancedToRegistry(const DeviceConfigRecord& config);
    // The Site Survey page's join: the network name and, by BSS type, the mode.
    void SaveJoinedNetwork(std::string_view ssid, BYTE bssType);

    // Discovery state. Public: the main frame and the pages read and set them directly.
    int m_nCurAdapter = 0;
    ZAdapterRegistryInfo* m_pCurAdapter = nullptr;
    std::vector<std::string> m_deviceDescriptions;
    BYTE m_regDomain = REG_DOMAIN_FALLBACK;
    std::string m_szDriverKeyPath;
    CAdapterChannel m_channel;

  private:
    std::vector<std::unique_ptr<ZAdapterRegistryInfo>> m_adapters;

    bool IsDescribed(const std::string& displayName) const;
    bool ProbeRadioType(ZAdapterRegistryInfo& record);

    BYTE m_osKind = OS_KIND_OTHER_NT;
};
