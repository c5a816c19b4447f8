#pragma once
// A link log (docs/link-log.md) read into what the picture shows. Lines that are not a
// link-log object are skipped with a warning naming their line number.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace history {

struct Sample {
    std::int64_t unixMs = 0;
    bool adapter = false;    // an adapter answered the tick
    bool connected = false;  // station state 5
    std::string ssid;        // when the record was read
    std::optional<int> signal;
    std::optional<int> quality;
    std::optional<std::uint32_t> managementStatus;
};

struct SurveyNetwork {
    std::string ssid;
    std::string bssid;
    int channel = 0;
    int signal = 0;
};

struct Survey {
    std::int64_t unixMs = 0;
    std::vector<SurveyNetwork> networks;
};

struct LinkHistory {
    std::vector<Sample> samples;  // in file order
    std::vector<Survey> surveys;
    std::vector<std::string> warnings;  // "line 7: ..."
};

// "2027-01-02T14:05:09.250+01:00" (fraction and offset as the log writes them; "Z" too).
std::optional<std::int64_t> ParseIsoTime(std::string_view text);

LinkHistory ReadLinkHistory(std::string_view text);

}  // namespace history
