/*
 * Splits INI text into line offsets plus a table of sections and entries that refer back to those
 * lines by index, answers lookups from the table, and edits by copying the original text around
 * the lines concerned. parse() fills a document; the lookups and edits are const, and an edit
 * returns new text that has to be parsed again before it can be queried. Most lookups go through
 * findSection(), which sees the first section of a name, while sectionNames() and withoutSection()
 * walk the full list. Both removals collect line ranges and leave the copying to withoutLines().
 */
#include "platform/win32/profile_document.h"

#include <algorithm>

namespace skyglass::platform {

namespace {

// Bytes from 0x80 up stay positive here; as a signed char they would be sign-extended over the
// upper bits of the hash. 'K' (75) becomes 'k' (107), while the bytes of a non-ASCII letter have
// to match exactly.
unsigned char fold(char c) {
    auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Takes off one pair at most. The size test keeps a lone quote character, which is both front and
// back, from counting as a pair and being lost.
std::string_view unquote(std::string_view value) {
    if (value.size() >= 2 && value.front() == value.back() &&
        (value.front() == '"' || value.front() == '\''))
        return value.substr(1, value.size() - 2);
    return value;
}

}  // namespace

// Has to fold exactly as NoCaseEqual does: names that compare equal but hash differently would be
// missed by the maps.
std::size_t NoCaseHash::operator()(std::string_view text) const noexcept {
    // FNV-1a over the folded bytes.
    std::size_t hash = 14695981039346656037ull;
    for (char c : text) {
        hash ^= fold(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

bool NoCaseEqual::operator()(std::string_view a, std::string_view b) const noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

ProfileDocument ProfileDocument::parse(std::string_view text) {
    ProfileDocument doc;
    // Copied first, because the views below point into the document's own text. Lines are stored
    // as offsets and names as strings, so the finished document does not depend on the caller's
    // buffer and can be moved.
    doc.m_text.assign(text);
    const std::string& t = doc.m_text;

    std::size_t pos = 0;
    while (pos < t.size()) {
        std::size_t brk = t.find_first_of("\r\n", pos);
        Line line;
        line.begin = pos;
        if (brk == std::string::npos) {
            // content == end marks a last line without an ending; withValue() tests for this
            // before it adds text after such a line.
            line.content = line.end = t.size();
        } else {
            line.content = brk;
            // For "a\r\nb" the break is at 1, so the first line gets content 1 and end 3. Stepping
            // by one there would make the '\n' an extra empty line.
            line.end =
                (t[brk] == '\r' && brk + 1 < t.size() && t[brk + 1] == '\n') ? brk + 2 : brk + 1;
        }
        doc.m_lines.push_back(line);
        pos = line.end;
    }

    for (std::size_t i = 0; i < doc.m_lines.size(); ++i) {
        const Line& line = doc.m_lines[i];
        std::string_view body =
            trimBlanks(std::string_view(t).substr(line.begin, line.content - line.begin));
        if (body.empty() || body.front() == ';') continue;
        if (body.front() == '[') {
            std::string_view name = body.substr(1);
            name = trimBlanks(name.substr(0, name.find(']')));
            Section section{std::string(name), i, {}, {}};
            // try_emplace leaves a name already present alone, so the map keeps the first section.
            // It runs before the push_back, while size() is still the index the new section will
            // get and its name has not been moved away.
            doc.m_firstSection.try_emplace(section.name, doc.m_sections.size());
            doc.m_sections.push_back(std::move(section));
            continue;
        }
        if (doc.m_sections.empty()) continue;
        Section& section = doc.m_sections.back();
        std::size_t eq = body.find('=');
        // Without '=' eq is npos and the whole line becomes the name. "a = b=c" splits at the
        // first '=' into a and b=c.
        std::string_view name = trimBlanks(body.substr(0, eq));
        std::string_view value = eq == std::string_view::npos
                                     ? std::string_view()
                                     : unquote(trimBlanks(body.substr(eq + 1)));
        section.firstEntry.try_emplace(std::string(name), section.entries.size());
        section.entries.push_back(
            Entry{std::string(name), std::string(value), i, eq != std::string_view::npos});
    }
    return doc;
}

const ProfileDocument::Section* ProfileDocument::findSection(std::string_view name) const {
    auto it = m_firstSection.find(trimBlanks(name));
    return it == m_firstSection.end() ? nullptr : &m_sections[it->second];
}

// Null means there is no such section or entry; an entry with nothing after '=' gives a pointer to
// an empty string. The pointer leads into this document and must not outlive it.
const std::string* ProfileDocument::value(std::string_view section, std::string_view key) const {
    const Section* s = findSection(section);
    if (!s) return nullptr;
    auto it = s->firstEntry.find(trimBlanks(key));
    return it == s->firstEntry.end() ? nullptr : &s->entries[it->second].value;
}

bool ProfileDocument::hasSection(std::string_view section) const {
    return findSection(section) != nullptr;
}

std::vector<std::string> ProfileDocument::sectionNames() const {
    std::vector<std::string> names;
    // parse() put each section's name into the map, so find() cannot miss and its result needs no
    // test. Comparing indexes drops later sections of the same name.
    for (std::size_t i = 0; i < m_sections.size(); ++i)
        if (m_firstSection.find(m_sections[i].name)->second == i)
            names.push_back(m_sections[i].name);
    return names;
}

std::vector<std::string> ProfileDocument::keyNames(std::string_view section) const {
    std::vector<std::string> names;
    const Section* s = findSection(section);
    if (!s) return names;
    for (std::size_t i = 0; i < s->entries.size(); ++i)
        if (s->entries[i].hasEquals && s->firstEntry.find(s->entries[i].name)->second == i)
            names.push_back(s->entries[i].name);
    return names;
}

std::string ProfileDocument::lineEnding() const {
    // Follow the file's own convention, taken from its first line ending.
    for (const Line& line : m_lines)
        if (line.end > line.content) return m_text.substr(line.content, line.end - line.content);
    return "\n";
}

std::string ProfileDocument::withValue(std::string_view section, std::string_view key,
                                       std::string_view value) const {
    section = trimBlanks(section);
    key = trimBlanks(key);
    const std::string eol = lineEnding();
    const Section* s = findSection(section);
    std::string out;
    if (s) {
        auto it = s->firstEntry.find(key);
        if (it != s->firstEntry.end()) {
            const Entry& entry = s->entries[it->second];
            const Line& line = m_lines[entry.line];
            // Replaces the text from begin to content, so the line keeps its own ending but loses
            // indentation and blanks around '='. The name keeps the file's spelling: setting SIZE
            // to 5 over "  Size = 3" writes "Size=5".
            out.append(m_text, 0, line.begin);
            out.append(entry.name).append("=").append(value);
            out.append(m_text, line.content, std::string::npos);
            return out;
        }
        std::size_t after = s->entries.empty() ? s->headerLine : s->entries.back().line;
        const Line& line = m_lines[after];
        out.append(m_text, 0, line.end);
        if (line.end == line.content) out.append(eol);  // last line had no ending
        out.append(key).append("=").append(value).append(eol);
        out.append(m_text, line.end, std::string::npos);
        return out;
    }
    out = m_text;
    if (!m_lines.empty()) {
        const Line& last = m_lines.back();
        if (last.end == last.content) out.append(eol);
        // Puts a blank line before the new section unless the last line is already blank. After
        // "[a]\nx=1" the append above ends the x=1 line and this one makes the empty line.
        if (!trimBlanks(std::string_view(m_text).substr(last.begin, last.content - last.begin))
                 .empty())
            out.append(eol);
    }
    out.append("[").append(section).append("]").append(eol);
    out.append(key).append("=").append(value).append(eol);
    return out;
}

std::string ProfileDocument::withoutLines(
    const std::vector<std::pair<std::size_t, std::size_t>>& ranges) const {
    std::string out;
    // Ranges must come in ascending order: begin - copied is unsigned and would wrap if a range
    // began before the previous one ended.
    std::size_t copied = 0;  // byte offset copied up to
    for (const auto& [from, to] : ranges) {
        std::size_t begin = m_lines[from].begin;
        out.append(m_text, copied, begin - copied);
        copied = to < m_lines.size() ? m_lines[to].begin : m_text.size();
    }
    out.append(m_text, copied, std::string::npos);
    return out;
}

std::string ProfileDocument::withoutKey(std::string_view section, std::string_view key) const {
    const Section* s = findSection(section);
    if (!s) return m_text;
    key = trimBlanks(key);
    NoCaseEqual equal;
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    // Looks at all entries instead of firstEntry, since dropping just the first would let a later
    // duplicate supply the value.
    for (const Entry& entry : s->entries)
        if (equal(entry.name, key)) ranges.emplace_back(entry.line, entry.line + 1);
    return ranges.empty() ? m_text : withoutLines(ranges);
}

std::string ProfileDocument::withoutSection(std::string_view section) const {
    section = trimBlanks(section);
    NoCaseEqual equal;
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    // A section ends with its last entry: blank lines and comments after it may well
    // belong to what follows, so they stay.
    for (const Section& s : m_sections) {
        if (!equal(s.name, section)) continue;
        std::size_t last = s.entries.empty() ? s.headerLine : s.entries.back().line;
        ranges.emplace_back(s.headerLine, last + 1);
    }
    return ranges.empty() ? m_text : withoutLines(ranges);
}

}  // namespace skyglass::platform
