/*
 * Converts between registry export text and the registry store in both directions. An import
 * parses the whole text into a list of operations before it touches the store, then replays them
 * in file order inside one transaction; an export reads a key's tree and formats it. The parser
 * and the formatter work on plain data, and importRegText() and exportRegText() connect them to
 * the store. Order matters in the replay: a value operation is applied to the key opened by the
 * latest create operation, which the parser guarantees to be the right one.
 */
#include "platform/win32/reg_file.h"

#include <cstdio>
#include <cstring>

#include "platform/win32/registry.h"

namespace skyglass::platform::regfile {

namespace {

constexpr std::string_view kHeader5 = "Windows Registry Editor Version 5.00";
constexpr std::string_view kHeader4 = "REGEDIT4";
constexpr std::size_t kMaxKeyNameLength = 255;
constexpr std::size_t kMaxValueNameLength = 16383;
constexpr std::size_t kMaxDepth = 512;
constexpr std::size_t kHexLineWidth = 76;  // where export breaks a long hex list

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The prefix must be given in lower case, since just the letters of s are folded.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// 1 to 8 hex digits into `value`.
bool parseHex32(std::string_view s, DWORD* value) {
    // Eight digits fill a DWORD exactly, so the shift below cannot push a digit out. A longer run
    // is refused even if its extra digits are leading zeros.
    if (s.empty() || s.size() > 8) return false;
    DWORD v = 0;
    for (char c : s) {
        const int d = hexDigit(c);
        if (d < 0) return false;
        v = (v << 4) | static_cast<DWORD>(d);
    }
    *value = v;
    return true;
}

// Picks the shortest encoding for the code point: U+00E9 takes the second branch and becomes C3
// A9, U+20AC the third and becomes E2 82 AC. Surrogates are not checked here; decodeUtf16() has
// already combined or refused them.
void appendUtf8(std::string* out, std::uint32_t cp) {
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

// UTF-16LE (after its byte-order mark) into UTF-8. False on an odd length or a lone
// surrogate.
bool decodeUtf16(std::string_view bytes, std::string* out) {
    if (bytes.size() % 2 != 0) return false;
    out->clear();
    out->reserve(bytes.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        std::uint32_t unit =
            static_cast<unsigned char>(bytes[i]) |
            (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // A high surrogate needs two more bytes, at i + 2 and i + 3; text that ends before
            // them is refused.
            if (i + 3 >= bytes.size()) return false;
            const std::uint32_t low =
                static_cast<unsigned char>(bytes[i + 2]) |
                (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 3])) << 8);
            if (low < 0xDC00 || low > 0xDFFF) return false;
            // Each half carries ten bits. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600. The extra step of two then passes the low half, which would otherwise be
            // refused as a lone one on the next turn.
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return false;
        }
        appendUtf8(out, unit);
    }
    return true;
}

struct Line {
    int number;
    std::string_view text;  // without its line end
};

// Numbers start at 1 and count blank lines too, so they agree with what an editor shows. The lines
// are views into text, which has to outlive them. A final '\n' adds no empty line after it, and a
// '\r' that is not at the end of a line stays in its text.
std::vector<Line> splitLines(std::string_view text) {
    std::vector<Line> lines;
    int number = 1;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back({number++, line});
        at = end + 1;
    }
    return lines;
}

// A quoted string starting at s[*at] == '"'; *at moves past the closing quote.
bool parseQuoted(std::string_view s, std::size_t* at, std::string* out, std::string* why) {
    out->clear();
    std::size_t i = *at + 1;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            *at = i + 1;
            return true;
        }
        // Stepping over the escaped character keeps an escaped quote from ending the string:
        // "a\"b" yields a"b. A backslash as the last character leaves the loop and is reported as
        // a missing closing quote.
        if (c == '\\') {
            if (i + 1 >= s.size()) break;
            const char next = s[i + 1];
            if (next != '\\' && next != '"') {
                *why = std::string("unknown escape \\") + next + " in a quoted string";
                return false;
            }
            *out += next;
            ++i;
        } else {
            *out += c;
        }
    }
    *why = "a quoted string has no closing quote";
    return false;
}

// What may follow a value on its line: blanks, then nothing or a comment.
bool onlyCommentLeft(std::string_view rest) {
    rest = trim(rest);
    return rest.empty() || rest.front() == ';';
}

// "01,ff, 2" into bytes; a trailing comma is allowed.
bool parseByteList(std::string_view list, std::vector<BYTE>* out, std::string* why) {
    out->clear();
    list = trim(list);
    // An empty list is valid and stands for zero bytes, so "hex:" alone sets empty data.
    if (list.empty()) return true;
    // One comma at most comes off. "01," gives one byte, but "01,," and "," still leave an empty
    // token, which is refused below.
    if (list.back() == ',') list.remove_suffix(1);
    std::size_t at = 0;
    while (true) {
        std::size_t comma = list.find(',', at);
        std::string_view token =
            trim(list.substr(at, comma == std::string_view::npos ? list.npos : comma - at));
        // The checks run from left to right, so token[0] and token[1] are read only once the size
        // shows that they exist.
        if (token.empty() || token.size() > 2 || hexDigit(token[0]) < 0 ||
            (token.size() == 2 && hexDigit(token[1]) < 0)) {
            *why = "bad byte \"" + std::string(token) + "\" in a hex list";
            return false;
        }
        int v = hexDigit(token[0]);
        if (token.size() == 2) v = v * 16 + hexDigit(token[1]);
        out->push_back(static_cast<BYTE>(v));
        if (comma == std::string_view::npos) return true;
        at = comma + 1;
    }
}

// Input is split into lines before quotes are parsed and there is no escape for a line break, so
// formatRegText() uses this to refuse such names and to write such strings as hex.
bool containsLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != s.npos;
}

// Escapes the same two characters that parseQuoted() unescapes, so C:\a is written as "C:\\a" and
// reads back unchanged. The two must be changed together.
void appendQuoted(std::string* out, std::string_view s) {
    *out += '"';
    for (char c : s) {
        if (c == '\\' || c == '"') *out += '\\';
        *out += c;
    }
    *out += '"';
}

// lineStart is where the current output line begins, so the value name counts towards the width
// and a long one can force a break right after the first byte. The check comes after a comma: a
// line breaks at 77 to 79 characters when its name is short, and the backslash makes at most 80.
// The last byte gets neither comma nor break, so a list never ends in a continuation.
void appendHexList(std::string* out, std::size_t lineStart, const std::vector<BYTE>& bytes) {
    char digits[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
        *out += digits;
        if (i + 1 < bytes.size()) {
            *out += ',';
            if (out->size() - lineStart > kHexLineWidth) {
                *out += "\\\r\n  ";
                // Steps back over the two spaces of indentation, so that they count towards the
                // new line's width.
                lineStart = out->size() - 2;
            }
        }
    }
}

}  // namespace

std::string RegParseError::describe() const {
    std::string s = "line " + std::to_string(line) + ": " + message;
    if (!text.empty()) s += ": " + text;
    return s;
}

// Splits at backslashes, takes the first part as the root and the rest as key names. A bare root
// is valid and leaves names empty, which parseRegText() relies on to refuse deleting it. After a
// failure names may hold the parts accepted so far, so callers must not use it.
bool parseKeyPath(std::string_view path, std::string* root, std::vector<std::string>* names,
                  std::string* error) {
    names->clear();
    std::vector<std::string_view> parts;
    std::size_t at = 0;
    while (true) {
        const std::size_t cut = path.find('\\', at);
        parts.push_back(path.substr(at, cut == std::string_view::npos ? path.npos : cut - at));
        if (cut == std::string_view::npos) break;
        at = cut + 1;
    }
    HKEY rootKey = nullptr;
    std::string ignored;
    if (!registry::splitRootPath(std::string(parts[0]), &rootKey, &ignored)) {
        *error = "unknown root key \"" + std::string(parts[0]) + "\"";
        return false;
    }
    *root = registry::rootName(rootKey);
    for (std::size_t i = 1; i < parts.size(); ++i) {
        // A doubled or trailing backslash gives an empty part, so "HKEY_CURRENT_USER\A\" is
        // refused rather than read as A.
        if (parts[i].empty()) {
            *error = "empty key name in \"" + std::string(path) + "\"";
            return false;
        }
        if (parts[i].size() > kMaxKeyNameLength) {
            *error = "key name longer than 255 characters";
            return false;
        }
        names->emplace_back(parts[i]);
    }
    if (names->size() > kMaxDepth) {
        *error = "key path deeper than 512 levels";
        return false;
    }
    return true;
}

// Walks the lines once, remembering the key that the latest header named, and turns each header or
// value into one RegOp. Operations copy the root, names and data, so they do not depend on the
// input after the return. Any failure leaves ops empty, so a caller cannot act on half a file.
bool parseRegText(std::string_view input, std::vector<RegOp>* ops, RegParseError* error) {
    ops->clear();
    // Declared out here because input, and through it each line, may become a view into this
    // string for the rest of the function.
    std::string decoded;
    if (input.size() >= 2 && static_cast<unsigned char>(input[0]) == 0xFF &&
        static_cast<unsigned char>(input[1]) == 0xFE) {
        if (!decodeUtf16(input.substr(2), &decoded)) {
            *error = {1, "", "the file is not valid UTF-16 text"};
            return false;
        }
        input = decoded;
    } else if (input.substr(0, 3) == "\xEF\xBB\xBF") {
        input.remove_prefix(3);
    }

    const std::vector<Line> lines = splitLines(input);
    auto fail = [&](const Line& line, std::string message) {
        *error = {line.number, std::string(line.text), std::move(message)};
        ops->clear();
        return false;
    };

    std::size_t i = 0;
    while (i < lines.size() && trim(lines[i].text).empty()) ++i;
    if (i == lines.size()) {
        *error = {1, "", "the file is empty: no header line"};
        return false;
    }
    {
        std::string_view header = trim(lines[i].text);
        if (header != kHeader5 && header != kHeader4)
            return fail(lines[i],
                        "the first line is not \"Windows Registry Editor Version 5.00\" "
                        "or \"REGEDIT4\"");
        ++i;
    }

    // Tells whether a value line has a key to belong to. Deleted is kept apart from None so that
    // values after a deletion are refused with their own message until the next key header.
    enum class Section { None, Key, Deleted } section = Section::None;
    std::string root;
    std::vector<std::string> names;

    for (; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (line.text.find('\0') != std::string_view::npos)
            return fail(line, "the line holds a zero byte");
        std::string_view text = trim(line.text);
        if (text.empty() || text.front() == ';') continue;

        if (text.front() == '[') {
            if (text.back() != ']') return fail(line, "a key line does not end with ]");
            std::string_view path = text.substr(1, text.size() - 2);
            // The minus is taken off before the path is split; left on, it would become part of
            // the root name.
            const bool deleting = !path.empty() && path.front() == '-';
            if (deleting) path.remove_prefix(1);
            std::string why;
            if (!parseKeyPath(path, &root, &names, &why)) return fail(line, why);
            RegOp op;
            op.root = root;
            op.names = names;
            op.line = line.number;
            if (deleting) {
                if (names.empty()) return fail(line, "a root key cannot be deleted");
                op.kind = RegOpKind::DeleteKey;
                section = Section::Deleted;
            } else {
                op.kind = RegOpKind::CreateKey;
                section = Section::Key;
            }
            ops->push_back(std::move(op));
            continue;
        }

        if (text.front() != '"' && text.front() != '@')
            return fail(line, "not a key or value line");
        if (section == Section::None) return fail(line, "a value before the first key");
        if (section == Section::Deleted) return fail(line, "a value under a deleted key");

        RegOp op;
        op.root = root;
        op.names = names;
        op.line = line.number;
        // '@' leaves valueName empty, which is how the default value is named here;
        // formatRegText() turns an empty name back into '@'.
        std::size_t at = 0;
        std::string why;
        if (text.front() == '@') {
            at = 1;
        } else if (!parseQuoted(text, &at, &op.valueName, &why)) {
            return fail(line, why);
        }
        if (op.valueName.size() > kMaxValueNameLength)
            return fail(line, "value name longer than 16383 characters");
        while (at < text.size() && isBlank(text[at])) ++at;
        if (at >= text.size() || text[at] != '=') return fail(line, "no = after the value name");
        ++at;
        while (at < text.size() && isBlank(text[at])) ++at;
        std::string_view data = text.substr(at);

        if (data.empty()) return fail(line, "no data after =");
        if (data.front() == '-') {
            if (!onlyCommentLeft(data.substr(1))) return fail(line, "text after =-");
            op.kind = RegOpKind::DeleteValue;
        } else if (data.front() == '"') {
            std::string value;
            std::size_t end = 0;
            if (!parseQuoted(data, &end, &value, &why)) return fail(line, why);
            if (!onlyCommentLeft(data.substr(end))) return fail(line, "text after the string");
            op.kind = RegOpKind::SetValue;
            op.type = REG_SZ;
            // The bytes go in without a terminating zero, the same form a REG_SZ given as hex is
            // cut to below.
            op.data.assign(value.begin(), value.end());
        } else if (startsWithNoCase(data, "dword:")) {
            std::string_view digits = data.substr(6);
            const std::size_t comment = digits.find(';');
            if (comment != digits.npos) digits = digits.substr(0, comment);
            DWORD v = 0;
            if (!parseHex32(trim(digits), &v))
                return fail(line, "bad dword value (1 to 8 hex digits expected)");
            op.kind = RegOpKind::SetValue;
            op.type = REG_DWORD;
            // Lowest byte first whatever the host's byte order: dword:00000102 is stored as 02 01
            // 00 00. formatRegText() puts the bytes together in the same order.
            op.data = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16),
                       static_cast<BYTE>(v >> 24)};
        } else if (startsWithNoCase(data, "hex")) {
            std::string_view rest = data.substr(3);
            DWORD type = REG_BINARY;
            if (!rest.empty() && rest.front() == '(') {
                const std::size_t close = rest.find(')');
                // For "(7):" close is 2 and the digits are "7". Empty parentheses leave no digits,
                // which parseHex32() refuses.
                if (close == rest.npos || !parseHex32(rest.substr(1, close - 1), &type))
                    return fail(line, "bad type number in hex(...)");
                rest = rest.substr(close + 1);
            }
            if (rest.empty() || rest.front() != ':') return fail(line, "no : after hex");
            rest.remove_prefix(1);
            // Gather the continuation lines of the list.
            std::string list;
            std::string_view part = trim(rest);
            // "hex:01,02,\" followed by "  03" is joined to "01,02,03" before the bytes are
            // parsed. Moving i here makes the outer loop resume after the last line used, while
            // line still refers to the first one, so an error in the list is reported there.
            while (!part.empty() && part.back() == '\\') {
                part.remove_suffix(1);
                list += part;
                if (i + 1 >= lines.size())
                    return fail(line, "a hex list is continued past the end of the file");
                ++i;
                if (lines[i].text.find('\0') != std::string_view::npos)
                    return fail(lines[i], "the line holds a zero byte");
                part = trim(lines[i].text);
            }
            list += part;
            if (!parseByteList(list, &op.data, &why)) return fail(line, why);
            op.kind = RegOpKind::SetValue;
            op.type = type;
            if (type == REG_DWORD && op.data.size() != 4)
                return fail(line, "a hex(4) dword needs exactly 4 bytes");
            if (type == REG_SZ) {
                // Stored, as every string, up to its first zero.
                for (std::size_t k = 0; k < op.data.size(); ++k) {
                    if (op.data[k] == 0) {
                        op.data.resize(k);
                        break;
                    }
                }
            }
        } else {
            return fail(line, "unknown data (a string, dword:, hex: or - expected)");
        }
        ops->push_back(std::move(op));
    }
    return true;
}

// Builds the result in a local string and hands it over at the end, so *text is untouched on
// failure. A line break in a key or value name fails the whole export, since names, unlike data,
// have no hex form to fall back on.
bool formatRegText(const std::vector<RegTreeKey>& keys, std::string* text, std::string* error) {
    std::string out;
    out += kHeader5;
    out += "\r\n\r\n";
    for (const RegTreeKey& key : keys) {
        if (containsLineBreak(key.path)) {
            *error = "the key name \"" + key.path + "\" holds a line break";
            return false;
        }
        out += '[';
        out += key.path;
        out += "]\r\n";
        for (const RegStoredValue& value : key.values) {
            if (containsLineBreak(value.name)) {
                *error = "a value name in \"" + key.path + "\" holds a line break";
                return false;
            }
            const std::size_t lineStart = out.size();
            if (value.name.empty()) {
                out += '@';
            } else {
                appendQuoted(&out, value.name);
            }
            out += '=';
            const std::string_view asText(reinterpret_cast<const char*>(value.data.data()),
                                          value.data.size());
            // The quoted form is used just for strings that parseQuoted() can read back from a
            // single line. A string with a line break or a zero byte falls through to the hex
            // form, as does a REG_DWORD that does not hold exactly 4 bytes.
            if (value.type == REG_SZ && !containsLineBreak(asText) &&
                asText.find('\0') == asText.npos) {
                appendQuoted(&out, asText);
            } else if (value.type == REG_DWORD && value.data.size() == 4) {
                char digits[16];
                const DWORD v = static_cast<DWORD>(value.data[0]) |
                                (static_cast<DWORD>(value.data[1]) << 8) |
                                (static_cast<DWORD>(value.data[2]) << 16) |
                                (static_cast<DWORD>(value.data[3]) << 24);
                std::snprintf(digits, sizeof digits, "dword:%08x", v);
                out += digits;
            } else {
                // A copy, because a string gets a zero appended for the output and the caller's
                // tree is const. On import, parseRegText() cuts that zero off again.
                std::vector<BYTE> bytes = value.data;
                if (value.type == REG_BINARY) {
                    out += "hex:";
                } else {
                    char prefix[24];
                    std::snprintf(prefix, sizeof prefix, "hex(%x):", value.type);
                    out += prefix;
                    if (value.type == REG_SZ) bytes.push_back(0);  // as stored on the platform
                }
                appendHexList(&out, lineStart, bytes);
            }
            out += "\r\n";
        }
        out += "\r\n";
    }
    *text = std::move(out);
    return true;
}

// Returns ERROR_BADKEY for a path that cannot be parsed, the store's own code when opening or
// reading fails, and ERROR_INVALID_DATA when a name cannot be written as text. Each of these also
// fills *error.
LONG exportRegText(const std::string& keyPath, std::string* text, std::string* error) {
    std::string root;
    std::vector<std::string> names;
    if (!parseKeyPath(keyPath, &root, &names, error)) return ERROR_BADKEY;
    RegistryStore& store = RegistryStore::instance();
    RegKeyRef rootRef, key;
    RegistryStore::rootRef(root, &rootRef);
    if (LONG r = store.openKey(rootRef, names, &key); r != ERROR_SUCCESS) {
        *error = r == ERROR_FILE_NOT_FOUND
                     ? "the key " + keyPath + " does not exist"
                     : registry::errorText(r) + " (" + store.lastError() + ")";
        return r;
    }
    std::vector<RegTreeKey> keys;
    if (LONG r = store.readTree(key, &keys); r != ERROR_SUCCESS) {
        *error = registry::errorText(r) + " (" + store.lastError() + ")";
        return r;
    }
    if (!formatRegText(keys, text, error)) return ERROR_INVALID_DATA;
    return ERROR_SUCCESS;
}

// A syntax error anywhere returns ERROR_BAD_FORMAT before the transaction starts, so the store
// sees operations only from text that parsed to its end.
LONG importRegText(std::string_view text, std::string* error) {
    std::vector<RegOp> ops;
    RegParseError parseError;
    if (!parseRegText(text, &ops, &parseError)) {
        *error = parseError.describe();
        return ERROR_BAD_FORMAT;
    }
    RegistryStore& store = RegistryStore::instance();
    int failedLine = 0;
    const LONG result = store.transaction([&]() -> LONG {
        // Carries the open key from one operation to the next. The parser refuses values before
        // the first key and under a deleted one, so each value operation finds here the key
        // created by the header above it.
        RegKeyRef current;
        for (const RegOp& op : ops) {
            // Set before the operation runs, so that the message after the transaction can name
            // the line that stopped it.
            failedLine = op.line;
            RegKeyRef rootRef;
            RegistryStore::rootRef(op.root, &rootRef);
            LONG r = ERROR_SUCCESS;
            switch (op.kind) {
                case RegOpKind::CreateKey: {
                    bool created = false;
                    r = store.createKey(rootRef, op.names, &current, &created);
                    break;
                }
                case RegOpKind::DeleteKey: {
                    RegKeyRef doomed;
                    r = store.openKey(rootRef, op.names, &doomed);
                    if (r == ERROR_SUCCESS)
                        r = store.deleteKey(doomed, /*recursive=*/true);
                    else if (r == ERROR_FILE_NOT_FOUND)
                        r = ERROR_SUCCESS;  // already gone
                    break;
                }
                case RegOpKind::SetValue:
                    r = store.setValue(current, op.valueName, op.type, op.data.data(),
                                       op.data.size());
                    break;
                case RegOpKind::DeleteValue:
                    r = store.deleteValue(current, op.valueName);
                    if (r == ERROR_FILE_NOT_FOUND) r = ERROR_SUCCESS;  // already gone
                    break;
            }
            // A failing result ends the replay at once and becomes the transaction's result.
            // Deleting a key or value that does not exist has been turned into success by now, so
            // the same file can be imported twice.
            if (r != ERROR_SUCCESS) return r;
        }
        failedLine = 0;  // what fails from here is the commit, not a line
        return ERROR_SUCCESS;
    });
    if (result != ERROR_SUCCESS) {
        std::string why = store.lastError();
        // Falls back to the general text for the code when the store has no message of its own.
        if (why.empty()) why = registry::errorText(result);
        *error = failedLine ? "line " + std::to_string(failedLine) + ": " + why : why;
        *error += " (nothing was imported)";
    }
    return result;
}

}  // namespace skyglass::platform::regfile
