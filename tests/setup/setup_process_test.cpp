// The launcher as a person starts it: a separate process in a folder that does or does not
// hold the installer. The installer here is a shell script that appends one line per start
// (its folder, its show command, its argument count) to a file beside it.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

class SetupProcess : public ::testing::Test {
  protected:
    SetupProcess() {
        char pattern[] = "/tmp/setup-test-XXXXXX";
        m_dir = ::mkdtemp(pattern);
        m_log = m_dir / "started.log";
    }
    ~SetupProcess() override {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    // An installer at `folder/name` below the test folder that logs each start.
    void makeInstaller(const fs::path& relative) {
        fs::path file = m_dir / relative;
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "#!/bin/sh\necho \"$(pwd) show=$SKYGLASS_SHOW_COMMAND args=$#\" >> '"
                            << m_log.string() << "'\n";
        fs::permissions(file, fs::perms::owner_all);
    }

    // Runs the launcher in `folder` (below the test folder); its exit code.
    int runSetup(const fs::path& folder = {}) {
        std::string program = std::string(std::getenv("SKYGLASS_BIN_DIR")) + "/setup";
        fs::path cwd = m_dir / folder;
        fs::create_directories(cwd);
        std::vector<std::string> args = {program, "--state-root=" + (m_dir / "state").string(),
                                         "--backend=headless"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // A search path that holds an installer too: the launcher must not use it.
        std::vector<std::string> envText;
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("PATH=", 0) != 0) envText.emplace_back(*e);
        envText.push_back("PATH=" + (m_dir / "onpath").string() + ":" + std::getenv("PATH"));
        std::vector<char*> envp;
        for (auto& e : envText) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
        pid_t pid = 0;
        int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0) return -1;
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::vector<std::string> logLines() {
        std::vector<std::string> lines;
        std::ifstream in(m_log);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // The installer runs on after the launcher has ended: wait (real time, it is another
    // process) until it has logged `count` starts, then a little longer for any extra one
    // (the launcher has ended by now, so a start it made is already under way).
    std::vector<std::string> waitForStarts(size_t count) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (logLines().size() < count && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return logLines();
    }

    fs::path m_dir;
    fs::path m_log;
};

struct InstallerPlace {
    const char* folder;
    const char* file;
};

class SetupFindsInstaller : public SetupProcess,
                            public ::testing::WithParamInterface<InstallerPlace> {};

TEST_P(SetupFindsInstaller, StartsItOnceHiddenInItsFolderAndEndsWithZero) {
    makeInstaller(fs::path("here") / GetParam().folder / GetParam().file);
    ASSERT_EQ(runSetup("here"), 0);
    auto starts = waitForStarts(1);
    ASSERT_EQ(starts.size(), 1u);
    fs::path folder = fs::canonical(m_dir / "here" / GetParam().folder);
    EXPECT_EQ(starts[0], folder.string() + " show=0 args=0");
}

// Names are matched without regard to case, as the original file system did.
INSTANTIATE_TEST_SUITE_P(Names, SetupFindsInstaller,
                         ::testing::Values(InstallerPlace{"Utility", "SetUp.EXE"},
                                           InstallerPlace{"utility", "setup.exe"},
                                           InstallerPlace{"UTILITY", "SETUP.exe"}));

TEST_F(SetupProcess, WithoutTheInstallerEndsWithZeroAndStartsNothing) {
    // Installers everywhere but in "Utility": beside the launcher, in another folder and
    // on the search path.
    makeInstaller(fs::path("here") / "SetUp.EXE");
    makeInstaller(fs::path("here") / "Tools" / "SetUp.EXE");
    makeInstaller(fs::path("onpath") / "SetUp.EXE");
    EXPECT_EQ(runSetup("here"), 0);
    EXPECT_TRUE(waitForStarts(0).empty());
}

TEST_F(SetupProcess, AnEmptyUtilityFolderOrAFolderNamedLikeTheInstallerStartsNothing) {
    fs::create_directories(m_dir / "here" / "Utility" / "SetUp.EXE");
    EXPECT_EQ(runSetup("here"), 0);
    fs::create_directories(m_dir / "there" / "Utility");
    EXPECT_EQ(runSetup("there"), 0);
    EXPECT_TRUE(waitForStarts(0).empty());
}

TEST_F(SetupProcess, StartedTwiceQuicklyTheInstallerRunsTwice) {
    makeInstaller(fs::path("here") / "Utility" / "SetUp.EXE");
    EXPECT_EQ(runSetup("here"), 0);
    EXPECT_EQ(runSetup("here"), 0);
    EXPECT_EQ(waitForStarts(2).size(), 2u);
}

}  // namespace
