// The driver log's bytes (`log --bytes`): each request's buffer as hex, with a WEP
// record's key bytes masked unless a program's own driver on the test clock is asked
// for them (`--keys`); a driver that does not keep keys never holds them in its log.

#include "simdriver/control_commands.h"

#include "platform/win32/clock.h"
#include "tests/simdriver/driver_fixture.h"

namespace skyglass::simdriver::testing {
namespace {

std::vector<std::uint8_t> wepRecordWithKey() {
    std::vector<std::uint8_t> wep(57, 0);
    wep[4] = 1;  // 40/64-bit
    const std::uint8_t key[5] = {0xC0, 0xFF, 0xEE, 0x12, 0x34};
    std::copy(std::begin(key), std::end(key), wep.begin() + 5);
    return wep;
}

std::string lastLog(std::vector<std::string> args) {
    args.insert(args.begin(), "log");
    args.push_back("--last");
    args.push_back("1");
    return runControlCommand(embeddedDriver(), args).text;
}

TEST_F(DriverTest, LogBytesShowBuffersAndMaskKeys) {
    HANDLE h = openAdapter();
    driver().setLogKeepsKeys(true);
    ASSERT_EQ(set(h, oid::kWep, wepRecordWithKey()).status, 0u);

    const std::string plainLog = lastLog({});
    EXPECT_EQ(plainLog.find("\n            0000 "), std::string::npos) << "no bytes unasked: " << plainLog;
    const std::string masked = lastLog({"--bytes"});
    EXPECT_NE(masked.find("0000  00 00 00 00 01 ** ** ** ** **"), std::string::npos) << masked;
    EXPECT_EQ(masked.find("C0"), std::string::npos) << masked;

    auto& clock = platform::Clock::instance();
    const bool wasTest = clock.isTest();
    const auto at = clock.now();
    clock.useRealClock();
    ControlResult onRealClock = runControlCommand(driver(), {"log", "--bytes", "--keys"});
    EXPECT_EQ(onRealClock.exitCode, 1) << "keys only on the test clock";
    EXPECT_EQ(runControlCommand(driver(), {"log", "--keys"}).exitCode, 2) << "--keys needs --bytes";
    clock.useTestClock(at);
    const std::string keys = lastLog({"--bytes", "--keys"});
    if (!wasTest) clock.useRealClock();
    EXPECT_NE(keys.find("01 C0 FF EE 12 34 00"), std::string::npos) << keys;

    // A driver that keeps no keys (the service) masks them when it logs the request.
    driver().setLogKeepsKeys(false);
    ASSERT_EQ(set(h, oid::kWep, wepRecordWithKey()).status, 0u);
    const std::vector<LogEntry> log = driver().log();
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(log.back().keysMasked);
    EXPECT_EQ(std::count(log.back().bytes.begin() + 5, log.back().bytes.end(), 0xC0), 0);
    EXPECT_EQ(formatLogEntry(log.back(), true, true).find("C0"), std::string::npos);
    driver().setLogKeepsKeys(true);
}

TEST_F(DriverTest, LogKeepsBytesOfTheLatestRequestsOnly) {
    HANDLE h = openAdapter();
    for (std::size_t i = 0; i < kLogBytesEntries + 10; ++i) query(h, oid::kRadioType, 1);
    const std::vector<LogEntry> log = driver().log();
    ASSERT_GT(log.size(), kLogBytesEntries + 5);
    EXPECT_TRUE(log[log.size() - kLogBytesEntries - 1].bytes.empty());
    EXPECT_EQ(log.back().bytes.size(), 1u);
}

}  // namespace
}  // namespace skyglass::simdriver::testing
