#pragma once
// What a profile file name stood for, remembered while nothing that could change it
// happened: the text lookups ask the same language file dozens of times a refresh, and a
// system call costs about a microsecond here, more than the whole lookup may.
//
// Contract:
// - remember() stores the parsed file (or none) a name gave with the current folder of a
//   given generation (currentFolderGeneration(), paths.h). Before the caller looks at the
//   file it calls watch() for every path the name may resolve to: each folder along the
//   path gets an inotify watch, and an event in one of them about the next name on the
//   path (without regard to case), or about the folder itself, forgets every remembered
//   name. watch() returns the token remember() needs: an event after it makes the entry
//   stale at once.
// - find() reads the queued events without blocking (one system call), then answers from
//   what is remembered. The kernel queues an event before the writer's call returns, so a
//   lookup made after any edit, rename or removal along the path sees the file anew.
// - Where inotify is not available, find() never answers and every lookup asks the file.
// - Changes inotify does not report (a file written through a shared mapping, a network
//   file system changed from another machine) are not seen until something else changes.
// Thread-safe.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <mutex>

namespace skyglass::platform {

class ProfileDocument;

class ProfileWatch {
  public:
    static ProfileWatch& instance();

    // True with `*document` (possibly null: no such file) when `name` with the current
    // folder of `folderGeneration` is remembered and nothing changed since.
    bool find(std::string_view name, std::uint64_t folderGeneration,
              std::shared_ptr<const ProfileDocument>* document);
    // Watches the folders along `path`; returns the token for remember(). Call it for
    // every candidate path before reading.
    std::uint64_t watch(const std::filesystem::path& path);
    void remember(std::string_view name, std::uint64_t folderGeneration, std::uint64_t token,
                  std::shared_ptr<const ProfileDocument> document);

  private:
    ProfileWatch();
    ~ProfileWatch() = delete;

    struct Remembered {
        std::uint64_t folderGeneration;
        std::uint64_t token;
        std::shared_ptr<const ProfileDocument> document;
    };
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept {
            return std::hash<std::string_view>()(s);
        }
    };

    // With m_mutex held: reads every queued event; one that matters bumps m_generation.
    void drainLocked();
    void forgetAllLocked();

    int m_fd = -1;
    std::mutex m_mutex;
    std::uint64_t m_generation = 1;
    // Watch descriptor -> the names in that folder that matter, lower case.
    std::unordered_map<int, std::unordered_set<std::string>> m_relevant;
    std::unordered_map<std::string, Remembered, NameHash, std::equal_to<>> m_names;
};

}  // namespace skyglass::platform
