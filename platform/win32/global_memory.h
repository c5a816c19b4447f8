#pragma once
// Global memory blocks, fixed and movable, as the picture loader and its callers use them.
//
// Contract:
// - GlobalAlloc(flags, bytes): a new block of `bytes` bytes (zeroed with GMEM_ZEROINIT),
//   or null with ERROR_NOT_ENOUGH_MEMORY (ERROR_INVALID_PARAMETER for unknown flags). A
//   fixed block's handle is its address; a movable block's handle is not an address and
//   must be locked to reach the bytes.
// - GlobalLock: the block's address (null with ERROR_INVALID_HANDLE for an unknown
//   handle); on a movable block it counts one more lock.
// - GlobalUnlock: counts one lock less on a movable block; nonzero while locks remain,
//   FALSE with NO_ERROR once none remain, FALSE with ERROR_NOT_LOCKED when there was none.
//   A fixed block has no lock count (FALSE, NO_ERROR).
// - GlobalSize: the size asked for; 0 with ERROR_INVALID_HANDLE for an unknown handle.
// - GlobalFree: frees the block, locked or not; null on success, the handle (with
//   ERROR_INVALID_HANDLE) when it names no block.
// Thread-safe. The bytes do not move while the block lives.

#include <cstddef>

#include "platform/win32/win32_types.h"

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
inline constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

inline constexpr LONG NO_ERROR = 0;
inline constexpr LONG ERROR_NOT_LOCKED = 158;

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
LPVOID GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
SIZE_T GlobalSize(HGLOBAL block);
HGLOBAL GlobalFree(HGLOBAL block);

namespace skyglass::platform {

// Blocks allocated and not yet freed (tests check that nothing leaks).
std::size_t liveGlobalBlocks();

}  // namespace skyglass::platform
