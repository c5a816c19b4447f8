/*
 * Finds the wlansim process that programs share, or launches it and waits until it answers.
 * startSharedService takes a file lock, probes the socket, and only when nothing answers picks a
 * program, detaches it through a double fork and polls the socket until a time limit. The lock is
 * held through all of these steps, so a second starter gets its turn only after the first has
 * finished, and its own probe then finds the service that came up.
 */
#include "w32n/service_starter.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/win32/state_root.h"
#include "platform/win32/version.h"
#include "w32n/socket_transport.h"
#include "w32n/transport.h"

// POSIX leaves this declaration to the program. execve below hands the environment on to the
// service.
extern char** environ;

namespace skyglass::w32n {

namespace fs = std::filesystem;

namespace {

constexpr auto kStartLimit = std::chrono::seconds(10);

// connect includes the hello exchange, so a leftover socket file or a listener that does not reply
// with an OK status counts as no service.
bool serviceAnswers() {
    SocketTransport probe(serviceSocketPath(), 2000);
    return probe.connect(nullptr);
}

// The lock file's descriptor, held until destroyed.
class StartLock {
  public:
    explicit StartLock(const fs::path& file) {
        // flock belongs to the open file, which a forked child shares. O_CLOEXEC ends the
        // service's share at execve; without it the service would keep the lock for as long as it
        // runs.
        m_fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd < 0) return;
        int rc;
        do {
            // Blocks until the current holder lets go; a signal may interrupt the wait, which then
            // starts again.
            rc = ::flock(m_fd, LOCK_EX);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~StartLock() {
        // The file itself stays. Deleting it would let one starter lock the old file while another
        // locks a new one of the same name.
        if (m_fd >= 0) ::close(m_fd);  // closing lets go of the lock
    }
    bool held() const { return m_fd >= 0; }

  private:
    int m_fd = -1;
};

// Starts `argv` in a session of its own and as nobody's child here (a second fork whose
// parent ends at once), so the service outlives us and leaves no zombie behind.
bool startDetached(const std::vector<std::string>& args, const fs::path& logFile,
                   std::string* error) {
    // Built before the fork because allocating memory in the child of a threaded program can
    // deadlock. The pointers borrow the strings in args, which outlive their use.
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int log = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    int devnull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    pid_t child = ::fork();
    if (child < 0) {
        if (log >= 0) ::close(log);
        if (devnull >= 0) ::close(devnull);
        if (error) *error = std::string("cannot start wlansim: ") + std::strerror(errno);
        return false;
    }
    if (child == 0) {
        // Only calls that are safe after fork in a threaded program.
        ::setsid();
        // The first child leads the new session and exits; the second does not lead it, so it
        // cannot gain a controlling terminal.
        if (::fork() != 0) ::_exit(0);
        if (devnull >= 0) ::dup2(devnull, 0);
        if (log >= 0) {
            ::dup2(log, 1);
            ::dup2(log, 2);
        }
        ::execve(argv[0], argv.data(), environ);
        ::_exit(127);
    }
    if (log >= 0) ::close(log);
    if (devnull >= 0) ::close(devnull);
    int status = 0;
    // Reaps the first child, which exits at once, so this wait is short.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // True means only that the first fork worked. A failure of the second fork or of execve shows
    // up later, as a service that never answers.
    return true;
}

}  // namespace

std::string sharedServiceProgram() {
    // A non-empty variable is final: if its file cannot be executed the result is empty, with no
    // fallback to the neighbouring program.
    if (const char* env = std::getenv("SKYGLASS_WLANSIM"); env && *env)
        return ::access(env, X_OK) == 0 ? std::string(env) : std::string();
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    fs::path program = self.parent_path() / "wlansim";
    return ::access(program.c_str(), X_OK) == 0 ? program.string() : std::string();
}

bool startSharedService(std::string* error) {
    platform::StateRoot& root = platform::StateRoot::instance();
    StartLock lock(root.runtimeDir() / "wlansim.start.lock");
    if (!lock.held()) {
        if (error) *error = "cannot lock " + (root.runtimeDir() / "wlansim.start.lock").string();
        return false;
    }
    if (serviceAnswers()) return true;  // another program started it meanwhile
    std::string program = sharedServiceProgram();
    if (program.empty()) {
        if (error) *error = "no wlansim program to start (beside this one, or $SKYGLASS_WLANSIM)";
        return false;
    }
    std::vector<std::string> args = {
        program,
        "--state-root=" + root.root().string(),
        "--windows=" + std::string(platform::windowsVersionName(platform::windowsVersion())),
        "serve",
        "--idle-exit",
        "30"};
    if (!startDetached(args, root.runtimeDir() / "wlansim.log", error)) return false;
    // Real time on purpose: the service is another process, outside the layer's clock.
    auto until = std::chrono::steady_clock::now() + kStartLimit;
    // The lock is still held while polling. Returning before the service answers would let the
    // next starter's probe fail and launch a second one.
    while (std::chrono::steady_clock::now() < until) {
        if (serviceAnswers()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    if (error)
        *error = "wlansim did not answer within 10 s (see " +
                 (root.runtimeDir() / "wlansim.log").string() + ")";
    return false;
}

}  // namespace skyglass::w32n
