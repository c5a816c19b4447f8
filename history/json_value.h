#pragma once
// A small JSON reader for link-log lines: one value per call, strict (RFC 8259), with a
// depth limit, so any input ends in a value or an error and never in a crash. Strings are
// kept as bytes: \u00XX escapes below 0x100 that the link log writes for raw bytes come
// back as those bytes (docs/link-log.md); other escapes become UTF-8.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace history {

struct JsonValue {
    enum class Type { Null, Bool, Number, String, Array, Object };
    Type type = Type::Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<JsonValue> items;
    std::vector<std::pair<std::string, JsonValue>> members;

    // The member `key` of an object, or null.
    const JsonValue* Find(std::string_view key) const;
    bool IsNull() const { return type == Type::Null; }
    // The member as a number / string, when it is one.
    std::optional<double> Number(std::string_view key) const;
    std::optional<std::string> String(std::string_view key) const;
};

// Parses one whole value (blanks around it allowed); nullopt with `error` set otherwise.
std::optional<JsonValue> ParseJson(std::string_view text, std::string* error = nullptr);

}  // namespace history
