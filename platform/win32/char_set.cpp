/*
 * Splits byte strings into UTF-8 characters, tolerating malformed input. charBytes measures the
 * character at an offset, counting a byte that starts no well-formed sequence as one character.
 * boundaryBefore uses it to find the start of the character covering an arbitrary offset, and the
 * stepping, counting, truncating and repairing functions build on these two. No state is kept
 * between calls.
 */
#include "platform/win32/char_set.h"

#include <algorithm>

namespace skyglass::platform::charset {
namespace {

bool continuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

}  // namespace

std::size_t sequenceLength(unsigned char lead) {
    // C0 and C1 could only begin overlong forms, and F5 upwards would pass U+10FFFF, so they get
    // 1, as stray continuation bytes do.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 1;
}

std::size_t charBytes(std::string_view text, std::size_t at) {
    if (at >= text.size()) return 0;
    auto lead = static_cast<unsigned char>(text[at]);
    std::size_t n = sequenceLength(lead);
    // A sequence cut off by the end of the text falls apart into single bytes: a final E2 82 is
    // two characters.
    if (n == 1 || at + n > text.size()) return 1;
    auto second = static_cast<unsigned char>(text[at + 1]);
    // The second byte's range rules out overlong forms, surrogates and values past U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
    if (second < low || second > high) return 1;
    for (std::size_t i = 2; i < n; ++i)
        if (!continuation(static_cast<unsigned char>(text[at + i]))) return 1;
    return n;
}

bool isBoundary(std::string_view text, std::size_t at) {
    if (at == 0 || at >= text.size()) return true;
    return boundaryBefore(text, at) == at;
}

std::size_t boundaryBefore(std::string_view text, std::size_t at) {
    at = std::min(at, text.size());
    if (at == text.size()) return at;
    // A character is at most 4 bytes: one that holds `at` starts at most 3 bytes before.
    std::size_t from = at >= 3 ? at - 3 : 0;
    // Walk from a position known to be a boundary: a byte that is not a continuation byte
    // starts a character (of one byte at least), so the walk is in step from there.
    while (from > 0 && continuation(static_cast<unsigned char>(text[from]))) --from;
    std::size_t start = from;
    // This ends because start never passes `at`, which is inside the text here, so charBytes gives
    // at least 1. For 61 E2 82 AC 62 with `at` 3, start goes from 0 to 1; the character there ends
    // at 4, so 1 is returned.
    while (true) {
        std::size_t next = start + charBytes(text, start);
        if (next > at) return start;
        start = next;
    }
}

std::size_t boundaryAfter(std::string_view text, std::size_t at) {
    std::size_t start = boundaryBefore(text, at);
    return start == std::min(at, text.size()) ? start : start + charBytes(text, start);
}

std::size_t previousChar(std::string_view text, std::size_t at) {
    at = std::min(at, text.size());
    if (at == 0) return 0;
    return boundaryBefore(text, at - 1);
}

std::size_t nextChar(std::string_view text, std::size_t at) {
    std::size_t start = boundaryBefore(text, at);
    // At the end of the text charBytes gives 0; the forced step of 1 is then clamped back to the
    // length.
    return std::min(text.size(), start + std::max<std::size_t>(1, charBytes(text, start)));
}

std::size_t charCount(std::string_view text) {
    return charsBefore(text, text.size());
}

std::size_t charsBefore(std::string_view text, std::size_t at) {
    at = std::min(at, text.size());
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = charBytes(text, i);
        if (i + n > at) break;
        i += n;
        ++count;
    }
    return count;
}

std::size_t byteOffset(std::string_view text, std::size_t index) {
    std::size_t i = 0;
    for (std::size_t c = 0; c < index && i < text.size(); ++c) i += charBytes(text, i);
    return i;
}

std::size_t fitBytes(std::string_view text, std::size_t maxBytes) {
    if (maxBytes >= text.size()) return text.size();
    return boundaryBefore(text, maxBytes);
}

std::string validUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = charBytes(text, i);
        auto b = static_cast<unsigned char>(text[i]);
        // Well-formed characters outside ASCII take at least two bytes, so a single high byte is
        // malformed. Its replacement takes three bytes, so offsets in the result can differ from
        // those in the text.
        if (n == 1 && b >= 0x80)
            out += "\xEF\xBF\xBD";
        else if (b == 0)
            out += ' ';  // GTK stops at a NUL
        else
            out.append(text.substr(i, n));
        i += n;
    }
    return out;
}

bool isValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = charBytes(text, i);
        if (n == 1 && static_cast<unsigned char>(text[i]) >= 0x80) return false;
        i += n;
    }
    return true;
}

}  // namespace skyglass::platform::charset
