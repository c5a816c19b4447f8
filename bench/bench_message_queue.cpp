// The window framework's message queue: a posted message through retrieval and dispatch
// to a message map, a message sent to another thread's window, and a timer tick.

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "bench/bench_support.h"
#include "platform/afx/afx.h"
#include "platform/backends/headless/headless_backend.h"
#include "platform/win32/state_root.h"
#include "platform/win32/sync.h"

using namespace skyglass::platform;

using bench_support::useHeadless;

namespace {

class Counter : public CWnd {
  public:
    LRESULT OnPing(WPARAM w, LPARAM) {
        ++count;
        return static_cast<LRESULT>(w + 1);
    }
    const MessageMap* GetMessageMap() const override {
        static const MessageMap map{CWnd::GetMessageMap(),
                                    {msgmap::onMessage(WM_APP + 1, &Counter::OnPing)}};
        return &map;
    }
    long count = 0;
};

void PostAndDispatch(benchmark::State& state) {
    ScopedTempStateRoot root;
    useHeadless();
    Counter w;
    w.CreateEx(0, nullptr, "bench", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr);
    for (auto _ : state) {
        PostMessageA(w.m_hWnd, WM_APP + 1, 1, 0);
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
        DispatchMessageA(&msg);
    }
    benchmark::DoNotOptimize(w.count);
    w.DestroyWindow();
}
BENCHMARK(PostAndDispatch);

// The round trip of a message sent from another thread to a window whose thread waits
// in GetMessage (real clock).
void SendAcrossThreads(benchmark::State& state) {
    ScopedTempStateRoot root;
    useHeadless();
    std::atomic<HWND> target{nullptr};
    std::thread ui([&] {
        Counter w;
        w.CreateEx(0, nullptr, "bench", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr);
        target = w.m_hWnd;
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0)) DispatchMessageA(&msg);
        w.DestroyWindow();
    });
    while (!target) std::this_thread::yield();
    for (auto _ : state) benchmark::DoNotOptimize(SendMessageA(target, WM_APP + 1, 1, 0));
    DWORD id = windowThread(target);
    PostThreadMessageA(id, WM_QUIT, 0, 0);
    ui.join();
}
BENCHMARK(SendAcrossThreads)->UseRealTime();

}  // namespace
