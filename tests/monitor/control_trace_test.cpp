// The console's control trace on the monitor: what a person's edits and the pages'
// refreshes change, line by line, and never a key's characters.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/win32/state_root.h"
#include "tests/monitor/monitor_test_support.h"
#include "tests/support/console_process.h"

namespace {

namespace fs = std::filesystem;

TEST(ControlTrace, FollowsAPagesChangesAndMasksKeys) {
    const char* bin = std::getenv("SKYGLASS_BIN_DIR");
    if (!bin) GTEST_SKIP() << "SKYGLASS_BIN_DIR names the built programs";
    monitor_test::ScopedRunFolder run;
    run.writeFile("trace.script",
                  "clock test\n"
                  "wait 4000\n"
                  "tray double-click\n"
                  "pick 1003 \"Security\"\n"
                  "click 1099\n"            // encryption on: the key boxes are enabled
                  "type 1035 \"C0FFEE\"\n"  // typed into a secret box
                  "trace controls off\n"
                  "click 1099\n");
    test_support::ConsoleProcess monitor(fs::path(bin) / "skyglass",
                                         skyglass::platform::StateRoot::instance().root(),
                                         {"--trace-controls", "--script=trace.script"});
    ASSERT_TRUE(monitor.started());
    EXPECT_EQ(monitor.finish(), 0) << monitor.output();
    const std::string out = monitor.output();
    EXPECT_NE(out.find("control 1099 check 1"), std::string::npos) << out;
    EXPECT_NE(out.find("control 1035 enabled"), std::string::npos) << out;
    EXPECT_NE(out.find("control 1035 text <secret: "), std::string::npos) << out;
    EXPECT_EQ(out.find("C0FFEE"), std::string::npos) << "a key's characters: " << out;
    EXPECT_EQ(out.find("control 1099 check 0"), std::string::npos) << "traced when off: " << out;
}

}  // namespace
