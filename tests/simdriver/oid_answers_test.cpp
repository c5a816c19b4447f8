// Every OID answers with its record's size; short buffers are refused with the size
// needed; commands carry no data; the wrong direction is refused.

#include "tests/simdriver/driver_fixture.h"
#include "w32n/status.h"

namespace skyglass::simdriver::testing {
namespace {

// Checks the driver's size contract for query and set requests, then the fixed contents of some
// records. A table of OIDs and record sizes drives one parameterized test with an exact, a roomy
// and a short buffer; the plain tests cover commands, sets, the BSS list and known field values.
// Each test opens its own adapter handle first, and everything goes through the fixture's query
// and set helpers.
struct QueryCase {
    DWORD oid;
    DWORD size;
};

class OidAnswers : public DriverTest, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(OidAnswers, QueryWritesExactlyTheRecordAndRefusesAShortBuffer) {
    HANDLE h = openAdapter();
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    const QueryCase c = GetParam();

    Answer exact = query(h, c.oid, c.size);
    EXPECT_EQ(exact.status, 0u) << oid::name(c.oid);
    EXPECT_EQ(exact.bytes, c.size) << oid::name(c.oid);

    // The 40 spare bytes expose a write past the end: for the 55-byte config record the buffer is
    // 95 bytes, and index 55 is the first that must still hold the 0xEE fill.
    Answer roomy = query(h, c.oid, c.size + 40);
    EXPECT_EQ(roomy.status, 0u);
    EXPECT_EQ(roomy.bytes, c.size);
    EXPECT_EQ(roomy.data[c.size], 0xEE) << "wrote past the record";

    // Commands have size 0, and 0 - 1 in a DWORD would wrap to 4294967295, so they skip the
    // short-buffer check.
    if (c.size > 0) {
        Answer tight = query(h, c.oid, c.size - 1);
        EXPECT_NE(tight.status, 0u);
        EXPECT_EQ(tight.bytes, 0u);
        EXPECT_EQ(tight.needed, c.size);
        // A one-byte record is asked for with a length of 0, which can leave no first byte to look
        // at.
        if (!tight.data.empty()) {
            EXPECT_EQ(tight.data[0], 0xEE) << "wrote into a buffer that was too small";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Records, OidAnswers,
    ::testing::Values(QueryCase{oid::kConfig, 55}, QueryCase{oid::kStationState, 1},
                      QueryCase{oid::kWep, 57}, QueryCase{oid::kRadioType, 1},
                      QueryCase{oid::kSurveyState, 1}, QueryCase{oid::kVersion, 13},
                      QueryCase{oid::kStatistics, 48}, QueryCase{oid::kRegDomain, 1},
                      QueryCase{oid::kCurrentAddress, 6}, QueryCase{oid::kSurveyStart, 0},
                      QueryCase{oid::kSurveyCancel, 0}, QueryCase{oid::kResetStatistics, 0}));

TEST_F(DriverTest, CommandsAreQueriesWithNoBuffer) {
    HANDLE h = openAdapter();
    for (DWORD command : {oid::kSurveyStart, oid::kSurveyCancel, oid::kResetStatistics}) {
        Answer a = query(h, command, 0);
        EXPECT_EQ(a.status, 0u) << oid::name(command);
        EXPECT_EQ(a.bytes, 0u);
    }
}

TEST_F(DriverTest, SetsReadTheirRecordAndRefuseTheWrongDirection) {
    HANDLE h = openAdapter();
    Answer config = query(h, oid::kConfig, kConfigRecordSize);
    // The bytes just read are sent back unchanged, so the set is judged on its size and direction
    // and not on odd contents.
    Answer setConfig = set(h, oid::kConfig, config.data);
    EXPECT_EQ(setConfig.status, 0u);
    EXPECT_EQ(setConfig.bytes, 55u);

    std::vector<std::uint8_t> shortConfig(config.data.begin(), config.data.begin() + 54);
    Answer refused = set(h, oid::kConfig, shortConfig);
    EXPECT_NE(refused.status, 0u);
    EXPECT_EQ(refused.needed, 55u);

    Answer wep = query(h, oid::kWep, 57);
    EXPECT_EQ(set(h, oid::kWep, wep.data).bytes, 57u);

    // Query-only records cannot be set; the join is a set only.
    EXPECT_EQ(set(h, oid::kStationState, {5}).status, w32n::kNotSupported);
    EXPECT_EQ(set(h, oid::kVersion, std::vector<std::uint8_t>(13)).status, w32n::kNotSupported);
    EXPECT_EQ(query(h, oid::kSelectBss, 4).status, w32n::kNotSupported);
    EXPECT_EQ(query(h, 0xFF7F0001, 16).status, w32n::kNotSupported);
}

TEST_F(DriverTest, BssListWrites46BytesPerEntryAndAtMost552) {
    HANDLE h = openAdapter();
    Answer empty = query(h, oid::kBssList, 552);
    EXPECT_EQ(empty.status, 0u);
    EXPECT_EQ(empty.bytes, 0u) << "no survey has run yet";

    ASSERT_EQ(query(h, oid::kSurveyStart, 0).status, 0u);
    // The survey needs this time on the fixture's clock between its start and the read of its
    // results.
    advance(kSurveyMs);
    Answer full = query(h, oid::kBssList, 552);
    EXPECT_EQ(full.status, 0u);
    // Four entries of 46 bytes make 184. The 552-byte buffer has room for twelve, since 12 * 46 =
    // 552.
    EXPECT_EQ(full.bytes, 46u * 4) << "the four networks of the built-in scenario";
    EXPECT_LE(full.bytes, 552u);
}

TEST_F(DriverTest, RecordsCarryTheAdaptersFacts) {
    HANDLE h = openAdapter();
    EXPECT_EQ(query(h, oid::kRadioType, 1).data[0], 1);
    EXPECT_EQ(query(h, oid::kRegDomain, 1).data[0], 0x10);
    Answer mac = query(h, oid::kCurrentAddress, 6);
    EXPECT_EQ(mac.data, (std::vector<std::uint8_t>{0x00, 0xA0, 0xC5, 0x4E, 0x11, 0x01}));
    // The 16-bit numbers are stored low byte first, so 17 appears as 17, 0. The size is 3 + 2 + 4
    // * 2 = 13.
    Answer v = query(h, oid::kVersion, 13);
    // Driver 2.1.0.17: three bytes and a 16-bit number; firmware 1.0.8.3: four 16-bit numbers.
    EXPECT_EQ(v.data, (std::vector<std::uint8_t>{2, 1, 0, 17, 0, 1, 0, 0, 0, 8, 0, 3, 0}));
}

}  // namespace
}  // namespace skyglass::simdriver::testing
