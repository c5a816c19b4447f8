#include "platform/win32/profile_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/win32/text.h"

namespace fs = std::filesystem;

namespace skyglass::platform {

namespace {

constexpr std::uint32_t kFolderEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                        IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF |
                                        IN_MOVE_SELF;
// The programs use a handful of names; past this many, start afresh (drops every watch).
constexpr std::size_t kMaxNames = 64;

}  // namespace

ProfileWatch& ProfileWatch::instance() {
    static ProfileWatch* watch = new ProfileWatch();
    return *watch;
}

ProfileWatch::ProfileWatch() : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

void ProfileWatch::forgetAllLocked() {
    ++m_generation;
    m_names.clear();
}

void ProfileWatch::drainLocked() {
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // EAGAIN: nothing queued
        bool changed = false;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & IN_IGNORED) m_relevant.erase(event->wd);
            if (event->mask & (IN_Q_OVERFLOW | IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF) ||
                event->len == 0) {
                changed = true;  // the folder itself, or events were lost
                continue;
            }
            auto it = m_relevant.find(event->wd);
            if (it != m_relevant.end() && it->second.count(lowerCase(event->name))) changed = true;
        }
        if (changed) forgetAllLocked();
    }
}

bool ProfileWatch::find(std::string_view name, std::uint64_t folderGeneration,
                        std::shared_ptr<const ProfileDocument>* document) {
    std::lock_guard lk(m_mutex);
    if (m_fd < 0) return false;
    drainLocked();
    auto it = m_names.find(name);
    if (it == m_names.end() || it->second.folderGeneration != folderGeneration ||
        it->second.token != m_generation)
        return false;
    *document = it->second.document;
    return true;
}

std::uint64_t ProfileWatch::watch(const fs::path& path) {
    std::lock_guard lk(m_mutex);
    if (m_fd < 0) return 0;
    // Every folder from the root down to the file's own, each told which name below it
    // matters; a folder that does not exist ends the walk (its parent watches for it).
    std::string folder = "/";
    std::vector<std::string> names;
    for (const auto& part : path.relative_path()) names.push_back(part.string());
    for (std::size_t i = 0; i < names.size(); ++i) {
        int wd = ::inotify_add_watch(m_fd, folder.c_str(), kFolderEvents | IN_MASK_ADD);
        if (wd < 0) break;
        m_relevant[wd].insert(lowerCase(names[i]));
        if (folder.back() != '/') folder += '/';
        folder += names[i];
    }
    // Events for what was just watched are read now, so that the token reflects them.
    drainLocked();
    return m_generation;
}

void ProfileWatch::remember(std::string_view name, std::uint64_t folderGeneration,
                            std::uint64_t token, std::shared_ptr<const ProfileDocument> document) {
    std::lock_guard lk(m_mutex);
    if (m_fd < 0) return;
    if (token != m_generation) return;  // something changed while the file was read
    if (m_names.size() >= kMaxNames && !m_names.count(std::string(name))) {
        // Start afresh: a new descriptor drops every watch.
        ::close(m_fd);
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        m_relevant.clear();
        forgetAllLocked();
        return;
    }
    m_names[std::string(name)] = Remembered{folderGeneration, token, std::move(document)};
}

}  // namespace skyglass::platform
