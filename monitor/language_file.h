#pragma once
// Text lookup through a language file: every changeable text of the monitor and of the
// firmware utility passes through GetUiText (key, built-in default).
//
// A language file is a private-profile (INI) file. Its list section ("Languages") holds
// "Language-1", "Language-2", ... naming the languages in order; the list ends at the
// first missing or empty entry. Each language has a section of its own whose keys are the
// text keys, each value the text shown (at most 1999 characters; longer values are cut).
// Section and key names match without regard to case; keys are passed exactly as the
// callers spell them, trailing blanks included.
//
// Contract:
// - Load(file, listSection) stores both names, rebuilds the language list from the file
//   and makes its first entry the current language. True when the list is not empty.
//   A missing file or list section leaves the list and the current language empty.
// - SetLanguage(name) makes `name` the current language (null counts as empty).
// - GetLanguage() returns a copy of the current language.
// Texts are CStrings, so that callers pass them straight to SetWindowText and the like.
// - GetUiText(key, default) returns the text of `key` in the current language, or the
//   default when no file is attached or the file, section or key does not exist. A null
//   default counts as empty. Every call asks the profile functions again, so an edited
//   file shows at the next lookup. Nothing is reported as a failure.
// One object per process, used from the user-interface thread only.

#include <string>
#include <vector>

#include "platform/afx/cstring.h"
#include "platform/win32/win32_types.h"

class CLanguageFile {
  public:
    // No file attached: every lookup yields its default until Load runs.
    CLanguageFile();
    // Attaches `fileName` at once (the firmware utility's object does this before its
    // start-up code runs).
    CLanguageFile(LPCSTR fileName, LPCSTR listSection);
    virtual ~CLanguageFile();

    CLanguageFile(const CLanguageFile&) = delete;
    CLanguageFile& operator=(const CLanguageFile&) = delete;

    BOOL Load(LPCSTR fileName, LPCSTR listSection);
    void SetLanguage(LPCSTR name);
    CString GetLanguage() const;
    CString GetUiText(LPCSTR key, LPCSTR defaultText) const;

    // What was loaded, for the programs' diagnostics and the tests.
    const std::vector<std::string>& Languages() const { return m_languages; }
    const std::string& FileName() const { return m_fileName; }

  private:
    std::string m_fileName;
    std::string m_listSection;
    std::vector<std::string> m_languages;
    std::string m_currentLanguage;
};

// Both programs read at most this many characters of one profile value, terminator
// included: values are cut to 1999 characters.
inline constexpr DWORD kLanguageTextBufferSize = 2000;

// The list section both programs use.
inline constexpr const char* kLanguageListSection = "Languages";

// The monitor's language file: ".\res\Wlan.oem" if it opens for reading, else
// ".\res\Wlan.ini" if that does; an empty string when neither does (no file attached).
// Relative to the current folder.
std::string ChooseMonitorLanguageFile();

// The firmware utility's language file, attached whether or not it exists.
inline constexpr const char* kFirmwareLanguageFile = ".\\res\\dfu.oem";
