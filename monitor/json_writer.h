#pragma once
// A small writer of one-line JSON objects, for the link log.
//
// Strings are taken as bytes. Valid UTF-8 (no overlong forms, no surrogates) is copied as
// it is, except '"', '\\' and the bytes 0x00-0x1F and 0x7F, which are escaped. Every byte
// that is not part of a valid UTF-8 sequence is written as \u00XX of that byte. So in a
// string this writer produced, \u00XX always stands for the single byte XX, and the
// original bytes can be recovered exactly (see docs/link-log.md).

#include <cstdint>
#include <string>
#include <string_view>

class CJsonWriter {
  public:
    CJsonWriter();

    CJsonWriter& Key(std::string_view key);
    CJsonWriter& String(std::string_view bytes);
    CJsonWriter& Int(long long value);
    CJsonWriter& Bool(bool value);
    CJsonWriter& Null();
    CJsonWriter& BeginObject();
    CJsonWriter& EndObject();
    CJsonWriter& BeginArray();
    CJsonWriter& EndArray();

    // The text so far (an object is complete once every Begin has its End).
    const std::string& Text() const { return m_text; }

  private:
    void BeforeValue();
    std::string m_text;
    // One entry per open container: true while it has no member yet.
    std::string m_first;
    bool m_afterKey = false;
};

// `bytes` as a JSON string literal, quotes included, by the rule above.
std::string JsonQuote(std::string_view bytes);
