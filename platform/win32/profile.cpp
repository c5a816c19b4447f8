#include "platform/win32/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/win32/kernel_objects.h"
#include "platform/win32/paths.h"
#include "platform/win32/profile_document.h"
#include "platform/win32/profile_watch.h"
#include "platform/win32/state_root.h"

namespace fs = std::filesystem;

namespace skyglass::platform {

namespace {

// Larger files are not profile files; refusing them keeps a stray file from eating memory.
constexpr off_t kMaxProfileBytes = 64 * 1024 * 1024;

struct FileStamp {
    dev_t device;
    ino_t inode;
    off_t size;
    long long mtimeNs;
    bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const struct stat& st) {
    return FileStamp{st.st_dev, st.st_ino, st.st_size,
                     static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

struct CachedFile {
    FileStamp stamp;
    std::shared_ptr<const ProfileDocument> document;
};

class ProfileCache {
  public:
    // The parsed file at `path`, or null when there is no readable regular file.
    std::shared_ptr<const ProfileDocument> load(const fs::path& path) {
        struct stat st;
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            forget(path);
            return nullptr;
        }
        {
            std::lock_guard lk(m_mutex);
            auto it = m_files.find(path.native());
            if (it != m_files.end() && it->second.stamp == stampOf(st)) return it->second.document;
        }
        std::string text;
        FileStamp stamp{};
        if (!readFile(path, text, stamp)) {
            forget(path);
            return nullptr;
        }
        auto document = std::make_shared<const ProfileDocument>(ProfileDocument::parse(text));
        m_parses.fetch_add(1, std::memory_order_relaxed);
        store(path, stamp, document);
        return document;
    }

    void store(const fs::path& path, const FileStamp& stamp,
               std::shared_ptr<const ProfileDocument> document) {
        std::lock_guard lk(m_mutex);
        // The programs use a handful of files; a bound keeps a long run from growing.
        if (m_files.size() >= 64 && !m_files.count(path.native())) m_files.clear();
        m_files[path.native()] = CachedFile{stamp, std::move(document)};
    }

    void forget(const fs::path& path) {
        std::lock_guard lk(m_mutex);
        m_files.erase(path.native());
    }

    std::size_t parses() const { return m_parses.load(std::memory_order_relaxed); }

    // Serialises writers of this process, so that no write is lost between two of them.
    std::mutex& writeMutex() { return m_writeMutex; }

  private:
    static bool readFile(const fs::path& path, std::string& text, FileStamp& stamp) {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        struct stat st;
        bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxProfileBytes;
        if (ok) {
            // The stamp of what was opened, so that a change during the read is seen next time.
            stamp = stampOf(st);
            text.clear();
            char chunk[65536];
            for (;;) {
                ssize_t n = ::read(fd, chunk, sizeof chunk);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) ok = false;
                if (n <= 0) break;
                text.append(chunk, static_cast<std::size_t>(n));
                if (text.size() > static_cast<std::size_t>(kMaxProfileBytes)) {
                    ok = false;
                    break;
                }
            }
        }
        ::close(fd);
        return ok;
    }

    std::mutex m_mutex;
    std::mutex m_writeMutex;
    std::unordered_map<std::string, CachedFile> m_files;
    std::atomic<std::size_t> m_parses{0};
};

ProfileCache& cache() {
    static ProfileCache* instance = new ProfileCache();
    return *instance;
}

// The parsed file for `file`. The name as mapped is tried first, so that the common case
// costs the current folder and one stat; only a miss looks for the name in another case.
// A name asked before, with nothing changed along its path since, costs no more than reading
// the (empty) queue of file system events (profile_watch.h). Only names with a folder part
// are remembered: a bare name is in the Windows folder of the state root, which tests move.
std::shared_ptr<const ProfileDocument> loadProfile(LPCSTR file) {
    std::string_view name = file ? std::string_view(file) : std::string_view("WIN.INI");
    if (!hasFolderPart(name)) {
        fs::path mapped = StateRoot::instance().windowsDir() / name;
        if (auto document = cache().load(mapped)) return document;
        PathLookup found = lookupAbsolute(mapped);
        if (!found.exists || found.path == mapped) return nullptr;
        return cache().load(found.path);
    }
    const std::uint64_t folderGeneration = currentFolderGeneration();
    ProfileWatch& watch = ProfileWatch::instance();
    std::shared_ptr<const ProfileDocument> document;
    if (watch.find(name, folderGeneration, &document)) return document;

    // Every path the name may stand for is watched before the file is read; an event after
    // the first watch makes what is read here a one-off.
    fs::path path = mapPath(name);
    const std::uint64_t token = watch.watch(path);
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec))) {
        PathLookup found = lookupAbsolute(path);
        if (found.exists) {
            path = found.path;
            watch.watch(path);
        }
    }
    // A link's target lives elsewhere: its folders are watched too.
    fs::path target = fs::canonical(path, ec);
    if (!ec && target != path) watch.watch(target);
    document = cache().load(path);
    watch.remember(name, folderGeneration, token, document);
    return document;
}

fs::path profilePath(LPCSTR file) {
    std::string_view name = file ? std::string_view(file) : std::string_view("WIN.INI");
    if (!hasFolderPart(name)) return resolvePathIn(StateRoot::instance().windowsDir(), name);
    return resolvePath(name);
}

DWORD copyOut(std::string_view text, LPSTR buffer, DWORD size) {
    std::size_t n = std::min<std::size_t>(text.size(), size - 1);
    if (n > 0) std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<DWORD>(n);
}

// Names each terminated, then one more terminator; cut to fit as the platform does. A name
// is copied as a C string (to a stray NUL byte in it), and one that is then empty is left
// out: its terminator would end the list before the names after it.
DWORD copyList(const std::vector<std::string>& names, LPSTR buffer, DWORD size) {
    std::string list;
    for (const std::string& name : names) {
        const std::string_view cut(name.c_str());
        if (cut.empty()) continue;
        list.append(cut);
        list.push_back('\0');
    }
    if (list.size() + 1 <= size) {
        std::memcpy(buffer, list.data(), list.size());
        buffer[list.size()] = '\0';
        return static_cast<DWORD>(list.size());
    }
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, list.data(), size - 2);
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

bool hasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// Names and values the file could not give back as written are refused rather than
// written: a line break would start new entries or sections, '=' would split the key.
bool writable(LPCSTR section, LPCSTR key, LPCSTR value) {
    std::string_view s = section;
    if (hasLineBreak(s) || s.find(']') != std::string_view::npos) return false;
    if (key) {
        std::string_view k = trimBlanks(key);
        if (hasLineBreak(key) || k.find('=') != std::string_view::npos) return false;
        if (!k.empty() && (k.front() == '[' || k.front() == ';')) return false;
    }
    return !value || !hasLineBreak(value);
}

DWORD errorFromErrno(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EROFS:
            return ERROR_ACCESS_DENIED;
        default:
            return ERROR_WRITE_FAULT;
    }
}

bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Writes `text` to a temporary file beside `path` and renames it over `path`.
// `stamp` is the new file's, taken before the rename so that it is ours.
bool replaceFile(const fs::path& path, std::string_view text, FileStamp& stamp, DWORD& error) {
    std::string name = ".";
    name += path.filename().string();
    name += ".XXXXXX";
    std::string pattern = (path.parent_path() / name).string();
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        error = errorFromErrno(errno);
        return false;
    }
    struct stat old;
    mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    struct stat written;
    bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, text) && ::fsync(fd) == 0 &&
              ::fstat(fd, &written) == 0;
    int saved = errno;
    if (ok) stamp = stampOf(written);
    if (::close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok && ::rename(pattern.c_str(), path.c_str()) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        ::unlink(pattern.c_str());
        error = errorFromErrno(saved);
        if (error == ERROR_PATH_NOT_FOUND) error = ERROR_WRITE_FAULT;
        return false;
    }
    return true;
}

}  // namespace

std::string applicationProfileName(std::string_view programName) {
    return std::string(programName) + ".INI";
}

fs::path applicationProfilePath(std::string_view programName) {
    return StateRoot::instance().windowsDir() / applicationProfileName(programName);
}

fs::path profileFilePath(LPCSTR file) {
    return profilePath(file);
}

std::size_t profileParseCount() {
    return cache().parses();
}

}  // namespace skyglass::platform

using namespace skyglass::platform;

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                               DWORD size, LPCSTR file) {
    if (!buffer || size == 0) return 0;
    auto document = loadProfile(file);
    if (!section)
        return copyList(document ? document->sectionNames() : std::vector<std::string>{}, buffer,
                        size);
    if (!key)
        return copyList(document ? document->keyNames(section) : std::vector<std::string>{}, buffer,
                        size);
    if (document)
        if (const std::string* value = document->value(section, key))
            return copyOut(*value, buffer, size);
    std::string_view fallback = defaultValue ? std::string_view(defaultValue) : std::string_view();
    while (!fallback.empty() && fallback.back() == ' ') fallback.remove_suffix(1);
    return copyOut(fallback, buffer, size);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR file) {
    if (!section || !key) return static_cast<UINT>(defaultValue);
    auto document = loadProfile(file);
    const std::string* value = document ? document->value(section, key) : nullptr;
    if (!value || value->empty()) return static_cast<UINT>(defaultValue);
    std::string_view text = *value;
    bool negative = false;
    if (text.front() == '-' || text.front() == '+') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // 32-bit arithmetic that wraps, and a sign that negates: "-1" is 4294967295.
    UINT number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        number = number * 10u + static_cast<UINT>(c - '0');
    }
    return negative ? 0u - number : number;
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
    if (!section && !key && !value) return TRUE;
    if (!section || !writable(section, key, value)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    fs::path path = profilePath(file);
    std::error_code ec;
    if (fs::is_symlink(path, ec)) {
        // Replace the file the link names, not the link.
        fs::path target = fs::weakly_canonical(path, ec);
        if (!ec) path = target;
    }

    std::lock_guard lk(cache().writeMutex());
    auto document = cache().load(path);
    std::string text;
    if (!key) {
        if (!document) return TRUE;
        text = document->withoutSection(section);
    } else if (!value) {
        if (!document) return TRUE;
        text = document->withoutKey(section, key);
    } else {
        text = (document ? *document : ProfileDocument::parse("")).withValue(section, key, value);
    }
    if (document && text == document->text()) return TRUE;

    DWORD error = ERROR_SUCCESS;
    FileStamp stamp{};
    if (!replaceFile(path, text, stamp, error)) {
        SetLastError(error);
        return FALSE;
    }
    cache().store(path, stamp,
                  std::make_shared<const ProfileDocument>(ProfileDocument::parse(text)));
    return TRUE;
}
