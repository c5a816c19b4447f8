// A script follows an upgrade as it happens: `during` steps inside the utility's wait and
// the console's control trace give every status text and bar position in order, on the
// test clock.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win32/state_root.h"
#include "tests/support/console_process.h"

namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// What one run's output says about the controls, split by control and kept in the order printed.
// The order between a status and a bar position is not kept.
struct Trace {
    std::vector<std::string> statuses;  // texts of status box 1004
    std::vector<int> positions;         // of progress bar 1006
    std::vector<std::string> buttons;   // "1 disabled", "2 enabled", ...
};

// Picks the control lines out of the whole console output and ignores the rest. For example, "[
// 2.5] control 1006 position 3000" gives id "1006" and the rest "position 3000", so 3000 is added
// to the positions.
Trace traceOf(const std::string& output) {
    Trace t;
    std::istringstream in(output);
    std::string line;
    const std::regex control(R"(^\[ *[0-9.]+\] control ([0-9]+) (.*)$)");
    std::smatch m;
    while (std::getline(in, line)) {
        if (!std::regex_match(line, m, control)) continue;
        const std::string id = m[1], what = m[2];
        // `rfind` with position 0 tests for a prefix. The text starts after the six characters
        // `text "`, and seven are taken off the length for those and the closing quote: `text
        // "abc"` has 10 characters, so 3 are kept.
        if (id == "1004" && what.rfind("text \"", 0) == 0)
            t.statuses.push_back(what.substr(6, what.size() - 7));
        else if (id == "1006" && what.rfind("position ", 0) == 0)
            t.positions.push_back(std::stoi(what.substr(9)));
        else if (id == "1" || id == "2")
            t.buttons.push_back(id + " " + what);
    }
    return t;
}

TEST(UpgradeTrace, AScriptFollowsEveryStatusAndBarPosition) {
    const char* bin = std::getenv("SKYGLASS_BIN_DIR");
    if (!bin) GTEST_SKIP() << "SKYGLASS_BIN_DIR names the built programs";
    skyglass::platform::ScopedTempStateRoot root;
    const fs::path folder = root.path();
    writeFile(folder / "image.rom", std::string(4096, '\x5A'));
    // Order matters in this script. The file answer is queued before the click that opens the
    // dialog, and tracing is switched on before it too, so the first changes are caught. The
    // `during` steps then run while the upgrade is in progress: 5000 in, the Upgrade button must
    // still be disabled, and 30000 more lets the attempt finish.
    writeFile(folder / "upgrade.script", "clock test\n"
                                         "wait 1000\n"
                                         "answer file \"" + (folder / "image.rom").string() +
                                             "\"\n"
                                             "trace controls on\n"
                                             "during click \"Upgrade\"\n"
                                             "during wait 5000\n"
                                             "during expect disabled \"Upgrade\"\n"
                                             "during wait 30000\n");
    // Used by the USB case alone, through its extra argument; the PCMCIA case runs without a
    // scenario option.
    writeFile(folder / "usb.scn",
              "network ssid=\"Kovix Office\" bssid=00:90:4B:10:20:01 channel=6\n"
              "adapter index=0 name=\"Kovix USB AirQuill (A)\" radio=2 ssid=\"Kovix Office\"\n");

    // The longest run of positions allowed: 1000 to 18000 in steps of 1000 and then 0, 19 entries
    // in all. The USB list goes from 10 to 100 in tens and then 0, 11 entries.
    std::vector<int> pcmciaBar;
    for (int i = 1; i <= 18; ++i) pcmciaBar.push_back(i * 1000);
    pcmciaBar.push_back(0);
    std::vector<int> usbBar;
    for (int i = 10; i <= 100; i += 10) usbBar.push_back(i);
    usbBar.push_back(0);

    struct Case {
        const char* name;
        std::vector<std::string> extra;
        std::vector<std::string> statuses;
        std::vector<int> positions;
    } cases[] = {
        {"PCMCIA",
         {},
         {"Entering DFU mode...", "Detecting Flash...", "Erasing Flash...", "Blank Check...",
          "Upgrading Firmware...", "Reseting Device...", "Upgrade Completed..."},
         pcmciaBar},
        {"USB",
         {"--scenario=" + (folder / "usb.scn").string()},
         {"Entering DFU mode...", "Upgrading Firmware...", "Reseting Device...",
          "Upgrade Completed..."},
         usbBar},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"--backend=headless", "--console",
                                         "--script=" + (folder / "upgrade.script").string()};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        test_support::ConsoleProcess utility(fs::path(bin) / "flashwise", folder / "state", args);
        ASSERT_TRUE(utility.started());
        EXPECT_EQ(utility.finish(), 0) << utility.output();
        // The file dialog's line names what the utility asked for.
        EXPECT_NE(utility.output().find(
                      "open file dialog \"Open\" filters \"Firmware Image Files "
                      "(*.rom)|*.rom|All Files (*.*)|*.*\" flags 0x00081804: "),
                  std::string::npos)
            << utility.output();
        const Trace t = traceOf(utility.output());
        // Statuses are compared exactly, with no allowance for a missing one; the leeway below is
        // for the bar alone.
        EXPECT_EQ(t.statuses, c.statuses) << utility.output();
        // The bar steps once a drain, from its first step, then goes back to 0. The PCMCIA
        // worker runs beside the drains, so its last status may land one drain earlier:
        // the count of steps may differ by one, never their order.
        ASSERT_GE(t.positions.size(), 3u) << utility.output();
        // Also protects what follows: with no more positions than expected, the index into
        // `c.positions` stays in range and the unsigned subtraction cannot wrap.
        ASSERT_LE(t.positions.size(), c.positions.size()) << utility.output();
        EXPECT_EQ(t.positions.back(), 0) << utility.output();
        // Leaves out the last entry, the return to 0, because it moves when a step is missing.
        // With 18 PCMCIA positions, 1000 to 17000 are compared here, and the final 0, which would
        // otherwise meet 18000, has been checked above.
        for (size_t i = 0; i + 1 < t.positions.size(); ++i)
            EXPECT_EQ(t.positions[i], c.positions[i]) << "step " << i << ": " << utility.output();
        EXPECT_LE(c.positions.size() - t.positions.size(), 1u) << utility.output();
        // Pins the order as well as the states: Exit is disabled before Upgrade and enabled before
        // it, and no other change to either button may appear between.
        EXPECT_EQ(t.buttons, (std::vector<std::string>{"2 disabled", "1 disabled", "2 enabled",
                                                       "1 enabled"}))
            << utility.output();
    }
}

}  // namespace

namespace {

// The utility has no tray and no pop-up menu: its help leaves their commands out, while
// the monitor's lists them.
TEST(UtilityHelp, ListsOnlyTheCommandsItHas) {
    const char* bin = std::getenv("SKYGLASS_BIN_DIR");
    if (!bin) GTEST_SKIP() << "SKYGLASS_BIN_DIR names the built programs";
    skyglass::platform::ScopedTempStateRoot root;
    writeFile(root.path() / "help.script", "help\n");
    // The same script runs in both programs, so the monitor's help proves that the searched texts
    // exist; without it, a reworded help would let the utility's checks pass unnoticed.
    for (const char* program : {"flashwise", "skyglass"}) {
        SCOPED_TRACE(program);
        test_support::ConsoleProcess run(fs::path(bin) / program, root.path() / "state",
                                         {"--backend=headless",
                                          "--script=" + (root.path() / "help.script").string()});
        ASSERT_TRUE(run.started());
        EXPECT_EQ(run.finish(), 0) << run.output();
        const bool monitor = std::string(program) == "skyglass";
        const std::string out = run.output();
        EXPECT_NE(out.find("  print dialog|"), std::string::npos) << out;
        // Comparing with `monitor` checks both directions: the text must be there for the monitor
        // and absent for the utility. The leading line break and spaces match the command's own
        // entry at the start of a line, not a mention inside another.
        EXPECT_EQ(out.find("\n  tray click") != std::string::npos, monitor) << out;
        EXPECT_EQ(out.find("expect tray-tip") != std::string::npos, monitor) << out;
        EXPECT_EQ(out.find("  menu choose") != std::string::npos, monitor) << out;
    }
}

}  // namespace
