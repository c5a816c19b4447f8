// The shipped scenario with every radio type: it loads, and each adapter answers with its
// own type and scale.

#include <filesystem>

#include "tests/simdriver/driver_fixture.h"

namespace skyglass::simdriver::testing {
namespace {

class EveryAdapter : public DriverTest {
  protected:
    // Without the variable the path starts at the working directory, so the tests then have to run
    // from the source root.
    Scenario scenario() override {
        const char* source = std::getenv("SKYGLASS_SOURCE_DIR");
        std::filesystem::path file =
            std::filesystem::path(source ? source : ".") / "simdriver/scenarios/every_adapter.scn";
        Scenario s;
        std::string error;
        EXPECT_TRUE(loadScenarioFile(file, &s, &error)) << error;
        return s;
    }
};

TEST_F(EveryAdapter, EachAnswersWithItsRadioTypeAndScale) {
    if (driver().adapterIndices().empty()) GTEST_SKIP() << "SKYGLASS_SOURCE_DIR not set";
    // The position in this list is the adapter's index, so its order must follow the scenario
    // file. It covers 0 to 9; adapter 10 is checked apart because it does not open.
    const std::vector<int> radios = {1, 2, 3, 11, 12, 13, 21, 22, 4, 1};
    for (std::size_t i = 0; i < radios.size(); ++i) {
        std::string device = "\\Device\\KVXW" + std::to_string(i);
        HANDLE h = openAdapter(device.c_str());
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << device;
        EXPECT_EQ(query(h, oid::kRadioType, 1).data[0], radios[i]) << device;
    }
    EXPECT_EQ(W32N_OpenAdapterA("\\Device\\KVXW10"), INVALID_HANDLE_VALUE) << "its open fails";
    // An adapter that fails to open still has its registry entry. This one has an empty first
    // name, and its name is in the second field.
    W32N_ADAPTER_INFO info{};
    ASSERT_EQ(W32N_GetAdapterRegistryInfoBySubkeyIndex(&info, 10), 0u);
    EXPECT_STREQ(info.FirstDisplayName, "");
    EXPECT_STREQ(info.SecondDisplayName, "Solvane QX300  USB Adapter");

    // All adapters share one clock, so a single wait lets every link finish joining.
    advance(6000);
    // Radio type 12 (index 4) reads on the 100 scale, type 2 (index 1) on the 40 scale.
    Answer rfmd = query(openAdapter("\\Device\\KVXW4"), oid::kConfig, kConfigRecordSize);
    Answer other = query(openAdapter("\\Device\\KVXW1"), oid::kConfig, kConfigRecordSize);
    ASSERT_EQ(rfmd.data[kConfigLinkStateOffset], LINK_CONNECTED);
    ASSERT_EQ(other.data[kConfigLinkStateOffset], LINK_CONNECTED);
    // Byte 49 is the signal. A reading above 40 is impossible on the 40 scale, so it proves that
    // adapter 4 uses the 100 scale.
    EXPECT_GT(rfmd.data[49], 40);
    EXPECT_LE(other.data[49], 40);
    EXPECT_EQ(query(openAdapter("\\Device\\KVXW2"), oid::kConfig, kConfigRecordSize)
                  .data[kConfigLinkStateOffset],
              LINK_CONNECTED)
        << "the WEP network with the right key";
    EXPECT_EQ(query(openAdapter("\\Device\\KVXW0"), oid::kRegDomain, 1).data[0], 0x30);
}

}  // namespace
}  // namespace skyglass::simdriver::testing
