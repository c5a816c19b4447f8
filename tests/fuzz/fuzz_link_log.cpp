// The link-log reader of skyglass-history: any bytes read into samples and warnings,
// never a crash; each warning names a line that exists; a JSON string the log's writer
// makes of any bytes reads back as those bytes.

#include <cstdint>
#include <string>
#include <string_view>

#include "history/json_value.h"
#include "history/link_history.h"
#include "monitor/json_writer.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const history::LinkHistory h = history::ReadLinkHistory(text);
    std::size_t lines = 1;
    for (char c : text) lines += c == '\n';
    for (const std::string& warning : h.warnings) {
        fuzz_support::check(warning.rfind("line ", 0) == 0);
        fuzz_support::check(std::stoul(warning.substr(5)) <= lines);
    }
    for (const auto& s : h.samples) {
        if (s.signal) fuzz_support::check(*s.signal >= 0 && *s.signal <= 1000);
        if (s.quality) fuzz_support::check(*s.quality >= 0 && *s.quality <= 1000);
    }
    const auto back = history::ParseJson(JsonQuote(text));
    fuzz_support::check(back && back->type == history::JsonValue::Type::String &&
                        back->text == text);
    return 0;
}
