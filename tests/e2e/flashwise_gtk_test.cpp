// The firmware utility on the GTK backend: a USB upgrade under way, with a picture of the
// dialog while the driver writes the image (docs/screenshots keeps one).

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/gtk_inspection.h"
#include "tests/fwupgrade/upgrade_run.h"

namespace upgrade_test {
namespace {

namespace inspect = skyglass::platform::gtkbackend::inspect;

TEST_F(UpgradeRun, UsbUpgradeUnderWayOnTheDesktop) {
    folder.writeFile("res/dfu.oem", [] {
        std::ifstream in(std::string(SKYGLASS_SOURCE_DIR_DEFAULT) + "/res/dfu.oem");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }());
    {
        std::ifstream in(std::string(SKYGLASS_SOURCE_DIR_DEFAULT) + "/res/dfulogo.bmp",
                         std::ios::binary);
        folder.writeFile("res/dfulogo.bmp", std::string(std::istreambuf_iterator<char>(in), {}));
    }
    ASSERT_TRUE(start(UsbScenario()));
    ASSERT_TRUE(upgradeUntilStatus(writeImage("images/fw.rom", 20000), "Upgrading Firmware..."));
    HWND dialogWindow = ui->activeDialog();
    HWND bar = ui->control(IDC_PROGRESS);
    int position = 0;
    for (int i = 0; i < 100000 && position < 50; ++i)
        ui->onUiThread([&] { position = static_cast<int>(SendMessageA(bar, PBM_GETPOS, 0, 0)); });
    EXPECT_GE(position, 50);
    bool inGtk = false;
    ui->onUiThread([&] {
        inGtk = inspect::shown(bar).fraction > 0.4;
        if (const char* out = std::getenv("SKYGLASS_E2E_OUT")) {
            std::filesystem::create_directories(out);
            EXPECT_TRUE(inspect::snapshot(dialogWindow, std::string(out) + "/flashwise-upgrade.png"));
        }
    });
    EXPECT_TRUE(inGtk) << "the GTK bar follows the layer's";
    // The picture is what this run is for; a quit ends the wait and the program (the
    // headless tests follow the upgrade to its end).
    ui->onUiThread([] { PostQuitMessage(0); });
    EXPECT_EQ(thread->join(), 0);
}

}  // namespace
}  // namespace upgrade_test
