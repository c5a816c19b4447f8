#pragma once
// The one folder per run that holds everything the platform would keep: the registry
// store, the "Windows folder" with the profile files, and the runtime folder (driver
// socket, window-title locks). Chosen by --state-root=DIR, else $SKYGLASS_STATE_ROOT,
// else $XDG_STATE_HOME/skyglass (~/.local/state/skyglass). Folders are created owner-only.
// A root (or its windows/ or run/ folder) that belongs to another user, or that cannot be
// written, is refused with a message and left as it was: nothing is written there, and
// nothing is written anywhere else in its place.

#include <filesystem>
#include <string>

namespace skyglass::platform {

class StateRoot {
public:
    static StateRoot& instance();

    // Uses `root` from now on, creating its folders (mode 0700). False with a message in
    // `error` when it cannot be created, belongs to another user or cannot be written; the
    // root in use then stays as it was.
    bool use(const std::filesystem::path& root, std::string* error = nullptr);
    // Whether the root in use (the default one when nothing chose one) can be used; false
    // with "cannot use 'ROOT' as the state root: WHY" in `error`.
    bool check(std::string* error = nullptr);
    // The root chosen by the environment (see above); used when nothing chose one yet.
    static std::filesystem::path defaultRoot();

    std::filesystem::path root();
    std::filesystem::path registryFile();  // root/registry.db
    std::filesystem::path windowsDir();    // root/windows
    std::filesystem::path runtimeDir();    // root/run

private:
    StateRoot() = default;
    void ensure();
    std::filesystem::path m_root;
    bool m_chosen = false;
    bool m_usable = true;
    std::string m_problem;
};

// A fresh temporary root for one test, removed afterwards.
class ScopedTempStateRoot {
public:
    ScopedTempStateRoot();
    ~ScopedTempStateRoot();
    ScopedTempStateRoot(const ScopedTempStateRoot&) = delete;
    ScopedTempStateRoot& operator=(const ScopedTempStateRoot&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
    std::filesystem::path m_previous;
};

}  // namespace skyglass::platform
