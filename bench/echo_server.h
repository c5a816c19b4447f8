#pragma once
// The floor of the driver's round trips: a Unix-socket server that answers every request of
// the configuration query's size with a reply of its size, and nothing else.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

#include "w32n/unix_socket.h"

namespace bench_support {

// Sizes of the configuration query on the wire: a 16-byte header with a 20-byte request,
// and a 16-byte header with a 16-byte reply and the 55-byte record.
inline constexpr std::size_t kRequestBytes = 16 + 20;
inline constexpr std::size_t kReplyBytes = 16 + 16 + 55;

inline bool readExactly(int fd, std::uint8_t* p, std::size_t n) {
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
                if (!skyglass::w32n::net::writeAll(fd, out, sizeof(out))) break;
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
        return skyglass::w32n::net::writeAll(m_client, out, sizeof(out)) &&
               readExactly(m_client, in, sizeof(in));
    }

  private:
    std::string m_path;
    int m_listen = -1;
    int m_client = -1;
    std::thread m_thread;
};

}  // namespace bench_support
