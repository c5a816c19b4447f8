/*
 * Translates between driver codes and readable names through one constant table, searched from the
 * top in both directions. Codes outside the table are written as hexadecimal numbers, which
 * parse() reads back.
 */
#include "simdriver/oids.h"

#include <cstdio>
#include <cstdlib>

namespace skyglass::simdriver::oid {

namespace {
struct Named {
    std::uint32_t oid;
    const char* name;
};
constexpr Named kNames[] = {
    {kConfig, "config"},
    {kStationState, "station-state"},
    {kWep, "wep"},
    {kRadioType, "radio-type"},
    {kSurveyStart, "survey-start"},
    {kBssList, "bss-list"},
    {kSurveyState, "survey-state"},
    {kSurveyCancel, "survey-cancel"},
    {kVersion, "version"},
    {kStatistics, "statistics"},
    {kResetStatistics, "reset-statistics"},
    {kRegDomain, "reg-domain"},
    {kSelectBss, "select-bss"},
    {kCurrentAddress, "current-address"},
    {kDfuStart, "dfu-start"},
    {kDfuDetectFlash, "dfu-detect-flash"},
    {kDfuEraseFlash, "dfu-erase-flash"},
    {kDfuBlankCheck, "dfu-blank-check"},
    {kFwUpgrade, "fw-upgrade"},
    {kDfuReset, "dfu-reset"},
    {kFwUpgradeStatus, "fw-upgrade-status"},
};
}  // namespace

std::string name(std::uint32_t oid) {
    for (const auto& n : kNames)
        if (n.oid == oid) return n.name;
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08X", oid);
    return text;
}

std::optional<std::uint32_t> parse(std::string_view text) {
    for (const auto& n : kNames)
        if (text == n.name) return n.oid;
    // Twelve characters leave room for the largest code, which takes ten either as 4294967295 or
    // as 0xFFFFFFFF.
    if (text.empty() || text.size() > 12) return std::nullopt;
    std::string s(text);
    char* end = nullptr;
    unsigned long long v = std::strtoull(s.c_str(), &end, 0);
    // Base 0 reads "0x10" as 16 and "010" as octal 8. The sign test is needed because strtoull
    // itself accepts a leading plus or minus.
    if (!end || *end != '\0' || v > 0xFFFFFFFFull || s[0] == '-' || s[0] == '+')
        return std::nullopt;
    return static_cast<std::uint32_t>(v);
}

}  // namespace skyglass::simdriver::oid
