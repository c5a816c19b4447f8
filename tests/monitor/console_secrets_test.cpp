// The monitor as a process with its console view, driven by a script as a person would:
// a WEP key typed into the Security page is shown by its length only, in 'print dialog'
// and in a failed check, never in the clear.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/win32/state_root.h"
#include "tests/monitor/monitor_test_support.h"
#include "tests/support/console_process.h"

namespace {

namespace fs = std::filesystem;

TEST(MonitorConsole, TypedKeysAreShownByLengthOnly) {
    const char* bin = std::getenv("SKYGLASS_BIN_DIR");
    if (!bin) GTEST_SKIP() << "SKYGLASS_BIN_DIR names the built programs";
    const fs::path program = fs::path(bin) / "skyglass";
    monitor_test::ScopedRunFolder run;
    const fs::path root = skyglass::platform::StateRoot::instance().root();
    run.writeFile("keys.script",
                  "clock test\n"
                  "wait 5000\n"
                  "tray double-click\n"
                  "pick 1003 2\n"  // the tab strip, though the Status page has a 1003 too
                  "click 1099\n"
                  "select-text 1036 0 -1\n"
                  "type \"0a1b2c3d4e\"\n"
                  "print dialog\n"
                  "expect text 1036 \"FFFFFFFFFF\"\n");
    test_support::ConsoleProcess monitor(program, root, {"--script=keys.script"});
    ASSERT_TRUE(monitor.started());
    EXPECT_EQ(monitor.finish(), 1) << "the last check fails";
    const std::string out = monitor.output();
    EXPECT_NE(out.find("[1099] check box \"   Enable Encryption (WEP Key)\" checked"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("[1036] edit <secret: 10 characters>"), std::string::npos) << out;
    EXPECT_NE(out.find("line 9: text is <secret: 10 characters>"), std::string::npos) << out;
    EXPECT_EQ(out.find("0a1b2c3d4e"), std::string::npos) << out;
    EXPECT_EQ(out.find("**********"), std::string::npos) << out;
}

}  // namespace
