#pragma once
// Results of W32N_MakeNdisRequest and of a Transport's request: 0 is success, anything
// else a failure. The numbers are the platform's error codes, so a caller that prints
// one finds it in the usual tables.

#include <cstdint>

namespace skyglass::w32n {

inline constexpr std::uint32_t kOk = 0;
inline constexpr std::uint32_t kInvalidHandle = 6;          // handle unknown or closed
inline constexpr std::uint32_t kGeneralFailure = 31;        // driver refused (injected or state)
inline constexpr std::uint32_t kNotSupported = 50;          // OID unknown or wrong direction
inline constexpr std::uint32_t kInvalidParameter = 87;      // bad record contents, bad block
inline constexpr std::uint32_t kBufferTooShort = 122;       // see bytesNeeded
inline constexpr std::uint32_t kBusy = 170;                 // step out of order
inline constexpr std::uint32_t kDeviceNotConnected = 1167;  // adapter unplugged
inline constexpr std::uint32_t kConnectionLost = 1236;      // service connection dropped
inline constexpr std::uint32_t kNoDriver = 1062;            // no service, no in-process driver

}  // namespace skyglass::w32n
