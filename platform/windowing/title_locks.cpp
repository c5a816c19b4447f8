#include "platform/windowing/title_locks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/win32/state_root.h"
#include "platform/win32/text.h"

namespace fs = std::filesystem;

namespace skyglass::platform {
namespace {

struct Held {
    int fd = -1;
    fs::path file;
};

std::mutex g_mutex;
std::map<HWND, Held>& held() {
    static auto* map = new std::map<HWND, Held>();
    return *map;
}

// FNV-1a of the lower-cased title: the folder name of the title's locks.
std::string folderName(const std::string& title) {
    std::uint64_t h = 1469598103934665603ull;
    for (char c : lowerCase(title)) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

fs::path titlesDir() {
    return StateRoot::instance().runtimeDir() / "titles";
}

void release(Held& h) {
    if (h.fd < 0) return;
    std::error_code ec;
    // The name goes while the lock is still held; closing first would leave an unlocked file that
    // a search takes for a leftover.
    fs::remove(h.file, ec);
    ::close(h.fd);  // drops the flock
    h.fd = -1;
}

}  // namespace

void setTitleLock(HWND hwnd, const std::string& title) {
    std::lock_guard lk(g_mutex);
    auto it = held().find(hwnd);
    if (it != held().end()) {
        release(it->second);
        held().erase(it);
    }
    if (title.empty()) return;
    std::error_code ec;
    fs::path dir = titlesDir() / folderName(title);
    fs::create_directories(dir, ec);
    fs::path file = dir / (std::to_string(::getpid()) + "-" +
                           std::to_string(reinterpret_cast<std::uintptr_t>(hwnd)));
    int fd = -1;
    for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
        // O_CLOEXEC matters because a flock lasts while any copy of the descriptor is open: a
        // program started from here would otherwise keep the title held.
        fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return;  // no runtime folder: the title stays local
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return;
        }
        // A search may have removed the file as stale between open and flock: then the
        // lock is on a file nobody can see, so make it again.
        struct stat mine {
        }, there{};
        if (::fstat(fd, &mine) != 0 || ::stat(file.c_str(), &there) != 0 ||
            mine.st_ino != there.st_ino) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0) return;
    ssize_t written = ::write(fd, title.data(), title.size());
    (void)written;
    held()[hwnd] = Held{fd, file};
}

void dropTitleLock(HWND hwnd) {
    setTitleLock(hwnd, std::string());
}

bool titleHeldElsewhere(const std::string& title) {
    std::error_code ec;
    fs::path dir = titlesDir() / folderName(title);
    std::string ownPrefix = std::to_string(::getpid()) + "-";
    std::string want = lowerCase(title);
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.rfind(ownPrefix, 0) == 0) continue;  // our own windows are searched directly
        int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        bool live = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
        if (!live) {
            // Nobody holds it: its process ended. Remove it while we hold it.
            std::error_code rm;
            fs::remove(it->path(), rm);
            ::close(fd);
            continue;
        }
        bool same = lowerCase(readWholeFile(fd)) == want;
        ::close(fd);
        if (same) return true;
    }
    return false;
}

void dropAllTitleLocks() {
    std::lock_guard lk(g_mutex);
    for (auto& [hwnd, h] : held()) release(h);
    held().clear();
}

}  // namespace skyglass::platform
