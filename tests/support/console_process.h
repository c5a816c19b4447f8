#pragma once
// A suite program started on the headless backend with its console view (standard
// output and error) on a pipe, for tests that run programs as separate processes.
// Killed at the end if still running. Unless `environment` says otherwise ("NAME=VALUE"
// entries replace the inherited ones), the program keeps its driver in process
// (SKYGLASS_DRIVER=embedded): by default it would start the desktop's shared service.

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace test_support {

class ConsoleProcess {
  public:
    ConsoleProcess(const std::filesystem::path& program, const std::filesystem::path& stateRoot,
                   const std::vector<std::string>& extra = {},
                   const std::vector<std::string>& environment = {"SKYGLASS_DRIVER=embedded"}) {
        std::vector<std::string> args = {program.string(), "--state-root=" + stateRoot.string(),
                                         "--backend=headless", "--console"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<std::string> envText = environment;
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            bool replaced = false;
            for (const auto& mine : environment)
                replaced = replaced || entry.substr(0, entry.find('=') + 1) ==
                                           mine.substr(0, mine.find('=') + 1);
            if (!replaced) envText.push_back(entry);
        }
        std::vector<char*> envp;
        for (auto& e : envText) envp.push_back(e.data());
        envp.push_back(nullptr);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        m_out = fds[0];
    }
    ~ConsoleProcess() {
        killNow();
        if (m_out >= 0) close(m_out);
    }
    ConsoleProcess(const ConsoleProcess&) = delete;
    ConsoleProcess& operator=(const ConsoleProcess&) = delete;

    bool started() const { return m_pid > 0; }
    bool running() { return m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0; }

    // Reads output until a line contains `text` (true) or the output ends or stays silent
    // for 20 seconds (false).
    bool waitForLine(const std::string& text) {
        for (;;) {
            auto nl = m_buffer.find('\n', m_scanned);
            while (nl != std::string::npos) {
                std::string line = m_buffer.substr(m_scanned, nl - m_scanned);
                m_scanned = nl + 1;
                if (line.find(text) != std::string::npos) return true;
                nl = m_buffer.find('\n', m_scanned);
            }
            if (!readMore()) return false;
        }
    }
    // Reads everything until the process ends and returns its exit code.
    int finish() {
        while (readMore()) {
        }
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void killNow() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    const std::string& output() const { return m_buffer; }

  private:
    bool readMore() {
        pollfd p{m_out, POLLIN, 0};
        if (poll(&p, 1, 20000) <= 0) return false;
        char buf[4096];
        ssize_t n = read(m_out, buf, sizeof buf);
        if (n <= 0) return false;
        m_buffer.append(buf, static_cast<size_t>(n));
        return true;
    }
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_buffer;
    std::size_t m_scanned = 0;
};

}  // namespace test_support
