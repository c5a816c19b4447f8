#pragma once
// A whole monitor run in this process: the headless desktop on the test clock, the
// in-process simulated adapter, a fresh current folder, and the program's static objects
// put back to how a new process finds them before each run.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "adapter/device_config_record.h"
#include "monitor/globals.h"
#include "monitor/language_file.h"
#include "monitor/link_watch.h"
#include "monitor/main_dialog.h"
#include "monitor/main_frame.h"
#include "monitor/monitor_resources.h"
#include "monitor/skyglass_app.h"
#include "monitor/status_page.h"
#include "platform/automation/automation.h"
#include "platform/backends/headless/test_desktop.h"
#include "platform/win32/version.h"
#include "platform/windowing/tray.h"
#include "simdriver/embedded_driver.h"
#include "tests/monitor/monitor_test_support.h"

namespace monitor_test {

using skyglass::platform::WindowsVersion;
using skyglass::platform::automation::AppThread;
using skyglass::platform::automation::Automation;
using skyglass::platform::headless::TestDesktop;

// The static objects as a new process has them (the test program runs many monitors).
inline void ResetMonitorStatics() {
    g_languageFile.Load(nullptr, nullptr);
    CMainDialog* dialog = g_pMainDialog;
    dialog->m_channel.Close();
    dialog->ReleaseAdapters();
    dialog->m_deviceDescriptions.clear();
    dialog->m_regDomain = REG_DOMAIN_FALLBACK;
    dialog->m_szDriverKeyPath.clear();
    dialog->m_bShown = FALSE;
    dialog->m_bOpenOnAbout = FALSE;
    dialog->m_nCurrentPage = PAGE_STATUS;
    dialog->m_stationState = 0;
    dialog->m_hIconOk = dialog->m_hIconWeak = dialog->m_hIconNotOk = nullptr;
    dialog->SetOsKind(0);
    g_nIconPressedMsg = 0;
    g_pCurrentPage = nullptr;
    g_bAlwaysOnTop = FALSE;
    g_bTrayMenuOpen = FALSE;
    g_ptTrayClick = POINT{0, 0};
    g_pendingConfig.Fill(0xFF);
    g_bConfigLoaded = g_bWepLoaded = g_bSettingsModified = g_bModifiedAtTabChange = FALSE;
    dialog->m_savedSecurity = SavedSecurityState{};
    g_statusPage.m_config = DeviceConfigRecord{};
    g_statusPage.m_wep = WepRecord{};
    g_statusPage.m_stats = StatisticsRecord{};
    g_statusPage.m_radioType = 0;
    g_statusPage.m_bConfigRead = false;
    g_linkWatch.Reset();
}

class MonitorRun : public ::testing::Test {
  protected:
    static constexpr std::uint32_t kAdapter = 0;  // the built-in scenario's adapter
    static constexpr skyglass::platform::Clock::Ms kTick = 2000;

    MonitorRun() { skyglass::platform::setWindowsVersion(WindowsVersion::Win2000); }
    ~MonitorRun() override {
        if (thread && !thread->finished()) closeNormally();
        thread.reset();
        app.reset();
        skyglass::platform::setWindowsVersion(m_savedVersion);
    }

    // Starts a monitor as a new process would, on `version`, with `scenario`'s adapters.
    // False when start-up ended the program (it has then finished).
    bool start(
        WindowsVersion version = WindowsVersion::Win2000,
        const skyglass::simdriver::Scenario& scenario = skyglass::simdriver::Scenario::builtIn()) {
        thread.reset();
        app.reset();
        skyglass::platform::setWindowsVersion(version);
        ResetMonitorStatics();
        skyglass::simdriver::resetEmbeddedDriver(scenario);
        RegisterMonitorResources();
        app.emplace();
        thread = std::make_unique<AppThread>([] {
            char name[] = "skyglass";
            char* argv[] = {name, nullptr};
            return AfxWinMain(1, argv);
        });
        const bool started = thread->waitStarted();
        ui = std::make_unique<Automation>(thread->threadId());
        return started;
    }

    // Exit from the tray menu's command path (the frame's close): the normal end.
    int closeNormally() {
        HWND frame = this->frame();
        ui->onUiThread([&] { PostMessageA(frame, WM_CLOSE, 0, 0); });
        return thread->join();
    }
    // The frame's window goes without a close (as when the session ends the process).
    int endWithoutClose() {
        HWND frame = this->frame();
        ui->onUiThread([&] { DestroyWindow(frame); });
        return thread->join();
    }

    HWND frame() const { return ui->findTopLevel(kMonitorWindowTitle); }

    std::vector<skyglass::platform::TrayIconView> icons() const { return ui->trayIcons(); }
    HICON shownIcon() const {
        auto all = icons();
        return all.empty() ? nullptr : all.front().icon;
    }

    struct TrayIcons {
        HICON ok, weak, notOk;
    };
    TrayIcons dialogIcons() const {
        TrayIcons result{};
        ui->onUiThread([&] {
            result = {g_pMainDialog->m_hIconOk, g_pMainDialog->m_hIconWeak,
                      g_pMainDialog->m_hIconNotOk};
        });
        return result;
    }

    // Reads a value on the monitor's thread.
    template <class F>
    auto read(F fn) const {
        decltype(fn()) value{};
        ui->onUiThread([&] { value = fn(); });
        return value;
    }

    bool dialogOpen() const {
        return read([] { return g_pMainDialog->HasWindow(); });
    }

    // A key pressed in the open dialog (sent to the dialog's focus, or the dialog).
    bool pressKey(UINT virtualKey) {
        HWND dialog = ui->activeDialog();
        if (!dialog) return false;
        HWND target = nullptr;
        ui->onUiThread([&] {
            HWND focus = GetFocus();
            target = focus && (focus == dialog || IsChild(dialog, focus)) ? focus : dialog;
        });
        bool posted = false;
        ui->onUiThread([&] {
            posted = PostMessageA(target, WM_KEYDOWN, virtualKey, 1) &&
                     PostMessageA(target, WM_KEYUP, virtualKey, static_cast<LPARAM>(0xC0000001u));
        });
        ui->waitIdle();
        return posted;
    }
    bool pressEscape() { return pressKey(VK_ESCAPE); }

    skyglass::simdriver::SimDriver& driver() { return skyglass::simdriver::embeddedDriver(); }

    // The configuration record the driver answers from now on: connected in `mode` with
    // `signal`, everything else zero.
    void answerConfig(BYTE mode, BYTE signal, BYTE linkState = LINK_CONNECTED) {
        DeviceConfigRecord record;
        record.SetNetworkMode(mode);
        record.SetSignal(signal);
        record.data()[DeviceConfigRecord::kLinkState] = linkState;
        skyglass::simdriver::Fault fault;
        fault.kind = skyglass::simdriver::Fault::Kind::kValue;
        fault.oid = OID_PRIV_CONFIG;
        fault.bytes.assign(record.data(), record.data() + record.size());
        driver().clearFaults(kAdapter);
        driver().addFault(kAdapter, fault);
    }

    TestDesktop desktop;
    ScopedCurrentFolder folder;
    std::optional<CSkyglassApp> app;
    std::unique_ptr<AppThread> thread;
    std::unique_ptr<Automation> ui;

  private:
    WindowsVersion m_savedVersion = skyglass::platform::windowsVersion();
};

}  // namespace monitor_test
