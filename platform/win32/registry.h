#pragma once
// The registry, kept in one SQLite file under the state root (StateRoot::registryFile()).
//
// Contract, shared by every call below:
// - Every call returns a LONG error code: ERROR_SUCCESS, or the reason it failed
//   (ERROR_FILE_NOT_FOUND for a missing key or value, ERROR_ACCESS_DENIED when the handle
//   lacks the right, ERROR_INVALID_HANDLE for a closed or unknown handle, ERROR_MORE_DATA
//   when a buffer is too small, ERROR_NO_MORE_ITEMS at the end of an enumeration,
//   ERROR_INVALID_PARAMETER for bad arguments, ERROR_BUSY when another process holds the
//   store locked longer than the bounded wait, ERROR_BADDB / ERROR_CANTOPEN /
//   ERROR_CANTWRITE when the store file is corrupt, cannot be opened or is read-only).
//   No call throws, crashes or waits long on a locked store.
// - Key paths use '\' between names (a leading or doubled '\' is ignored). Key and value
//   names match without regard to ASCII case and keep the spelling they were first
//   written with. The empty (or null) value name is the key's default value.
// - Each write is one transaction in the store, durable once the call returned; what one
//   process wrote another reads at its next call.
// - An HKEY opened here is a handle of this process, valid until RegCloseKey. The
//   predefined roots need no opening and are never closed.
// - RegDeleteKeyA deletes only a key without subkeys (ERROR_ACCESS_DENIED otherwise), as
//   the NT family does; it deletes the key's values with it.
// - Subkeys enumerate in the order of their upper-cased names, values in the order they
//   were created (rewriting a value keeps its place), as on the NT family.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/sync.h"  // LPSECURITY_ATTRIBUTES
#include "platform/win32/win32_types.h"

struct FILETIME;
using PFILETIME = FILETIME*;

// Predefined roots.
inline const HKEY HKEY_CLASSES_ROOT =
    reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000000u));
inline const HKEY HKEY_CURRENT_USER =
    reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u));
inline const HKEY HKEY_LOCAL_MACHINE =
    reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u));
inline const HKEY HKEY_USERS = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000003u));

// Value types.
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;

// Access rights.
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_CREATE_LINK = 0x0020;
inline constexpr REGSAM KEY_READ = 0x20019;   // query, enumerate, notify, read control
inline constexpr REGSAM KEY_WRITE = 0x20006;  // set value, create subkey, read control
inline constexpr REGSAM KEY_EXECUTE = KEY_READ;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// Options and dispositions of RegCreateKeyExA.
inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0x0;
inline constexpr DWORD REG_OPTION_VOLATILE = 0x1;
inline constexpr DWORD REG_CREATED_NEW_KEY = 0x1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 0x2;

// Opens an existing key below `key` (an empty or null `subKey` opens `key` itself again)
// with the rights in `sam`. ERROR_FILE_NOT_FOUND when it does not exist.
LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM sam, HKEY* result);

// Opens `subKey`, creating it and any missing parent on the way (needs KEY_CREATE_SUB_KEY
// on `key` when something is created). `cls` and `security` are ignored. `disposition`,
// when given, receives REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY.
LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR cls, DWORD options, REGSAM sam,
                     LPSECURITY_ATTRIBUTES security, HKEY* result, LPDWORD disposition);

// Reads value `name` (null or "" for the default value). `type` receives its type. With a
// null `data`, *size receives the size needed. With a buffer smaller than the value,
// ERROR_MORE_DATA and *size receives the size needed. REG_SZ sizes count the terminating
// zero, which is written to the buffer. Needs KEY_QUERY_VALUE.
LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD size);

// Writes value `name` with `size` bytes of `data` as `type`. A REG_SZ is stored up to its
// first zero (or all `size` bytes when there is none); a REG_DWORD needs size 4
// (ERROR_INVALID_PARAMETER otherwise); every other type is kept as raw bytes.
// Needs KEY_SET_VALUE.
LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD size);

// Deletes value `name`. Needs KEY_SET_VALUE. ERROR_FILE_NOT_FOUND when it does not exist.
LONG RegDeleteValueA(HKEY key, LPCSTR name);

// Deletes `subKey` below `key` (which must not have subkeys of its own) and its values;
// an empty `subKey` deletes the key `key` names (never a predefined root). `key` must have
// been opened with a right to change (KEY_SET_VALUE, KEY_CREATE_SUB_KEY or DELETE).
LONG RegDeleteKeyA(HKEY key, LPCSTR subKey);

// The `index`-th subkey of `key`, in order of upper-cased name. `*nameSize` gives the
// buffer size in characters and receives the length without the zero. ERROR_MORE_DATA
// when the buffer is too small (*nameSize unchanged); ERROR_NO_MORE_ITEMS past the last
// one. Keys have no class (`cls` receives ""); `lastWrite` is not filled in.
// Needs KEY_ENUMERATE_SUB_KEYS.
LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved, LPSTR cls,
                   LPDWORD clsSize, PFILETIME lastWrite);

// The `index`-th value of `key`, in the order the values were created (the default value
// is named ""). Name sizes as RegEnumKeyExA; data as RegQueryValueExA (with a too-small
// data buffer: ERROR_MORE_DATA, the name filled in and *dataSize the size needed).
// Needs KEY_QUERY_VALUE.
LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved,
                   LPDWORD type, LPBYTE data, LPDWORD dataSize);

// Closes a handle from RegOpenKeyExA / RegCreateKeyExA. ERROR_INVALID_HANDLE when it is
// not open (closed already); closing a predefined root succeeds and does nothing.
LONG RegCloseKey(HKEY key);

namespace skyglass::platform::registry {

// Conveniences for the layer and tools. `path` is a full path with its root, such as
// "HKEY_LOCAL_MACHINE\\Software\\Maker\\Product" (HKLM and HKCU are accepted as short
// forms); the result is ERROR_SUCCESS or the code of the failing call.
LONG readString(const std::string& path, const std::string& name, std::string* out);
LONG readDword(const std::string& path, const std::string& name, DWORD* out);
LONG writeString(const std::string& path, const std::string& name, const std::string& value);
LONG writeDword(const std::string& path, const std::string& name, DWORD value);

// Splits "HKEY_LOCAL_MACHINE\\a\\b" into its root and subkey ("a\\b"). False when the root
// is not one of the predefined names.
bool splitRootPath(const std::string& path, HKEY* root, std::string* subKey);
// The canonical name of a predefined root ("HKEY_LOCAL_MACHINE"), or "" for other handles.
std::string rootName(HKEY root);

// Text for a registry error code, for messages ("the key does not exist").
std::string errorText(LONG code);

}  // namespace skyglass::platform::registry
