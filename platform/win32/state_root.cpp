#include "platform/win32/state_root.h"

#include <sys/stat.h>

#include <cstdlib>
#include <mutex>

namespace fs = std::filesystem;

namespace skyglass::platform {

namespace {
std::mutex g_mutex;

bool makeOwnerOnlyDir(const fs::path& dir, std::string* error) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
        if (error) *error = "cannot create folder " + dir.string() + ": " + ec.message();
        return false;
    }
    ::chmod(dir.c_str(), 0700);
    return true;
}
}  // namespace

StateRoot& StateRoot::instance() {
    static StateRoot* root = new StateRoot();
    return *root;
}

fs::path StateRoot::defaultRoot() {
    if (const char* env = std::getenv("SKYGLASS_STATE_ROOT"); env && *env) return env;
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg)
        return fs::path(xdg) / "skyglass";
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/tmp") / ".local" / "state" / "skyglass";
}

bool StateRoot::use(const fs::path& root, std::string* error) {
    std::lock_guard lk(g_mutex);
    fs::path absolute = fs::absolute(root);
    for (const fs::path& dir : {absolute, absolute / "windows", absolute / "run"})
        if (!makeOwnerOnlyDir(dir, error)) return false;
    m_root = absolute;
    m_chosen = true;
    return true;
}

void StateRoot::ensure() {
    if (m_chosen) return;
    std::string ignored;
    fs::path root = fs::absolute(defaultRoot());
    for (const fs::path& dir : {root, root / "windows", root / "run"}) makeOwnerOnlyDir(dir, &ignored);
    m_root = root;
    m_chosen = true;
}

fs::path StateRoot::root() {
    std::lock_guard lk(g_mutex);
    ensure();
    return m_root;
}
fs::path StateRoot::registryFile() { return root() / "registry.db"; }
fs::path StateRoot::windowsDir() { return root() / "windows"; }
fs::path StateRoot::runtimeDir() { return root() / "run"; }

ScopedTempStateRoot::ScopedTempStateRoot() {
    std::string pattern = (fs::temp_directory_path() / "skyglass-test-XXXXXX").string();
    char* made = ::mkdtemp(pattern.data());
    m_path = made ? fs::path(made) : fs::temp_directory_path() / "skyglass-test-fallback";
    m_previous = StateRoot::instance().root();
    StateRoot::instance().use(m_path);
}

ScopedTempStateRoot::~ScopedTempStateRoot() {
    StateRoot::instance().use(m_previous);
    std::error_code ec;
    fs::remove_all(m_path, ec);
}

}  // namespace skyglass::platform
