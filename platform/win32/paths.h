#pragma once
// File and path names as the programs write them, mapped onto the Linux file system.
//
// Contract:
// - `\` and `/` both separate names; repeated separators count as one.
// - A drive prefix ("C:\", "d:/") names the file system root: "C:\tmp\a" is /tmp/a.
//   A rooted name without a drive ("\tmp\a") is rooted too. A drive-relative name
//   ("C:a") and every other relative name resolve against the current folder.
// - "." and ".." are removed by name before the file system is asked, as the original
//   platform did ("a\..\b" is "b" even when "a" does not exist).
// - Each name is looked up as written first; when no such entry exists, a directory
//   entry that differs only in ASCII case is taken (the first in byte order when several
//   do), as the original file system matched names without regard to case. Such a match
//   is remembered while the folders scanned for it stay unchanged, so that opening the
//   same file again costs a few stats.
// - The current folder is the process's real one (chdir), so child processes inherit it.
//   Change it with SetCurrentDirectoryA: the profile calls remember what a relative name
//   stood for until it is called (a chdir by other means is not seen by them).
// None of these calls throws.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win32/text.h"
#include "platform/win32/win32_types.h"

namespace skyglass::platform {

// What a lookup found: `path` is the entry (exists) or the name mapped as far as its
// folders matched, the rest as written (not found). `folderMissing` tells a missing
// folder along the way (ERROR_PATH_NOT_FOUND) from a missing last name
// (ERROR_FILE_NOT_FOUND).
struct PathLookup {
    std::filesystem::path path;
    bool exists = false;
    bool folderMissing = false;
    LONG error() const;  // ERROR_SUCCESS, ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND
};
PathLookup lookupPath(std::string_view winPath);
PathLookup lookupPathIn(const std::filesystem::path& base, std::string_view relative);
// The same for a path already mapped (an absolute POSIX path, as mapPath gives).
PathLookup lookupAbsolute(const std::filesystem::path& absolute);

// The existing file or folder `winPath` names, or nothing when some name along it matches
// no entry (in any case).
std::optional<std::filesystem::path> findPath(std::string_view winPath);

// The path to open for `winPath`: the existing entry as findPath finds it, else the name
// mapped as written (so that opening it fails with "not found" in the usual way). Every
// file the layer opens for a program goes through here.
std::filesystem::path resolvePath(std::string_view winPath);

// The path to create or replace for `winPath`: its folders resolved as resolvePath does,
// the last name taken from an existing entry that matches it without regard to case (the
// original file system would overwrite that one), else as written.
std::filesystem::path resolvePathForCreate(std::string_view winPath);

// Resolves the names of `relative` (same syntax as above; a rooted name ignores `base`)
// below the absolute folder `base` instead of the current folder.
std::filesystem::path resolvePathIn(const std::filesystem::path& base, std::string_view relative);

// The absolute path `winPath` names, lexically (no file system access, no case matching).
std::filesystem::path mapPath(std::string_view winPath);

// True when `name` holds a folder part (a separator or a drive prefix).
bool hasFolderPart(std::string_view name);

}  // namespace skyglass::platform

// The current folder, as a POSIX path ("/home/me/work"); no trailing separator except for
// the root. Returns the length written (without the terminator) when `size` holds it and
// its terminator; otherwise the size needed (terminator included) and `buffer` untouched;
// 0 on failure (GetLastError tells why). A null buffer with size 0 asks for the size.
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);
inline DWORD GetCurrentDirectory(DWORD size, LPSTR buffer) {
    return GetCurrentDirectoryA(size, buffer);
}

// Makes `path` (resolved as above) the current folder. FALSE with ERROR_FILE_NOT_FOUND
// when it does not exist, ERROR_PATH_NOT_FOUND when a folder above it does not,
// ERROR_DIRECTORY when it is not a folder, ERROR_ACCESS_DENIED
// when it cannot be entered, ERROR_INVALID_PARAMETER for a null or empty path.
BOOL SetCurrentDirectoryA(LPCSTR path);
inline BOOL SetCurrentDirectory(LPCSTR path) {
    return SetCurrentDirectoryA(path);
}

inline constexpr LONG ERROR_DIRECTORY = 267;

namespace skyglass::platform {
// Moves whenever SetCurrentDirectoryA changes the current folder: what a relative name
// stood for is valid while it stays the same.
std::uint64_t currentFolderGeneration();
}  // namespace skyglass::platform
