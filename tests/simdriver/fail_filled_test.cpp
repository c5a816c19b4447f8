// A request that fails while it still fills the buffer and the count: the result is what
// tells a failure, whatever was written.

#include "simdriver/control_commands.h"

#include "tests/simdriver/driver_fixture.h"
#include "w32n/status.h"

namespace skyglass::simdriver::testing {
namespace {

TEST_F(DriverTest, FailFilledFailsWithTheBufferAndCountFilled) {
    HANDLE h = openAdapter();
    const Answer good = query(h, oid::kConfig, 55);
    ASSERT_EQ(good.status, 0u);
    struct Case {
        std::vector<std::string> args;
        std::uint32_t status;
    } cases[] = {
        {{"fault", "0", "config", "fail-filled", "--times", "1"}, w32n::kGeneralFailure},
        {{"fault", "0", "config", "fail-filled", "0x1F4", "--times", "1"}, 0x1F4},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(runControlCommand(driver(), c.args).exitCode, 0);
        const Answer bad = query(h, oid::kConfig, 55);
        EXPECT_EQ(bad.status, c.status);
        EXPECT_EQ(bad.bytes, good.bytes) << "the count is filled";
        EXPECT_EQ(bad.data, good.data) << "the buffer is filled";
        EXPECT_EQ(query(h, oid::kConfig, 55).status, 0u) << "once only";
    }
    EXPECT_EQ(runControlCommand(driver(), {"fault", "0", "config", "fail-filled", "x"}).exitCode, 2);
}

}  // namespace
}  // namespace skyglass::simdriver::testing
