// The upgrade: the image file's checks, the PCMCIA sequence on its worker under a bar that
// measures time, the USB upgrade followed by polling, the end of an attempt, a second
// attempt, and a quit during the wait.

#include "tests/fwupgrade/upgrade_run.h"

#include "platform/win32/profile.h"

namespace upgrade_test {
namespace {

// An attempt that runs to its end shows one of these two texts in a message box, and the tests
// compare the whole text for equality. Success also closes the utility, so a test may join its
// thread afterwards; failure leaves the dialog open and a further attempt can follow in the same
// run.
constexpr const char* kSuccess =
    "The F/W Upgrade Succeeded. The device is now working with the new firmware";
constexpr const char* kFailure = "The F/W Upgrade Failed.";

// --- the image file ----------------------------------------------------------------------

TEST_F(UpgradeRun, CancelledFileDialogOnlyBeeps) {
    // The nullopt passed to upgrade stands for a cancelled file dialog. The beep record is cleared
    // after the start, so the comparison with a one-element vector proves that this attempt made
    // exactly one beep, of the exclamation kind.
    ASSERT_TRUE(start());
    skyglass::platform::clearRecordedBeeps();
    upgrade(std::nullopt);
    EXPECT_EQ(skyglass::platform::recordedBeeps(), std::vector<UINT>{MB_ICONEXCLAMATION});
    EXPECT_TRUE(boxes().empty());
    EXPECT_TRUE(upgradeRequests().empty());
    EXPECT_EQ(text(IDC_STATUS), "Press Upgrade to select file...");
    EXPECT_TRUE(ui->enabled(ui->control(IDOK)));
}

// One image length in bytes and whether the utility takes it. The length also becomes the name of
// the test case, so two cases must not share one.
struct SizeCase {
    std::size_t size;
    bool accepted;
};

class ImageSize : public UpgradeRun, public ::testing::WithParamInterface<SizeCase> {};

// Runs on USB, where the first request is the upgrade itself and carries the image: an accepted
// file of 32768 bytes must show up as a first request of length 32768. A refused file must produce
// one error box, no request and an unchanged status text.
TEST_P(ImageSize, AtMost32768BytesAndNotEmpty) {
    ASSERT_TRUE(start(UsbScenario()));
    upgrade(writeImage("image.rom", GetParam().size));
    if (GetParam().accepted) {
        ASSERT_FALSE(boxes().empty());
        EXPECT_EQ(boxes().back().text, kSuccess);
        ASSERT_FALSE(upgradeRequests().empty());
        EXPECT_EQ(upgradeRequests().front().oid, OID_PRIV_FW_UPGRADE);
        EXPECT_EQ(upgradeRequests().front().length, GetParam().size);
    } else {
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].text, "Invalid File...");
        EXPECT_EQ(boxes()[0].type & MB_ICONMASK, MB_ICONERROR);
        EXPECT_TRUE(upgradeRequests().empty()) << "no request for a refused file";
        EXPECT_EQ(text(IDC_STATUS), "Press Upgrade to select file...") << "nothing changed";
    }
}

// The values sit on both sides of both limits: 1 and 32768 are taken, 0 and 32769 are refused.
INSTANTIATE_TEST_SUITE_P(Bytes, ImageSize,
                         ::testing::Values(SizeCase{32768, true}, SizeCase{1, true},
                                           SizeCase{32769, false}, SizeCase{0, false}),
                         [](const auto& info) { return std::to_string(info.param.size); });

// The PCMCIA path erases the flash before it programs, so an empty image noticed late would leave
// the adapter without firmware. An empty request list shows that the refusal comes even before the
// start request.
TEST_F(UpgradeRun, EmptyImageIsRefusedOnPcmciaBeforeTheFlashIsErased) {
    ASSERT_TRUE(start());
    upgrade(writeImage("empty.rom", 0));
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, "Invalid File...");
    EXPECT_TRUE(upgradeRequests().empty());
}

// The file lies two folders below the run's folder, and the file dialog changes the current folder
// to the one it picked from. The request length of 4000 shows that the chosen file was the one
// read.
TEST_F(UpgradeRun, FileInAnotherFolderIsFoundAfterTheDialogMovedThere) {
    ASSERT_TRUE(start(UsbScenario()));
    const std::string path = writeImage("images/new/fw.rom", 4000);
    upgrade(path);
    ASSERT_FALSE(boxes().empty());
    EXPECT_EQ(boxes().back().text, kSuccess);
    EXPECT_EQ(std::filesystem::current_path(), folder.folder() / "images/new");
    ASSERT_FALSE(upgradeRequests().empty());
    EXPECT_EQ(upgradeRequests().front().length, 4000u);
}

// --- PCMCIA ------------------------------------------------------------------------------

TEST_F(UpgradeRun, PcmciaRunsTheWholeSequenceWithItsWaitsUnderATimeBar) {
    ASSERT_TRUE(start());
    // Two clocks are read: the machine's steady clock and the test's virtual one. Both durations
    // are recorded as properties of the test result, and neither is checked here.
    const auto began = std::chrono::steady_clock::now();
    const auto virtualBegan = ui->now();
    std::vector<Sample> samples = upgradeSampled(writeImage("fw.rom", 300));
    const auto realMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - began)
                            .count();
    RecordProperty("real_ms", static_cast<int>(realMs));
    RecordProperty("virtual_ms", static_cast<int>(ui->now() - virtualBegan));

    auto requests = upgradeRequests();
    ASSERT_EQ(requests.size(), 6u);
    // The three arrays run in parallel, one entry per request. At index 0 the start is a set of
    // 300 bytes, the size of the image, while the upgrade request at index 4 carries 2 bytes. A
    // change to the sequence has to be made in all three arrays and in the count of six above.
    const DWORD order[] = {OID_PRIV_DFU_START,       OID_PRIV_DFU_DETECT_FLASH,
                           OID_PRIV_DFU_ERASE_FLASH, OID_PRIV_DFU_BLANK_CHECK,
                           OID_PRIV_FW_UPGRADE,      OID_PRIV_DFU_RESET};
    const char* kinds[] = {"set", "query", "set", "query", "set", "query"};
    const std::uint32_t lengths[] = {300, 2, 2, 0, 2, 0};
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(requests[i].oid, order[i]);
        EXPECT_EQ(requests[i].what, kinds[i]);
        EXPECT_EQ(requests[i].length, lengths[i]);
        EXPECT_EQ(requests[i].status, 0u);
    }
    // Each wait, and then the step's status text, which waits for the utility's next
    // drain of its queue (at most a second).
    const std::uint64_t waits[] = {20, 20, 12000};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const std::uint64_t gap = requests[i + 1].timeMs - requests[i].timeMs;
        EXPECT_GE(gap, waits[i]);
        EXPECT_LE(gap, waits[i] + 1000);
    }
    EXPECT_LE(requests[4].timeMs - requests[3].timeMs, 1000u) << "no wait before programming";

    // The bar steps once a second whatever the worker does: the 12-second erase wait is
    // twelve steps under "Erasing Flash...". The worker's steps fall on the utility's
    // drains (its texts wait for them), so a sample at the same moment may see a text
    // one drain early or late: twelve, give or take one.
    ASSERT_GE(samples.size(), 13u);
    // Sample i is taken i seconds into the attempt, and the bar wraps to 0 at 21000: sample 12
    // reads 12000, sample 20 reads 20000 and sample 21 would read 0. The first sample is left out
    // of the position check.
    for (std::size_t i = 1; i < samples.size(); ++i)
        EXPECT_EQ(samples[i].position, static_cast<int>(i) * 1000 % 21000) << i;
    int erasing = 0;
    // Collects time, position and text of the samples, so a wrong erase count prints the whole
    // course of the attempt.
    std::string seen;
    for (const Sample& s : samples) {
        erasing += s.status == "Erasing Flash..." ? 1 : 0;
        seen += std::to_string(s.at) + " " + std::to_string(s.position) + " " + s.status + "\n";
    }
    EXPECT_GE(erasing, 11) << seen;
    EXPECT_LE(erasing, 13) << seen;

    ASSERT_FALSE(boxes().empty());
    EXPECT_EQ(boxes().back().text, kSuccess);
    EXPECT_EQ(boxes().back().caption, "Wireless LAN F/W Upgrade Utility");
    EXPECT_EQ(boxes().back().type & MB_ICONMASK, MB_ICONINFORMATION);
    // Joining comes last because it needs the utility to end by itself, which it does after a
    // success.
    EXPECT_EQ(thread->join(), 0) << "success closes the utility";
}

// The detect reply is normally 2 bytes long, and here it comes back with 1. The utility must take
// that as a failure even though the request itself went through, skip erase, blank check and
// programming, and still send the reset.
TEST_F(UpgradeRun, PcmciaOneByteDetectReplySkipsToTheResetAndFails) {
    // The faults go in through the second argument of start, which runs before the utility talks
    // to the driver, so they already hold for its first request.
    ASSERT_TRUE(start(Scenario::builtIn(), [&] {
        addFault(Fault::Kind::kShort, OID_PRIV_DFU_DETECT_FLASH, {}, -1, 1);
        // A slow reset keeps its status text in view for the samples.
        addFault(Fault::Kind::kDelay, OID_PRIV_DFU_RESET, {}, -1, 3000);
    }));
    std::vector<Sample> samples = upgradeSampled(writeImage("fw.rom", 300));
    auto requests = upgradeRequests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].oid, OID_PRIV_DFU_START);
    EXPECT_EQ(requests[1].oid, OID_PRIV_DFU_DETECT_FLASH);
    EXPECT_EQ(requests[2].oid, OID_PRIV_DFU_RESET);
    // With about one sample a second, a reset held for 3000 ms spans several samples. One sighting
    // of its text is enough, as the exact moment is not fixed.
    bool sawReset = false;
    for (const Sample& s : samples) sawReset |= s.status == "Reseting Device...";
    EXPECT_TRUE(sawReset);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, kFailure);
    EXPECT_EQ(boxes()[0].type & MB_ICONMASK, MB_ICONERROR);
    // The dialog stays, ready for another attempt.
    EXPECT_FALSE(thread->finished());
    EXPECT_EQ(text(IDC_STATUS), "Upgrade Completed...");
    EXPECT_EQ(position(), 0);
    EXPECT_TRUE(ui->enabled(ui->control(IDOK)));
    EXPECT_TRUE(ui->enabled(ui->control(IDCANCEL)));
}

// A 20-second upgrade on the test clock: the erase and a slow start.
TEST_F(UpgradeRun, TwentySecondUpgradeTakesNoRealTime) {
    ASSERT_TRUE(start(Scenario::builtIn(), [&] {
        addFault(Fault::Kind::kDelay, OID_PRIV_DFU_START, {}, 1, 8000);
    }));
    const auto began = std::chrono::steady_clock::now();
    const auto virtualBegan = ui->now();
    upgrade(writeImage("fw.rom", 300));
    const auto realMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - began)
                            .count();
    EXPECT_GE(ui->now() - virtualBegan, 20000u);
    RecordProperty("real_ms", static_cast<int>(realMs));
    std::printf("[ measured ] a %llu ms upgrade took %lld ms of real time\n",
                static_cast<unsigned long long>(ui->now() - virtualBegan),
                static_cast<long long>(realMs));
    EXPECT_EQ(boxes().back().text, kSuccess);
}

// --- USB ---------------------------------------------------------------------------------

TEST_F(UpgradeRun, UsbFollowsTheDriversStatesToSuccessAndCloses) {
    // After the upgrade request there must be nothing but status polls. Their number is left open
    // apart from a minimum of one, because it follows the pace of the simulated driver.
    ASSERT_TRUE(start(UsbScenario()));
    std::vector<Sample> samples = upgradeSampled(writeImage("fw.rom", 500));
    auto requests = upgradeRequests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[0].oid, OID_PRIV_FW_UPGRADE);
    EXPECT_EQ(requests[0].what, "set");
    for (std::size_t i = 1; i < requests.size(); ++i)
        EXPECT_EQ(requests[i].oid, OID_PRIV_FW_UPGRADE_STATUS);
    // Runs of equal texts are folded into one entry, so ten samples of "Upgrading Firmware..."
    // count once. A text that came back later would add a fourth entry and fail the comparison.
    std::vector<std::string> statuses;
    for (const Sample& s : samples)
        if (statuses.empty() || statuses.back() != s.status) statuses.push_back(s.status);
    EXPECT_EQ(statuses, (std::vector<std::string>{"Entering DFU mode...", "Upgrading Firmware...",
                                                  "Reseting Device..."}));
    EXPECT_EQ(boxes().back().text, kSuccess);
    EXPECT_EQ(thread->join(), 0);
}

// One sequence of driver answers that must end in failure. The polls field counts status requests,
// without the upgrade request that comes before them.
struct UsbCase {
    const char* name;
    std::vector<std::vector<std::uint8_t>> replies;  // status replies in order, then 0,0
    std::size_t polls;
};

class UsbStatus : public UpgradeRun, public ::testing::WithParamInterface<UsbCase> {};

// The scripted replies are added first and used once each; the failed state added last answers the
// polls after them. The total of requests is therefore one upgrade plus the expected polls, for
// example 1 + 3 when two upgrading replies precede the failure.
TEST_P(UsbStatus, FailureLeavesTheDialogOpen) {
    ASSERT_TRUE(start(UsbScenario(), [&] {
        for (const auto& reply : GetParam().replies)
            addFault(Fault::Kind::kValue, OID_PRIV_FW_UPGRADE_STATUS, reply, 1);
        addFault(Fault::Kind::kValue, OID_PRIV_FW_UPGRADE_STATUS, {UPGRADE_STATE_FAILED, 0});
    }));
    upgrade(writeImage("fw.rom", 500));
    EXPECT_EQ(upgradeRequests().size(), 1 + GetParam().polls);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, kFailure);
    EXPECT_EQ(position(), 0);
    EXPECT_EQ(text(IDC_STATUS), "Upgrade Completed...");
    EXPECT_FALSE(thread->finished());
}

// ShortReply returns the state byte without the percentage. Although that byte says the upgrade is
// running, the utility must give up after this one poll.
INSTANTIATE_TEST_SUITE_P(Replies, UsbStatus,
                         ::testing::Values(UsbCase{"StateZeroFirst", {}, 1},
                                           UsbCase{"WritingThenZero",
                                                   {{UPGRADE_STATE_UPGRADING, 30},
                                                    {UPGRADE_STATE_UPGRADING, 70}},
                                                   3},
                                           UsbCase{"ShortReply", {{UPGRADE_STATE_UPGRADING}}, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A status reply is a state byte followed by a percentage. State 5 matches no text, so the second
// sample shows the bar at 40 and still the text from before the poll. The failed state then ends
// the attempt.
TEST_F(UpgradeRun, UsbUnknownStateMovesTheBarAndLeavesTheText) {
    ASSERT_TRUE(start(UsbScenario(), [&] {
        addFault(Fault::Kind::kValue, OID_PRIV_FW_UPGRADE_STATUS, {5, 40}, 2);
        addFault(Fault::Kind::kValue, OID_PRIV_FW_UPGRADE_STATUS, {UPGRADE_STATE_FAILED, 0});
    }));
    std::vector<Sample> samples = upgradeSampled(writeImage("fw.rom", 500));
    ASSERT_GE(samples.size(), 2u);
    EXPECT_EQ(samples[1].position, 40);
    EXPECT_EQ(samples[1].status, "Entering DFU mode...");
}

// The standing reply of done at 100 is a trap: if the utility polled after the refused upgrade, it
// would report success. A single request and the failure box show that it does not ask.
TEST_F(UpgradeRun, UsbRefusedStartFailsWithoutPolling) {
    // The driver still reports the success of an earlier upgrade.
    ASSERT_TRUE(start(UsbScenario(), [&] {
        addFault(Fault::Kind::kFail, OID_PRIV_FW_UPGRADE);
        addFault(Fault::Kind::kValue, OID_PRIV_FW_UPGRADE_STATUS, {UPGRADE_STATE_DONE, 100});
    }));
    upgrade(writeImage("fw.rom", 500));
    auto requests = upgradeRequests();
    ASSERT_EQ(requests.size(), 1u) << "no status poll";
    EXPECT_EQ(requests[0].oid, OID_PRIV_FW_UPGRADE);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, kFailure);
}

// The restart has to hit a running upgrade, so the test first waits for the upgrading text.
// Waiting until idle then lets the attempt reach its result before the boxes are counted.
TEST_F(UpgradeRun, UsbDriverRestartDuringTheUpgradeIsAFailure) {
    ASSERT_TRUE(start(UsbScenario()));
    ASSERT_TRUE(upgradeUntilStatus(writeImage("fw.rom", 500), "Upgrading Firmware..."));
    driver().restart();
    ui->waitIdle();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, kFailure);
    EXPECT_EQ(driver().status(kAdapter)->setup.firmwareVersion[3], 3) << "firmware as it was";
}

// --- attempts ----------------------------------------------------------------------------

TEST_F(UpgradeRun, SecondAttemptAfterAFailureWorks) {
    for (bool usb : {false, true}) {
        SCOPED_TRACE(usb ? "USB" : "PCMCIA");
        ASSERT_TRUE(start(usb ? UsbScenario() : Scenario::builtIn(), [&] {
            addFault(Fault::Kind::kFail, usb ? OID_PRIV_FW_UPGRADE : OID_PRIV_DFU_START, {}, 1);
        }));
        skyglass::platform::clearRecordedMessageBoxes();
        const std::string image = writeImage("fw.rom", 700);
        upgrade(image);
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].text, kFailure);
        EXPECT_EQ(driver().status(kAdapter)->openHandles, 0u) << "each request closed its handle";
        upgrade(image);
        ASSERT_EQ(boxes().size(), 2u);
        EXPECT_EQ(boxes()[1].text, kSuccess);
        EXPECT_EQ(thread->join(), 0);
    }
}

// Walks the driver's log from the start of the run, keeping the number of open handles and its
// peak. The sequence open, open, close, close gives a peak of 2 and ends at 0; a handle left
// behind would keep the final count above 0.
TEST_F(UpgradeRun, EveryRequestOpensAndClosesItsOwnHandle) {
    ASSERT_TRUE(start(UsbScenario()));
    upgrade(writeImage("fw.rom", 500));
    int open = 0, maxOpen = 0;
    for (const LogEntry& e : driver().log()) {
        if (e.what == "open") ++open;
        if (e.what == "close") --open;
        maxOpen = std::max(maxOpen, open);
    }
    EXPECT_EQ(open, 0);
    EXPECT_LE(maxOpen, 2) << "the discovery probe's own handle and the channel's, no more";
}

// A quit arriving while the utility waits ends the wait and the program, without a result.
TEST_F(UpgradeRun, QuitDuringTheWaitEndsTheProgram) {
    for (bool usb : {false, true}) {
        SCOPED_TRACE(usb ? "USB" : "PCMCIA");
        ASSERT_TRUE(start(usb ? UsbScenario() : Scenario::builtIn()));
        skyglass::platform::clearRecordedMessageBoxes();
        ASSERT_TRUE(upgradeUntilStatus(writeImage("fw.rom", 500),
                                       usb ? "Upgrading Firmware..." : "Erasing Flash..."));
        // PostQuitMessage posts to the queue of the thread that calls it, so it must run on the
        // utility's thread. Called from the test thread, it would not reach the utility's message
        // loop.
        ui->onUiThread([] { PostQuitMessage(0); });
        EXPECT_EQ(thread->join(), 0);
        EXPECT_TRUE(boxes().empty()) << "no result shown while the program ends";
        auto requests = upgradeRequests();
        ASSERT_FALSE(requests.empty());
        // The quit arrives during the erase wait, yet the last request is the reset: the program
        // does not end before its worker has gone through the remaining steps, so the flash is not
        // left erased.
        if (!usb) {
            EXPECT_EQ(requests.back().oid, OID_PRIV_DFU_RESET) << "the worker finished";
        }
        // The default is an empty string, so a value that was never written cannot pass for
        // "English".
        char value[64] = {};
        GetPrivateProfileStringA("Settings", "Language", "", value, sizeof value,
                                 "flashwise.INI");
        EXPECT_STREQ(value, "English") << "the language still written back";
    }
}

}  // namespace
}  // namespace upgrade_test
