/*
 * Implements string editing, searching and formatting on the std::string member m_s. Positions and
 * lengths count bytes, so a multibyte character takes up several. Null text arguments are treated
 * as empty text or make the call do nothing, and the extraction and insertion methods clamp their
 * indexes into range. Searches return -1 for no match. GetBuffer hands out the string's own
 * storage for direct writing, and ReleaseBuffer then sets the length again.
 */
#include "platform/afx/cstring.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/afx/resources.h"

namespace {
int lowerOf(char c) {
    // The cast matters because tolower is undefined for negative values, which a plain char above
    // 127 can have.
    return std::tolower(static_cast<unsigned char>(c));
}
}  // namespace

int CString::Compare(LPCSTR s) const {
    return std::strcmp(m_s.c_str(), s ? s : "");
}

int CString::CompareNoCase(LPCSTR s) const {
    const char* a = m_s.c_str();
    const char* b = s ? s : "";
    for (;; ++a, ++b) {
        int d = lowerOf(*a) - lowerOf(*b);
        // With d equal to 0, a zero in a means b has ended too, so the loop cannot run past either
        // string. "abc" against "ABD" stops at the third character with -1.
        if (d != 0 || !*a) return d;
    }
}

CString CString::Mid(int first) const {
    // A negative first counts as 0, so Mid(-3) on five characters asks for 5 and not 8.
    return Mid(first, GetLength() - std::max(0, first));
}

CString CString::Mid(int first, int count) const {
    first = std::clamp(first, 0, GetLength());
    // first is clamped before this line because the room left depends on it. Mid(3, 10) on "abcde"
    // cuts count to 2 and gives "de".
    count = std::clamp(count, 0, GetLength() - first);
    return CString(m_s.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Left(int count) const {
    return Mid(0, count);
}

CString CString::Right(int count) const {
    // Clamping first keeps the start index from going negative when count exceeds the length.
    count = std::clamp(count, 0, GetLength());
    return Mid(GetLength() - count, count);
}

int CString::Find(char ch, int start) const {
    // A start equal to the length is allowed and simply finds nothing.
    if (start < 0 || start > GetLength()) return -1;
    auto pos = m_s.find(ch, static_cast<size_t>(start));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::Find(LPCSTR sub, int start) const {
    if (!sub || start < 0 || start > GetLength()) return -1;
    auto pos = m_s.find(sub, static_cast<size_t>(start));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::ReverseFind(char ch) const {
    auto pos = m_s.rfind(ch);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::FindOneOf(LPCSTR chars) const {
    if (!chars) return -1;
    auto pos = m_s.find_first_of(chars);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

CString& CString::MakeUpper() {
    for (char& c : m_s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return *this;
}

CString& CString::MakeLower() {
    for (char& c : m_s) c = static_cast<char>(lowerOf(c));
    return *this;
}

CString& CString::TrimLeft() {
    size_t i = 0;
    while (i < m_s.size() && std::isspace(static_cast<unsigned char>(m_s[i]))) ++i;
    m_s.erase(0, i);
    return *this;
}

CString& CString::TrimRight() {
    while (!m_s.empty() && std::isspace(static_cast<unsigned char>(m_s.back()))) m_s.pop_back();
    return *this;
}

CString& CString::TrimLeft(LPCSTR chars) {
    if (!chars) return *this;
    auto pos = m_s.find_first_not_of(chars);
    // npos means every character is in the set, so the whole string goes.
    m_s.erase(0, pos == std::string::npos ? m_s.size() : pos);
    return *this;
}

CString& CString::TrimRight(LPCSTR chars) {
    if (!chars) return *this;
    auto pos = m_s.find_last_not_of(chars);
    // Erases from just after the last character to keep, or from 0 when there is none.
    m_s.erase(pos == std::string::npos ? 0 : pos + 1);
    return *this;
}

int CString::Replace(char from, char to) {
    int n = 0;
    for (char& c : m_s)
        if (c == from) {
            c = to;
            ++n;
        }
    return n;
}

int CString::Replace(LPCSTR from, LPCSTR to) {
    // An empty search text matches at every position, so the loop below would not end.
    if (!from || !*from) return 0;
    std::string f = from, t = to ? to : "";
    int n = 0;
    // Stepping over the inserted text keeps it from being searched again. Replacing "a" with "aa"
    // in "aba" gives "aabaa" and returns 2.
    for (size_t pos = 0; (pos = m_s.find(f, pos)) != std::string::npos; pos += t.size()) {
        m_s.replace(pos, f.size(), t);
        ++n;
    }
    return n;
}

int CString::Remove(char ch) {
    auto before = m_s.size();
    std::erase(m_s, ch);
    return static_cast<int>(before - m_s.size());
}

int CString::Insert(int index, char ch) {
    index = std::clamp(index, 0, GetLength());
    m_s.insert(m_s.begin() + index, ch);
    return GetLength();
}

int CString::Insert(int index, LPCSTR s) {
    index = std::clamp(index, 0, GetLength());
    m_s.insert(static_cast<size_t>(index), s ? s : "");
    return GetLength();
}

int CString::Delete(int index, int count) {
    // Out-of-range arguments leave the string unchanged; a count past the end is cut by erase
    // itself.
    if (index >= 0 && index < GetLength() && count > 0)
        m_s.erase(static_cast<size_t>(index), static_cast<size_t>(count));
    return GetLength();
}

void CString::FormatV(LPCSTR format, va_list args) {
    if (!format) {
        m_s.clear();
        return;
    }
    va_list copy;
    // The measuring pass uses up its argument list, so it works on a copy and leaves args for the
    // real pass.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0) {
        m_s.clear();
        return;
    }
    // Writing to a separate buffer leaves m_s intact until the text is complete, so an argument
    // may point into this same string. The extra byte holds the terminating zero.
    std::vector<char> buffer(static_cast<size_t>(n) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    m_s.assign(buffer.data(), static_cast<size_t>(n));
}

void CString::Format(LPCSTR format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::AppendFormat(LPCSTR format, ...) {
    CString more;
    va_list args;
    va_start(args, format);
    // Formatting into a temporary keeps the existing text, which FormatV would otherwise replace.
    more.FormatV(format, args);
    va_end(args);
    m_s += more.m_s;
}

BOOL CString::LoadString(UINT id) {
    auto text = skyglass::platform::ResourceTable::instance().string(id);
    // An unknown id empties the string and returns FALSE; the old text is not kept.
    m_s = text ? *text : std::string();
    return text ? TRUE : FALSE;
}

LPSTR CString::GetBuffer(int minLength) {
    // Only grows, filling the new part with zeros. The pointer is good until the string is next
    // changed; call ReleaseBuffer after writing so the length matches the text.
    if (minLength > GetLength()) m_s.resize(static_cast<size_t>(minLength));
    return m_s.data();
}

LPSTR CString::GetBufferSetLength(int length) {
    m_s.resize(static_cast<size_t>(std::max(0, length)));
    return m_s.data();
}

void CString::ReleaseBuffer(int newLength) {
    if (newLength < 0) {
        // A negative length means "up to the first zero": after GetBuffer(260) and writing "abc"
        // with its terminator, the length becomes 3.
        m_s.resize(std::strlen(m_s.c_str()));
    } else {
        m_s.resize(static_cast<size_t>(newLength));
    }
}
