/*
 * Turns one JSON text into a JsonValue tree by recursive descent. ParseJson builds a Parser over
 * the caller's text and Whole drives it: Value looks at one character and hands over to the reader
 * for that kind, while Array and Object call Value again one level deeper. The readers share the
 * cursor m_i and leave it just past what they consumed. A false return travels straight up to
 * ParseJson, which drops the partial tree and hands out the message.
 */
#include "history/json_value.h"

#include <cmath>
#include <cstdlib>

namespace history {
namespace {

// The outermost value has depth 0, so a value inside 64 containers is still read and one inside 65
// fails. This bounds the recursion of Value, Array and Object, and with it the stack.
constexpr int kMaxDepth = 64;

class Parser {
  public:
    explicit Parser(std::string_view text) : m_s(text) {}

    // Anything left after the closing blanks is an error, so "1 2" fails at offset 2.
    bool Whole(JsonValue* out) {
        Blanks();
        if (!Value(out, 0)) return false;
        Blanks();
        if (m_i != m_s.size()) return Fail("text after the value");
        return true;
    }
    std::string error;

  private:
    bool Fail(const char* why) {
        if (error.empty()) error = std::string(why) + " at offset " + std::to_string(m_i);
        return false;
    }
    void Blanks() {
        while (m_i < m_s.size() &&
               (m_s[m_i] == ' ' || m_s[m_i] == '\t' || m_s[m_i] == '\n' || m_s[m_i] == '\r'))
            ++m_i;
    }
    // Compares only the word's own length, so "nullx" passes here and the left-over x is refused
    // by the caller. substr shortens at the end of the text, which makes a cut-off "nul" compare
    // unequal.
    bool Literal(std::string_view word) {
        if (m_s.substr(m_i, word.size()) != word) return Fail("unknown word");
        m_i += word.size();
        return true;
    }
    // Expects the cursor on the first character of the value, blanks already skipped, and a
    // freshly made out: 'f' sets no boolean, and strings, items and members are appended to what
    // is there.
    bool Value(JsonValue* out, int depth) {
        if (depth > kMaxDepth) return Fail("nested too deeply");
        if (m_i >= m_s.size()) return Fail("value missing");
        const char c = m_s[m_i];
        switch (c) {
            case 'n':
                out->type = JsonValue::Type::Null;
                return Literal("null");
            case 't':
                out->type = JsonValue::Type::Bool;
                out->boolean = true;
                return Literal("true");
            case 'f':
                out->type = JsonValue::Type::Bool;
                return Literal("false");
            case '"':
                out->type = JsonValue::Type::String;
                return Str(&out->text);
            case '[':
                return Array(out, depth);
            case '{':
                return Object(out, depth);
            default:
                return Num(out);
        }
    }
    // Walks the JSON number grammar first and converts afterwards, because strtod alone would also
    // take forms such as hex, "inf" or a leading '+'.
    bool Num(JsonValue* out) {
        const std::size_t start = m_i;
        if (m_i < m_s.size() && m_s[m_i] == '-') ++m_i;
        auto digits = [&] {
            const std::size_t from = m_i;
            while (m_i < m_s.size() && m_s[m_i] >= '0' && m_s[m_i] <= '9') ++m_i;
            return m_i - from;
        };
        // A leading zero stands alone: for "012" the number ends after the 0, and the caller then
        // refuses the "12".
        if (m_i < m_s.size() && m_s[m_i] == '0') {
            ++m_i;
        } else if (digits() == 0) {
            return Fail("not a value");
        }
        if (m_i < m_s.size() && m_s[m_i] == '.') {
            ++m_i;
            if (digits() == 0) return Fail("digits missing after '.'");
        }
        if (m_i < m_s.size() && (m_s[m_i] == 'e' || m_s[m_i] == 'E')) {
            ++m_i;
            if (m_i < m_s.size() && (m_s[m_i] == '+' || m_s[m_i] == '-')) ++m_i;
            if (digits() == 0) return Fail("digits missing in the exponent");
        }
        const std::string number(m_s.substr(start, m_i - start));
        out->type = JsonValue::Type::Number;
        out->number = std::strtod(number.c_str(), nullptr);
        // 1e999 has valid syntax but converts to infinity; refusing it here means that every
        // Number in a finished tree is finite.
        if (!std::isfinite(out->number)) return Fail("number out of range");
        return true;
    }
    bool Hex4(unsigned* value) {
        if (m_i + 4 > m_s.size()) return Fail("short \\u escape");
        unsigned v = 0;
        for (int k = 0; k < 4; ++k) {
            const char h = m_s[m_i++];
            v <<= 4;
            if (h >= '0' && h <= '9')
                v |= static_cast<unsigned>(h - '0');
            else if (h >= 'a' && h <= 'f')
                v |= static_cast<unsigned>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F')
                v |= static_cast<unsigned>(h - 'A' + 10);
            else
                return Fail("bad \\u escape");
        }
        *value = v;
        return true;
    }
    // Cuts the code point into groups of six bits from the low end; the lead byte carries the rest
    // and marks the length. 0x20AC becomes E2 82 AC.
    static void Utf8(std::string* out, unsigned cp) {
        if (cp < 0x80) {
            *out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            *out += static_cast<char>(0xC0 | (cp >> 6));
            *out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *out += static_cast<char>(0xE0 | (cp >> 12));
            *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            *out += static_cast<char>(0xF0 | (cp >> 18));
            *out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    // Appends the decoded string to out and leaves the cursor after the closing quote. Raw bytes
    // from 0x80 up are copied without a UTF-8 check.
    bool Str(std::string* out) {
        ++m_i;  // the quote
        while (m_i < m_s.size()) {
            const unsigned char c = static_cast<unsigned char>(m_s[m_i]);
            if (c == '"') {
                ++m_i;
                return true;
            }
            if (c < 0x20) return Fail("control character in a string");
            if (c != '\\') {
                *out += static_cast<char>(c);
                ++m_i;
                continue;
            }
            if (++m_i >= m_s.size()) break;
            const char e = m_s[m_i++];
            switch (e) {
                case '"':
                    *out += '"';
                    break;
                case '\\':
                    *out += '\\';
                    break;
                case '/':
                    *out += '/';
                    break;
                case 'b':
                    *out += '\b';
                    break;
                case 'f':
                    *out += '\f';
                    break;
                case 'n':
                    *out += '\n';
                    break;
                case 'r':
                    *out += '\r';
                    break;
                case 't':
                    *out += '\t';
                    break;
                case 'u': {
                    unsigned cp = 0;
                    if (!Hex4(&cp)) return false;
                    if (cp < 0x100) {
                        // The log's rule: \u00XX is the byte XX.
                        *out += static_cast<char>(cp);
                    } else if (cp >= 0xD800 && cp <= 0xDBFF) {
                        unsigned low = 0;
                        if (m_s.substr(m_i, 2) != "\\u") return Fail("lone surrogate");
                        m_i += 2;
                        if (!Hex4(&low)) return false;
                        if (low < 0xDC00 || low > 0xDFFF) return Fail("lone surrogate");
                        Utf8(out, 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00));
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        return Fail("lone surrogate");
                    } else {
                        Utf8(out, cp);
                    }
                    break;
                }
                default:
                    return Fail("unknown escape");
            }
        }
        return Fail("string not ended");
    }
    bool Array(JsonValue* out, int depth) {
        out->type = JsonValue::Type::Array;
        ++m_i;
        Blanks();
        if (m_i < m_s.size() && m_s[m_i] == ']') {
            ++m_i;
            return true;
        }
        for (;;) {
            Blanks();
            // The element is made in place and filled through a pointer. That pointer holds during
            // the recursion because deeper levels grow their own items, not this vector.
            out->items.emplace_back();
            if (!Value(&out->items.back(), depth + 1)) return false;
            Blanks();
            if (m_i >= m_s.size()) return Fail("array not ended");
            // A value must follow a comma: for "[1,]" Value meets the bracket and Num reports "not
            // a value".
            if (m_s[m_i] == ',') {
                ++m_i;
                continue;
            }
            if (m_s[m_i] == ']') {
                ++m_i;
                return true;
            }
            return Fail("',' or ']' expected");
        }
    }
    bool Object(JsonValue* out, int depth) {
        out->type = JsonValue::Type::Object;
        ++m_i;
        Blanks();
        if (m_i < m_s.size() && m_s[m_i] == '}') {
            ++m_i;
            return true;
        }
        for (;;) {
            Blanks();
            if (m_i >= m_s.size() || m_s[m_i] != '"') return Fail("member name expected");
            std::string key;
            if (!Str(&key)) return false;
            Blanks();
            if (m_i >= m_s.size() || m_s[m_i] != ':') return Fail("':' expected");
            ++m_i;
            Blanks();
            JsonValue value;
            if (!Value(&value, depth + 1)) return false;
            // Repeated names are all kept, in the order of the text; Find then answers with the
            // first.
            out->members.emplace_back(std::move(key), std::move(value));
            Blanks();
            if (m_i >= m_s.size()) return Fail("object not ended");
            if (m_s[m_i] == ',') {
                ++m_i;
                continue;
            }
            if (m_s[m_i] == '}') {
                ++m_i;
                return true;
            }
            return Fail("',' or '}' expected");
        }
    }

    // A view, not a copy: the caller's text must outlive the Parser. The tree holds its own
    // strings and does not depend on the text afterwards.
    std::string_view m_s;
    std::size_t m_i = 0;
};

}  // namespace

// Searches from the front, in time linear in the number of members. The pointer leads into this
// value's own vector and holds only while the value lives and members is not changed.
const JsonValue* JsonValue::Find(std::string_view key) const {
    if (type != Type::Object) return nullptr;
    for (const auto& [name, value] : members)
        if (name == key) return &value;
    return nullptr;
}

// A missing member, a JSON null and a member of another type all give nullopt; "5" in quotes is
// not converted.
std::optional<double> JsonValue::Number(std::string_view key) const {
    const JsonValue* v = Find(key);
    if (!v || v->type != Type::Number) return std::nullopt;
    return v->number;
}

std::optional<std::string> JsonValue::String(std::string_view key) const {
    const JsonValue* v = Find(key);
    if (!v || v->type != Type::String) return std::nullopt;
    return v->text;
}

std::optional<JsonValue> ParseJson(std::string_view text, std::string* error) {
    Parser parser(text);
    JsonValue value;
    if (!parser.Whole(&value)) {
        if (error) *error = parser.error;
        return std::nullopt;
    }
    return value;
}

}  // namespace history
