// What is drawn, read from a script: a control's place in dialog units and pixels, the
// colour a static's text is drawn in, and a checksum of a control's pixels that follows
// the logo's frames, with the logo replaced from a file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "platform/win32/state_root.h"
#include "tests/monitor/monitor_test_support.h"
#include "tests/support/console_process.h"

namespace {

namespace fs = std::filesystem;

// Runs the built monitor as a child process on a script and examines what it prints. Each call
// writes the script into a fresh run folder that lives until the process has finished, adds extra
// arguments after the script option, and returns the whole output. A failed expectation inside a
// script ends in a nonzero exit code, which is reported here together with the output.
// SKYGLASS_BIN_DIR must be set, so the tests check it and skip before calling.
std::string run(const std::string& script, const std::vector<std::string>& extra = {}) {
    const char* bin = std::getenv("SKYGLASS_BIN_DIR");
    monitor_test::ScopedRunFolder folder;
    folder.writeFile("drawn.script", script);
    std::vector<std::string> args = {"--script=drawn.script"};
    args.insert(args.end(), extra.begin(), extra.end());
    test_support::ConsoleProcess monitor(fs::path(bin) / "skyglass",
                                         skyglass::platform::StateRoot::instance().root(), args);
    EXPECT_TRUE(monitor.started());
    EXPECT_EQ(monitor.finish(), 0) << monitor.output();
    return monitor.output();
}

// The common opening of the scripts: waits run on the test clock, and the double-click on the tray
// icon opens the dialog.
constexpr const char* kOpen = "clock test\nwait 4000\ntray double-click\n";

TEST(DrawnScripts, PlacesAndTextColours) {
    if (!std::getenv("SKYGLASS_BIN_DIR")) GTEST_SKIP() << "SKYGLASS_BIN_DIR names the built programs";
    const std::string out = run(std::string(kOpen) +
                                "pick 1003 \"Configuration\"\n"
                                "expect field 1060 text-color \"0,0,255\"\n"  // (Enabled)/(Disabled)
                                "pick 1003 \"Site Survey\"\n"
                                "print dialog\n");
    // The Re-Scan button's template place, 167,145 50x14, and the pixels the headless
    // backend's 6x13 base units give it.
    EXPECT_NE(out.find("[1034] button \"Re-Scan\" du=167,145,50x14 px=250,235,75x23"),
              std::string::npos)
        << out;
}

TEST(DrawnScripts, PixelsFollowTheLogoReplacedFromAFile) {
    if (!std::getenv("SKYGLASS_BIN_DIR")) GTEST_SKIP() << "SKYGLASS_BIN_DIR names the built programs";
    const std::string source = std::getenv("SKYGLASS_SOURCE_DIR");
    std::string script = std::string(kOpen) + "pick 1003 \"About\"\n";
    // Six checksums, 400 ms apart, give an animated logo time to move to another frame between
    // them.
    for (int i = 0; i < 6; ++i) script += "print pixels 1107\nwait 400\n";

    // The process id keeps test processes that run side by side out of each other's folder.
    const fs::path pictures = fs::temp_directory_path() / ("skyglass-res-" + std::to_string(getpid()));
    fs::create_directories(pictures);
    // The file is named after the resource type and number it replaces, without an extension.
    fs::copy_file(source + "/tests/fuzz/corpus/gif/three_frames.gif", pictures / "gif-180",
                  fs::copy_options::overwrite_existing);

    struct Case {
        bool replaced;
        const char* size;
        std::size_t frames;  // different checksums seen, at least
    } cases[] = {{false, "270x56", 1}, {true, "8x6", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.replaced ? "replaced" : "built-in");
        // The variable is set only around this run, so that no later monitor takes the replaced
        // picture.
        if (c.replaced) setenv("SKYGLASS_RESOURCE_DIR", pictures.c_str(), 1);
        const std::string out = run(script);
        unsetenv("SKYGLASS_RESOURCE_DIR");
        // A set keeps one entry per different checksum, so its size is the number of distinct
        // pictures seen.
        std::set<std::string> sums;
        std::istringstream in(out);
        std::string line;
        const std::regex pixels(R"(^pixels 1107: (\d+x\d+) checksum (0x[0-9A-F]{8})$)");
        std::smatch m;
        int lines = 0;
        while (std::getline(in, line))
            if (std::regex_match(line, m, pixels)) {
                ++lines;
                EXPECT_EQ(m[1], c.size);
                sums.insert(m[2]);
            }
        EXPECT_EQ(lines, 6) << out;
        // Two different checksums are enough for the three-frame file, as the samples need not hit
        // every frame.
        EXPECT_GE(sums.size(), c.frames) << out;
        if (!c.replaced) EXPECT_EQ(sums.size(), 1u) << "the built-in logo has one frame: " << out;
        EXPECT_EQ(out.find("resource GIF 180 taken from") != std::string::npos, c.replaced) << out;
    }
    fs::remove_all(pictures);
}

}  // namespace
