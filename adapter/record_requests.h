#pragma once
// The driver's records read and sent through a channel, each with its acceptance rule.
// A reader fills its record only when the rule accepts the reply, and otherwise leaves
// it as it was and returns false; each caller reports the failure in its own way.

#include "adapter/driver_records.h"
#include "adapter/request_channel.h"

// OID_PRIV_CONFIG: success and 55 bytes.
bool QueryConfig(CRequestChannel& channel, const ZAdapterRegistryInfo* adapter,
                 DeviceConfigRecord* config);
// OID_PRIV_WEP: success, 57 bytes and an encryption level of 0 to 2.
bool QueryWep(CRequestChannel& channel, const ZAdapterRegistryInfo* adapter, WepRecord* wep);
// OID_PRIV_BSS_LIST: success and at most 552 bytes.
bool QueryBssList(CRequestChannel& channel, const ZAdapterRegistryInfo* adapter,
                  BssListRecord* list);
// OID_PRIV_STATISTICS: success and 48 bytes.
bool QueryStatistics(CRequestChannel& channel, const ZAdapterRegistryInfo* adapter,
                     StatisticsRecord* stats);
// OID_PRIV_VERSION: success and 13 bytes.
bool QueryVersion(CRequestChannel& channel, const ZAdapterRegistryInfo* adapter,
                  VersionRecord* version);
// A one-byte OID (station state, radio type, survey state, regulatory domain): success
// and exactly 1 byte.
bool QueryByte(CRequestChannel& channel, const ZAdapterRegistryInfo* adapter, DWORD oid,
               BYTE* value);
// OID_PRIV_REG_DOMAIN, with REG_DOMAIN_FALLBACK standing in for any failure.
BYTE QueryRegDomain(CRequestChannel& channel, const ZAdapterRegistryInfo* adapter);
// OID_802_3_CURRENT_ADDRESS: success and 6 bytes into mac[0..5].
bool QueryMacAddress(CRequestChannel& channel, const ZAdapterRegistryInfo* adapter, BYTE* mac);

// The record sets: every byte of the record as it stands.
bool SendConfig(CRequestChannel& channel, const ZAdapterRegistryInfo* adapter,
                const DeviceConfigRecord& config);
bool SendWep(CRequestChannel& channel, const ZAdapterRegistryInfo* adapter, const WepRecord& wep);
// OID_PRIV_SELECT_BSS: the 32-bit little-endian index of an entry of the last list read.
bool SelectBss(CRequestChannel& channel, const ZAdapterRegistryInfo* adapter, DWORD index);
// A command OID: a query with a null buffer and length 0; success is all that counts.
bool SendCommand(CRequestChannel& channel, const ZAdapterRegistryInfo* adapter, DWORD oid);
