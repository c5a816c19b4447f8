// The firmware utility's reading of an image file, against any file: the whole utility runs
// on the headless desktop and the test clock with a simulated USB adapter, the file is
// chosen in its file dialog and Upgrade pressed. An empty file or one longer than 32768
// bytes is refused with "Invalid File..." before any request, and the utility stays; any
// other file goes to the driver whole, the simulated driver takes it as its new firmware
// (reading a version from it when it names one), and the utility ends after its success
// message.
//
// Input: the image file, byte for byte.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tests/fuzz/fuzz_support.h"
#include "adapter/driver_codes.h"
#include "fwupgrade/upgrade_app.h"
#include "fwupgrade/upgrade_ids.h"
#include "fwupgrade/upgrade_language.h"
#include "fwupgrade/upgrade_resources.h"
#include "platform/afx/cwinapp.h"
#include "platform/afx/message_box.h"
#include "platform/automation/automation.h"
#include "platform/backends/headless/test_desktop.h"
#include "platform/win32/version.h"
#include "simdriver/embedded_driver.h"

using skyglass::platform::automation::AppThread;
using skyglass::platform::automation::Automation;
using skyglass::platform::headless::TestDesktop;
using skyglass::simdriver::Scenario;

namespace {

using fuzz_support::check;

// One folder for the whole run, the current folder (the utility reads ".\res\dfu.oem"
// from it; there is none, so every text is its default).
const std::filesystem::path& folder() { return fuzz_support::scratchFolder(); }

std::string writeImage(std::string_view bytes) {
    const auto path = folder() / "image.rom";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

std::size_t upgradeSets(const skyglass::simdriver::SimDriver& driver, std::uint32_t* length) {
    std::size_t sets = 0;
    for (const auto& e : driver.log()) {
        if (e.oid != OID_PRIV_FW_UPGRADE && e.oid != OID_PRIV_DFU_START) continue;
        ++sets;
        *length = e.length;
    }
    return sets;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 40000) return 0;  // past the limit every length is refused alike
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)folder();
    std::filesystem::current_path(folder());
    const std::string path = writeImage(bytes);

    // One desktop (state root, test clock) for the whole run; the driver starts afresh.
    static TestDesktop desktop;
    skyglass::platform::clearRecordedMessageBoxes();
    skyglass::platform::setWindowsVersion(skyglass::platform::WindowsVersion::Win2000);
    g_upgradeLanguage.Load(kFirmwareLanguageFile, kLanguageListSection);
    Scenario usb = Scenario::builtIn();
    usb.adapters[0].radioType = 2;
    skyglass::simdriver::resetEmbeddedDriver(usb);
    auto& driver = skyglass::simdriver::embeddedDriver();
    RegisterUpgradeResources();
    std::optional<CUpgradeApp> app;
    app.emplace();
    AppThread thread([] {
        char name[] = "flashwise";
        char* argv[] = {name, nullptr};
        return AfxWinMain(1, argv);
    });
    check(thread.waitStarted());
    Automation ui(thread.threadId());
    const auto before = driver.status(0)->setup.firmwareVersion;

    ui.answerNextFileDialog(path);
    ui.click(IDOK);
    const auto boxes = skyglass::platform::recordedMessageBoxes();
    std::uint32_t sentLength = 0;
    const std::size_t sets = upgradeSets(driver, &sentLength);

    if (size == 0 || size > 32768) {
        check(boxes.size() == 1 && boxes[0].text == "Invalid File...");
        check(sets == 0);
        check(!thread.finished());
        check(ui.text(ui.control(IDC_STATUS)) == "Press Upgrade to select file...");
        HWND dialog = ui.activeDialog();
        ui.onUiThread([&] { PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0); });
    } else {
        check(!boxes.empty() &&
              boxes.back().text ==
                  "The F/W Upgrade Succeeded. The device is now working with the new firmware");
        check(sets == 1 && sentLength == size);
        const auto after = driver.status(0)->setup.firmwareVersion;
        // Without a version in it the image counts one build up.
        if (bytes.find("FWVER=") == std::string_view::npos)
            check(after[3] == static_cast<std::uint16_t>(before[3] + 1) && after[0] == before[0]);
    }
    thread.join();
    app.reset();
    return 0;
}
