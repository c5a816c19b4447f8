// The text lookup through a language file on disk, against any file and any names: the
// list of languages and every text come back as the file says, cut to the 1999
// characters the programs read, and a name the file does not have gives the default.
//
// Input: byte 0 and 1 are the lengths of a section name and a key name taken from the
// bytes after them; the rest is the file.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "tests/fuzz/fuzz_support.h"
#include "monitor/language_file.h"
#include "platform/win32/profile_document.h"

using skyglass::platform::ProfileDocument;

namespace {

using fuzz_support::check;

// One folder for the whole run; each input replaces the file (a new inode, so the
// profile cache never mistakes it for the previous one).
const std::filesystem::path& folder() { return fuzz_support::scratchFolder("res"); }

void writeFile(std::string_view text) {
    const auto target = folder() / "res" / "Wlan.ini";
    const auto temp = folder() / "res" / "next.tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    std::filesystem::rename(temp, target);
}

// What a lookup must give: the value cut to the 1999 characters the programs read, or the
// default without its trailing blanks.
std::string expected(const ProfileDocument& doc, const std::string& section, const std::string& key,
                     const char* fallback) {
    const std::string* value = doc.value(section, key);
    if (!value) {
        std::string_view d = fallback;
        while (!d.empty() && d.back() == ' ') d.remove_suffix(1);
        return std::string(d);
    }
    return value->substr(0, kLanguageTextBufferSize - 1);
}

// Texts go on as C strings (window texts, message boxes).
bool sameText(const CString& got, const std::string& want) {
    return std::string_view(got.GetString()) == std::string_view(want.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t sectionLength = std::min<std::size_t>(data[0] % 24, size - 2);
    const std::size_t keyLength = std::min<std::size_t>(data[1] % 24, size - 2 - sectionLength);
    const char* bytes = reinterpret_cast<const char*>(data) + 2;
    // Names as a caller passes them: C strings.
    const std::string section(std::string(bytes, sectionLength).c_str());
    const std::string key(std::string(bytes + sectionLength, keyLength).c_str());
    const std::string_view text(bytes, size - 2);

    (void)folder();
    writeFile(text);
    const auto doc = ProfileDocument::parse(text);

    CLanguageFile language(".\\RES\\wlan.INI", "Languages");
    // The list: "Language-1", "Language-2", ... up to the first missing or empty entry.
    std::size_t listed = 0;
    for (int n = 1;; ++n) {
        const std::string want = expected(doc, "Languages", "Language-" + std::to_string(n), "");
        if (want.empty()) break;
        check(listed < language.Languages().size() && language.Languages()[listed] == want);
        ++listed;
    }
    check(listed == language.Languages().size());

    // Any section as the language, any key, the input's own names included.
    for (const std::string& lang :
         {section, std::string("English"), std::string(language.GetLanguage().GetString())}) {
        language.SetLanguage(lang.c_str());
        for (const std::string& k : {key, std::string("DlgTitle"), section}) {
            check(sameText(language.GetUiText(k.c_str(), "fallback text  "),
                           expected(doc, lang, k, "fallback text  ")));
        }
    }
    return 0;
}
