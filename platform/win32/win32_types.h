/*
 * Defines the Win32 names with fixed widths, whatever the host's own types are. LONG and DWORD
 * have 32 bits even where the host's long has 64, while WPARAM, LPARAM and LRESULT are integers
 * wide enough to carry a pointer. The constants are inline, so many source files can include the
 * header without duplicate definitions.
 */
#pragma once
// The platform's basic types and constants, as the programs spell them.
// Handles are small typed values owned by the layer; their numbers mean nothing
// outside it.

#include <cstddef>
#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using INT = std::int32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using BOOL = std::int32_t;
using BOOLEAN = std::uint8_t;
using CHAR = char;
using UCHAR = std::uint8_t;
using USHORT = std::uint16_t;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;
using PVOID = void*;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using SIZE_T = std::size_t;
using LCID = DWORD;
using REGSAM = DWORD;
using COLORREF = DWORD;
using HRESULT = std::int32_t;

// A BOOL can hold any nonzero value for true, so test it against FALSE, as CreateEventA does,
// rather than against TRUE.
inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;
inline constexpr int MAX_PATH = 260;

// Handles: distinct pointer-sized types so that one kind cannot be passed for another.
#define SKYGLASS_DECLARE_HANDLE(name) \
    struct name##__ {                 \
        int unused;                   \
    };                                \
    using name = name##__*
// Becomes a pointer to its own struct HWND__, so passing an HKEY instead does not compile. It
// still converts to HANDLE, a void*, while the way back needs a cast.
SKYGLASS_DECLARE_HANDLE(HWND);
SKYGLASS_DECLARE_HANDLE(HKEY);
SKYGLASS_DECLARE_HANDLE(HICON);
SKYGLASS_DECLARE_HANDLE(HBITMAP);
SKYGLASS_DECLARE_HANDLE(HBRUSH);
SKYGLASS_DECLARE_HANDLE(HDC);
SKYGLASS_DECLARE_HANDLE(HGDIOBJ);
SKYGLASS_DECLARE_HANDLE(HMENU);
SKYGLASS_DECLARE_HANDLE(HINSTANCE);
SKYGLASS_DECLARE_HANDLE(HRSRC);
SKYGLASS_DECLARE_HANDLE(HGLOBAL);
SKYGLASS_DECLARE_HANDLE(HCURSOR);
SKYGLASS_DECLARE_HANDLE(HFONT);
#undef SKYGLASS_DECLARE_HANDLE
using HANDLE = void*;
using HMODULE = HINSTANCE;
using HGDIOBJ_ = HGDIOBJ;

// Not constexpr, because a reinterpret_cast cannot appear in a constant expression. It differs
// from null, so a null test does not catch it.
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));

// Error codes (GetLastError and the registry's LONG results).
inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;
inline constexpr LONG ERROR_PATH_NOT_FOUND = 3;
inline constexpr LONG ERROR_ACCESS_DENIED = 5;
inline constexpr LONG ERROR_INVALID_HANDLE = 6;
inline constexpr LONG ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr LONG ERROR_BAD_FORMAT = 11;
inline constexpr LONG ERROR_INVALID_DATA = 13;
inline constexpr LONG ERROR_WRITE_FAULT = 29;
inline constexpr LONG ERROR_READ_FAULT = 30;
inline constexpr LONG ERROR_GEN_FAILURE = 31;
inline constexpr LONG ERROR_SHARING_VIOLATION = 32;
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;
inline constexpr LONG ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr LONG ERROR_BUSY = 170;
inline constexpr LONG ERROR_ALREADY_EXISTS = 183;
inline constexpr LONG ERROR_MORE_DATA = 234;
// The same number as STILL_ACTIVE in sync.h, but that one is a thread's exit code and not an
// error.
inline constexpr LONG ERROR_NO_MORE_ITEMS = 259;
inline constexpr LONG ERROR_BADDB = 1009;
inline constexpr LONG ERROR_BADKEY = 1010;
inline constexpr LONG ERROR_CANTOPEN = 1011;
inline constexpr LONG ERROR_CANTREAD = 1012;
inline constexpr LONG ERROR_CANTWRITE = 1013;
inline constexpr LONG ERROR_KEY_DELETED = 1018;
inline constexpr LONG ERROR_TIMEOUT = 1460;

struct POINT {
    LONG x;
    LONG y;
};
struct SIZE {
    LONG cx;
    LONG cy;
};
// By Win32 convention right and bottom lie just outside: left 10 and right 30 span 20 pixels, 10
// to 29.
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
