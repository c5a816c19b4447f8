// The real adapters' driver: the poll tick and each page's refresh, as the requests the
// monitor makes through the six calls, against the floor of the same nl80211 requests made
// bare by bench/programs/minimal_nl80211 in the same run. Needs a wireless interface (the
// test bed has them); elsewhere every row is skipped with the reason.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "nl80211/nl80211_driver.h"
#include "w32n/driver_interface.h"
#include "w32n/transport.h"
#include "w32n/w32n.h"

namespace {

struct Oid {
    DWORD oid;
    DWORD length;
};

struct Figure {
    const char* name;
    const char* floorSet;
    std::vector<Oid> oids;
};

// What each refresh asks (the Security page asks nothing of the kernel: no row).
const Figure kFigures[] = {
    {"poll tick", "tick", {{OID_PRIV_STATION_STATE, 1}, {OID_PRIV_CONFIG, 55}}},
    {"Status page refresh", "status",
     {{OID_PRIV_CONFIG, 55}, {OID_PRIV_WEP, 57}, {OID_PRIV_STATISTICS, 48}, {OID_PRIV_RADIO_TYPE, 1}}},
    {"Configuration page refresh", "config", {{OID_PRIV_CONFIG, 55}}},
    {"Site Survey page refresh", "survey",
     {{OID_PRIV_RADIO_TYPE, 1}, {OID_PRIV_SURVEY_STATE, 1}, {OID_PRIV_BSS_LIST, 552}}},
    {"About page refresh", "about", {{OID_PRIV_VERSION, 13}, {OID_802_3_CURRENT_ADDRESS, 6}}},
};

struct Setup {
    std::string service;
    HANDLE handle = INVALID_HANDLE_VALUE;
};

Setup& setup() {
    static Setup s = [] {
        Setup out;
        std::string root = (std::filesystem::temp_directory_path() / "skyglass-bench-nl-XXXXXX").string();
        if (::mkdtemp(root.data())) ::setenv("SKYGLASS_STATE_ROOT", root.c_str(), 1);
        ::setenv("SKYGLASS_DRIVER", "nl80211", 1);
        skyglass::nl80211::installDriver();
        skyglass::w32n::resetTransport();
        W32N_ADAPTER_INFO info{};
        if (W32N_GetAdapterRegistryInfoBySubkeyIndex(&info, 0) == 0) {
            out.service = info.ServiceName;
            out.handle = W32N_OpenAdapterA(("\\Device\\" + out.service).c_str());
        }
        return out;
    }();
    return s;
}

constexpr int kPauseMs = 110;

std::string floorProgram() {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (self.parent_path() / "minimal_nl80211").string();
}

// The floor pauses between its rounds as the measured side does.
double floorMicros(const std::string& ifname, const char* set, int rounds) {
    std::string cmd = floorProgram() + " " + ifname + " " + std::to_string(rounds) + " " + set +
                      " " + std::to_string(kPauseMs);
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return 0;
    double v = 0;
    if (std::fscanf(p, "%lf", &v) != 1) v = 0;
    ::pclose(p);
    return v;
}

void Figure_Nl80211(benchmark::State& state) {
    const Figure& f = kFigures[state.range(0)];
    Setup& s = setup();
    if (s.handle == INVALID_HANDLE_VALUE)
        return state.SkipWithError("no wireless interface (run inside the test bed)");
    std::vector<double> samples;
    std::vector<unsigned char> buffer(600);
    for (auto _ : state) {
        // A tick comes a second after the last: nothing of the last one is still fresh.
        std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
        auto start = std::chrono::steady_clock::now();
        for (const Oid& o : f.oids) {
            W32N_REQUEST r{};
            r.Oid = o.oid;
            r.InformationBuffer = buffer.data();
            r.InformationBufferLength = o.length;
            benchmark::DoNotOptimize(W32N_MakeNdisRequest(s.handle, &r, nullptr, 1));
        }
        samples.push_back(std::chrono::duration<double, std::micro>(
                              std::chrono::steady_clock::now() - start)
                              .count());
    }
    double floor = floorMicros(s.service, f.floorSet, 40);
    if (floor <= 0) return state.SkipWithError("minimal_nl80211 gave no figure");
    bench_support::reportFigure(state, std::string("nl80211: ") + f.name,
                                bench_support::median(samples), floor, "us", "<= 1.5x");
}

}  // namespace

BENCHMARK(Figure_Nl80211)->DenseRange(0, 4)->Iterations(40)->Unit(benchmark::kMicrosecond);
