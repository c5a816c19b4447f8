// Separate processes of the sample program on one desktop (state root): the second
// finds the first's window by title and ends; once the first is gone a third starts.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/afx/message_queue.h"
#include "platform/afx/title_locks.h"
#include "platform/afx/window_functions.h"
#include "platform/win32/state_root.h"
#include "tests/platform/afx/sample/sample_app.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using skyglass::platform::ScopedTempStateRoot;

// A started afx_sample with its standard output on a pipe.
class Child {
  public:
    Child(const fs::path& root, std::vector<std::string> extra) {
        const char* bin = std::getenv("SKYGLASS_BIN_DIR");
        fs::path program = fs::path(bin ? bin : ".") / "afx_sample";
        std::vector<std::string> args = {program.string(), "--state-root=" + root.string(),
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
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        m_out = fds[0];
    }
    ~Child() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0) close(m_out);
    }
    bool started() const { return m_pid > 0; }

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
    size_t m_scanned = 0;
};

TEST(MultiProcess, SecondStartFindsTheFirstByTitleAndAThirdStartsOnceItIsGone) {
    ScopedTempStateRoot root;
    skyglass::platform::forgetRegisteredMessages();
    // Taken first here, so the sample's message cannot get the first id by chance.
    UINT other = RegisterWindowMessageA("SOME_OTHER_MESSAGE");

    Child first(root.path(), {});
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(first.waitForLine("instance started")) << first.output();
    // Its title is visible from this process too, and its registered message agrees.
    EXPECT_NE(FindWindowA(nullptr, afx_sample::kTitle), nullptr);
    EXPECT_NE(FindWindowA(nullptr, "afx sample MONITOR"), nullptr)
        << "titles match without regard to case";
    UINT shared = RegisterWindowMessageA(afx_sample::kTrayMessageName);
    EXPECT_NE(shared, other);
    EXPECT_NE(first.output().find("registered message " + std::to_string(shared)),
              std::string::npos)
        << first.output();

    Child second(root.path(), {});
    ASSERT_TRUE(second.started());
    EXPECT_EQ(second.finish(), 0);
    EXPECT_NE(second.output().find("beep 48"), std::string::npos) << second.output();
    EXPECT_EQ(second.output().find("instance started"), std::string::npos) << second.output();
    EXPECT_EQ(second.output().find("tray add"), std::string::npos) << "no second tray icon";

    // The first dies without cleaning up: its lock goes with it.
    first.killNow();
    EXPECT_EQ(FindWindowA(nullptr, afx_sample::kTitle), nullptr);

    fs::path script = root.path() / "third.script";
    std::ofstream(script)
        << "clock test\nwait 2000\nexpect tray 1\nexpect tray-tip \"Afx Sample Monitor\"\n";
    Child third(root.path(), {"--script", script.string()});
    ASSERT_TRUE(third.started());
    EXPECT_EQ(third.finish(), 0) << third.output();
    EXPECT_NE(third.output().find("instance started"), std::string::npos) << third.output();
    EXPECT_NE(third.output().find("tray add"), std::string::npos) << third.output();
    EXPECT_EQ(third.output().find("beep"), std::string::npos) << third.output();
    skyglass::platform::forgetRegisteredMessages();
}

TEST(MultiProcess, AScriptDrivesTheProgramAndAFailedCheckFailsIt) {
    ScopedTempStateRoot root;
    struct Case {
        const char* script;
        int exitCode;
        const char* line;  // in the console view; null: the program never started
    } cases[] = {
        {"clock test\nwait 2000\ntray double-click\nexpect dialog \"Sample\"\nkey escape\nexpect "
         "no-dialog\n",
         0, "close dialog \"Sample\""},
        {"clock test\nwait 2000\ntray double-click\nexpect dialog \"Other\"\n", 1,
         "script failed at line 4: the dialog is \"Sample\""},
        // A script with a bad line: the program does not start.
        {"clock test\nwait 2000\nbogus 1\n", 2, nullptr},
        // The program ends before its script does: the script still runs to its end.
        {"clock test\nwait 2000\nclose\nexpect no-dialog\nexpect tray 0\n", 0, "tray delete id=1"},
        {"clock test\nwait 2000\ntray right-click\nmenu choose \"Exit\"\nexpect tray 1\n", 1,
         "script failed at line 5: 0 tray icons, expected 1"},
    };
    for (const auto& c : cases) {
        fs::path script = root.path() / "case.script";
        std::ofstream(script) << c.script;
        Child child(root.path(), {"--script", script.string()});
        ASSERT_TRUE(child.started());
        EXPECT_EQ(child.finish(), c.exitCode) << child.output();
        if (c.line)
            EXPECT_NE(child.output().find(c.line), std::string::npos) << child.output();
        else
            EXPECT_EQ(child.output().find("instance started"), std::string::npos) << child.output();
    }
}

}  // namespace
