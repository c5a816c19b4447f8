/*
 * Looks up texts in an INI file through the profile functions. Load keeps the file name and reads
 * the list of languages; the current language then serves as the section name in GetUiText, so
 * SetLanguage redirects later lookups without reloading. ChooseMonitorLanguageFile only picks a
 * file and attaches nothing: its result has to be passed to Load.
 */
#include "monitor/language_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "platform/win32/paths.h"
#include "platform/win32/profile.h"

namespace {

// True when `winPath` names a regular file that this process can open for reading, as
// the original opened its candidates before attaching one.
bool opensForReading(const char* winPath) {
    const auto found = skyglass::platform::findPath(winPath);
    if (!found) return false;
    const int fd = ::open(found->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // Opening a directory read-only succeeds too, so the type is checked, on the open descriptor
    // rather than on the path.
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular;
}

}  // namespace

CLanguageFile::CLanguageFile() = default;

CLanguageFile::CLanguageFile(LPCSTR fileName, LPCSTR listSection) {
    Load(fileName, listSection);
}

CLanguageFile::~CLanguageFile() {
    m_languages.clear();
}

BOOL CLanguageFile::Load(LPCSTR fileName, LPCSTR listSection) {
    m_fileName = fileName ? fileName : "";
    m_listSection = listSection ? listSection : "";
    m_languages.clear();
    m_currentLanguage.clear();
    if (m_fileName.empty()) return FALSE;

    char buffer[kLanguageTextBufferSize];
    for (int n = 1;; ++n) {
        char key[32];
        std::snprintf(key, sizeof key, "Language-%d", n);
        const DWORD length = GetPrivateProfileStringA(m_listSection.c_str(), key, "", buffer,
                                                      kLanguageTextBufferSize, m_fileName.c_str());
        // The first gap ends the list: with entries 1, 2 and 4 only two languages are kept.
        if (length == 0) break;
        m_languages.emplace_back(buffer, std::min(length, kLanguageTextBufferSize - 1));
    }
    if (m_languages.empty()) return FALSE;
    m_currentLanguage = m_languages.front();
    return TRUE;
}

// The name is not checked against the loaded list; with one that has no section in the file,
// GetUiText returns the defaults.
void CLanguageFile::SetLanguage(LPCSTR name) {
    m_currentLanguage = name ? name : "";
}

CString CLanguageFile::GetLanguage() const {
    return CString(m_currentLanguage);
}

CString CLanguageFile::GetUiText(LPCSTR key, LPCSTR defaultText) const {
    const char* fallback = defaultText ? defaultText : "";
    // With no file attached there is nothing to ask; the profile functions would take a
    // bare name for a file in the Windows folder.
    if (m_fileName.empty() || !key) return CString(fallback);
    char buffer[kLanguageTextBufferSize];
    const DWORD length = GetPrivateProfileStringA(m_currentLanguage.c_str(), key, fallback, buffer,
                                                  kLanguageTextBufferSize, m_fileName.c_str());
    // The cap keeps the length inside the buffer: at most 1999 characters, with one byte left for
    // the terminator.
    return CString(buffer, static_cast<int>(std::min(length, kLanguageTextBufferSize - 1)));
}

std::string ChooseMonitorLanguageFile() {
    for (const char* candidate : {".\\res\\Wlan.oem", ".\\res\\Wlan.ini"})
        if (opensForReading(candidate)) return candidate;
    return {};
}
