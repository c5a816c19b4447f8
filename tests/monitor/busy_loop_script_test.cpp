// Scripts act while the monitor is busy in a loop that pumps its queue (the Site Survey
// page following a survey): `during` steps are taken there, and a loop that never ends
// fails the script with a clear message instead of hanging it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/win32/state_root.h"
#include "tests/monitor/monitor_test_support.h"
#include "tests/support/console_process.h"

namespace {

namespace fs = std::filesystem;

// The built-in scenario's survey takes 3 s: Re-Scan at 4 s, complete at 7 s.
constexpr const char* kToSurvey =
    "clock test\n"
    "wait 4000\n"
    "tray double-click\n"
    "pick 1003 \"Site Survey\"\n";

TEST(BusyLoopScripts, StepsAreTakenWhileASurveyIsFollowed) {
    const char* bin = std::getenv("SKYGLASS_BIN_DIR");
    if (!bin) GTEST_SKIP() << "SKYGLASS_BIN_DIR names the built programs";
    const fs::path program = fs::path(bin) / "skyglass";

    struct Case {
        const char* name;
        std::string script;  // after kToSurvey
        int exitCode;
        const char* wanted;  // in the output
    } cases[] = {
        {"checks and a key during the survey",
         "during click \"Re-Scan\"\n"
         "during expect disabled \"Re-Scan\"\n"
         "during wait 1000\n"
         "during expect disabled \"Re-Scan\"\n"
         "during expect enabled \"&Cancel\"\n"
         "during key escape\n"  // the page's loop does no dialog keys: the survey goes on
         "wait 3000\n"
         "expect enabled \"Re-Scan\"\n"
         "expect items 1033 4\n",
         0, "open dialog"},
        {"Exit from the tray menu during the survey",
         "during click \"Re-Scan\"\n"
         "during tray right-click\n"
         "expect menu \"Exit\"\n"
         "during menu choose \"Exit\"\n",
         0, "menu chose 2024"},
        {"a survey that never completes",
         "driver fault 0 survey-state value 00 --times 1\n"
         "driver fault 0 survey-state value 01\n"
         "click \"Re-Scan\"\n"
         "expect no-dialog\n",
         1, "line 7: the program stayed busy for 300 s of its clock without becoming idle"},
        {"a check inside the loop without during still reads it, at the next pump",
         "during click \"Re-Scan\"\n"
         "expect disabled \"Re-Scan\"\n",
         0, "open dialog"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        monitor_test::ScopedRunFolder run;
        run.writeFile("busy.script", std::string(kToSurvey) + c.script);
        test_support::ConsoleProcess monitor(
            program, skyglass::platform::StateRoot::instance().root(), {"--script=busy.script"});
        ASSERT_TRUE(monitor.started());
        EXPECT_EQ(monitor.finish(), c.exitCode) << monitor.output();
        EXPECT_NE(monitor.output().find(c.wanted), std::string::npos) << monitor.output();
    }
}

TEST(BusyLoopScripts, DuringNeedsAStepAfterIt) {
    const char* bin = std::getenv("SKYGLASS_BIN_DIR");
    if (!bin) GTEST_SKIP() << "SKYGLASS_BIN_DIR names the built programs";
    for (const char* line : {"during\n", "during during wait 1\n", "during clock test\n"}) {
        monitor_test::ScopedRunFolder run;
        run.writeFile("bad.script", std::string("wait 1\n") + line);
        test_support::ConsoleProcess monitor(fs::path(bin) / "skyglass",
                                             skyglass::platform::StateRoot::instance().root(),
                                             {"--script=bad.script"});
        ASSERT_TRUE(monitor.started());
        EXPECT_EQ(monitor.finish(), 2) << line << monitor.output();
        EXPECT_NE(monitor.output().find("bad.script:2:"), std::string::npos) << monitor.output();
    }
}

}  // namespace
