// The utility under faults: the adapter unplugged or the driver's connection dropped in the
// middle of an upgrade, and image files the utility cannot take. Each case ends with the
// utility alive (or ended by its own success), the message the user is owed, and the
// adapter's firmware as it was until an upgrade really completes.

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win32/beep.h"
#include "tests/fwupgrade/upgrade_run.h"

namespace upgrade_test {
namespace {

constexpr const char* kSuccess =
    "The F/W Upgrade Succeeded. The device is now working with the new firmware";
constexpr const char* kFailure = "The F/W Upgrade Failed.";

// --- the driver lost in the middle of an upgrade -------------------------------------------

enum class Loss { kUnplug, kDrop };

struct MidUpgradeCase {
    const char* name;
    bool usb;
    Loss loss;
    DWORD dropped;  // the request whose connection drops (kDrop)
};

class MidUpgrade : public UpgradeRun, public ::testing::WithParamInterface<MidUpgradeCase> {};

TEST_P(MidUpgrade, FailsClearlyKeepsTheFirmwareAndTheNextAttemptWorks) {
    const MidUpgradeCase& c = GetParam();
    ASSERT_TRUE(start(c.usb ? UsbScenario() : Scenario::builtIn()));
    const auto firmware = driver().status(kAdapter)->setup.firmwareVersion;
    const std::string image = writeImage("fw.rom", 900);
    skyglass::platform::clearRecordedMessageBoxes();

    // Upgrade pressed; this thread then takes part in the test clock, so five seconds of
    // the attempt pass and nothing more while the fault is put in (USB: polling at about
    // 20 %; PCMCIA: the worker in its 12-second wait after the erase).
    ui->answerNextFileDialog(image);
    HWND dialogWindow = ui->activeDialog();
    ui->onUiThread([&] { PostMessageA(dialogWindow, WM_COMMAND, IDOK, 0); });
    Sleep(5000);
    ASSERT_FALSE(thread->finished());
    ASSERT_TRUE(boxes().empty()) << "the attempt still runs";
    if (c.loss == Loss::kUnplug) {
        ASSERT_TRUE(driver().unplug(kAdapter));
    } else {
        addFault(Fault::Kind::kDrop, c.dropped, {}, 1);
    }
    Sleep(30000);
    ui->waitIdle();

    ASSERT_FALSE(thread->finished()) << "a failed attempt leaves the utility open";
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, kFailure);
    EXPECT_EQ(boxes()[0].type & MB_ICONMASK, MB_ICONERROR);
    EXPECT_EQ(text(IDC_STATUS), "Upgrade Completed...");
    EXPECT_EQ(position(), 0);
    EXPECT_TRUE(ui->enabled(ui->control(IDOK)));
    EXPECT_TRUE(ui->enabled(ui->control(IDCANCEL)));
    // Unplugged, the adapter does not even open for it.
    if (!c.usb && c.loss == Loss::kDrop) {
        ASSERT_FALSE(upgradeRequests().empty());
        EXPECT_EQ(upgradeRequests().back().oid, OID_PRIV_DFU_RESET) << "the reset is still sent";
    }
    EXPECT_EQ(driver().status(kAdapter)->setup.firmwareVersion, firmware) << "firmware as it was";
    EXPECT_EQ(driver().status(kAdapter)->openHandles, 0u) << "no handle left behind";

    // Nothing is lost: with the adapter back, the same image goes in and the utility ends.
    if (c.loss == Loss::kUnplug) {
        ASSERT_TRUE(driver().plug(kAdapter));
    }
    upgrade(image);
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_EQ(boxes()[1].text, kSuccess);
    EXPECT_EQ(thread->join(), 0);
    EXPECT_NE(driver().status(kAdapter)->setup.firmwareVersion, firmware);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MidUpgrade,
    ::testing::Values(MidUpgradeCase{"UsbUnplugged", true, Loss::kUnplug, 0},
                      MidUpgradeCase{"UsbConnectionDroppedAtAPoll", true, Loss::kDrop,
                                     OID_PRIV_FW_UPGRADE_STATUS},
                      MidUpgradeCase{"PcmciaUnplugged", false, Loss::kUnplug, 0},
                      MidUpgradeCase{"PcmciaConnectionDroppedAtTheBlankCheck", false,
                                     Loss::kDrop, OID_PRIV_DFU_BLANK_CHECK}),
    [](const auto& info) { return std::string(info.param.name); });

// --- files the utility cannot take ---------------------------------------------------------

// Reading as someone without rights: the superuser reads through any mode bits, so its
// file system identity on the utility's thread becomes "nobody" for the attempt.
class FileAsNobody {
  public:
    explicit FileAsNobody(Automation& ui) : m_ui(ui) {
        if (::geteuid() == 0) m_ui.onUiThread([] { ::setfsuid(65534); });
    }
    ~FileAsNobody() {
        if (::geteuid() == 0) m_ui.onUiThread([] { ::setfsuid(0); });
    }

  private:
    Automation& m_ui;
};

struct FileCase {
    const char* name;
    // Makes the file below the current folder; returns what the file dialog answers.
    std::string (*make)(UpgradeRun& run, const std::filesystem::path& folder);
    // The utility's own message ("" for none: the file dialog refused the choice).
    const char* message;
};

class UnusableFile : public UpgradeRun, public ::testing::WithParamInterface<FileCase> {
  public:
    std::string image(const std::filesystem::path& relative, std::size_t size) {
        return writeImage(relative, size);
    }
};

TEST_P(UnusableFile, IsRefusedBeforeAnyRequestAndTheUtilityStays) {
    ASSERT_TRUE(start(UsbScenario()));
    // The folder must let "nobody" through to the file.
    ASSERT_EQ(::chmod(folder.folder().c_str(), 0755), 0);
    const std::string chosen = GetParam().make(*this, folder.folder());
    skyglass::platform::clearRecordedBeeps();
    {
        FileAsNobody nobody(*ui);
        upgrade(chosen);
    }
    EXPECT_EQ(skyglass::platform::recordedBeeps(), std::vector<UINT>{MB_ICONEXCLAMATION});
    std::vector<std::string> utilityMessages;
    for (const auto& box : boxes())
        if (box.caption == "Wireless LAN F/W Upgrade Utility") utilityMessages.push_back(box.text);
    if (*GetParam().message) {
        EXPECT_EQ(utilityMessages, std::vector<std::string>{GetParam().message});
        EXPECT_EQ(boxes().back().type & MB_ICONMASK, MB_ICONERROR);
    } else {
        EXPECT_TRUE(utilityMessages.empty());
    }
    EXPECT_TRUE(upgradeRequests().empty()) << "no request for a refused file";
    EXPECT_FALSE(thread->finished());
    EXPECT_EQ(text(IDC_STATUS), "Press Upgrade to select file...") << "nothing changed";
    EXPECT_TRUE(ui->enabled(ui->control(IDOK)));

    // The same utility then takes a good file.
    upgrade(writeImage("good.rom", 64));
    ASSERT_FALSE(boxes().empty());
    EXPECT_EQ(boxes().back().text, kSuccess);
    EXPECT_EQ(thread->join(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnusableFile,
    ::testing::Values(
        FileCase{"Unreadable",
                 [](UpgradeRun& run, const std::filesystem::path&) {
                     const std::string path = static_cast<UnusableFile&>(run).image("locked.rom", 64);
                     ::chmod(path.c_str(), 0);
                     return path;
                 },
                 "Failed to open the flash data file."},
        // The file dialog does not take a folder for a file; the utility sees a cancel.
        FileCase{"AFolder",
                 [](UpgradeRun&, const std::filesystem::path& folder) {
                     std::filesystem::create_directories(folder / "images.rom");
                     return (folder / "images.rom").string();
                 },
                 ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace upgrade_test
