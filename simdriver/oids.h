#pragma once
// The simulated driver's names for the driver interface (w32n/driver_interface.h, the one
// definition of the codes and sizes), and names for the request log and command line.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "w32n/driver_interface.h"

namespace skyglass::simdriver::oid {

inline constexpr std::uint32_t kConfig = OID_PRIV_CONFIG;
inline constexpr std::uint32_t kStationState = OID_PRIV_STATION_STATE;
inline constexpr std::uint32_t kWep = OID_PRIV_WEP;
inline constexpr std::uint32_t kRadioType = OID_PRIV_RADIO_TYPE;
inline constexpr std::uint32_t kSurveyStart = OID_PRIV_SURVEY_START;
inline constexpr std::uint32_t kBssList = OID_PRIV_BSS_LIST;
inline constexpr std::uint32_t kSurveyState = OID_PRIV_SURVEY_STATE;
inline constexpr std::uint32_t kSurveyCancel = OID_PRIV_SURVEY_CANCEL;
inline constexpr std::uint32_t kVersion = OID_PRIV_VERSION;
inline constexpr std::uint32_t kStatistics = OID_PRIV_STATISTICS;
inline constexpr std::uint32_t kResetStatistics = OID_PRIV_RESET_STATISTICS;
inline constexpr std::uint32_t kRegDomain = OID_PRIV_REG_DOMAIN;
inline constexpr std::uint32_t kSelectBss = OID_PRIV_SELECT_BSS;
inline constexpr std::uint32_t kCurrentAddress = OID_802_3_CURRENT_ADDRESS;
inline constexpr std::uint32_t kDfuStart = OID_PRIV_DFU_START;
inline constexpr std::uint32_t kDfuDetectFlash = OID_PRIV_DFU_DETECT_FLASH;
inline constexpr std::uint32_t kDfuEraseFlash = OID_PRIV_DFU_ERASE_FLASH;
inline constexpr std::uint32_t kDfuBlankCheck = OID_PRIV_DFU_BLANK_CHECK;
inline constexpr std::uint32_t kFwUpgrade = OID_PRIV_FW_UPGRADE;
inline constexpr std::uint32_t kDfuReset = OID_PRIV_DFU_RESET;
inline constexpr std::uint32_t kFwUpgradeStatus = OID_PRIV_FW_UPGRADE_STATUS;

inline constexpr std::uint32_t kConfigSize = kConfigRecordSize;
inline constexpr std::uint32_t kWepSize = kWepRecordSize;
inline constexpr std::uint32_t kBssEntrySize = ::kBssEntrySize;
inline constexpr std::uint32_t kMaxBssEntries = ::kMaxBssEntries;
inline constexpr std::uint32_t kStatisticsSize = kStatisticsRecordSize;
inline constexpr std::uint32_t kVersionSize = kVersionRecordSize;
inline constexpr std::uint32_t kUpgradeStatusSize = ::kUpgradeStatusSize;

// "config", "station-state", ... ; the hexadecimal number for an OID without a name.
std::string name(std::uint32_t oid);
// A name of the table above or a number ("0xFF000002", "4278190082").
std::optional<std::uint32_t> parse(std::string_view text);

}  // namespace skyglass::simdriver::oid
