// Registered window messages: one table per desktop (state root), shared by every
// process through a file in the runtime folder that each registration reads and extends
// under an exclusive flock.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <mutex>
#include <sstream>
#include <string>

#include "platform/win32/state_root.h"
#include "platform/win32/text.h"
#include "platform/windowing/message_queue.h"

namespace {

constexpr UINT kFirstRegistered = 0xC000;
constexpr UINT kLastRegistered = 0xFFFF;

std::mutex g_mutex;
std::map<std::string, UINT>& cache() {
    static auto* map = new std::map<std::string, UINT>();
    return *map;
}

// Lines "<id> <NAME>"; names are stored upper-cased and may hold blanks.
std::map<std::string, UINT> parse(const std::string& text) {
    std::map<std::string, UINT> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        auto space = line.find(' ');
        if (space == std::string::npos) continue;
        unsigned long id = std::strtoul(line.substr(0, space).c_str(), nullptr, 10);
        if (id < kFirstRegistered || id > kLastRegistered) continue;
        out.emplace(line.substr(space + 1), static_cast<UINT>(id));
    }
    return out;
}

}  // namespace

namespace skyglass::platform {
void forgetRegisteredMessages() {
    std::lock_guard lk(g_mutex);
    cache().clear();
}
}  // namespace skyglass::platform

UINT RegisterWindowMessageA(LPCSTR name) {
    if (!name || !*name) return 0;
    std::string key = skyglass::platform::upperCase(name);
    if (key.find('\n') != std::string::npos) return 0;
    std::lock_guard lk(g_mutex);
    if (auto it = cache().find(key); it != cache().end()) return it->second;

    auto path = skyglass::platform::StateRoot::instance().runtimeDir() / "registered-messages";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    UINT id = 0;
    if (fd >= 0 && ::flock(fd, LOCK_EX) == 0) {
        const std::string text = skyglass::platform::readWholeFile(fd);
        auto table = parse(text);
        if (auto it = table.find(key); it != table.end()) {
            id = it->second;
        } else {
            UINT next = kFirstRegistered;
            for (auto& [n, v] : table) next = std::max(next, v + 1);
            if (next <= kLastRegistered) {
                std::string line = std::to_string(next) + " " + key + "\n";
                // A process killed while writing leaves a line cut short: start afresh
                // rather than glue ours to it.
                if (!text.empty() && text.back() != '\n') line.insert(line.begin(), '\n');
                ::lseek(fd, 0, SEEK_END);
                if (::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()))
                    id = next;
            }
        }
        ::flock(fd, LOCK_UN);
    }
    if (fd >= 0) ::close(fd);
    if (id == 0) {
        // No runtime folder to share: ids stay unique within this process at least.
        UINT next = kFirstRegistered;
        for (auto& [n, v] : cache()) next = std::max(next, v + 1);
        if (next > kLastRegistered) return 0;
        id = next;
    }
    cache()[key] = id;
    return id;
}
