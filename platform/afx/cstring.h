#pragma once
// The framework's string: a byte string in the programs' code page, with the operations
// the programs use. Indexes and lengths are in bytes.

#include <compare>
#include <cstdarg>
#include <string>
#include <string_view>

#include "platform/win32/win32_types.h"

class CString {
  public:
    CString() = default;
    CString(LPCSTR s) : m_s(s ? s : "") {}
    CString(LPCSTR s, int length)
        : m_s(s ? std::string(s, static_cast<size_t>(length)) : std::string()) {}
    CString(char ch, int repeat = 1) : m_s(static_cast<size_t>(repeat > 0 ? repeat : 0), ch) {}
    CString(const std::string& s) : m_s(s) {}
    CString(std::string&& s) : m_s(std::move(s)) {}
    CString(std::string_view s) : m_s(s) {}

    int GetLength() const { return static_cast<int>(m_s.size()); }
    bool IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }
    char GetAt(int i) const { return m_s.at(static_cast<size_t>(i)); }
    void SetAt(int i, char ch) { m_s.at(static_cast<size_t>(i)) = ch; }
    char operator[](int i) const { return GetAt(i); }
    operator LPCSTR() const { return m_s.c_str(); }
    LPCSTR GetString() const { return m_s.c_str(); }
    const std::string& str() const { return m_s; }

    CString& operator=(LPCSTR s) {
        m_s = s ? s : "";
        return *this;
    }
    CString& operator=(char ch) {
        m_s.assign(1, ch);
        return *this;
    }
    CString& operator=(const std::string& s) {
        m_s = s;
        return *this;
    }
    CString& operator+=(const CString& s) {
        m_s += s.m_s;
        return *this;
    }
    CString& operator+=(LPCSTR s) {
        if (s) m_s += s;
        return *this;
    }
    CString& operator+=(char ch) {
        m_s += ch;
        return *this;
    }
    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_s + b.m_s); }
    friend CString operator+(const CString& a, LPCSTR b) { return CString(a.m_s + (b ? b : "")); }
    friend CString operator+(LPCSTR a, const CString& b) { return CString((a ? a : "") + b.m_s); }
    friend CString operator+(const CString& a, char b) { return CString(a.m_s + b); }
    friend CString operator+(char a, const CString& b) { return CString(a + b.m_s); }
    friend bool operator==(const CString& a, const CString& b) { return a.m_s == b.m_s; }
    friend bool operator==(const CString& a, LPCSTR b) { return a.m_s == (b ? b : ""); }
    friend bool operator==(LPCSTR a, const CString& b) { return b == a; }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, LPCSTR b) { return !(a == b); }
    friend bool operator!=(LPCSTR a, const CString& b) { return !(b == a); }
    friend bool operator<(const CString& a, const CString& b) { return a.m_s < b.m_s; }

    // <0, 0, >0 as strcmp; CompareNoCase ignores ASCII case.
    int Compare(LPCSTR s) const;
    int CompareNoCase(LPCSTR s) const;

    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const;
    CString Right(int count) const;
    // Index of the first match at or after `start`, -1 if none.
    int Find(char ch, int start = 0) const;
    int Find(LPCSTR sub, int start = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(LPCSTR chars) const;
    CString& MakeUpper();
    CString& MakeLower();
    CString& TrimLeft();
    CString& TrimRight();
    CString& TrimLeft(LPCSTR chars);
    CString& TrimRight(LPCSTR chars);
    CString& Trim() {
        TrimRight();
        return TrimLeft();
    }
    int Replace(char from, char to);
    int Replace(LPCSTR from, LPCSTR to);
    int Remove(char ch);
    int Insert(int index, char ch);
    int Insert(int index, LPCSTR s);
    int Delete(int index, int count = 1);

    // printf-style formatting; replaces the contents.
    void Format(LPCSTR format, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(LPCSTR format, va_list args);
    void AppendFormat(LPCSTR format, ...) __attribute__((format(printf, 2, 3)));

    // The string resource `id` of the program (see resources.h); false and empty if none.
    BOOL LoadString(UINT id);

    // A writable buffer of at least `minLength` bytes plus terminator; ReleaseBuffer(-1)
    // takes the length up to the first NUL, ReleaseBuffer(n) keeps n bytes.
    LPSTR GetBuffer(int minLength = 0);
    LPSTR GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

  private:
    std::string m_s;
};
