/*
 * Builds JSON text by appending to one string, and turns raw bytes into JSON string literals.
 * Keys, values and opening brackets all pass through BeforeValue first, which decides from a stack
 * of flags, one character per open container, whether a comma is due. The caller must pair each
 * Begin with the matching End and put one value after each key.
 */
#include "monitor/json_writer.h"

#include <cstdio>

namespace {

void AppendByteEscape(std::string& out, unsigned char byte) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04x", byte);
    out += buffer;
}

// The length of the valid UTF-8 sequence at `i`, or 0 when the byte there starts none.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
    // Goes through unsigned char because a plain char may be negative, which would break the range
    // comparisons below.
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = at(i);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    // Must come before the following bytes are read; a sequence cut off by the end of the text
    // counts as invalid.
    if (i + length > s.size()) return 0;
    if (at(i + 1) < low || at(i + 1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k)
        if ((at(i + k) & 0xC0u) != 0x80u) return 0;
    return length;
}

}  // namespace

std::string JsonQuote(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + 2);
    out += '"';
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            if (c == '"') {
                out += "\\\"";
            } else if (c == '\\') {
                out += "\\\\";
            } else if (c < 0x20 || c == 0x7F) {
                AppendByteEscape(out, c);
            } else {
                out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        const std::size_t length = Utf8SequenceLength(bytes, i);
        if (length == 0) {
            AppendByteEscape(out, c);
            ++i;
        } else {
            out.append(bytes.substr(i, length));
            i += length;
        }
    }
    out += '"';
    return out;
}

CJsonWriter::CJsonWriter() = default;

void CJsonWriter::BeforeValue() {
    // The key has already placed any comma, so its value only clears the flag.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    // '1' marks a container that is still empty, '0' one that has a member. At the top level the
    // stack is empty and no comma is written.
    if (!m_first.empty()) {
        if (m_first.back() == '0') m_text += ',';
        m_first.back() = '0';
    }
}

CJsonWriter& CJsonWriter::Key(std::string_view key) {
    BeforeValue();
    m_text += JsonQuote(key);
    m_text += ':';
    m_afterKey = true;
    return *this;
}

CJsonWriter& CJsonWriter::String(std::string_view bytes) {
    BeforeValue();
    m_text += JsonQuote(bytes);
    return *this;
}

CJsonWriter& CJsonWriter::Int(long long value) {
    BeforeValue();
    m_text += std::to_string(value);
    return *this;
}

CJsonWriter& CJsonWriter::Bool(bool value) {
    BeforeValue();
    m_text += value ? "true" : "false";
    return *this;
}

CJsonWriter& CJsonWriter::Null() {
    BeforeValue();
    m_text += "null";
    return *this;
}

CJsonWriter& CJsonWriter::BeginObject() {
    BeforeValue();
    m_text += '{';
    m_first += '1';
    return *this;
}

CJsonWriter& CJsonWriter::EndObject() {
    m_text += '}';
    // This uncovers the parent's flag, which became '0' when this object began, so a following
    // sibling gets its comma.
    if (!m_first.empty()) m_first.pop_back();
    return *this;
}

CJsonWriter& CJsonWriter::BeginArray() {
    BeforeValue();
    m_text += '[';
    m_first += '1';
    return *this;
}

CJsonWriter& CJsonWriter::EndArray() {
    m_text += ']';
    if (!m_first.empty()) m_first.pop_back();
    return *this;
}
