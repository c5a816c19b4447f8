#pragma once
// The discovery walk both programs run, each with its own acceptance rule: the library's
// indices 0, 1, 2, ... up to the first without an adapter; an adapter is kept when the
// program considers it (the monitor compares its display name) and then its radio type
// probe answers exactly one byte holding a code the program accepts. Each probe opens a
// handle of its own with W32N_OpenAdapterA, queries through the program's channel and
// closes the handle again; an adapter that does not open is left out. A kept record
// carries the code its probe answered (GetProbedRadioType). Shows nothing.

#include <functional>
#include <memory>
#include <vector>

#include "adapter/adapter_registry_info.h"
#include "platform/win32/win32_types.h"

// Library indices that can be named with four digits.
inline constexpr int kMaxDiscoveryIndex = 9999;

struct DiscoveryRule {
    // Asked before the probe; an empty function considers every adapter.
    std::function<bool(const ZAdapterRegistryInfo&)> considers;
    // The radio type query on the probe's handle (the program's QueryOidOnHandle with
    // OID_PRIV_RADIO_TYPE into `code`, kRadioTypeSize bytes).
    std::function<bool(HANDLE probe, const ZAdapterRegistryInfo&, BYTE* code, DWORD* written)>
        queryRadioType;
    // The radio type codes the program accepts.
    std::function<bool(BYTE code)> acceptsRadioType;
};

// The adapters the walk kept, in index order.
std::vector<std::unique_ptr<ZAdapterRegistryInfo>> DiscoverAdapters(const DiscoveryRule& rule);
