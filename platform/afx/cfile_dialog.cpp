/*
 * Runs the open and save dialogs as a loop of ask, resolve and check around showFileDialog. An
 * OPENFILENAMEA is turned into a request, each answer is looked up on disk, and an unacceptable
 * one brings a message box and another round. Only an accepted path is written back to the
 * caller's buffers. CFileDialog owns such a structure together with the buffers it points into, so
 * its getters read the results straight from there. The error code is kept per thread and reset at
 * the start of each run.
 */
#include "platform/afx/cfile_dialog.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/afx/cwinapp.h"
#include "platform/afx/message_box.h"
#include "platform/win32/paths.h"
#include "platform/windowing/file_dialog_hook.h"

using namespace skyglass::platform;
namespace fs = std::filesystem;

namespace {

thread_local DWORD t_lastError = 0;

// "Text\0*.a\0Text 2\0*.b\0\0" as pairs.
std::vector<std::pair<std::string, std::string>> filterPairs(LPCSTR filter) {
    // With "Text\0*.a\0\0", the text is read at 0 and the pattern at 5; the next position, 9,
    // holds NUL and ends the walk. Null gives an empty list.
    std::vector<std::pair<std::string, std::string>> out;
    if (!filter) return out;
    const char* p = filter;
    while (*p) {
        std::string text = p;
        p += text.size() + 1;
        // A text without a pattern ends the list here; reading on would run past the terminator.
        if (!*p) break;
        std::string pattern = p;
        p += pattern.size() + 1;
        out.emplace_back(std::move(text), std::move(pattern));
    }
    return out;
}

std::string lastName(std::string_view path) {
    size_t cut = path.find_last_of("\\/");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// Looks at the last name only, so "v1.2/readme" has no extension. A leading or trailing dot counts
// as one.
bool hasExtension(std::string_view path) {
    return lastName(path).find('.') != std::string::npos;
}

PathLookup lookup(const OPENFILENAMEA* ofn, const std::string& name) {
    if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir)
        return lookupPathIn(mapPath(ofn->lpstrInitialDir), name);
    return lookupPath(name);
}

bool isFolder(const fs::path& path) {
    // The error code overload makes an unreadable path count as no folder instead of throwing.
    std::error_code ec;
    return fs::is_directory(path, ec);
}

void warn(const OPENFILENAMEA* ofn, const std::string& title, const std::string& text) {
    MessageBoxA(ofn->hwndOwner, text.c_str(), title.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

BOOL runFileDialog(OPENFILENAMEA* ofn, bool open) {
    t_lastError = 0;
    if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0) return FALSE;
    FileDialogRequest request;
    request.owner = ofn->hwndOwner;
    request.open = open;
    request.title = ofn->lpstrTitle ? ofn->lpstrTitle : (open ? "Open" : "Save As");
    request.filters = filterPairs(ofn->lpstrFilter);
    request.defaultExtension = ofn->lpstrDefExt ? ofn->lpstrDefExt : "";
    // The bounded length protects against a buffer with no NUL within nMaxFile.
    request.fileName = std::string(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile));
    request.initialFolder = ofn->lpstrInitialDir ? ofn->lpstrInitialDir : "";
    request.flags = ofn->Flags;
    // A missing file is refused only when opening, but a missing folder also when saving, if
    // either flag is set.
    bool mustExist = open && (ofn->Flags & OFN_FILEMUSTEXIST);
    bool pathMustExist = (ofn->Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) != 0;

    // The bound ends the run when a hook keeps giving the same unacceptable answer.
    for (int attempt = 0; attempt < kMaxFileDialogAnswers; ++attempt) {
        FileDialogAnswer answer = showFileDialog(request);
        if (answer.cancelled || answer.path.empty()) return FALSE;
        std::string chosen = answer.path;
        PathLookup found = lookup(ofn, chosen);
        if (!request.defaultExtension.empty() && !hasExtension(chosen)) {
            std::string withExtension = chosen + "." + request.defaultExtension;
            PathLookup other = lookup(ofn, withExtension);
            // For "notes" with default "txt": an existing "notes.txt" wins, a lone "notes" is
            // kept, and if neither exists the result is "notes.txt".
            if (other.exists || !found.exists) {
                chosen = withExtension;
                found = other;
            }
        }
        bool isFile = found.exists && !isFolder(found.path);
        if (!isFile) {
            // Tested first, so that a missing folder gets its own message and not the general one
            // about the file.
            if (found.folderMissing && pathMustExist) {
                warn(ofn, request.title,
                     chosen + "\nPath does not exist.\nPlease verify the correct path was given.");
                continue;
            }
            // At this point found.exists can only mean a folder, which is refused whatever the
            // flags, for saving too.
            if (mustExist || found.exists) {
                warn(ofn, request.title,
                     chosen + "\nFile not found.\nPlease verify the correct file name was given.");
                continue;
            }
        } else if (!open && (ofn->Flags & OFN_OVERWRITEPROMPT)) {
            int reply = MessageBoxA(
                ofn->hwndOwner, (chosen + " already exists.\nDo you want to replace it?").c_str(),
                request.title.c_str(), MB_YESNO | MB_ICONEXCLAMATION);
            if (reply != IDYES) continue;
        }

        std::string full = found.path.lexically_normal().string();
        // One byte goes to the NUL: a buffer of 1024 takes 1023 characters. On failure nothing has
        // been written to lpstrFile.
        if (full.size() + 1 > ofn->nMaxFile) {
            t_lastError = FNERR_BUFFERTOOSMALL;
            return FALSE;
        }
        std::memcpy(ofn->lpstrFile, full.c_str(), full.size() + 1);
        size_t slash = full.find_last_of('/');
        size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
        std::string name = full.substr(nameAt);
        size_t dot = name.find_last_of('.');
        // For "/data/maps/one.txt" the name starts at 11 and its dot is at 3 within it, so the
        // extension starts at 15.
        ofn->nFileOffset = static_cast<WORD>(nameAt);
        ofn->nFileExtension = dot == std::string::npos ? 0 : static_cast<WORD>(nameAt + dot + 1);
        if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
            // A title too long for its buffer is cut, not treated as a failure.
            size_t n = std::min<size_t>(name.size(), ofn->nMaxFileTitle - 1);
            std::memcpy(ofn->lpstrFileTitle, name.data(), n);
            ofn->lpstrFileTitle[n] = '\0';
        }
        if (!(ofn->Flags & OFN_NOCHANGEDIR)) {
            // This moves the current folder of the whole process, so later relative paths resolve
            // from the chosen file's folder.
            std::string folder = found.path.parent_path().string();
            if (!folder.empty()) SetCurrentDirectoryA(folder.c_str());
        }
        return TRUE;
    }
    return FALSE;
}

}  // namespace

BOOL GetOpenFileNameA(OPENFILENAMEA* ofn) {
    return runFileDialog(ofn, true);
}

BOOL GetSaveFileNameA(OPENFILENAMEA* ofn) {
    return runFileDialog(ofn, false);
}

DWORD CommDlgExtendedError() {
    return t_lastError;
}

// m_ofn points into this object's own strings and arrays, which is why the class cannot be copied.
// Changing m_strDefExt or m_strFilter later can leave those pointers stale.
CFileDialog::CFileDialog(BOOL openFileDialog, LPCSTR defaultExtension, LPCSTR fileName, DWORD flags,
                         LPCSTR filter, CWnd* parent)
    : m_bOpenFileDialog(openFileDialog) {
    m_pParentWnd = parent;
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.Flags = flags;
    if (defaultExtension) {
        m_strDefExt = defaultExtension;
        m_ofn.lpstrDefExt = m_strDefExt.c_str();
    }
    if (fileName) {
        // A longer initial name is cut to 1023 characters plus the NUL.
        size_t n = std::min(std::strlen(fileName), sizeof m_szFileName - 1);
        std::memcpy(m_szFileName, fileName, n);
        m_szFileName[n] = '\0';
    }
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = sizeof m_szFileName;
    m_ofn.lpstrFileTitle = m_szFileTitle;
    m_ofn.nMaxFileTitle = sizeof m_szFileTitle;
    if (filter) {
        // The framework's '|' form becomes the platform's NUL-separated one.
        m_strFilter = filter;
        for (char& c : m_strFilter)
            if (c == '|') c = '\0';
        // These two guarantee the closing empty text even when the filter lacks its final bars.
        // The pointer is taken only after them, as push_back may move the storage.
        m_strFilter.push_back('\0');
        m_strFilter.push_back('\0');
        m_ofn.lpstrFilter = m_strFilter.c_str();
        m_ofn.nFilterIndex = 1;
    }
}

INT_PTR CFileDialog::DoModal() {
    HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    if (!owner) {
        CWnd* main = AfxGetMainWnd();
        owner = main ? main->m_hWnd : nullptr;
    }
    m_ofn.hwndOwner = owner;
    // No template or nested CDialog loop is involved. Apart from the owner, fields of the public
    // m_ofn set by the caller before this call, such as the title, take effect.
    BOOL ok = m_bOpenFileDialog ? GetOpenFileNameA(&m_ofn) : GetSaveFileNameA(&m_ofn);
    return ok ? IDOK : IDCANCEL;
}

CString CFileDialog::GetPathName() const {
    return CString(m_ofn.lpstrFile);
}

CString CFileDialog::GetFileName() const {
    return CString(m_ofn.lpstrFileTitle ? m_ofn.lpstrFileTitle : "");
}

CString CFileDialog::GetFileExt() const {
    // Only the last dot splits the name: "a.tar.gz" has extension "gz" here and title "a.tar" in
    // GetFileTitle.
    std::string name = GetFileName().str();
    size_t dot = name.find_last_of('.');
    return CString(dot == std::string::npos ? std::string() : name.substr(dot + 1));
}

CString CFileDialog::GetFileTitle() const {
    std::string name = GetFileName().str();
    size_t dot = name.find_last_of('.');
    return CString(dot == std::string::npos ? name : name.substr(0, dot));
}
