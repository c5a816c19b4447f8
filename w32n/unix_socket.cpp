/*
 * Connects, checks and drives Unix-domain stream sockets that carry frames. A client gets its
 * descriptor from connectToService, which checks the socket file before connecting and the peer's
 * user id afterwards; writeAll then sends and readFrame receives on it. Bytes that arrive beyond
 * one frame stay in the caller's FrameReader, so a reader belongs to one connection for as long as
 * that lasts.
 */
#include "w32n/unix_socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace skyglass::w32n::net {

int connectToService(const std::string& path, std::string* error) {
    auto fail = [error](const std::string& m) {
        if (error) *error = m;
        return -1;
    };
    struct stat st {};
    // lstat does not follow a symbolic link, so a link at this path fails the socket check below
    // instead of being judged by its target.
    if (::lstat(path.c_str(), &st) != 0) return fail("no service socket at " + path);
    if (!S_ISSOCK(st.st_mode)) return fail(path + " is not a socket");
    if (st.st_uid != ::geteuid()) return fail(path + " belongs to another user");
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The terminating zero must fit too: with the 108-byte array of Linux the longest path is 107
    // bytes.
    if (path.size() >= sizeof(addr.sun_path)) return fail("socket path is too long: " + path);
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return fail(std::string("socket: ") + std::strerror(errno));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        // Taken before close(), which may overwrite errno.
        std::string why = std::strerror(errno);
        ::close(fd);
        return fail("cannot connect to " + path + ": " + why);
    }
    uid_t uid = 0;
    if (!peerUid(fd, &uid) || uid != ::geteuid()) {
        ::close(fd);
        return fail("the service at " + path + " runs as another user");
    }
    return fd;
}

bool setReceiveTimeout(int fd, int timeoutMs) {
    timeval tv{};
    // 2500 ms becomes 2 s and 500000 us. A value of 0 means no limit to the system, not an
    // immediate return.
    tv.tv_sec = timeoutMs / 1000;
    tv.tv_usec = (timeoutMs % 1000) * 1000;
    return ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv)) == 0;
}

bool peerUid(int fd, uid_t* uid) {
    ucred cred{};
    socklen_t len = sizeof(cred);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof(cred))
        return false;
    *uid = cred.uid;
    return true;
}

bool writeAll(int fd, const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error; without it SIGPIPE
        // would end the process by default.
        ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool readFrame(int fd, wire::FrameReader& reader, wire::Frame* frame, int timeoutMs,
               std::string* error) {
    for (;;) {
        // Ask the reader before the socket: an earlier recv may have brought several frames, and
        // waiting first could block on an answer already buffered.
        switch (reader.next(frame, error)) {
            case wire::FrameReader::Result::kFrame:
                return true;
            case wire::FrameReader::Result::kError:
                return false;
            case wire::FrameReader::Result::kNeedMore:
                break;
        }
        if (timeoutMs >= 0) {
            pollfd pfd{fd, POLLIN, 0};
            int ready = ::poll(&pfd, 1, timeoutMs);
            if (ready < 0 && errno == EINTR) continue;
            if (ready == 0) {
                if (error) *error = "no answer in time";
                return false;
            }
        }
        std::uint8_t chunk[16384];
        ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (error) *error = "no answer in time";  // SO_RCVTIMEO ran out
            return false;
        }
        if (n <= 0) {
            if (error) *error = n == 0 ? "connection closed" : std::strerror(errno);
            return false;
        }
        reader.feed(chunk, static_cast<std::size_t>(n));
    }
}

// Resetting to -1 makes a second call harmless; the number may by then belong to another open
// file.
void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace skyglass::w32n::net
