/*
 * Starts programs directly through posix_spawn and keeps two process-wide tables: a record of each
 * call and the exit state of each child. A call splits its parameters, resolves the folder, then
 * the file within it, spawns the program and appends its record whether or not anything started. A
 * detached thread per child blocks in waitpid and publishes the exit code, which
 * waitForStartedProgram awaits on a condition variable. One mutex guards both tables.
 */
#include "platform/win32/shell.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "platform/win32/paths.h"

extern char** environ;

namespace fs = std::filesystem;

namespace skyglass::platform {

namespace {

struct ShellState {
    std::mutex mutex;
    std::condition_variable ended;
    std::vector<ShellExecuteRecord> records;
    std::map<int, std::optional<int>> children;  // pid -> exit code once ended
};

ShellState& state() {
    // Never freed: a detached reap thread may still lock the mutex while the process runs its
    // static destructors.
    static ShellState* s = new ShellState();
    return *s;
}

// Each result here is below 33, so the caller of ShellExecuteA reads it as a failure; an unlisted
// error counts as access denied.
UINT_PTR errorFromSpawn(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return SE_ERR_FNF;
        case EACCES:
        case EPERM:
            return SE_ERR_ACCESSDENIED;
        case ENOEXEC:
        case ELIBBAD:
        case EINVAL:
            return static_cast<UINT_PTR>(ERROR_BAD_FORMAT);
        case ENOMEM:
        case EAGAIN:
            return SE_ERR_OOM;
        default:
            return SE_ERR_ACCESSDENIED;
    }
}

// Collects the child's end, so that no zombie stays and a test can read its exit code.
// A plain blocking waitpid: the child is outside the layer's clock.
void reap(int pid) {
    int status = 0;
    pid_t got;
    do {
        got = ::waitpid(pid, &status, 0);
    } while (got < 0 && errno == EINTR);
    // A child that returns 3 gives 3, one killed by signal 9 gives 128 + 9 = 137, and -1 means
    // that waitpid itself failed.
    int code = got < 0 ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    auto& s = state();
    std::lock_guard lk(s.mutex);
    s.children[pid] = code;
    s.ended.notify_all();
}

// Starts `record.program`; the pid, or 0 with the error number in `result`.
void spawn(ShellExecuteRecord& record) {
    std::vector<std::string> argvText;
    argvText.push_back(record.program.string());
    argvText.insert(argvText.end(), record.arguments.begin(), record.arguments.end());
    std::vector<char*> argv;
    // The pointers lead into argvText, so it must be complete before this loop; growing it
    // afterwards could move the strings.
    for (auto& a : argvText) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // The folder changes in the child only; the caller's current folder, which its threads share,
    // stays as it is.
    posix_spawn_file_actions_addchdir_np(&actions, record.workingFolder.c_str());
    // No open file of ours goes with the program (the registry store, sockets, locks).
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // Nor our blocked or ignored signals.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // Without these flags posix_spawn ignores the mask and the default set given above.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // A Linux program has no other place to read its show command from.
    std::vector<std::string> envText;
    // Drops an inherited entry (22 characters with the "="), so that the child finds exactly one,
    // even when this program was itself started by ShellExecuteA.
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, "SKYGLASS_SHOW_COMMAND=", 22) != 0) envText.emplace_back(*e);
    envText.push_back("SKYGLASS_SHOW_COMMAND=" + std::to_string(record.showCommand));
    std::vector<char*> envp;
    for (auto& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    // posix_spawn returns the error number instead of setting errno, and does not search PATH.
    int error = ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        record.result = errorFromSpawn(error);
        return;
    }
    record.pid = pid;
    record.result = 42;
    {
        std::lock_guard lk(state().mutex);
        // Entered before the reaper starts; the other way round, a quick child's exit code could
        // be overwritten by the empty state.
        state().children[pid] = std::nullopt;
    }
    std::thread(reap, pid).detach();
}

// The first failing check decides the error: an unknown verb wins over a missing folder, and that
// over a missing file.
void run(ShellExecuteRecord& record, LPCSTR verb, LPCSTR file, LPCSTR directory) {
    if (verb && *verb && !equalsNoCase(verb, "open")) {
        record.result = SE_ERR_NOASSOC;
        return;
    }
    if (directory && *directory) {
        auto folder = lookupPath(directory);
        if (!folder.exists || !fs::is_directory(folder.path)) {
            record.result = SE_ERR_PNF;
            return;
        }
        record.workingFolder = folder.path;
    } else {
        std::error_code ec;
        record.workingFolder = fs::current_path(ec);
        if (ec) {
            record.result = SE_ERR_PNF;
            return;
        }
    }
    if (!file || !*file) {
        record.result = SE_ERR_FNF;
        return;
    }
    auto found = lookupPathIn(record.workingFolder, file);
    if (!found.exists) {
        record.result = found.folderMissing ? SE_ERR_PNF : SE_ERR_FNF;
        return;
    }
    record.program = found.path;
    struct stat st;
    // stat follows links, so a link to a program passes. Folders are refused by type, since they
    // usually carry execute bits too.
    if (::stat(found.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        ::access(found.path.c_str(), X_OK) != 0) {
        record.result = SE_ERR_NOASSOC;
        return;
    }
    spawn(record);
}

}  // namespace

// Example: a "b c"d "" gives three arguments: a, then b cd, then an empty one. An unclosed quote
// runs to the end of the text, and there is no escape for a quote.
std::vector<std::string> splitParameters(std::string_view parameters) {
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false, quoted = false;
    for (char c : parameters) {
        if (c == '"') {
            quoted = !quoted;
            // Set on the quote itself, so that "" counts as an argument although it adds no
            // character.
            inArgument = true;
        } else if (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
            if (inArgument) arguments.push_back(std::move(current));
            current.clear();
            inArgument = false;
        } else {
            current.push_back(c);
            inArgument = true;
        }
    }
    if (inArgument) arguments.push_back(std::move(current));
    return arguments;
}

std::vector<ShellExecuteRecord> recordedShellExecutes() {
    std::lock_guard lk(state().mutex);
    return state().records;
}

void clearRecordedShellExecutes() {
    std::lock_guard lk(state().mutex);
    state().records.clear();
}

std::optional<int> waitForStartedProgram(int pid, std::chrono::milliseconds timeout) {
    auto& s = state();
    std::unique_lock lk(s.mutex);
    auto it = s.children.find(pid);
    if (it == s.children.end()) return std::nullopt;
    // The wait releases the mutex, which lets reap() publish. Entries are never erased, so an exit
    // code can be asked for again; after a timeout the still empty state is returned.
    s.ended.wait_for(lk, timeout, [&] { return s.children[pid].has_value(); });
    return s.children[pid];
}

}  // namespace skyglass::platform

HINSTANCE ShellExecuteA(HWND window, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        INT showCommand) {
    using namespace skyglass::platform;
    ShellExecuteRecord record;
    record.window = window;
    record.verb = verb ? verb : "";
    record.file = file ? file : "";
    record.parameters = parameters ? parameters : "";
    record.directory = directory ? directory : "";
    record.showCommand = showCommand;
    record.arguments = splitParameters(record.parameters);
    run(record, verb, file, directory);
    UINT_PTR result = record.result;
    {
        std::lock_guard lk(state().mutex);
        state().records.push_back(std::move(record));
    }
    return reinterpret_cast<HINSTANCE>(result);
}
