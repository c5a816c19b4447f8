// One driver request's round trip through the wlansim service (W32N_MakeNdisRequest ->
// socket -> service thread -> simulated driver -> back), against a bare Unix-socket round
// trip that carries the same bytes each way, in the same run. The ratio benchmark
// alternates the two and reports both times and their ratio.

#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

#include "bench/bench_support.h"
#include "bench/echo_server.h"
#include "platform/win32/state_root.h"
#include "simdriver/driver_service.h"
#include "simdriver/oids.h"
#include "w32n/transport.h"
#include "w32n/unix_socket.h"
#include "w32n/w32n.h"
#include "w32n/wire_protocol.h"

namespace {

using namespace skyglass;
using bench_support::EchoServer;

// A state root, the simulated driver behind its service, and an open adapter handle.
class ServiceSetup {
  public:
    ServiceSetup() {
        m_root = std::filesystem::temp_directory_path() /
                 ("skyglass-bench-" + std::to_string(::getpid()));
        platform::StateRoot::instance().use(m_root);
        m_driver.reset();
        m_service = std::make_unique<simdriver::DriverService>(m_driver);
        std::string error;
        if (!m_service->start(&error)) std::fprintf(stderr, "bench: %s\n", error.c_str());
        w32n::resetTransport();
        m_handle = W32N_OpenAdapterA("\\Device\\KVXW0");
        m_echo = std::make_unique<EchoServer>((m_root / "run" / "echo.sock").string());
    }
    ~ServiceSetup() {
        W32N_CloseAdapter(m_handle);
        w32n::resetTransport();
        m_echo.reset();
        m_service->stop();
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    bool request() {
        W32N_REQUEST req{};
        req.RequestType = W32N_REQUEST_QUERY;
        req.Oid = simdriver::oid::kConfig;
        req.InformationBuffer = m_config;
        req.InformationBufferLength = sizeof(m_config);
        return W32N_MakeNdisRequest(m_handle, &req, nullptr, TRUE) == 0 &&
               req.BytesWrittenOrRead == 55;
    }
    EchoServer& echo() { return *m_echo; }
    bool ready() const {
        return m_handle != INVALID_HANDLE_VALUE && w32n::currentTransportKind() == "socket";
    }

  private:
    std::filesystem::path m_root;
    simdriver::SimDriver m_driver;
    std::unique_ptr<simdriver::DriverService> m_service;
    std::unique_ptr<EchoServer> m_echo;
    HANDLE m_handle = INVALID_HANDLE_VALUE;
    BYTE m_config[55] = {};
};

void BM_RequestThroughService(benchmark::State& state) {
    ServiceSetup setup;
    if (!setup.ready()) return state.SkipWithError("service not reached");
    for (auto _ : state)
        if (!setup.request()) return state.SkipWithError("request failed");
}
BENCHMARK(BM_RequestThroughService);

void BM_BareSocketRoundTrip(benchmark::State& state) {
    ServiceSetup setup;
    for (auto _ : state)
        if (!setup.echo().roundTrip()) return state.SkipWithError("echo failed");
}
BENCHMARK(BM_BareSocketRoundTrip);

// Both, interleaved, so that they meet the same machine load; the ratio of the medians is
// the verdict (a mean takes in every time the scheduler kept a thread waiting).
void BM_RoundTripRatio(benchmark::State& state) {
    ServiceSetup setup;
    if (!setup.ready()) return state.SkipWithError("service not reached");
    bench_support::interleave(
        state,
        "one driver request through wlansim vs a bare Unix-socket round trip of the same size",
        "<= 1.5x", [&] { setup.request(); }, [&] { setup.echo().roundTrip(); });
}
BENCHMARK(BM_RoundTripRatio)->Iterations(20000);

}  // namespace
