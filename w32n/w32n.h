#pragma once
// The driver request library: the six calls through which the programs reach the
// adapter's driver. Where the requests go (a wlansim service or the in-process
// simulated driver) is decided at the first call; see w32n/transport.h.

#include "platform/win32/win32_types.h"

// The completion block the caller passes with each request: four position words, then
// the event the caller created (manual reset, not signalled).
struct OVERLAPPED {
    DWORD_PTR Internal;
    DWORD_PTR InternalHigh;
    DWORD Offset;
    DWORD OffsetHigh;
    HANDLE hEvent;
};
using LPOVERLAPPED = OVERLAPPED*;

// The request block. On the original 32-bit platform it is 44 bytes with the buffer
// address at offset 28; here the address is pointer-sized, the other fields keep their
// order and meaning. The caller writes only RequestType to BytesNeeded.
struct W32N_REQUEST {
    BYTE Reserved[20];  // the library's own; never written by the programs
    DWORD RequestType;  // 0 query, 1 set
    DWORD Oid;
    void* InformationBuffer;  // null when the length is 0
    DWORD InformationBufferLength;
    DWORD BytesWrittenOrRead;  // out: bytes written (query) or read (set); 0 before
    DWORD BytesNeeded;         // out: bytes needed; 0 before
};
using PW32N_REQUEST = W32N_REQUEST*;

inline constexpr DWORD W32N_REQUEST_QUERY = 0;
inline constexpr DWORD W32N_REQUEST_SET = 1;

// The adapter information block: three zero-terminated strings of 260 bytes each.
inline constexpr int W32N_INFO_TEXT = 260;
struct W32N_ADAPTER_INFO {
    char FirstDisplayName[W32N_INFO_TEXT];
    char SecondDisplayName[W32N_INFO_TEXT];
    char ServiceName[W32N_INFO_TEXT];
};
static_assert(sizeof(W32N_ADAPTER_INFO) == 780);
using PW32N_ADAPTER_INFO = W32N_ADAPTER_INFO*;

// Boolean in the low byte: non-zero on the NT family of the emulated version.
BOOL W32N_IsWindowsNT();
// An adapter handle, or INVALID_HANDLE_VALUE (all ones) when the device cannot be opened.
HANDLE W32N_OpenAdapterA(LPCSTR deviceName);
void W32N_CloseAdapter(HANDLE adapter);
// 0 on success (the request block's count field then holds the bytes written or read),
// any other value on failure. `sync` is always 1: complete when the call returns.
DWORD W32N_MakeNdisRequest(HANDLE adapter, PW32N_REQUEST request, LPOVERLAPPED overlapped,
                           BOOL sync);
// 0 when an adapter exists at the network-card subkey numbered `index` (the block is
// filled); non-zero when none is there.
DWORD W32N_GetAdapterRegistryInfoBySubkeyIndex(PW32N_ADAPTER_INFO info, DWORD index);
// The registry path below HKEY_LOCAL_MACHINE of the adapters' driver keys for the
// emulated version. The text stays valid until the next call; copy it at once.
LPCSTR W32N_GetNetCardRegistryPath();
