#pragma once
// A whole firmware utility run in this process: the headless desktop on the test clock,
// the in-process simulated adapter, a fresh current folder, and the program's static
// objects put back to how a new process finds them.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "adapter/driver_codes.h"
#include "fwupgrade/upgrade_app.h"
#include "fwupgrade/upgrade_codes.h"
#include "fwupgrade/upgrade_dialog.h"
#include "fwupgrade/upgrade_ids.h"
#include "fwupgrade/upgrade_language.h"
#include "fwupgrade/upgrade_resources.h"
#include "platform/afx/message_box.h"
#include "platform/windowing/message_queue.h"
#include "platform/automation/automation.h"
#include "platform/backends/headless/test_desktop.h"
#include "platform/win32/beep.h"
#include "platform/win32/clock.h"
#include "platform/win32/sync.h"
#include "platform/win32/version.h"
#include "simdriver/embedded_driver.h"
#include "tests/monitor/monitor_test_support.h"

namespace upgrade_test {

using skyglass::platform::MessageBoxRecord;
using skyglass::platform::automation::AppThread;
using skyglass::platform::automation::Automation;
using skyglass::platform::headless::TestDesktop;
using skyglass::simdriver::Fault;
using skyglass::simdriver::LogEntry;
using skyglass::simdriver::Scenario;

inline constexpr std::uint32_t kAdapter = 0;

// The built-in adapter as a USB one.
inline Scenario UsbScenario() {
    Scenario s = Scenario::builtIn();
    s.adapters[0].radioType = 2;
    return s;
}

// What the status box and the progress bar showed at one moment of an attempt.
struct Sample {
    std::string status;
    int position = 0;
    skyglass::platform::Clock::Ms at = 0;
};

class UpgradeRun : public ::testing::Test {
  protected:
    UpgradeRun() { skyglass::platform::setWindowsVersion(skyglass::platform::WindowsVersion::Win2000); }
    ~UpgradeRun() override {
        if (thread && !thread->finished()) {
            HWND dialog = ui->activeDialog();
            ui->onUiThread([&] { PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0); });
            thread->join();
        }
        thread.reset();
        app.reset();
    }

    // Starts the utility as a new process would; false when start-up already ended it.
    // `arrange` runs on the fresh driver before the utility does (faults to add).
    bool start(const Scenario& scenario = Scenario::builtIn(),
               const std::function<void()>& arrange = {}) {
        g_upgradeLanguage.Load(kFirmwareLanguageFile, kLanguageListSection);
        skyglass::simdriver::resetEmbeddedDriver(scenario);
        if (arrange) arrange();
        RegisterUpgradeResources();
        app.emplace();
        thread = std::make_unique<AppThread>([] {
            char name[] = "flashwise";
            char* argv[] = {name, nullptr};
            return AfxWinMain(1, argv);
        });
        const bool started = thread->waitStarted();
        ui = std::make_unique<Automation>(thread->threadId());
        return started && !thread->finished();
    }

    skyglass::simdriver::SimDriver& driver() { return skyglass::simdriver::embeddedDriver(); }

    void addFault(Fault::Kind kind, DWORD oid, std::vector<std::uint8_t> bytes = {},
                  int times = -1, std::optional<std::uint32_t> count = std::nullopt) {
        Fault f;
        f.kind = kind;
        f.oid = oid;
        f.bytes = std::move(bytes);
        f.remaining = times;
        f.count = count;
        driver().addFault(kAdapter, f);
    }

    // A file of `size` bytes below the current folder; its full path.
    std::string writeImage(const std::filesystem::path& relative, std::size_t size) {
        folder.writeFile(relative, std::string(size, '\x5A'));
        return (folder.folder() / relative).string();
    }

    // The dialog's upgrade data, read on the utility's thread.
    CUpgradeDialog* dialog() const {
        CUpgradeDialog* found = nullptr;
        ui->onUiThread([&] {
            found = dynamic_cast<CUpgradeDialog*>(CWnd::FromHandlePermanent(ui->activeDialog()));
        });
        return found;
    }

    std::string text(int id) const { return ui->text(ui->control(id)); }
    int position() const { return ui->describe(ui->control(IDC_PROGRESS)).position; }

    // Presses Upgrade with `file` (nullopt: the file dialog is cancelled) and waits until
    // the attempt is over (the dialog idle again, or the utility ended).
    void upgrade(std::optional<std::string> file) {
        ui->answerNextFileDialog(std::move(file));
        ui->click(IDOK);
    }

    // Presses Upgrade and samples the status box and the bar at each moment the utility
    // drains its queue (once a second), until the attempt is over.
    std::vector<Sample> upgradeSampled(const std::string& file) {
        ui->answerNextFileDialog(file);
        HWND dialogWindow = ui->activeDialog();
        HWND status = ui->control(IDC_STATUS);
        HWND bar = ui->control(IDC_PROGRESS);
        ui->onUiThread([&] { PostMessageA(dialogWindow, WM_COMMAND, IDOK, 0); });
        std::vector<Sample> samples;
        const std::size_t boxes = skyglass::platform::recordedMessageBoxes().size();
        while (!thread->finished() && skyglass::platform::recordedMessageBoxes().size() == boxes) {
            Sample s;
            bool alive = false;
            ui->onUiThread([&] {
                alive = IsWindow(status) != FALSE;
                if (!alive) return;
                char buffer[256] = {};
                GetWindowTextA(status, buffer, sizeof buffer);
                s.status = buffer;
                s.at = skyglass::platform::Clock::instance().now();
                s.position = static_cast<int>(SendMessageA(bar, PBM_GETPOS, 0, 0));
            });
            if (!alive) break;
            // The test thread asks again at once, so one drain may serve several asks: the
            // last one at a moment shows what the dialog shows while the utility sleeps.
            if (!samples.empty() && samples.back().at == s.at)
                samples.back() = s;
            else
                samples.push_back(s);
        }
        ui->waitIdle();
        return samples;
    }

    // Presses Upgrade with `file` and returns once the utility waits in its attempt with
    // `status` in the status box (false when that never came).
    bool upgradeUntilStatus(const std::string& file, const std::string& status) {
        ui->answerNextFileDialog(file);
        HWND dialogWindow = ui->activeDialog();
        HWND box = ui->control(IDC_STATUS);
        ui->onUiThread([&] { PostMessageA(dialogWindow, WM_COMMAND, IDOK, 0); });
        for (int i = 0; i < 10000 && !thread->finished(); ++i) {
            bool seen = false;
            ui->onUiThread([&] {
                char buffer[256] = {};
                GetWindowTextA(box, buffer, sizeof buffer);
                seen = status == buffer;
            });
            if (seen) return true;
        }
        return false;
    }

    // The requests of the upgrade OIDs the utility sent, in order.
    std::vector<LogEntry> upgradeRequests() {
        const DWORD oids[] = {OID_PRIV_DFU_START,      OID_PRIV_DFU_DETECT_FLASH,
                              OID_PRIV_DFU_ERASE_FLASH, OID_PRIV_DFU_BLANK_CHECK,
                              OID_PRIV_FW_UPGRADE,      OID_PRIV_DFU_RESET,
                              OID_PRIV_FW_UPGRADE_STATUS};
        std::vector<LogEntry> out;
        for (const LogEntry& e : driver().log()) {
            if (e.what != "query" && e.what != "set") continue;
            for (DWORD oid : oids)
                if (e.oid == oid) out.push_back(e);
        }
        return out;
    }

    std::vector<MessageBoxRecord> boxes() const { return skyglass::platform::recordedMessageBoxes(); }

    TestDesktop desktop;
    monitor_test::ScopedCurrentFolder folder;
    std::optional<CUpgradeApp> app;
    std::unique_ptr<AppThread> thread;
    std::unique_ptr<Automation> ui;
};

}  // namespace upgrade_test
