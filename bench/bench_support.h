#pragma once
// What the benchmarks share: the headless backend, chosen once, and the figures of the
// performance table (scripts/bench --table, docs/performance.md).

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/afx/afx.h"
#include "platform/backends/headless/headless_backend.h"
#include "platform/win32/paths.h"

namespace bench_support {

// A temporary current folder for the life of the object (through SetCurrentDirectoryA,
// which the profile calls follow).
class TempFolder {
  public:
    TempFolder() : m_previous(std::filesystem::current_path()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "skyglass-bench-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
        SetCurrentDirectoryA(m_path.c_str());
    }
    ~TempFolder() {
        SetCurrentDirectoryA(m_previous.c_str());
        std::filesystem::remove_all(m_path);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return m_path; }

  private:
    std::filesystem::path m_previous, m_path;
};

inline void useHeadless() {
    static bool done = [] {
        skyglass::platform::registerHeadlessBackend();
        skyglass::platform::BackendOptions o;
        o.name = "headless";
        o.consoleChosen = true;
        return skyglass::platform::chooseBackend(o);
    }();
    (void)done;
}

// One row of the table: `measured` against `floor`, both in `unit` and from the same run,
// and the goal as text. The table takes the counters and the label apart.
inline void reportFigure(benchmark::State& state, const std::string& figure, double measured,
                         double floor, const std::string& unit, const std::string& goal) {
    state.counters["measured"] = measured;
    state.counters["floor"] = floor;
    state.counters["ratio"] = floor > 0 ? measured / floor : 0;
    state.SetLabel("figure=" + figure + "|unit=" + unit + "|goal=" + goal);
}

inline double median(std::vector<double> samples) {
    if (samples.empty()) return 0;
    auto middle = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
    std::nth_element(samples.begin(), middle, samples.end());
    return *middle;
}

// Runs `measured` and `floor` alternately, once each per iteration, so that both meet the
// same load; reports the medians of each in microseconds, each sample times its scale (a
// batch of n calls per sample is scaled by 1/n; n round trips as a floor by n).
template <typename Measured, typename Floor>
void interleave(benchmark::State& state, const std::string& figure, const std::string& goal,
                Measured measured, Floor floor, double measuredScale = 1.0,
                double floorScale = 1.0) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> a, b;
    for (auto _ : state) {
        auto t0 = Clock::now();
        measured();
        auto t1 = Clock::now();
        floor();
        auto t2 = Clock::now();
        a.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count() * measuredScale);
        b.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count() * floorScale);
    }
    reportFigure(state, figure, median(a), median(b), "us", goal);
}

}  // namespace bench_support
