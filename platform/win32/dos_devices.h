#pragma once
// MS-DOS device names. Linux has no such names, so a definition is only recorded: a test
// reads what a program defined; nothing else changes.

#include <string>
#include <vector>

#include "platform/win32/win32_types.h"

inline constexpr DWORD DDD_RAW_TARGET_PATH = 0x00000001;
inline constexpr DWORD DDD_REMOVE_DEFINITION = 0x00000002;
inline constexpr DWORD DDD_EXACT_MATCH_ON_REMOVE = 0x00000004;
inline constexpr DWORD DDD_NO_BROADCAST_SYSTEM = 0x00000008;

inline constexpr LONG ERROR_CALL_NOT_IMPLEMENTED = 120;

// Records the call. TRUE on the NT family; on Windows 95, 98 and ME, which have no such
// call, FALSE with ERROR_CALL_NOT_IMPLEMENTED (recorded all the same, so a test sees the
// attempt). FALSE with ERROR_INVALID_PARAMETER for a null or empty device name.
BOOL DefineDosDeviceA(DWORD flags, LPCSTR deviceName, LPCSTR targetPath);
inline BOOL DefineDosDevice(DWORD flags, LPCSTR deviceName, LPCSTR targetPath) {
    return DefineDosDeviceA(flags, deviceName, targetPath);
}

namespace skyglass::platform {

struct DosDeviceDefinition {
    DWORD flags;
    std::string deviceName;
    std::string targetPath;  // empty for a null target
    bool operator==(const DosDeviceDefinition&) const = default;
};

// The calls made since the last clear, oldest first. Thread-safe.
std::vector<DosDeviceDefinition> recordedDosDevices();
void clearRecordedDosDevices();

}  // namespace skyglass::platform
