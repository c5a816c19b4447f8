/*
 * Turns raw date and device-id texts into the strings the About page shows. Both date formatters
 * cut their text at fixed positions and pad the pieces through ZeroPadded, so a piece that is
 * short or empty shows zeros instead of failing. The functions keep no state between calls.
 */
#include "monitor/about_formats.h"

#include <array>
#include <cctype>

std::string ZeroPadded(std::string_view text, std::size_t width) {
    std::string out;
    // The test comes before the subtraction because sizes are unsigned: for a longer text the
    // difference would wrap to a huge count.
    if (text.size() < width) out.assign(width - text.size(), '0');
    out.append(text);
    return out;
}

const char* MonthName(int month) {
    static constexpr std::array<const char*, 12> kMonths = {
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (month < 1 || month > 12) return "";
    return kMonths[static_cast<std::size_t>(month - 1)];
}

namespace {

// The number at the start of a short text, as atoi reads it (blanks and a sign first,
// then digits); 0 when there is none.
int LeadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

std::string_view Part(std::string_view text, std::size_t start, std::size_t count) {
    // substr throws when start lies past the end. Returning an empty part instead lets a bare
    // "May" come out as "May.00, 0May".
    if (start >= text.size()) return {};
    return text.substr(start, count);
}

std::string_view LastFour(std::string_view text) {
    return text.size() <= 4 ? text : text.substr(text.size() - 4);
}

}  // namespace

std::optional<std::string> FormatDriverDate(std::string_view date) {
    constexpr std::size_t kDateChars = 8;
    if (date.size() < kDateChars) return std::nullopt;
    // Cutting to eight first makes LastFour pick characters 4 to 7, the year, even when more text
    // follows.
    date = date.substr(0, kDateChars);
    const char* month = MonthName(LeadingNumber(date.substr(0, 2)));
    return ZeroPadded(month, 3) + ". " + ZeroPadded(date.substr(2, 2), 2) + ", " +
           ZeroPadded(LastFour(date), 4);
}

std::string FormatBuildDate(std::string_view text) {
    return ZeroPadded(Part(text, 0, 3), 3) + "." + ZeroPadded(Part(text, 3, 4), 2) + ", " +
           ZeroPadded(LastFour(text), 4);
}

std::optional<std::string> HardwareRevision(std::string_view id) {
    const std::string_view ending = id.size() >= 4 ? id.substr(id.size() - 4) : std::string_view{};
    if (ending == "4100") return std::string("Rev. A");
    if (ending == "4102") return std::string("Rev. B");
    return std::nullopt;
}
