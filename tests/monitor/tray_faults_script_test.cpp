// Tray faults a script can play: a panel that restarts (every icon dropped, the monitor
// not told) and tray calls that fail. The monitor counts its icon as shown whatever the
// call's result, so the icon stays away until the monitor deletes it and adds it again
// (here when the link goes).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/win32/state_root.h"
#include "tests/monitor/monitor_test_support.h"
#include "tests/support/console_process.h"

namespace {

namespace fs = std::filesystem;

TEST(TrayFaultScripts, APanelRestartAndFailedCallsAsTheMonitorMeetsThem) {
    const char* bin = std::getenv("SKYGLASS_BIN_DIR");
    if (!bin) GTEST_SKIP() << "SKYGLASS_BIN_DIR names the built programs";
    monitor_test::ScopedRunFolder run;
    run.writeFile("tray.script",
                  "clock test\n"
                  "wait 6000\n"
                  "expect tray-icon 165\n"
                  "tray panel-restart\n"
                  "expect tray 0\n"
                  "wait 2000\n"  // the link is as good as before: nothing to send
                  "expect tray 0\n"
                  "driver signal 0 0\n"  // the link goes: the icon is deleted, then added
                  "wait 4000\n"
                  "expect tray-icon 166\n"
                  "driver signal 0 clear\n"
                  "wait 6000\n"
                  "expect tray-icon 165\n"
                  "tray fail-next\n"
                  "driver signal 0 0\n"
                  "wait 2000\n"
                  "expect tray-icon 165\n");  // the refused call changed nothing
    test_support::ConsoleProcess monitor(fs::path(bin) / "skyglass",
                                         skyglass::platform::StateRoot::instance().root(),
                                         {"--script=tray.script"});
    ASSERT_TRUE(monitor.started());
    EXPECT_EQ(monitor.finish(), 0) << monitor.output();
    const std::string out = monitor.output();
    EXPECT_NE(out.find("tray panel restarted: every icon dropped"), std::string::npos) << out;
    const auto restart = out.find("tray panel restarted");
    EXPECT_NE(out.find("tray add id=1 icon=166", restart), std::string::npos)
        << "added again after the adapter came back: " << out;
}

}  // namespace
