/*
 * Carries each request through the same steps: the derived class makes the adapter ready, the one
 * request block is filled in, and the library's answer becomes a bool. The handle and completion
 * event are created together and released together, and both live in the channel. Since the blocks
 * are reused, a request must finish before the next one begins.
 */
#include "adapter/request_channel.h"

#include "platform/win32/dos_devices.h"
#include "platform/win32/kernel_objects.h"
#include "platform/win32/sync.h"

CRequestChannel::~CRequestChannel() {
    // Not Close(): a derived class's hook must not run during destruction.
    ReleaseHandleAndEvent();
}

void CRequestChannel::ReleaseHandleAndEvent() {
    if (m_hAdapter != INVALID_HANDLE_VALUE) W32N_CloseAdapter(m_hAdapter);
    m_hAdapter = INVALID_HANDLE_VALUE;
    if (m_overlapped.hEvent != nullptr) CloseHandle(m_overlapped.hEvent);
    // Both members go back to their empty values, so a second release does nothing.
    m_overlapped.hEvent = nullptr;
}

void CRequestChannel::Close() {
    // This test also keeps OnClosed from running when there was nothing to close.
    if (m_hAdapter == INVALID_HANDLE_VALUE && m_overlapped.hEvent == nullptr) return;
    ReleaseHandleAndEvent();
    OnClosed();
}

bool CRequestChannel::OpenAdapter(const ZAdapterRegistryInfo* adapter) {
    // What an earlier open left is not used again; let it go rather than leak it.
    ReleaseHandleAndEvent();
    // The release has already happened, so a call without a record still closes the adapter that
    // was open.
    if (adapter == nullptr) return false;
    m_hAdapter = W32N_OpenAdapterA(adapter->GetDeviceName().c_str());
    if (m_hAdapter == INVALID_HANDLE_VALUE) return false;
    m_overlapped.Internal = 0;
    m_overlapped.InternalHigh = 0;
    m_overlapped.Offset = 0;
    m_overlapped.OffsetHigh = 0;
    m_overlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // A handle without its event is not kept: after a failed open both members are empty.
    if (m_overlapped.hEvent == nullptr) {
        W32N_CloseAdapter(m_hAdapter);
        m_hAdapter = INVALID_HANDLE_VALUE;
        return false;
    }
    // Only the low byte of the answer counts; 0x100 would be taken as not NT.
    if ((W32N_IsWindowsNT() & 0xFF) != 0) {
        DefineDosDeviceA(DDD_RAW_TARGET_PATH, adapter->GetServiceName().c_str(),
                         adapter->GetDeviceName().c_str());
    }
    return true;
}

bool CRequestChannel::Issue(HANDLE handle, DWORD type, DWORD oid, void* buffer, DWORD length,
                            DWORD* count) {
    m_request.RequestType = type;
    m_request.Oid = oid;
    m_request.InformationBuffer = buffer;
    m_request.InformationBufferLength = length;
    // Clears the previous request's count, which would otherwise remain in the reused block.
    m_request.BytesWrittenOrRead = 0;
    m_request.BytesNeeded = 0;
    if (W32N_MakeNdisRequest(handle, &m_request, &m_overlapped, TRUE) != 0) return false;
    if (count != nullptr) *count = m_request.BytesWrittenOrRead;
    return true;
}

bool CRequestChannel::QueryOid(const ZAdapterRegistryInfo* adapter, DWORD oid, void* buffer,
                               DWORD length, DWORD* bytesWritten) {
    if (!MakeReady(adapter)) return false;
    return Issue(m_hAdapter, W32N_REQUEST_QUERY, oid, buffer, length, bytesWritten);
}

bool CRequestChannel::SetOid(const ZAdapterRegistryInfo* adapter, DWORD oid, const void* buffer,
                             DWORD length) {
    if (!MakeReady(adapter)) return false;
    // The library's block has one buffer field for both directions; a set only reads it.
    return Issue(m_hAdapter, W32N_REQUEST_SET, oid, const_cast<void*>(buffer), length, nullptr);
}

bool CRequestChannel::QueryOidOnHandle(HANDLE handle, const ZAdapterRegistryInfo* adapter,
                                       DWORD oid, void* buffer, DWORD length, DWORD* bytesWritten) {
    if (!MakeReady(adapter)) return false;
    // The query goes to the caller's handle but completes through the event of the channel's own
    // open.
    return Issue(handle, W32N_REQUEST_QUERY, oid, buffer, length, bytesWritten);
}
