// Controls as the monitor's pages use them: an edit box's text set from code (with its
// change notifications to the parent), and the survey list refilled row by row with its
// columns sized to their contents.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_support.h"
#include "platform/afx/afx.h"
#include "platform/backends/headless/headless_backend.h"
#include "platform/win32/state_root.h"

using namespace skyglass::platform;

using bench_support::useHeadless;

namespace {

class Parent : public CWnd {
  public:
    BOOL OnCommand(WPARAM w, LPARAM l) override {
        ++commands;
        return CWnd::OnCommand(w, l);
    }
    long commands = 0;
};

void EditTextFromCode(benchmark::State& state) {
    ScopedTempStateRoot root;
    useHeadless();
    Parent parent;
    parent.CreateEx(0, nullptr, "bench", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr);
    CEdit edit;
    edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, RECT{10, 10, 200, 30}, &parent, 1001);
    edit.LimitText(26);
    const char* texts[] = {"0123456789ABCDEF0123456789", "**********"};
    int i = 0;
    for (auto _ : state) edit.SetWindowText(texts[i++ & 1]);
    benchmark::DoNotOptimize(parent.commands);
    state.counters["notifications/op"] =
        benchmark::Counter(static_cast<double>(parent.commands) / state.iterations());
    edit.DestroyWindow();
    parent.DestroyWindow();
}
BENCHMARK(EditTextFromCode);

// One refill of a report list: 32 networks of 6 columns, then every column sized to the
// wider of its heading and cells.
void SurveyListRefill(benchmark::State& state) {
    ScopedTempStateRoot root;
    useHeadless();
    Parent parent;
    parent.CreateEx(0, nullptr, "bench", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr);
    CListCtrl list;
    list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{5, 5, 380, 250}, &parent, 1002);
    const char* headings[] = {"SSID", "MAC Address", "Channel", "Signal", "Mode", "WEP"};
    for (int c = 0; c < 6; ++c) list.InsertColumn(c, headings[c]);
    std::string cells[32][6];
    for (int r = 0; r < 32; ++r) {
        cells[r][0] = "Network " + std::to_string(r);
        cells[r][1] = "00:60:B3:12:34:" + std::to_string(10 + r);
        cells[r][2] = std::to_string(1 + r % 11);
        cells[r][3] = std::to_string(40 + r);
        cells[r][4] = r % 3 ? "Infrastructure" : "Ad-Hoc";
        cells[r][5] = r % 2 ? "Yes" : "No";
    }
    for (auto _ : state) {
        list.DeleteAllItems();
        for (int r = 0; r < 32; ++r) {
            list.InsertItem(r, cells[r][0].c_str());
            for (int c = 1; c < 6; ++c) list.SetItemText(r, c, cells[r][c].c_str());
        }
        for (int c = 0; c < 6; ++c) list.SetColumnWidth(c, LVSCW_AUTOSIZE_USEHEADER);
    }
    benchmark::DoNotOptimize(list.GetItemCount());
    list.DestroyWindow();
    parent.DestroyWindow();
}
BENCHMARK(SurveyListRefill);

}  // namespace
