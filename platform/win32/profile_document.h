#pragma once
// One private-profile (INI) file, parsed once and looked up many times.
//
// Syntax, as the original platform read it:
// - Lines end at "\n", "\r\n" or a lone "\r" (files from every platform read alike).
// - A line whose first non-blank character is '[' starts a section; its name runs to the
//   first ']' (or the line's end), blanks around it trimmed; text after ']' is ignored.
// - A line whose first non-blank character is ';' is a comment; so is an empty line.
// - Any other line in a section is an entry: the name is the text before the first '=',
//   the value the text after it, both with blanks around them trimmed; a value enclosed in
//   a matching pair of double or single quotes loses them. A line without '=' is an entry
//   with an empty value. Lines before the first section belong to none and are ignored.
// - Section and entry names match without regard to ASCII case. The first section of a
//   name is the one read and written (later sections of the same name are kept in the file
//   but never seen), and in it the first entry of a name wins.
// Parsing never fails: any byte sequence is a document. The edits return the new file text
// with every other line, comment, line ending and the order kept.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace skyglass::platform {

// Hash and equality on names without regard to ASCII case; transparent, so a string_view
// finds a std::string key without a copy.
struct NoCaseHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept;
};
struct NoCaseEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept;
};
template <typename T>
using NoCaseMap = std::unordered_map<std::string, T, NoCaseHash, NoCaseEqual>;

// Blanks trimmed as names and values are: space, tab, CR, VT, FF.
std::string_view trimBlanks(std::string_view text);

class ProfileDocument {
  public:
    static ProfileDocument parse(std::string_view text);

    // The value of `key` in `section` (names trimmed and matched as above), or null.
    const std::string* value(std::string_view section, std::string_view key) const;
    bool hasSection(std::string_view section) const;
    // Names in file order, each name once (as first written). A key list leaves out
    // lines without '=', as the platform's does.
    std::vector<std::string> sectionNames() const;
    std::vector<std::string> keyNames(std::string_view section) const;

    // The file text after an edit. withValue replaces the first entry of the key in the
    // first section of the name, else adds an entry after the section's last entry, else
    // adds the section at the end. withoutKey drops every entry of the key in that
    // section; withoutSection drops every section of the name, from its header to its last entry.
    // Names are written trimmed; the value as given. Edits that change nothing return text().
    std::string withValue(std::string_view section, std::string_view key,
                          std::string_view value) const;
    std::string withoutKey(std::string_view section, std::string_view key) const;
    std::string withoutSection(std::string_view section) const;

    // The text parsed, unchanged.
    const std::string& text() const { return m_text; }

  private:
    struct Line {
        std::size_t begin;    // offset of the line's first byte
        std::size_t content;  // end of its text, before the line ending
        std::size_t end;      // after its line ending
    };
    struct Entry {
        std::string name;
        std::string value;
        std::size_t line;
        bool hasEquals;  // a line without '=' is found by name but not listed
    };
    struct Section {
        std::string name;
        std::size_t headerLine;
        std::vector<Entry> entries;
        NoCaseMap<std::size_t> firstEntry;  // name -> index in entries
    };

    const Section* findSection(std::string_view name) const;
    std::string lineEnding() const;
    // Text of lines [from, to) removed for every range given (sorted, disjoint).
    std::string withoutLines(const std::vector<std::pair<std::size_t, std::size_t>>& ranges) const;

    std::string m_text;
    std::vector<Line> m_lines;
    std::vector<Section> m_sections;
    NoCaseMap<std::size_t> m_firstSection;  // name -> index in m_sections
};

}  // namespace skyglass::platform
