#pragma once
// CUpgradeAdapter: the firmware utility's adapter object — the adapters it found, the one
// it upgrades with its MAC address and radio type, and the channel of its requests.
//
// Contract:
// - Construction runs the discovery walk once (adapter/adapter_discovery.h): an adapter
//   counts when it opens and its radio type probe returns exactly one byte holding 1
//   (PCMCIA) or 2 (USB), IsUpgradableRadioType. No device description is compared.
// - ReadAdapterFacts makes the first adapter current and reads its MAC address (6 bytes;
//   the count is not checked) and radio type (exactly 1 byte). True when both requests
//   succeed; false also when there is no adapter.
// - The channel has no open flag: every request opens the adapter again (new handle, new
//   completion event, the MS-DOS device name defined again on the NT family) and closes
//   the handle and releases the event once the request is over, so nothing stays open
//   between requests. QueryOid / SetOid / QueryOidOnHandle: adapter/request_channel.h.
// - The list lives as long as the object (the dialog): ReleaseAdapters empties it, and
//   destruction releases it and closes whatever a request left open.
// Requests come from one thread at a time (the user-interface thread, or the upgrade's
// worker while the user-interface thread only waits).

#include <memory>
#include <vector>

#include "adapter/adapter_discovery.h"
#include "adapter/adapter_registry_info.h"
#include "adapter/reopening_channel.h"
#include "adapter/upgrade_status_record.h"
#include "platform/win32/win32_types.h"

class CUpgradeAdapter {
  public:
    // Library indices that can be named with four digits.
    static constexpr int kMaxAdapterIndex = kMaxDiscoveryIndex;

    CUpgradeAdapter();
    ~CUpgradeAdapter();
    CUpgradeAdapter(const CUpgradeAdapter&) = delete;
    CUpgradeAdapter& operator=(const CUpgradeAdapter&) = delete;

    BOOL ReadAdapterFacts();
    // Deletes every record of the list; there is no current adapter afterwards.
    void ReleaseAdapters();

    BOOL QueryOid(const ZAdapterRegistryInfo* adapter, DWORD oid, void* buffer, DWORD length,
                  DWORD* bytesWritten);
    BOOL SetOid(const ZAdapterRegistryInfo* adapter, DWORD oid, const void* buffer, DWORD length);
    BOOL QueryOidOnHandle(HANDLE handle, const ZAdapterRegistryInfo* adapter, DWORD oid,
                          void* buffer, DWORD length, DWORD* bytesWritten);
    // OID_PRIV_FW_UPGRADE_STATUS: success and exactly 2 bytes fill `status`; otherwise
    // false and `status` as it was.
    BOOL QueryUpgradeStatus(const ZAdapterRegistryInfo* adapter, UpgradeStatusRecord* status);
    // Closes the handle and event of the last request, if any are still open.
    void Close();

    // The channel, for the tests' look at what a request left open.
    const CRequestChannel& Channel() const { return m_channel; }

    std::vector<std::unique_ptr<ZAdapterRegistryInfo>> m_adapters;
    int m_nAdapters = 0;
    ZAdapterRegistryInfo* m_pCurAdapter = nullptr;
    BYTE m_macAddress[6] = {};
    BYTE m_radioType = 0;

  private:
    void Discover();

    CReopeningChannel m_channel;
};
