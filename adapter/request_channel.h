#pragma once
// The path of one program's driver requests: an adapter handle with the library's
// request block and completion block, issuing one synchronous query or set at a time
// through the driver request library (w32n/w32n.h).
//
// Contract, for every channel below:
// - An adapter is named by its record; the channel reads only its device name (which
//   opens it) and its service name (the MS-DOS device name on the NT family). It does not
//   own the records or the callers' buffers; a buffer must stay valid during the call.
// - QueryOid / QueryOidOnHandle return true when the library reported success, and then
//   *bytesWritten (when not null) holds the request block's count; on false it is not
//   written. SetOid returns true on success and gives no count.
// - A request fails (false) when the adapter cannot be opened (no record, open refused),
//   when its completion event cannot be created, or when the library returns non-zero.
//   Nothing is retried within a call; no message is shown.
// - All calls come from one thread at a time; the blocks are never shared by two requests.

#include "adapter/adapter_registry_info.h"
#include "w32n/w32n.h"

class CRequestChannel {
  public:
    CRequestChannel() = default;
    virtual ~CRequestChannel();
    CRequestChannel(const CRequestChannel&) = delete;
    CRequestChannel& operator=(const CRequestChannel&) = delete;

    // A query of `oid` into `buffer` (`length` bytes; null and 0 for an OID with no data).
    bool QueryOid(const ZAdapterRegistryInfo* adapter, DWORD oid, void* buffer, DWORD length,
                  DWORD* bytesWritten);
    // A set of `oid` from `buffer` (`length` bytes).
    bool SetOid(const ZAdapterRegistryInfo* adapter, DWORD oid, const void* buffer, DWORD length);
    // A query sent on `handle`, which the caller opened itself with W32N_OpenAdapterA (the
    // discovery probe). The channel is first made ready with `adapter` exactly as for
    // QueryOid, which also provides the completion event.
    bool QueryOidOnHandle(HANDLE handle, const ZAdapterRegistryInfo* adapter, DWORD oid,
                          void* buffer, DWORD length, DWORD* bytesWritten);
    // Closes the adapter handle, if one is open, and releases the completion event; the
    // next request opens the adapter named in it. Does nothing when nothing is open.
    void Close();

    // The open adapter handle, or INVALID_HANDLE_VALUE.
    HANDLE GetHandle() const { return m_hAdapter; }
    // The completion event of the last open, or null.
    HANDLE GetEvent() const { return m_overlapped.hEvent; }

  protected:
    // Makes the channel ready for a request naming `adapter`; false fails the request.
    virtual bool MakeReady(const ZAdapterRegistryInfo* adapter) = 0;
    // Called by Close after it closed something.
    virtual void OnClosed() {}
    // The open: forget what the last one left (closing it), open the device name, create
    // the completion event (manual reset, not signalled) and, on the NT family, define
    // the MS-DOS device name (its result is ignored). False leaves the handle at -1.
    bool OpenAdapter(const ZAdapterRegistryInfo* adapter);

  private:
    bool Issue(HANDLE handle, DWORD type, DWORD oid, void* buffer, DWORD length, DWORD* count);
    void ReleaseHandleAndEvent();

    HANDLE m_hAdapter = INVALID_HANDLE_VALUE;
    W32N_REQUEST m_request{};
    OVERLAPPED m_overlapped{};
};
