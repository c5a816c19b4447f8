/*
 * Opens the adapter on demand, setting the flag only after success.
 */
#include "adapter/adapter_channel.h"

bool CAdapterChannel::MakeReady(const ZAdapterRegistryInfo* adapter) {
    if (m_bOpen) return true;
    if (!OpenAdapter(adapter)) return false;
    m_bOpen = TRUE;
    return true;
}
