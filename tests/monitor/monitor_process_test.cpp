// Monitors as separate processes on one desktop (state root): the second start finds the
// first by its title, beeps and ends without an icon; the first goes on.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/win32/state_root.h"
#include "tests/monitor/monitor_test_support.h"
#include "tests/support/console_process.h"

namespace {

namespace fs = std::filesystem;

using MonitorProcess = test_support::ConsoleProcess;

TEST(MonitorProcesses, SecondStartBeepsOnceAndLeavesNoSecondIcon) {
    const char* bin = std::getenv("SKYGLASS_BIN_DIR");
    if (!bin) GTEST_SKIP() << "SKYGLASS_BIN_DIR names the built programs";
    const fs::path program = fs::path(bin) / "skyglass";
    ASSERT_TRUE(fs::exists(program)) << program;

    monitor_test::ScopedRunFolder run;  // a fresh desktop; both start in this folder
    // A short poll period, so the first icon comes quickly on the real clock.
    run.writeFile("res/Wlan.ini",
                  "[Languages]\nLanguage-1=English\n[English]\nLanguageChangeTimerMsec=100\n");
    const fs::path root = skyglass::platform::StateRoot::instance().root();

    MonitorProcess first(program, root);
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(first.waitForLine("tray add id=1")) << first.output();

    MonitorProcess second(program, root);
    ASSERT_TRUE(second.started());
    EXPECT_EQ(second.finish(), 0);
    const std::string out = second.output();
    EXPECT_NE(out.find("beep 48"), std::string::npos) << out;
    EXPECT_EQ(out.find("beep 48"), out.rfind("beep 48")) << "one beep: " << out;
    EXPECT_EQ(out.find("tray"), std::string::npos) << "no second icon: " << out;
    EXPECT_NE(out.find("skyglass: a monitor already runs on this desktop"), std::string::npos)
        << "says why it ends: " << out;

    EXPECT_TRUE(first.running()) << "the first monitor is unaffected";
}

// A script sees which picture the tray shows, by resource id or file, as a person would.
TEST(MonitorProcesses, AScriptChecksTheTrayPictureByItsResourceOrFile) {
    const char* bin = std::getenv("SKYGLASS_BIN_DIR");
    if (!bin) GTEST_SKIP() << "SKYGLASS_BIN_DIR names the built programs";
    const fs::path program = fs::path(bin) / "skyglass";
    const fs::path root = skyglass::platform::StateRoot::instance().root();

    struct Case {
        const char* language;  // the [English] section's extra keys
        const char* picture;   // of the good link
    } cases[] = {
        {"", "165"},
        {"TaskBarOkIcon=good.ico\n", "file:"},
    };
    for (const auto& c : cases) {
        monitor_test::ScopedRunFolder run;
        run.writeFile("res/Wlan.ini",
                      std::string("[Languages]\nLanguage-1=English\n[English]\n") + c.language);
        std::ifstream ico(
            std::string(std::getenv("SKYGLASS_SOURCE_DIR")) + "/resources/tray_ok_165.ico",
            std::ios::binary);
        ASSERT_TRUE(ico);
        run.writeFile("res/good.ico", std::string(std::istreambuf_iterator<char>(ico), {}));
        // The monitor names its files from its start folder and "\res\".
        const std::string picture = std::string(c.picture) == "file:"
                                        ? "file:" + run.folder().string() + "\\res\\good.ico"
                                        : c.picture;
        // The simulated link is good a few seconds after start.
        run.writeFile("check.script", "clock test\nwait 12000\nexpect tray-icon " + picture +
                                          "\nexpect tray-icon 164\n");
        MonitorProcess monitor(program, root, {"--script=check.script"});
        ASSERT_TRUE(monitor.started());
        EXPECT_EQ(monitor.finish(), 1) << "the last check fails";
        EXPECT_NE(monitor.output().find("icon=" + picture + " tip="), std::string::npos)
            << monitor.output();
        EXPECT_NE(monitor.output().find("line 4: the tray icon is \"" + picture + "\""),
                  std::string::npos)
            << monitor.output();
    }
}

}  // namespace
