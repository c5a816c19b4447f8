// Separate processes of the sample program on one desktop (state root): the second
// finds the first's window by title and ends; once the first is gone a third starts.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/win32/state_root.h"
#include "platform/windowing/message_queue.h"
#include "platform/windowing/title_locks.h"
#include "platform/windowing/window_functions.h"
#include "tests/platform/afx/sample/sample_app.h"
#include "tests/support/console_process.h"

namespace {

namespace fs = std::filesystem;
using skyglass::platform::ScopedTempStateRoot;

// A started afx_sample with its console view on a pipe.
class Child : public test_support::ConsoleProcess {
  public:
    Child(const fs::path& root, const std::vector<std::string>& extra)
        : ConsoleProcess(program(), root, extra) {}

  private:
    static fs::path program() {
        const char* bin = std::getenv("SKYGLASS_BIN_DIR");
        return fs::path(bin ? bin : ".") / "afx_sample";
    }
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
