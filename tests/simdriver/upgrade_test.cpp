// Firmware upgrade: the PCMCIA device-firmware-upgrade steps in order, and the USB
// upgrade that the driver runs while reporting its state and percentage.

#include "tests/simdriver/driver_fixture.h"
#include "w32n/status.h"

namespace skyglass::simdriver::testing {
namespace {

// The marker overwrites the start of the filler, so the size must be at least the marker's length.
// With no marker the image names no version.
std::vector<std::uint8_t> image(std::size_t size, const std::string& marker = "") {
    std::vector<std::uint8_t> bytes(size, 0x5A);
    std::copy(marker.begin(), marker.end(), bytes.begin());
    return bytes;
}

// Low byte first: 32768 is 0x8000 and becomes 00 80. Only the low 16 bits are kept, so sizes must
// stay below 65536.
std::vector<std::uint8_t> le16(std::size_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
}

class PcmciaUpgrade : public DriverTest {
  protected:
    // The utility's worker, step by step; false at the first step refused.
    bool runSequence(HANDLE h, const std::vector<std::uint8_t>& img,
                     std::vector<std::uint8_t>* states) {
        // Samples the station state, first after the start and again after the erase wait. A run
        // refused before the erase leaves only one sample.
        auto note = [&] { states->push_back(query(h, oid::kStationState, 1).data[0]); };
        bool ok = set(h, oid::kDfuStart, img).status == 0;
        note();
        Answer flash;
        if (ok) {
            advance(20);
            flash = query(h, oid::kDfuDetectFlash, 2);
            ok = flash.status == 0 && flash.bytes == 2;
        }
        if (ok) {
            advance(20);
            // The erase must repeat the two bytes that detect returned; the driver refuses others.
            ok = set(h, oid::kDfuEraseFlash, {flash.data[0], flash.data[1]}).status == 0;
        }
        if (ok) {
            // The erase goes on after its set has returned, and a blank check made too early is
            // answered as busy, so the wait has to come first.
            advance(12000);
            note();
            ok = query(h, oid::kDfuBlankCheck, 0).status == 0;
        }
        // On this bus the image went in with the start step, and this set carries only its length,
        // which must match. On USB the same OID carries the image itself.
        if (ok) ok = set(h, oid::kFwUpgrade, le16(img.size())).status == 0;
        // The reset is sent even after a refused step, so that the adapter is not left in the
        // upgrading state.
        query(h, oid::kDfuReset, 0);
        return ok;
    }
};

TEST_F(PcmciaUpgrade, GoodSequenceInstallsTheImagesFirmware) {
    HANDLE h = openAdapter();
    std::vector<std::uint8_t> states;
    // The driver takes the new version from the FWVER text at the start of the image.
    EXPECT_TRUE(runSequence(h, image(32768, "FWVER=1.2.3.4"), &states));
    EXPECT_EQ(states, (std::vector<std::uint8_t>{12, 12})) << "upgrading while it runs";
    // The firmware version fills bytes 5 to 12 as four 16-bit numbers, low byte first. Byte 11 is
    // thus the low byte of the last number, the one the other tests look at.
    Answer v = query(h, oid::kVersion, 13);
    EXPECT_EQ(std::vector<std::uint8_t>(v.data.begin() + 5, v.data.end()),
              (std::vector<std::uint8_t>{1, 0, 2, 0, 3, 0, 4, 0}));
    EXPECT_EQ(query(h, oid::kStationState, 1).data[0], 11)
        << "the link starts over after the reset";
}

TEST_F(PcmciaUpgrade, EmptyImageRunsTheWholeSequence) {
    HANDLE h = openAdapter();
    std::vector<std::uint8_t> states;
    // The program length is then 0, which matches the empty image. With no version text to read,
    // the driver raises the last number by one.
    EXPECT_TRUE(runSequence(h, {}, &states));
    EXPECT_EQ(query(h, oid::kVersion, 13).data[11], 4) << "firmware 1.0.8.3 -> 1.0.8.4";
}

// Each refused step leaves the sequence where it was, so the correct step still works right after
// it: the good erase follows two refused ones without a new start.
TEST_F(PcmciaUpgrade, StepsOutOfOrderAreRefused) {
    HANDLE h = openAdapter();
    EXPECT_EQ(query(h, oid::kDfuDetectFlash, 2).status, w32n::kBusy) << "detect before start";
    EXPECT_EQ(query(h, oid::kDfuBlankCheck, 0).status, w32n::kBusy);
    EXPECT_EQ(set(h, oid::kFwUpgrade, le16(10)).status, w32n::kBusy);
    ASSERT_EQ(set(h, oid::kDfuStart, image(10)).status, 0u);
    EXPECT_EQ(set(h, oid::kDfuEraseFlash, {0xBF, 0xD5}).status, w32n::kBusy)
        << "erase before detect";
    Answer flash = query(h, oid::kDfuDetectFlash, 2);
    ASSERT_EQ(flash.bytes, 2u);
    // Asking with one byte gives the length needed and does not undo the detection made above.
    EXPECT_EQ(query(h, oid::kDfuDetectFlash, 1).needed, 2u);
    EXPECT_EQ(set(h, oid::kDfuEraseFlash, {0x00, 0x00}).status, w32n::kInvalidParameter)
        << "erase with bytes other than the detected ones";
    ASSERT_EQ(set(h, oid::kDfuEraseFlash, flash.data).status, 0u);
    advance(1000);
    EXPECT_EQ(query(h, oid::kDfuBlankCheck, 0).status, w32n::kBusy) << "erase not finished";
    // Together with the 1000 ms already spent this is more than the whole erase time, so the blank
    // check must now pass.
    advance(kEraseMs);
    ASSERT_EQ(query(h, oid::kDfuBlankCheck, 0).status, 0u);
    // The image sent at the start had 10 bytes, so a length of 11 is refused and nothing is
    // programmed.
    EXPECT_EQ(set(h, oid::kFwUpgrade, le16(11)).status, w32n::kInvalidParameter)
        << "program length differs from the image";
    EXPECT_EQ(query(h, oid::kDfuReset, 0).status, 0u);
    EXPECT_EQ(query(h, oid::kVersion, 13).data[11], 3)
        << "firmware unchanged after a failed attempt";
    EXPECT_NE(query(h, oid::kStationState, 1).data[0], 12);
}

TEST_F(PcmciaUpgrade, UsbOidsAreNotThisBussAndViceVersa) {
    HANDLE h = openAdapter();
    // The other direction, a DFU step sent to a USB adapter, is checked in
    // ReportsStatesAndPercentUntilDone.
    EXPECT_EQ(query(h, oid::kFwUpgradeStatus, 2).status, w32n::kNotSupported);
}

class UsbUpgrade : public DriverTest {
  protected:
    // Only adapter 0 is changed, into one that takes the USB upgrade; the networks and the rest of
    // the built-in scenario stay.
    Scenario scenario() override {
        Scenario s = Scenario::builtIn();
        s.adapters[0].radioType = 2;
        s.adapters[0].description = "Kovix USB AirQuill (A)";
        return s;
    }

  protected:
    // Polls once a second as the utility does, until it fails or is done, or a poll fails.
    std::vector<std::pair<int, int>> follow(HANDLE h, std::vector<std::uint8_t>* stations) {
        // Holds one state and percentage pair per good poll, the final one included. The station
        // state is noted before the test for the end, so both lists have the same length. Call
        // this only after the upgrade set: an adapter with no upgrade reads as failed and would
        // end the loop at its first poll.
        std::vector<std::pair<int, int>> seen;
        for (int i = 0; i < 40; ++i) {
            Answer st = query(h, oid::kFwUpgradeStatus, 2);
            // A poll that fails adds nothing, so the result can be empty; callers need to check
            // that before using front or back.
            if (st.status != 0 || st.bytes != 2) break;
            seen.emplace_back(st.data[0], st.data[1]);
            stations->push_back(query(h, oid::kStationState, 1).data[0]);
            if (st.data[0] == UPGRADE_STATE_FAILED || st.data[0] == UPGRADE_STATE_DONE) break;
            advance(1000);
        }
        return seen;
    }
};

TEST_F(UsbUpgrade, ReportsStatesAndPercentUntilDone) {
    HANDLE h = openAdapter();
    EXPECT_EQ(set(h, oid::kDfuStart, image(4)).status, w32n::kNotSupported)
        << "no DFU steps on USB";
    // The set returns at once and the upgrade then runs as time advances, which is why the first
    // poll still reads entering at 0 percent.
    ASSERT_EQ(set(h, oid::kFwUpgrade, image(20000)).status, 0u);
    std::vector<std::uint8_t> stations;
    auto seen = follow(h, &stations);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), std::make_pair(int{UPGRADE_STATE_ENTERING}, 0));
    EXPECT_EQ(seen.back(), std::make_pair(int{UPGRADE_STATE_DONE}, 100));
    std::vector<int> order;
    int lastPercent = 0;
    for (auto [state, percent] : seen) {
        // Several polls in a row see the same state, so repeats are folded: entering, entering,
        // upgrading is kept as entering, upgrading. A return to an earlier state would show up as
        // an extra item.
        if (order.empty() || order.back() != state) order.push_back(state);
        EXPECT_GE(percent, lastPercent);
        lastPercent = percent;
    }
    EXPECT_EQ(order, (std::vector<int>{UPGRADE_STATE_ENTERING, UPGRADE_STATE_UPGRADING,
                                       UPGRADE_STATE_RESETTING, UPGRADE_STATE_DONE}));
    // By the poll that reads done the adapter has left the upgrading state, so its sample would
    // not be 12.
    stations.pop_back();  // the poll that saw the end
    for (auto s : stations) EXPECT_EQ(s, 12);
    EXPECT_EQ(query(h, oid::kVersion, 13).data[11], 4);
    EXPECT_NE(query(h, oid::kStationState, 1).data[0], 12);
    EXPECT_EQ(query(h, oid::kFwUpgradeStatus, 2).data[0], UPGRADE_STATE_DONE) << "stays done";
}

TEST_F(UsbUpgrade, FailureEndsInStateZeroAndKeepsTheFirmware) {
    HANDLE h = openAdapter();
    // Makes upgrades on adapter 0 fail. The set itself still succeeds, and the failure is seen
    // only through the status polls.
    driver().setUpgradeFails(0, true);
    ASSERT_EQ(set(h, oid::kFwUpgrade, image(20000)).status, 0u);
    std::vector<std::uint8_t> stations;
    auto seen = follow(h, &stations);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().first, UPGRADE_STATE_FAILED);
    EXPECT_EQ(query(h, oid::kVersion, 13).data[11], 3);
}

TEST_F(UsbUpgrade, AnEmptyImageFails) {
    HANDLE h = openAdapter();
    // Unlike the PCMCIA sequence, which accepts an empty image, the USB upgrade takes the set,
    // enters its first state and then fails.
    ASSERT_EQ(set(h, oid::kFwUpgrade, {}).status, 0u);
    std::vector<std::uint8_t> stations;
    auto seen = follow(h, &stations);
    EXPECT_EQ(seen.front(), std::make_pair(int{UPGRADE_STATE_ENTERING}, 0));
    EXPECT_EQ(seen.back().first, UPGRADE_STATE_FAILED);
}

TEST_F(UsbUpgrade, NoUpgradeYetReadsAsStateZero) {
    HANDLE h = openAdapter();
    Answer st = query(h, oid::kFwUpgradeStatus, 2);
    EXPECT_EQ(st.bytes, 2u);
    // No upgrade and a failed upgrade share this state, so the state alone does not tell them
    // apart.
    EXPECT_EQ(st.data[0], UPGRADE_STATE_FAILED);
}

TEST_F(UsbUpgrade, FailureStopsAtSixtyPercentAndStaysThere) {
    HANDLE h = openAdapter();
    driver().setUpgradeFails(0, true);
    ASSERT_EQ(set(h, oid::kFwUpgrade, image(20000)).status, 0u);
    std::vector<std::uint8_t> stations;
    auto seen = follow(h, &stations);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), std::make_pair(int{UPGRADE_STATE_FAILED}, kUsbFailPercent));
    // Half a minute is longer than a whole upgrade takes, so a state or percentage that still
    // moved would be seen.
    advance(30000);
    Answer later = query(h, oid::kFwUpgradeStatus, 2);
    EXPECT_EQ(later.data[0], UPGRADE_STATE_FAILED);
    EXPECT_EQ(later.data[1], kUsbFailPercent) << "the failed upgrade keeps reading as it ended";
}

// A restart of the driver, or an unplug and plug, in the middle of an upgrade ends it.
TEST_F(UsbUpgrade, RestartOrReplugEndsTheUpgradeWithoutNewFirmware) {
    struct Case {
        const char* name;
        bool replug;
        DWORD unpluggedMs;  // time passing while the adapter is out
    };
    const Case cases[] = {{"restart", false, 0},
                          {"unplug and plug at once", true, 0},
                          {"unplug past the upgrade's end, then plug", true, 30000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh driver, so that the firmware and upgrade status of one
        // case do not reach the next.
        resetEmbeddedDriver(scenario());
        HANDLE h = openAdapter();
        ASSERT_EQ(set(h, oid::kFwUpgrade, image(20000)).status, 0u);
        // Five seconds in, the upgrade is in its writing phase, which the next check confirms
        // before the adapter is disturbed.
        advance(5000);
        ASSERT_EQ(query(h, oid::kFwUpgradeStatus, 2).data[0], UPGRADE_STATE_UPGRADING) << "writing";
        if (c.replug) {
            driver().unplug(0);
            advance(c.unpluggedMs);
            driver().plug(0);
        } else {
            driver().restart();
        }
        // The adapter is opened again because the earlier handle dates from before the restart or
        // unplug.
        h = openAdapter();
        Answer st = query(h, oid::kFwUpgradeStatus, 2);
        ASSERT_EQ(st.bytes, 2u);
        EXPECT_EQ(st.data[0], UPGRADE_STATE_FAILED) << "the upgrade ended";
        // Other tests here see a full upgrade finish within 20 seconds, so one that had survived
        // would read as done by now.
        advance(20000);
        st = query(h, oid::kFwUpgradeStatus, 2);
        EXPECT_EQ(st.data[0], UPGRADE_STATE_FAILED) << "and does not come back as success";
        EXPECT_EQ(query(h, oid::kVersion, 13).data[11], 3) << "firmware as it was";
        EXPECT_NE(query(h, oid::kStationState, 1).data[0], 12);
    }
}

TEST_F(UsbUpgrade, RestartAfterAFinishedUpgradeKeepsItsFirmware) {
    HANDLE h = openAdapter();
    ASSERT_EQ(set(h, oid::kFwUpgrade, image(20000)).status, 0u);
    // The upgrade is complete before the restart, and the raised version number has to outlive it.
    advance(20000);
    driver().restart();
    h = openAdapter();
    EXPECT_EQ(query(h, oid::kVersion, 13).data[11], 4);
}

// The status answers for the current attempt: an upgrade set refused on its way must not
// let an earlier attempt's success be read as this one's.
TEST_F(UsbUpgrade, RefusedUpgradeSetDoesNotReadAsTheEarlierSuccess) {
    // The two kinds refuse the set in different ways, one by failing the request and one by
    // dropping the connection. Either must clear the earlier result.
    for (Fault::Kind kind : {Fault::Kind::kFail, Fault::Kind::kDrop}) {
        SCOPED_TRACE(faultKindName(kind));
        resetEmbeddedDriver(scenario());
        HANDLE h = openAdapter();
        ASSERT_EQ(set(h, oid::kFwUpgrade, image(100)).status, 0u);
        advance(20000);
        ASSERT_EQ(query(h, oid::kFwUpgradeStatus, 2).data[0], UPGRADE_STATE_DONE)
            << "the first attempt";
        Fault fault;
        fault.kind = kind;
        fault.oid = oid::kFwUpgrade;
        // The fault is meant for the one upgrade set that follows.
        fault.remaining = 1;
        driver().addFault(0, fault);
        EXPECT_NE(set(h, oid::kFwUpgrade, image(100)).status, 0u);
        h = openAdapter();  // a drop closed the handles
        Answer st = query(h, oid::kFwUpgradeStatus, 2);
        ASSERT_EQ(st.bytes, 2u);
        EXPECT_EQ(st.data[0], UPGRADE_STATE_FAILED);
        // The percentage goes back to 0 as well; a leftover 100 would belong to the first attempt.
        EXPECT_EQ(st.data[1], 0);
    }
}

TEST_F(UsbUpgrade, RefusedSetWhileAnUpgradeRunsLeavesThatUpgradeGoing) {
    HANDLE h = openAdapter();
    ASSERT_EQ(set(h, oid::kFwUpgrade, image(100)).status, 0u);
    advance(5000);
    // This refusal comes from the upgrade in progress, so it must not clear the status as a
    // refused new attempt does.
    EXPECT_EQ(set(h, oid::kFwUpgrade, image(100)).status, w32n::kBusy);
    // With the 5 seconds above this makes 20 since the first set, enough for that upgrade to
    // finish undisturbed.
    advance(15000);
    EXPECT_EQ(query(h, oid::kFwUpgradeStatus, 2).data[0], UPGRADE_STATE_DONE);
}

// A delay longer than the programs wait for an answer would act as a dropped connection.
TEST_F(DriverTest, DelayIsCappedBelowTheClientsWait) {
    HANDLE h = openAdapter();
    Fault fault;
    fault.kind = Fault::Kind::kDelay;
    fault.oid = oid::kRadioType;
    // Asks for a full minute, well over the cap, so the time measured below must equal the cap and
    // not the request.
    fault.count = 60000;
    fault.remaining = 1;
    driver().addFault(0, fault);
    const auto before = platform::Clock::instance().now();
    EXPECT_EQ(query(h, oid::kRadioType, 1).status, 0u);
    // The delay is measured on the platform clock, read just before and just after the one delayed
    // query.
    EXPECT_EQ(platform::Clock::instance().now() - before, kMaxDelayMs);
    EXPECT_LT(kMaxDelayMs, 30000u);
}

}  // namespace
}  // namespace skyglass::simdriver::testing
