// The monitor's steady work: one poll tick against the in-process simulated adapter (no
// dialog open), and a text lookup in a language file of a few hundred keys.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "monitor/globals.h"
#include "monitor/language_file.h"
#include "monitor/main_dialog.h"
#include "monitor/main_frame.h"
#include "monitor/monitor_ids.h"
#include "monitor/monitor_resources.h"
#include "monitor/skyglass_app.h"
#include "bench/bench_support.h"
#include "platform/automation/automation.h"
#include "platform/win32/paths.h"
#include "platform/backends/headless/test_desktop.h"
#include "simdriver/embedded_driver.h"

namespace {

using bench_support::TempFolder;

namespace fs = std::filesystem;

void BM_PollTick(benchmark::State& state) {
    skyglass::platform::headless::TestDesktop desktop;
    TempFolder folder;
    skyglass::simdriver::resetEmbeddedDriver();
    RegisterMonitorResources();
    CSkyglassApp app;
    g_nIconPressedMsg = RegisterWindowMessage(kIconPressedMessageName);
    auto* frame = new CMainFrame;  // deletes itself with its window
    if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW)) {
        state.SkipWithError("no frame");
        return;
    }
    app.m_pMainWnd = frame;
    frame->PollAdapter();  // builds the adapter list
    frame->PollAdapter();  // takes the current adapter and shows the icon
    if (!g_pMainDialog->m_pCurAdapter) {
        state.SkipWithError("no adapter");
        return;
    }
    // What one tick asks the driver (the log keeps the last 20000 entries).
    auto& driver = skyglass::simdriver::embeddedDriver();
    driver.clearLog();
    for (int i = 0; i < 100; ++i) frame->PollAdapter();
    state.counters["requests_per_tick"] = static_cast<double>(driver.log().size()) / 100.0;
    for (auto _ : state) frame->PollAdapter();
    frame->DestroyWindow();
}
BENCHMARK(BM_PollTick);

void BM_GetUiText(benchmark::State& state) {
    TempFolder folder;
    fs::create_directories("res");
    {
        std::ofstream out("res/Wlan.ini");
        out << "[Languages]\nLanguage-1=English\nLanguage-2=Deutsch\n";
        for (const char* language : {"English", "Deutsch"}) {
            out << "[" << language << "]\n";
            for (int i = 0; i < 300; ++i)
                out << "TextKey" << i << "=Some text shown for key number " << i << "\n";
        }
    }
    CLanguageFile lookup;
    lookup.Load(".\\res\\Wlan.ini", kLanguageListSection);
    const bool missing = state.range(0) != 0;
    const char* key = missing ? "NoSuchKey" : "TextKey150";
    for (auto _ : state) benchmark::DoNotOptimize(lookup.GetUiText(key, "Default"));
    state.SetLabel(missing ? "missing key" : "present key");
}
BENCHMARK(BM_GetUiText)->Arg(0)->Arg(1);

}  // namespace
