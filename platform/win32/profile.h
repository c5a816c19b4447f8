#pragma once
// Private-profile (INI) files: the calls the programs read their language files and the
// firmware utility its settings with.
//
// Contract, shared by the calls below:
// - `file` without a folder part ("Flashwise.INI") names a file in the Windows folder
//   (StateRoot::windowsDir()); with one (".\res\Wlan.ini") it resolves as paths.h says,
//   against the current folder, without regard to case. A null `file` is "WIN.INI" in the
//   Windows folder.
// - Syntax and matching are ProfileDocument's (profile_document.h): names without regard
//   to case, the first occurrence wins, blanks around names and values trimmed (the names
//   passed in are trimmed too).
// - A file is parsed once and kept, keyed by its resolved path; a later call parses it again
//   only when its size, modification time (ns) or inode changed. Thread-safe.
// - A write replaces the file atomically (a temporary file in the same folder, renamed over
//   it), keeping every other line, comment and the order; a reader in any process sees the
//   old file or the new one, never a mix.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/win32/win32_types.h"

// Copies the value of `key` in `section` into `buffer`, cut to `size` - 1 characters and
// terminated; returns the number of characters copied. The default (null counts as empty,
// trailing blanks dropped) is copied when the file, section or key is missing.
// A null `section` copies the names of all sections, a null `key` those of the section's
// keys: each name terminated, the list ended by one more terminator; the return value
// counts all but that last terminator. A list that does not fit is cut, ends with two
// terminators and returns size - 2. A key list leaves out lines without '='; a name is
// cut at a NUL byte in it, and left out when that leaves it empty. A null buffer or a size
// of 0 returns 0.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                               DWORD size, LPCSTR file);

// The value read as a decimal number as the platform reads it: optional sign, digits up to
// the first other character (none read as 0), in 32-bit arithmetic that wraps, a minus
// negating the result ("-1" is 4294967295); `defaultValue` when the file, section or key
// is missing or the value is empty.
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR file);

// Sets `key` in `section` to `value`, creating the file, section or key as needed. A null
// `value` deletes the key, a null `key` the whole section (every section of that name).
// All three null only flushes (nothing is held back, so TRUE). FALSE with
// ERROR_INVALID_PARAMETER for a null section, or names and values the file could not give
// back (a line break anywhere, '=' in a key or a key starting with '[' or ';', ']' in a
// section); ERROR_PATH_NOT_FOUND when the folder is missing; ERROR_ACCESS_DENIED or
// ERROR_WRITE_FAULT when the file cannot be written. A failed write leaves the file as it was.
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);

inline DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                                     DWORD size, LPCSTR file) {
    return GetPrivateProfileStringA(section, key, defaultValue, buffer, size, file);
}
inline UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR file) {
    return GetPrivateProfileIntA(section, key, defaultValue, file);
}
inline BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
    return WritePrivateProfileStringA(section, key, value, file);
}

namespace skyglass::platform {

// The profile file of a program that keeps its settings in a private-profile file: the
// program's name with ".INI", in the Windows folder. The name alone is what the profile
// calls take; the path is where it lives.
std::string applicationProfileName(std::string_view programName);
std::filesystem::path applicationProfilePath(std::string_view programName);

// The file the profile calls use for `file` (see above), for reading: the existing file
// found without regard to case, else the name as written.
std::filesystem::path profileFilePath(LPCSTR file);

// How many times a profile file was read and parsed since the process started (tests check that an
// unchanged file is not parsed again).
std::size_t profileParseCount();

}  // namespace skyglass::platform
