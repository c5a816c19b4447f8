/*
 * Turns driver OIDs into typed calls. Each reader queries into a local buffer, lets a rule judge
 * the success flag and byte count, and only then changes the caller's object. The fixed-size
 * records share one template, while the BSS list, single bytes and MAC address have their own
 * paths. Senders hand a record's bytes straight to the channel, which makes the adapter ready for
 * each request.
 */
#include "adapter/record_requests.h"

#include <array>
#include <cstring>

namespace {

// Reads into a scratch buffer, so that the caller's copy is untouched until the rule
// accepts the reply (a count other than the record's size, larger or smaller, is refused).
template <typename Record>
bool QueryFixed(CRequestChannel& channel, const ZAdapterRegistryInfo* adapter, DWORD oid,
                Record* record) {
    std::array<BYTE, Record::kSize> reply{};
    // Starts at 0 because the channel leaves the count unwritten when a request fails.
    DWORD written = 0;
    const bool ok = channel.QueryOid(adapter, oid, reply.data(), Record::kSize, &written);
    // The call binds to the concrete record type, so a WepRecord also gets its level check, which
    // the base class lacks. A null record gives false, but only after the query was sent.
    return record != nullptr && record->AcceptReply(ok, reply.data(), written);
}

}  // namespace

bool QueryConfig(CRequestChannel& channel, const ZAdapterRegistryInfo* adapter,
                 DeviceConfigRecord* config) {
    return QueryFixed(channel, adapter, OID_PRIV_CONFIG, config);
}

bool QueryWep(CRequestChannel& channel, const ZAdapterRegistryInfo* adapter, WepRecord* wep) {
    return QueryFixed(channel, adapter, OID_PRIV_WEP, wep);
}

bool QueryStatistics(CRequestChannel& channel, const ZAdapterRegistryInfo* adapter,
                     StatisticsRecord* stats) {
    return QueryFixed(channel, adapter, OID_PRIV_STATISTICS, stats);
}

bool QueryVersion(CRequestChannel& channel, const ZAdapterRegistryInfo* adapter,
                  VersionRecord* version) {
    return QueryFixed(channel, adapter, OID_PRIV_VERSION, version);
}

bool QueryBssList(CRequestChannel& channel, const ZAdapterRegistryInfo* adapter,
                  BssListRecord* list) {
    // 552 bytes is the capacity offered, not the length required, so the count goes to the list
    // together with the bytes.
    std::array<BYTE, BssListRecord::kSize> reply{};
    DWORD written = 0;
    const bool ok =
        channel.QueryOid(adapter, OID_PRIV_BSS_LIST, reply.data(), BssListRecord::kSize, &written);
    return list != nullptr && list->AcceptReply(ok, reply.data(), written);
}

bool QueryByte(CRequestChannel& channel, const ZAdapterRegistryInfo* adapter, DWORD oid,
               BYTE* value) {
    BYTE reply = 0;
    DWORD written = 0;
    const bool ok = channel.QueryOid(adapter, oid, &reply, 1, &written);
    if (!IsExactReply(ok, written, 1)) return false;
    // With a null pointer the result still tells whether the driver gave a one-byte reply.
    if (value != nullptr) *value = reply;
    return true;
}

BYTE QueryRegDomain(CRequestChannel& channel, const ZAdapterRegistryInfo* adapter) {
    BYTE reply = 0;
    DWORD written = 0;
    const bool ok =
        channel.QueryOid(adapter, OID_PRIV_REG_DOMAIN, &reply, kRegDomainSize, &written);
    // After a failed query the byte is still 0, so the flag and count go along to tell a failure
    // from a reply of 0.
    return RegDomainFromReply(ok, written, reply);
}

bool QueryMacAddress(CRequestChannel& channel, const ZAdapterRegistryInfo* adapter, BYTE* mac) {
    std::array<BYTE, kMacAddressSize> reply{};
    DWORD written = 0;
    const bool ok = channel.QueryOid(adapter, OID_802_3_CURRENT_ADDRESS, reply.data(),
                                     kMacAddressSize, &written);
    if (!IsExactReply(ok, written, kMacAddressSize)) return false;
    if (mac != nullptr) std::memcpy(mac, reply.data(), kMacAddressSize);
    return true;
}

bool SendConfig(CRequestChannel& channel, const ZAdapterRegistryInfo* adapter,
                const DeviceConfigRecord& config) {
    return channel.SetOid(adapter, OID_PRIV_CONFIG, config.data(), config.size());
}

bool SendWep(CRequestChannel& channel, const ZAdapterRegistryInfo* adapter, const WepRecord& wep) {
    return channel.SetOid(adapter, OID_PRIV_WEP, wep.data(), wep.size());
}

bool SelectBss(CRequestChannel& channel, const ZAdapterRegistryInfo* adapter, DWORD index) {
    BYTE buffer[kSelectBssSize];
    // Index 3 is sent as the bytes 3, 0, 0, 0, whatever the byte order of the machine.
    skyglass::adapter::WriteU32(buffer, index);
    return channel.SetOid(adapter, OID_PRIV_SELECT_BSS, buffer, kSelectBssSize);
}

bool SendCommand(CRequestChannel& channel, const ZAdapterRegistryInfo* adapter, DWORD oid) {
    DWORD written = 0;
    return channel.QueryOid(adapter, oid, nullptr, 0, &written);
}
