// Every static, button and edit box of the monitor's pages and About box, in English and
// German, fits its control on the GTK backend: no text wraps past its control, is cut or
// ends in an ellipsis.

#include <fstream>
#include <iterator>
#include <string>

#include "tests/e2e/text_fit.h"
#include "tests/monitor/pages_run.h"

namespace monitor_test {
namespace {

std::string shippedLanguageFile(bool german) {
    std::ifstream in(std::string(SKYGLASS_SOURCE_DIR_DEFAULT) + "/res/Wlan.ini");
    std::string text(std::istreambuf_iterator<char>(in), {});
    if (german) {
        auto swap = [&](const std::string& from, const std::string& to) {
            auto at = text.find(from);
            if (at != std::string::npos) text.replace(at, from.size(), to);
        };
        swap("Language-1=English", "Language-1=@");
        swap("Language-2=Deutsch", "Language-2=English");
        swap("Language-1=@", "Language-1=Deutsch");
    }
    return text;
}

class TextFit : public PagesRun, public ::testing::WithParamInterface<bool> {};

TEST_P(TextFit, EveryTextOfEveryPageFitsItsControl) {
    const bool german = GetParam();
    const std::string file = shippedLanguageFile(german);
    ASSERT_FALSE(file.empty()) << "res/Wlan.ini not found";
    folder.writeFile("res/Wlan.ini", file);
    ASSERT_TRUE(open());
    std::vector<std::string> faults;
    int checked = 0;
    for (int page = 0; page < 5; ++page) {
        ASSERT_TRUE(showPage(page)) << "page " << page;
        ui->waitIdle();
        auto unfit = text_fit::unfitTexts(*ui, ui->activeDialog(),
                                          "page " + std::to_string(page), &checked);
        faults.insert(faults.end(), unfit.begin(), unfit.end());
    }
    ASSERT_TRUE(pressEscape());
    // The About box from the tray menu.
    ASSERT_TRUE(ui->trayRightClick());
    ASSERT_TRUE(ui->chooseMenu("About..."));
    ui->waitIdle();
    HWND about = ui->activeDialog();
    ASSERT_NE(about, nullptr);
    auto unfit = text_fit::unfitTexts(*ui, about, "About box", &checked);
    faults.insert(faults.end(), unfit.begin(), unfit.end());
    pressEscape();
    EXPECT_GT(checked, 40) << "the pages' texts were read";
    for (const auto& f : faults) ADD_FAILURE() << (german ? "German " : "English ") << f;
}

INSTANTIATE_TEST_SUITE_P(Languages, TextFit, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "German" : "English"; });

}  // namespace
}  // namespace monitor_test
