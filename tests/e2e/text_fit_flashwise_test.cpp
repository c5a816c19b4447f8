// Every static, button and edit box of the firmware utility's dialog, in English and
// German, fits its control on the GTK backend.

#include <fstream>
#include <iterator>
#include <string>

#include "tests/e2e/text_fit.h"
#include "platform/win32/profile.h"
#include "tests/fwupgrade/upgrade_run.h"

namespace upgrade_test {
namespace {

// Each parameter is a language name, used as the INI value, the failure prefix and the test's name
// suffix.
class FlashwiseTextFit : public UpgradeRun, public ::testing::WithParamInterface<const char*> {};

TEST_P(FlashwiseTextFit, EveryTextOfTheDialogFitsItsControl) {
    // The utility takes its texts from res/dfu.oem and falls back to defaults without it, so the
    // shipped file must be there before start().
    for (const char* name : {"dfu.oem", "dfulogo.bmp"}) {
        std::ifstream in(std::string(SKYGLASS_SOURCE_DIR_DEFAULT) + "/res/" + name,
                         std::ios::binary);
        folder.writeFile(std::string("res/") + name,
                         std::string(std::istreambuf_iterator<char>(in), {}));
    }
    WritePrivateProfileStringA("Settings", "Language", GetParam(), "flashwise.INI");
    ASSERT_TRUE(start());
    ui->waitIdle();
    int checked = 0;
    auto faults = text_fit::unfitTexts(*ui, ui->activeDialog(), "upgrade dialog", &checked);
    // An empty fault list also results when no text was found, so at least five must have been
    // measured.
    EXPECT_GT(checked, 4) << "the dialog's texts were read";
    for (const auto& f : faults) ADD_FAILURE() << GetParam() << " " << f;
    // Cancel ends the dialog; join() then waits for the program's thread and yields its exit code.
    ui->click(IDCANCEL);
    EXPECT_EQ(thread->join(), 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, FlashwiseTextFit, ::testing::Values("English", "Deutsch"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace upgrade_test
