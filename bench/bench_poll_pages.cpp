// The monitor's poll tick as it runs: no dialog, and the dialog open on each page, with the
// driver in process and through the wlansim service. Each is measured against the floor of
// as many bare Unix-socket round trips as the tick makes driver requests, in the same run.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/echo_server.h"
#include "monitor/globals.h"
#include "monitor/main_dialog.h"
#include "monitor/main_frame.h"
#include "monitor/monitor_ids.h"
#include "monitor/monitor_resources.h"
#include "monitor/skyglass_app.h"
#include "platform/automation/automation.h"
#include "platform/backends/headless/test_desktop.h"
#include "platform/win32/state_root.h"
#include "simdriver/driver_service.h"
#include "simdriver/embedded_driver.h"
#include "simdriver/sim_driver.h"
#include "w32n/transport.h"
#include "w32n/w32n.h"

namespace {

using namespace skyglass;
using platform::automation::AppThread;
using platform::automation::Automation;

// Indexed by the page argument, which is also the index picked in the tab control, so the order
// here must be the order of the tabs.
const char* const kPageNames[] = {"Status", "Configuration", "Security", "Site Survey", "About"};

// page: -1 no dialog, else the page shown; service: 0 in process, 1 through wlansim.
void Figure_PollTick(benchmark::State& state) {
    const int page = static_cast<int>(state.range(0));
    const bool service = state.range(1) != 0;
    platform::headless::TestDesktop desktop;  // the test clock: no poll but ours
    ::setenv("SKYGLASS_DRIVER", service ? "service" : "embedded", 1);
    // Declared before the service that refers to it, so it is destroyed after it. The in-process
    // runs leave it idle.
    simdriver::SimDriver serviceDriver;
    std::unique_ptr<simdriver::DriverService> running;
    if (service) {
        running = std::make_unique<simdriver::DriverService>(serviceDriver);
        std::string error;
        if (!running->start(&error)) return state.SkipWithError(error.c_str());
    } else {
        simdriver::resetEmbeddedDriver();
    }
    // All argument pairs run in one process, so the transport left by the run before is reset
    // here: after SKYGLASS_DRIVER is set, and before the monitor starts.
    w32n::resetTransport();
    RegisterMonitorResources();
    // Held by pointer so that it can be destroyed at a chosen point below, after the monitor's
    // thread has ended.
    auto app = std::make_unique<CSkyglassApp>();
    // The monitor runs on a thread of its own, while this one drives it from outside as a user
    // would.
    AppThread thread([] {
        char name[] = "skyglass";
        char* argv[] = {name, nullptr};
        return AfxWinMain(1, argv);
    });
    if (!thread.waitStarted()) return state.SkipWithError("the monitor did not start");
    Automation ui(thread.threadId());
    ui.advance(5000);  // two polls: the adapter and its icon
    bool ready = !ui.trayIcons().empty();
    if (ready && page >= 0) {
        // The double-click opens the dialog on page 0, which needs no pick. Other pages are chosen
        // through the tab, and a failed step leaves ready false.
        ready = ui.trayDoubleClick() &&
                (page == 0 || ui.pick(ui.control(ui.activeDialog(), IDC_PAGE_TAB), page));
        ui.waitIdle();
    }
    if (!ready) {
        // The monitor must be closed and its thread joined even on failure, since the app object
        // is destroyed on return.
        ui.onUiThread([] { PostMessageA(g_pMainFrame->m_hWnd, WM_CLOSE, 0, 0); });
        thread.join();
        return state.SkipWithError("no icon or no page");
    }

    bench_support::EchoServer echo((platform::StateRoot::instance().root() / "echo.sock").string());
    // The driver whose log is counted has to be the one that answers the monitor: the service's
    // own or the embedded one.
    simdriver::SimDriver& driver = service ? serviceDriver : simdriver::embeddedDriver();
    std::vector<double> ticks, floors;
    double requests = 0;
    // The whole loop runs on the monitor's thread, so no sample includes a switch between threads,
    // and ticks and round trips are timed on the same thread.
    ui.onUiThread([&] {
        using Clock = std::chrono::steady_clock;
        // Drops the requests made while starting up and opening the page, so that just the twenty
        // ticks below are counted.
        driver.clearLog();
        for (int i = 0; i < 20; ++i) g_pMainFrame->PollAdapter();
        requests = static_cast<double>(driver.log().size()) / 20.0;
        // Rounds to the nearest whole number: 130 requests in 20 ticks are 6.5 per tick, which
        // gives 7 round trips.
        const int trips = static_cast<int>(requests + 0.5);
        for (auto _ : state) {
            auto t0 = Clock::now();
            g_pMainFrame->PollAdapter();
            auto t1 = Clock::now();
            for (int n = 0; n < trips; ++n) echo.roundTrip();
            auto t2 = Clock::now();
            ticks.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            floors.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
        }
    });
    // The test for a negative page also keeps -1 from being used as an index.
    const std::string shown = page < 0 ? "no dialog" : std::string(kPageNames[page]) + " page";
    // Neither median is scaled, because one floor sample already holds all the round trips of a
    // tick.
    bench_support::reportFigure(
        state,
        "poll tick, " + shown + ", " + (service ? "through the service" : "in process") + " (" +
            std::to_string(static_cast<int>(requests + 0.5)) + " requests) vs as many round trips",
        bench_support::median(ticks), bench_support::median(floors), "us", "<= 1.5x");

    // Closes the dialog before the main window is asked to close.
    if (page >= 0) {
        ui.key(VK_ESCAPE);
        ui.waitIdle();
    }
    // Posted, not sent, so this call can return before the window starts to close.
    ui.onUiThread([] { PostMessageA(g_pMainFrame->m_hWnd, WM_CLOSE, 0, 0); });
    // The order matters from here on: the thread ends before its app object goes, and the
    // transport is reset before the service behind it stops.
    thread.join();
    app.reset();
    w32n::resetTransport();
    if (running) running->stop();
    ::unsetenv("SKYGLASS_DRIVER");
}
// Six page choices times two drivers make twelve runs. Real time is used because the work is done
// on the monitor's thread, which this thread's CPU time would miss.
BENCHMARK(Figure_PollTick)
    ->ArgsProduct({{-1, 0, 1, 2, 3, 4}, {0, 1}})
    ->Iterations(200)
    ->UseRealTime();

}  // namespace
