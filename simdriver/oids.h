#pragma once
// The OIDs the simulated driver answers, their record sizes, and names for the request
// log and the command line.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace skyglass::simdriver::oid {

inline constexpr std::uint32_t kConfig = 0xFF000002;
inline constexpr std::uint32_t kStationState = 0xFF000003;
inline constexpr std::uint32_t kWep = 0xFF000009;
inline constexpr std::uint32_t kRadioType = 0xFF010001;
inline constexpr std::uint32_t kSurveyStart = 0xFF010004;
inline constexpr std::uint32_t kBssList = 0xFF010005;
inline constexpr std::uint32_t kSurveyState = 0xFF010006;
inline constexpr std::uint32_t kSurveyCancel = 0xFF010008;
inline constexpr std::uint32_t kVersion = 0xFF01000A;
inline constexpr std::uint32_t kStatistics = 0xFF01000C;
inline constexpr std::uint32_t kResetStatistics = 0xFF01000D;
inline constexpr std::uint32_t kRegDomain = 0xFF01000E;
inline constexpr std::uint32_t kSelectBss = 0xFF020007;
inline constexpr std::uint32_t kCurrentAddress = 0x01010102;
inline constexpr std::uint32_t kDfuStart = 0xFF02000E;
inline constexpr std::uint32_t kDfuDetectFlash = 0xFF11000F;
inline constexpr std::uint32_t kDfuEraseFlash = 0xFF120010;
inline constexpr std::uint32_t kDfuBlankCheck = 0xFF110011;
inline constexpr std::uint32_t kFwUpgrade = 0xFF020012;
inline constexpr std::uint32_t kDfuReset = 0xFF010013;
inline constexpr std::uint32_t kFwUpgradeStatus = 0xFF210014;

inline constexpr std::uint32_t kConfigSize = 55;
inline constexpr std::uint32_t kWepSize = 57;
inline constexpr std::uint32_t kBssEntrySize = 46;
inline constexpr std::uint32_t kMaxBssEntries = 12;
inline constexpr std::uint32_t kStatisticsSize = 48;
inline constexpr std::uint32_t kVersionSize = 13;
inline constexpr std::uint32_t kUpgradeStatusSize = 2;

// "config", "station-state", ... ; the hexadecimal number for an OID without a name.
std::string name(std::uint32_t oid);
// A name of the table above or a number ("0xFF000002", "4278190082").
std::optional<std::uint32_t> parse(std::string_view text);

}  // namespace skyglass::simdriver::oid
