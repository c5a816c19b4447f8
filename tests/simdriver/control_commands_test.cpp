// The wlansim command lines, run in process: each changes what it says, and a bad one is
// a usage error that changes nothing.

#include "simdriver/control_commands.h"

#include "tests/simdriver/driver_fixture.h"
#include "w32n/status.h"

namespace skyglass::simdriver::testing {
namespace {

// Runs one command line, without the program name, on the same in-process driver that the
// fixture's handles reach, so a command's effect can be read back through the library calls.
ControlResult run(std::vector<std::string> args) {
    return runControlCommand(embeddedDriver(), args);
}

// One handle, opened before the first command, serves the whole case. It outlives the unplug and
// plug, and the restart at the end closes it, so nothing after that can query through it.
TEST_F(DriverTest, CommandsChangeTheDriver) {
    HANDLE h = openAdapter();
    EXPECT_EQ(run({"unplug", "KVXW0"}).exitCode, 0);
    EXPECT_FALSE(driver().status(0)->plugged);
    EXPECT_EQ(run({"plug", "0000"}).exitCode, 0);
    EXPECT_TRUE(driver().status(0)->plugged);

    // A forced state shows on the next query with no clock step between. Clearing uncovers the
    // link's own state, which is only known not to be 16 this early in the join.
    EXPECT_EQ(run({"state", "0", "16"}).exitCode, 0);
    EXPECT_EQ(query(h, oid::kStationState, 1).data[0], 16);
    EXPECT_EQ(run({"state", "0", "clear"}).exitCode, 0);
    EXPECT_NE(query(h, oid::kStationState, 1).data[0], 16);
    // The optional fourth word is the management status that goes with state 241. It reads back
    // from byte 51, the low byte of a little-endian four-byte field, so 0x2A sits there alone.
    EXPECT_EQ(run({"state", "0", "241", "0x2A"}).exitCode, 0);
    Answer config = query(h, oid::kConfig, 55);
    EXPECT_EQ(config.data[48], 241);
    EXPECT_EQ(config.data[51], 0x2A);
    EXPECT_EQ(run({"state", "0", "clear"}).exitCode, 0);

    // The fault is spent by the first WEP query, which reads level 3. The second reads 0, the
    // adapter's own level.
    EXPECT_EQ(run({"fault", "0", "wep", "level", "3", "--times", "1"}).exitCode, 0);
    EXPECT_EQ(query(h, oid::kWep, 57).data[4], 3);
    EXPECT_EQ(query(h, oid::kWep, 57).data[4], 0) << "once only";
    // The OID can be given as a number or by name. Just the acceptance of the line is checked for
    // these two.
    EXPECT_EQ(run({"fault", "0", "0xFF21000E", "value", "0528"}).exitCode, 0);
    EXPECT_EQ(run({"fault", "0", "fw-upgrade-status", "value", "0528"}).exitCode, 0);
    // A radio type query shows that this fault reaches an OID it does not name. One clear for the
    // adapter is then enough for the same query to succeed.
    EXPECT_EQ(run({"fault", "0", "any", "fail"}).exitCode, 0);
    EXPECT_NE(query(h, oid::kRadioType, 1).status, 0u);
    EXPECT_EQ(run({"fault", "0", "clear"}).exitCode, 0);
    EXPECT_EQ(query(h, oid::kRadioType, 1).status, 0u);
    EXPECT_EQ(run({"fault", "0", "open-fails", "on"}).exitCode, 0);
    EXPECT_EQ(W32N_OpenAdapterA("\\Device\\KVXW0"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(run({"fault", "0", "open-fails", "off"}).exitCode, 0);

    // Six seconds let the adapter finish joining, since losing the signal has to be seen on a
    // connected link. Both signal commands act at once, without another clock step.
    advance(6000);
    EXPECT_EQ(run({"signal", "--bssid", "00:90:4B:10:20:01", "0"}).exitCode, 0);
    EXPECT_EQ(query(h, oid::kConfig, kConfigRecordSize).data[kConfigLinkStateOffset],
              LINK_OUT_OF_RANGE);
    EXPECT_EQ(run({"signal", "--bssid", "00:90:4B:10:20:01", "clear"}).exitCode, 0);
    EXPECT_EQ(query(h, oid::kConfig, kConfigRecordSize).data[kConfigLinkStateOffset],
              LINK_CONNECTED);

    // The newest logged request is the config query just above, so a request for another OID put
    // between them would break this check.
    ControlResult log = run({"log", "--last", "1"});
    EXPECT_EQ(log.exitCode, 0);
    EXPECT_NE(log.text.find("config"), std::string::npos) << log.text;
    EXPECT_NE(run({"state", "0"}).text.find("Kovix Office"), std::string::npos);
    EXPECT_NE(run({"list"}).text.find("KVXW0"), std::string::npos);
    EXPECT_EQ(run({"restart"}).exitCode, 0);
    EXPECT_EQ(query(h, oid::kRadioType, 1).status, w32n::kInvalidHandle) << "handles closed";
}

// Exit code 2 means the line itself is malformed, 1 that it was well formed but could not be
// carried out, such as plugging adapter 9, which does not exist.
struct BadCommand {
    std::vector<std::string> args;
    int exitCode;
};

class BadCommands : public DriverTest, public ::testing::WithParamInterface<BadCommand> {};

// The handle opened first gives the driver something to lose: a command wrongly carried out, such
// as the refused restart, would show in the open handle count.
TEST_P(BadCommands, AreRefusedAndChangeNothing) {
    openAdapter();
    ControlResult r = run(GetParam().args);
    EXPECT_EQ(r.exitCode, GetParam().exitCode) << r.text;
    EXPECT_FALSE(r.text.empty());
    auto s = driver().status(0);
    EXPECT_TRUE(s->plugged);
    EXPECT_EQ(s->faults, 0u);
    EXPECT_FALSE(s->forcedState.has_value());
    EXPECT_EQ(s->openHandles, 1u);
}

// Several lines sit just past a limit: 256 does not fit a state byte, 101 is over the top signal
// of 100, and ABC has an odd number of digits. A second number after a state is refused for 12 but
// accepted for 241 above. Cases are named by index because test names cannot hold spaces or
// dashes.
INSTANTIATE_TEST_SUITE_P(
    Lines, BadCommands,
    ::testing::Values(
        BadCommand{{"fly"}, 2}, BadCommand{{"plug"}, 2}, BadCommand{{"plug", "9"}, 1},
        BadCommand{{"plug", "0", "1"}, 2}, BadCommand{{"state", "0", "256"}, 2},
        BadCommand{{"state", "0", "12", "42"}, 2}, BadCommand{{"state", "0", "clear", "42"}, 2},
        BadCommand{{"state", "0", "241", "-1"}, 2}, BadCommand{{"state", "0", "-1"}, 2},
        BadCommand{{"signal", "0", "101"}, 2}, BadCommand{{"signal", "--bssid", "zz", "5"}, 2},
        BadCommand{{"fault", "0", "config"}, 2}, BadCommand{{"fault", "0", "config", "explode"}, 2},
        BadCommand{{"fault", "0", "nosuch", "fail"}, 2},
        BadCommand{{"fault", "0", "config", "fail", "3"}, 2},
        BadCommand{{"fault", "0", "config", "value", "ABC"}, 2},
        BadCommand{{"fault", "0", "config", "delay"}, 2},
        BadCommand{{"fault", "0", "config", "delay", "25001"}, 2},
        BadCommand{{"fault", "0", "config", "fail", "--times", "0"}, 2},
        BadCommand{{"fault", "0", "open-fails", "maybe"}, 2}, BadCommand{{"restart", "now"}, 2},
        BadCommand{{"log", "--last"}, 2},
        BadCommand{{"scenario", "--text", "adapter radio=300"}, 1}, BadCommand{{"scenario"}, 2}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Searching backwards from position 0 can match only at the start, so this checks that each help
// text begins with its own usage line. The --help path must give the same text.
TEST(ControlHelp, EveryCommandHasHelp) {
    for (const auto& name : controlCommandNames()) {
        EXPECT_EQ(controlHelp(name).rfind("usage: wlansim " + name, 0), 0u) << name;
        ControlResult r = runControlCommand(embeddedDriver(), {name, "--help"});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.text, controlHelp(name));
    }
}

}  // namespace
}  // namespace skyglass::simdriver::testing
