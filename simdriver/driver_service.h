#pragma once
// `wlansim serve`: the simulated driver offered to every program of the desktop over a
// Unix-domain socket in the runtime folder (w32n/wire_protocol.h).
//
// Contract:
// - start() creates the socket owner-only (mode 0600, in a folder the user owns with no
//   access for others), refusing to start when another service answers there; a stale
//   socket file is replaced. False with a message on failure.
// - Each connection is served on its own thread, one frame at a time, up to
//   maxConnections at once. A peer whose user id the check refuses, a malformed frame, an
//   unknown kind or a payload that fails its checks gets a kError frame and the connection
//   closes; the service and the other connections go on. A client that says nothing
//   within greetingTimeoutMs of connecting (real time: the service serves other processes)
//   gets a kError frame and is closed too, so silent clients cannot hold the connection
//   slots or keep the service alive; once it has spoken, a client may stay idle.
// - stop() closes the socket and every connection and joins the threads; the destructor
//   stops. Handles opened on a connection close with it.

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "simdriver/sim_driver.h"

namespace skyglass::simdriver {

struct ServiceOptions {
    std::string socketPath;                  // default: w32n::serviceSocketPath()
    std::function<bool(uid_t)> peerAllowed;  // default: the service's own user id only
    std::size_t maxConnections = 32;
    int greetingTimeoutMs = 10000;
};

class DriverService {
  public:
    DriverService(SimDriver& driver, ServiceOptions options = {});
    ~DriverService();
    DriverService(const DriverService&) = delete;
    DriverService& operator=(const DriverService&) = delete;

    bool start(std::string* error);
    void stop();
    const std::string& socketPath() const { return m_options.socketPath; }
    std::size_t refusedPeers() const { return m_refused; }
    std::size_t malformedFrames() const { return m_malformed; }
    std::size_t silentClients() const { return m_silent; }
    // Connections open now (programs attached).
    std::size_t activeConnections();

  private:
    struct Connection {
        int fd = -1;
        std::uint32_t client = 0;
        std::thread thread;
        std::atomic<bool> done{false};
    };
    void acceptLoop();
    void serve(Connection* connection);
    void reap(bool all);

    SimDriver& m_driver;
    ServiceOptions m_options;
    int m_listenFd = -1;
    int m_wakePipe[2] = {-1, -1};
    std::thread m_acceptThread;
    std::mutex m_mutex;
    std::list<std::unique_ptr<Connection>> m_connections;
    std::uint32_t m_nextClient = 1;
    std::atomic<bool> m_stopping{false};
    std::atomic<std::size_t> m_refused{0};
    std::atomic<std::size_t> m_malformed{0};
    std::atomic<std::size_t> m_silent{0};
};

}  // namespace skyglass::simdriver
