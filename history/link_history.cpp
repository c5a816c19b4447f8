/*
 * Turns the text of a link log into samples and surveys, one line at a time. ReadLinkHistory cuts
 * out a line, parses it as JSON, converts its time with ParseIsoTime and then branches on the
 * event; a line that fails one of these steps adds a warning and the loop goes on, so a bad line
 * costs only itself. ParseIsoTime checks the fixed layout through Digits and gets its day count
 * from DaysFromCivil.
 */
#include "history/link_history.h"

#include <cmath>

#include "history/json_value.h"

namespace history {
namespace {

// Days since 1970-01-01 in the Gregorian calendar. The year is counted from March, which puts the
// leap day last: January 1970 becomes month 10 of 1969, giving era 4, yoe 369, doy 306 and doe
// 135080, and 4 * 146097 + 135080 - 719468 = 0.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted first to round down: y = -1,
    // from January of year 0, lands in era -1.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

bool Digits(std::string_view s, std::size_t at, std::size_t n, int* out) {
    if (at + n > s.size()) return false;
    int v = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const char c = s[at + k];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    *out = v;
    return true;
}

std::optional<int> Percent(const JsonValue& config, std::string_view key) {
    const auto value = config.Number(key);
    // The range is tested before the cast because converting a double that does not fit an int is
    // undefined. Fractions are cut off: 72.9 gives 72.
    if (!value || *value < 0 || *value > 1000) return std::nullopt;
    return static_cast<int>(*value);
}

}  // namespace

std::optional<std::int64_t> ParseIsoTime(std::string_view s) {
    int year, month, day, hour, minute, second;
    if (!Digits(s, 0, 4, &year) || s.size() < 19 || s[4] != '-' || !Digits(s, 5, 2, &month) ||
        s[7] != '-' || !Digits(s, 8, 2, &day) || s[10] != 'T' || !Digits(s, 11, 2, &hour) ||
        s[13] != ':' || !Digits(s, 14, 2, &minute) || s[16] != ':' || !Digits(s, 17, 2, &second))
        return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    std::size_t i = 19;
    int millis = 0;
    if (i < s.size() && s[i] == '.') {
        ++i;
        int scale = 100;
        const std::size_t from = i;
        // Each digit is worth a tenth of the one before: ".25" gives 200 + 50. After three digits
        // scale is 0, so finer digits are read but add nothing.
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            millis += (s[i] - '0') * scale;
            scale /= 10;
            ++i;
        }
        if (i == from) return std::nullopt;
    }
    int offset = 0;
    if (i < s.size() && s[i] == 'Z') {
        ++i;
    } else if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        int oh, om;
        if (!Digits(s, i + 1, 2, &oh) || i + 3 >= s.size() || s[i + 3] != ':' ||
            !Digits(s, i + 4, 2, &om) || oh > 23 || om > 59)
            return std::nullopt;
        offset = (oh * 60 + om) * (s[i] == '-' ? -1 : 1);
        i += 6;
    } else {
        return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;
    const std::int64_t days =
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // The offset is subtracted because it tells how far local time is ahead of UTC: 14:05 at
    // +01:00 is 13:05 UTC. Second 60 runs over into the next minute.
    const std::int64_t seconds = days * 86400 + hour * 3600 + minute * 60 + second - offset * 60;
    return seconds * 1000 + millis;
}

LinkHistory ReadLinkHistory(std::string_view text) {
    LinkHistory history;
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Blank lines are counted but give no warning, so the numbers in later warnings still
        // match the file.
        if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
        const auto warn = [&](const std::string& why) {
            history.warnings.push_back("line " + std::to_string(lineNumber) + ": " + why);
        };
        std::string error;
        const auto value = ParseJson(line, &error);
        if (!value) {
            warn("not JSON (" + error + ")");
            continue;
        }
        if (value->type != JsonValue::Type::Object) {
            warn("not an object");
            continue;
        }
        const auto time = value->String("time");
        const auto when = time ? ParseIsoTime(*time) : std::nullopt;
        if (!when) {
            warn("no valid \"time\"");
            continue;
        }
        // A missing event is nullopt, equals neither text below and ends in the "unknown" warning.
        const auto event = value->String("event");
        if (event == "survey") {
            Survey survey;
            survey.unixMs = *when;
            const JsonValue* networks = value->Find("networks");
            // Without a networks array the survey is still kept, with an empty list.
            if (networks && networks->type == JsonValue::Type::Array) {
                for (const JsonValue& item : networks->items) {
                    if (item.type != JsonValue::Type::Object) continue;
                    SurveyNetwork network;
                    network.ssid = item.String("ssid").value_or("");
                    network.bssid = item.String("bssid").value_or("");
                    network.channel = static_cast<int>(item.Number("channel").value_or(0));
                    const double signal = item.Number("signal_percent").value_or(0);
                    network.signal = signal < 0 ? 0 : signal > 100 ? 100 : static_cast<int>(signal);
                    survey.networks.push_back(std::move(network));
                }
            }
            history.surveys.push_back(std::move(survey));
            continue;
        }
        if (event != "poll") {
            warn("unknown \"event\"");
            continue;
        }
        Sample sample;
        sample.unixMs = *when;
        const auto state = value->Number("state");
        // Any numeric state counts as an answer; a null or missing one leaves both flags false.
        sample.adapter = state.has_value();
        sample.connected = state && *state == 5;
        const JsonValue* config = value->Find("config");
        if (config && config->type == JsonValue::Type::Object) {
            sample.ssid = config->String("ssid").value_or("");
            sample.signal = Percent(*config, "signal_percent");
            sample.quality = Percent(*config, "link_quality_percent");
            const auto status = config->Number("management_status");
            if (status && *status >= 0 && *status <= 4294967295.0)
                sample.managementStatus = static_cast<std::uint32_t>(*status);
        }
        history.samples.push_back(std::move(sample));
    }
    return history;
}

}  // namespace history
