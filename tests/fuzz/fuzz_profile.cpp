// The profile (INI) parser and its edits against any bytes: parsing never fails, keeps
// the text, and an edit changes what it says and nothing else.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "platform/win32/profile_document.h"

using skyglass::platform::ProfileDocument;
using skyglass::platform::trimBlanks;

namespace {

using fuzz_support::check;

// Names the writer accepts (the profile calls refuse the others).
bool writableSection(std::string_view s) {
    // A line break would split the section's header line and a ']' would end the name early, so
    // neither could be read back as written.
    return s.find_first_of("\r\n]") == std::string_view::npos;
}
// An '=' would end the key early. The first character is tested after trimming, so "  ;x" is
// refused as well: it would read back as a comment. An empty key is allowed.
bool writableKey(std::string_view k) {
    if (k.find_first_of("\r\n=") != std::string_view::npos) return false;
    k = trimBlanks(k);
    return k.empty() || (k.front() != '[' && k.front() != ';');
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

Pairs visiblePairs(const ProfileDocument& doc) {
    Pairs pairs;
    for (const auto& s : doc.sectionNames())
        for (const auto& k : doc.keyNames(s)) {
            pairs.emplace_back(s, k);
            // The cap of 24 pairs bounds the cost, as checkEdit lists the pairs again for each
            // edit and looks every one up in two documents.
            if (pairs.size() >= 24) return pairs;
        }
    return pairs;
}

void checkEdit(const ProfileDocument& before, const std::string& section, const std::string& key) {
    if (!writableSection(section) || !writableKey(key)) return;
    const std::string value = "fuzz value";
    // The edit yields new text, which is parsed afresh, so `before` remains available as the
    // reference for the untouched pairs.
    auto after = ProfileDocument::parse(before.withValue(section, key, value));
    const std::string* got = after.value(section, key);
    check(got && *got == value);
    skyglass::platform::NoCaseEqual same;
    for (const auto& [s, k] : visiblePairs(before)) {
        // The edited entry is skipped even when listed with other case or outer blanks, because
        // such a spelling names the same entry and its value was meant to change.
        if (same(trimBlanks(s), trimBlanks(section)) && same(trimBlanks(k), trimBlanks(key)))
            continue;
        const std::string* was = before.value(s, k);
        const std::string* now = after.value(s, k);
        check(was && now && *was == *now);
    }

    // Both removals start from `after`, where the key is known to exist. No second copy of the key
    // may surface once it is removed.
    auto removed = ProfileDocument::parse(after.withoutKey(section, key));
    check(removed.value(section, key) == nullptr);
    auto gone = ProfileDocument::parse(after.withoutSection(section));
    check(!gone.hasSection(section));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto doc = ProfileDocument::parse(text);
    check(doc.text() == text);
    check(ProfileDocument::parse(doc.text()).sectionNames() == doc.sectionNames());

    for (const auto& [s, k] : visiblePairs(doc)) check(doc.value(s, k) != nullptr);

    auto sections = doc.sectionNames();
    if (!sections.empty()) {
        // The first section may have no keys, in which case the edit adds one instead of replacing
        // a value.
        auto keys = doc.keyNames(sections.front());
        checkEdit(doc, sections.front(), keys.empty() ? "NewKey" : keys.front());
        checkEdit(doc, sections.back(), "Another Key");
    }
    checkEdit(doc, "Fuzz Section", "Key");
    // Names taken from the input itself.
    std::size_t cut = size / 3;
    // The cut is never past the end, so substr can't throw. With 30 bytes the section is bytes 0
    // to 9 and the key bytes 10 to 21.
    checkEdit(doc, std::string(text.substr(0, std::min<std::size_t>(cut, 12))),
              std::string(text.substr(cut, 12)));
    return 0;
}
