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

#include "platform/win32/state_root.h"
#include "simdriver/driver_service.h"
#include "simdriver/oids.h"
#include "w32n/transport.h"
#include "w32n/unix_socket.h"
#include "w32n/w32n.h"
#include "w32n/wire_protocol.h"

namespace {

using namespace skyglass;

// Sizes of the configuration query on the wire: a 16-byte header with a 20-byte request,
// and a 16-byte header with a 16-byte reply and the 55-byte record.
constexpr std::size_t kRequestBytes = 16 + 20;
constexpr std::size_t kReplyBytes = 16 + 16 + 55;

bool readExactly(int fd, std::uint8_t* p, std::size_t n) {
    while (n > 0) {
        ssize_t got = ::recv(fd, p, n, 0);
        if (got <= 0) return false;
        p += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

// A server that answers every kRequestBytes with kReplyBytes, and nothing else.
class EchoServer {
  public:
    explicit EchoServer(const std::string& path) : m_path(path) {
        ::unlink(path.c_str());
        m_listen = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        ::listen(m_listen, 1);
        m_thread = std::thread([this] {
            int fd = ::accept(m_listen, nullptr, nullptr);
            std::uint8_t in[kRequestBytes], out[kReplyBytes] = {};
            while (readExactly(fd, in, sizeof(in)))
                if (!w32n::net::writeAll(fd, out, sizeof(out))) break;
            ::close(fd);
        });
        m_client = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ::connect(m_client, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    }
    ~EchoServer() {
        ::shutdown(m_client, SHUT_RDWR);
        ::close(m_client);
        m_thread.join();
        ::close(m_listen);
        ::unlink(m_path.c_str());
    }
    bool roundTrip() {
        std::uint8_t out[kRequestBytes] = {}, in[kReplyBytes];
        return w32n::net::writeAll(m_client, out, sizeof(out)) &&
               readExactly(m_client, in, sizeof(in));
    }

  private:
    std::string m_path;
    int m_listen = -1;
    int m_client = -1;
    std::thread m_thread;
};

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

// Both, interleaved, so that they meet the same machine load; the ratio is the verdict.
void BM_RoundTripRatio(benchmark::State& state) {
    ServiceSetup setup;
    if (!setup.ready()) return state.SkipWithError("service not reached");
    using Clock = std::chrono::steady_clock;
    Clock::duration service{}, bare{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        setup.request();
        auto t1 = Clock::now();
        setup.echo().roundTrip();
        auto t2 = Clock::now();
        service += t1 - t0;
        bare += t2 - t1;
    }
    double n = static_cast<double>(state.iterations());
    double serviceUs = std::chrono::duration<double, std::micro>(service).count() / n;
    double bareUs = std::chrono::duration<double, std::micro>(bare).count() / n;
    state.counters["service_us"] = serviceUs;
    state.counters["bare_us"] = bareUs;
    state.counters["ratio"] = serviceUs / bareUs;
}
BENCHMARK(BM_RoundTripRatio)->MinTime(2.0);

}  // namespace
