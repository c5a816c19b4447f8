#pragma once
// The client side of the wlansim service: one connection per process, one request at a
// time (a mutex keeps the worker thread of an upgrade and the user-interface thread from
// interleaving frames). A dropped connection fails the request in flight and invalidates
// every handle opened on it; the next call connects again.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "w32n/transport.h"
#include "w32n/wire_protocol.h"

namespace skyglass::w32n {

class SocketTransport : public Transport {
  public:
    explicit SocketTransport(std::string path, int replyTimeoutMs = 30000);
    ~SocketTransport() override;

    // Connects and says hello. False with a message when no service answers.
    bool connect(std::string* error);
    // Run once when the connection is found lost and no service answers any more, before
    // the next connect: starts the service again (the shared service's starter). True
    // when one should now answer.
    void setRestart(std::function<bool()> restart);

    std::uint32_t open(std::string_view deviceName) override;
    void close(std::uint32_t handle) override;
    std::uint32_t request(std::uint32_t handle, Request& req) override;
    bool ensureStarted() override;
    std::string kind() const override { return "socket"; }

    // Runs a wlansim control command in the service (the wlansim command line uses it).
    bool control(const std::vector<std::string>& args, wire::ControlReply* reply,
                 std::string* error);

    // Sends raw bytes and reads one frame back (tests of the service's frame checks).
    bool exchangeRaw(const std::vector<std::uint8_t>& bytes, wire::Frame* reply,
                     std::string* error);

  private:
    bool connectLocked(std::string* error);
    bool roundTrip(std::uint16_t kind, const std::vector<std::uint8_t>& payload, wire::Frame* reply,
                   std::string* error);
    void dropLocked();

    struct Remote {
        std::uint64_t generation;
        std::uint32_t handle;
    };
    std::string m_path;
    int m_timeoutMs;
    std::mutex m_mutex;
    int m_fd = -1;
    wire::FrameReader m_reader;
    std::uint32_t m_sequence = 0;
    std::uint64_t m_generation = 0;
    std::uint32_t m_nextHandle = 1;
    std::map<std::uint32_t, Remote> m_handles;
    std::function<bool()> m_restart;
    bool m_wasConnected = false;  // a connection was made and has not been restarted for
};

}  // namespace skyglass::w32n
