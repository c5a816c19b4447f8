#include "adapter/adapter_discovery.h"

#include "adapter/driver_codes.h"
#include "w32n/w32n.h"

std::vector<std::unique_ptr<ZAdapterRegistryInfo>> DiscoverAdapters(const DiscoveryRule& rule) {
    std::vector<std::unique_ptr<ZAdapterRegistryInfo>> adapters;
    for (int n = 0; n <= kMaxDiscoveryIndex; ++n) {
        auto record =
            std::make_unique<ZAdapterRegistryInfo>(ZAdapterRegistryInfo::SubkeyNameFor(n).c_str());
        if (!record->IsValid()) break;  // the walk ends at the first index without an adapter
        if (rule.considers && !rule.considers(*record)) continue;
        HANDLE probe = W32N_OpenAdapterA(record->GetDeviceName().c_str());
        if (probe == INVALID_HANDLE_VALUE) continue;
        BYTE code = 0;
        DWORD written = 0;
        const bool ok = rule.queryRadioType(probe, *record, &code, &written);
        // Nothing uses the probe handle afterwards.
        W32N_CloseAdapter(probe);
        if (!IsExactReply(ok, written, kRadioTypeSize) || !rule.acceptsRadioType(code)) continue;
        record->SetProbedRadioType(code);
        adapters.push_back(std::move(record));
    }
    return adapters;
}
