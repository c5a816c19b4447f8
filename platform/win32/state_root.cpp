/*
 * Picks one state folder for the process and hands out paths inside it. A root comes from use()
 * or, failing that, from the environment when a path or check is first asked for. Either way
 * makeRoot() creates and checks its folders. One mutex guards the choice. root() returns the path
 * even when the folder was refused, so callers learn of a refusal through check().
 */
#include "platform/win32/state_root.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

namespace fs = std::filesystem;

namespace skyglass::platform {

namespace {
std::mutex g_mutex;

// Creates `dir` when missing and makes it owner-only. Someone else's folder is refused
// before anything is changed in it or below it (the superuser could otherwise take it
// over); so is a folder that cannot be written. `followLink`: the root itself may be a
// link to a folder of ours, the folders inside it may not.
bool makeOwnerOnlyDir(const fs::path& dir, bool followLink, std::string* error) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    struct stat st {};
    // With lstat a link is reported as a link, so a `windows` entry that points to another folder
    // fails the directory test below.
    const int got = followLink ? ::stat(dir.c_str(), &st) : ::lstat(dir.c_str(), &st);
    if (got != 0 || !S_ISDIR(st.st_mode)) {
        if (error)
            *error = "cannot create folder " + dir.string() + ": " +
                     (ec ? ec.message() : std::string(got == 0 ? "something else has that name"
                                                               : "it cannot be reached"));
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        if (error)
            *error = "the folder " + dir.string() + " belongs to another user (uid " +
                     std::to_string(st.st_uid) + ")";
        return false;
    }
    // The chmod comes first so that a folder of ours left at mode 0500 becomes 0700 and then
    // passes the access test.
    if (::chmod(dir.c_str(), 0700) != 0 || ::access(dir.c_str(), W_OK | X_OK) != 0) {
        if (error) *error = "the folder " + dir.string() + " cannot be written";
        return false;
    }
    return true;
}

// The root goes first and && stops at a refusal, so the subfolders of a refused root are not
// touched.
bool makeRoot(const fs::path& root, std::string* error) {
    return makeOwnerOnlyDir(root, true, error) &&
           makeOwnerOnlyDir(root / "windows", false, error) &&
           makeOwnerOnlyDir(root / "run", false, error);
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
    // Made absolute now, so a later change of the current folder cannot move the root.
    fs::path absolute = fs::absolute(root);
    if (!makeRoot(absolute, error)) return false;
    m_root = absolute;
    m_chosen = true;
    m_usable = true;
    m_problem.clear();
    return true;
}

// The caller holds g_mutex. A refusal is remembered too: m_chosen becomes true, so later calls
// repeat the same answer until use() succeeds.
void StateRoot::ensure() {
    if (m_chosen) return;
    fs::path root = fs::absolute(defaultRoot());
    m_usable = makeRoot(root, &m_problem);
    m_root = root;
    m_chosen = true;
}

bool StateRoot::check(std::string* error) {
    std::lock_guard lk(g_mutex);
    ensure();
    if (m_usable) return true;
    if (error) *error = "cannot use '" + m_root.string() + "' as the state root: " + m_problem;
    return false;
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

// The previous root is asked for again before the folder is deleted. The error_code overload keeps
// a failed removal from throwing out of the destructor.
ScopedTempStateRoot::~ScopedTempStateRoot() {
    StateRoot::instance().use(m_previous);
    std::error_code ec;
    fs::remove_all(m_path, ec);
}

}  // namespace skyglass::platform
