#include "platform/win32/paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/win32/kernel_objects.h"

namespace fs = std::filesystem;

namespace skyglass::platform {

namespace {

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

bool hasDrive(std::string_view s) {
    return s.size() >= 2 && s[1] == ':' &&
           ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'));
}

// Appends the names of `text` to `names`, dropping "." and applying ".." by name.
void appendNames(std::vector<std::string>& names, std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isSeparator(text[i])) ++i;
        std::size_t start = i;
        while (i < text.size() && !isSeparator(text[i])) ++i;
        std::string_view name = text.substr(start, i - start);
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            if (!names.empty()) names.pop_back();
            continue;
        }
        names.emplace_back(name);
    }
}

std::vector<std::string> namesOf(const fs::path& absolute) {
    std::vector<std::string> names;
    appendNames(names, absolute.native());
    return names;
}

fs::path currentFolder() {
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    return ec ? fs::path("/") : cwd;
}

// The absolute names `winPath` stands for, `base` standing in for the current folder.
std::vector<std::string> absoluteNames(const fs::path& base, std::string_view winPath) {
    std::string_view rest = winPath;
    if (hasDrive(rest)) rest.remove_prefix(2);
    std::vector<std::string> names;
    if (rest.empty() || !isSeparator(rest.front())) names = namesOf(base);
    appendNames(names, rest);
    return names;
}

fs::path join(const std::vector<std::string>& names, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        out += '/';
        out += names[i];
    }
    return out.empty() ? fs::path("/") : fs::path(out);
}

bool entryExists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The entry of `folder` equal to `name` but for ASCII case; the first in byte order
// when several are, so that the choice does not depend on the directory's order.
std::optional<std::string> findNoCase(const fs::path& folder, const std::string& name) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return std::nullopt;
    std::optional<std::string> best;
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view candidate = entry->d_name;
        if (candidate == "." || candidate == "..") continue;
        if (equalsNoCase(candidate, name) && (!best || candidate < *best)) best = candidate;
    }
    ::closedir(dir);
    return best;
}

long long modifiedNs(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return -1;
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

// Names found without regard to case, remembered so that a file opened again and again
// (a language file read dozens of times a poll) costs a few stats, not a folder scan.
// An entry holds while every folder that was scanned for it is unchanged (a folder's
// modification time moves whenever an entry is added, removed or renamed in it) and the
// entry found still exists; exact names are tried before it, so they still win.
class CaseMemo {
  public:
    struct Entry {
        std::string resolved;
        std::vector<std::pair<std::string, long long>> scanned;  // folder, its mtime
    };

    std::optional<std::string> find(const std::string& asked) {
        Entry entry;
        {
            std::lock_guard lk(m_mutex);
            auto it = m_entries.find(asked);
            if (it == m_entries.end()) return std::nullopt;
            entry = it->second;
        }
        for (const auto& [folder, mtime] : entry.scanned)
            if (modifiedNs(folder) != mtime) return std::nullopt;
        if (!entryExists(entry.resolved)) return std::nullopt;
        return entry.resolved;
    }

    void store(const std::string& asked, Entry entry) {
        std::lock_guard lk(m_mutex);
        if (m_entries.size() >= 256) m_entries.clear();
        m_entries[asked] = std::move(entry);
    }

  private:
    std::mutex m_mutex;
    std::unordered_map<std::string, Entry> m_entries;
};

CaseMemo& caseMemo() {
    static CaseMemo* memo = new CaseMemo();
    return *memo;
}

PathLookup resolveNames(const std::vector<std::string>& names) {
    PathLookup result;
    fs::path full = join(names, names.size());
    if (entryExists(full.native())) {
        result.path = std::move(full);
        result.exists = true;
        return result;
    }
    if (auto remembered = caseMemo().find(full.native())) {
        result.path = std::move(*remembered);
        result.exists = true;
        return result;
    }
    CaseMemo::Entry memo;
    std::string current;
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string exact = current + '/' + names[i];
        if (entryExists(exact)) {
            current = std::move(exact);
            continue;
        }
        fs::path folder = current.empty() ? fs::path("/") : fs::path(current);
        // The time before the scan, so that a change during it invalidates the result.
        memo.scanned.emplace_back(folder.native(), modifiedNs(folder.native()));
        auto match = findNoCase(folder, names[i]);
        if (!match) {
            // A missing last name is a missing file; a file where a folder should be, or
            // a missing name before the last, is a missing path.
            struct stat st;
            bool inFolder = ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
            result.folderMissing = i + 1 < names.size() || !inFolder;
            // Keep what matched; the rest stays as written.
            for (std::size_t j = i; j < names.size(); ++j) current += '/' + names[j];
            result.path = current;
            return result;
        }
        current += '/' + *match;
    }
    result.path = current.empty() ? fs::path("/") : fs::path(current);
    result.exists = true;
    memo.resolved = result.path.native();
    caseMemo().store(full.native(), std::move(memo));
    return result;
}

}  // namespace

LONG PathLookup::error() const {
    if (exists) return ERROR_SUCCESS;
    return folderMissing ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;
}

bool hasFolderPart(std::string_view name) {
    if (hasDrive(name)) return true;
    for (char c : name)
        if (isSeparator(c)) return true;
    return false;
}

fs::path mapPath(std::string_view winPath) {
    auto names = absoluteNames(currentFolder(), winPath);
    return join(names, names.size());
}

PathLookup lookupPath(std::string_view winPath) {
    return resolveNames(absoluteNames(currentFolder(), winPath));
}

PathLookup lookupAbsolute(const fs::path& absolute) {
    return resolveNames(namesOf(absolute));
}

PathLookup lookupPathIn(const fs::path& base, std::string_view relative) {
    return resolveNames(absoluteNames(base, relative));
}

std::optional<fs::path> findPath(std::string_view winPath) {
    PathLookup found = lookupPath(winPath);
    if (!found.exists) return std::nullopt;
    return std::move(found.path);
}

fs::path resolvePath(std::string_view winPath) {
    return lookupPath(winPath).path;
}

fs::path resolvePathIn(const fs::path& base, std::string_view relative) {
    return lookupPathIn(base, relative).path;
}

fs::path resolvePathForCreate(std::string_view winPath) {
    // A missing last name stays as written below the resolved folders.
    return resolveNames(absoluteNames(currentFolder(), winPath)).path;
}

}  // namespace skyglass::platform

namespace skyglass::platform {
namespace {
std::atomic<std::uint64_t> g_folderGeneration{1};
}  // namespace

std::uint64_t currentFolderGeneration() {
    return g_folderGeneration.load(std::memory_order_acquire);
}
}  // namespace skyglass::platform

using skyglass::platform::lookupPath;

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    if (ec) {
        SetLastError(ec.value() == EACCES ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND);
        return 0;
    }
    const std::string& text = cwd.native();
    if (!buffer || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}

BOOL SetCurrentDirectoryA(LPCSTR path) {
    if (!path || !*path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto found = lookupPath(path);
    if (!found.exists) {
        SetLastError(static_cast<DWORD>(found.error()));
        return FALSE;
    }
    // Moved before and after: a lookup racing the change remembers nothing under the new one.
    skyglass::platform::g_folderGeneration.fetch_add(1, std::memory_order_acq_rel);
    const int changed = ::chdir(found.path.c_str());
    skyglass::platform::g_folderGeneration.fetch_add(1, std::memory_order_acq_rel);
    if (changed != 0) {
        SetLastError(errno == ENOTDIR  ? ERROR_DIRECTORY
                     : errno == EACCES ? ERROR_ACCESS_DENIED
                                       : ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    return TRUE;
}
