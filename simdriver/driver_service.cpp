/*
 * Serves a SimDriver to other processes over a Unix socket. start() claims the socket path and
 * launches an accept thread, which admits peers by user id and gives each connection a thread of
 * its own running serve(), where frames are read, passed to the driver and answered in order.
 * m_mutex guards the connection list, while calls into the driver are made without a lock from
 * this class. A finished connection only marks itself done; reap() joins its thread and closes its
 * descriptor. stop() undoes start() and has to end every thread before the object goes.
 */
#include "simdriver/driver_service.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "simdriver/control_commands.h"
#include "w32n/status.h"
#include "w32n/transport.h"
#include "w32n/unix_socket.h"
#include "w32n/wire_protocol.h"

namespace skyglass::simdriver {

namespace {

namespace wire = w32n::wire;

bool sendFrame(int fd, std::uint16_t kind, std::uint32_t sequence,
               const std::vector<std::uint8_t>& payload) {
    auto bytes = wire::encodeFrame(kind, sequence, payload);
    return w32n::net::writeAll(fd, bytes.data(), bytes.size());
}

// The outcome of the send is ignored because every caller gives up the connection straight
// afterwards.
void sendError(int fd, std::uint32_t sequence, std::uint32_t status, const std::string& text) {
    sendFrame(fd, wire::kError | wire::kReplyBit, sequence,
              wire::encode(wire::ErrorMsg{status, text}));
}

// The socket's folder must be the user's own and closed to others.
bool checkFolder(const std::filesystem::path& dir, std::string* error) {
    struct stat st {};
    // lstat does not follow links, so a symbolic link to a folder is refused as well.
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        *error = "runtime folder " + dir.string() + " does not exist";
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        *error = "runtime folder " + dir.string() + " belongs to another user";
        return false;
    }
    // Any bit for group or others counts: mode 0755 leaves 055 and is changed to 0700.
    if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0) {
        *error = "cannot make " + dir.string() + " owner-only";
        return false;
    }
    return true;
}

}  // namespace

DriverService::DriverService(SimDriver& driver, ServiceOptions options)
    : m_driver(driver), m_options(std::move(options)) {
    if (m_options.socketPath.empty()) m_options.socketPath = w32n::serviceSocketPath();
    if (!m_options.peerAllowed) {
        uid_t self = ::geteuid();
        m_options.peerAllowed = [self](uid_t uid) { return uid == self; };
    }
}

DriverService::~DriverService() {
    stop();
}

bool DriverService::start(std::string* error) {
    std::string ignored;
    if (!error) error = &ignored;
    const std::string& path = m_options.socketPath;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The path needs room for its closing zero too: where sun_path has 108 bytes, as on Linux, 107
    // characters are the most.
    if (path.size() >= sizeof(addr.sun_path)) {
        *error = "socket path is too long: " + path;
        return false;
    }
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    if (!checkFolder(std::filesystem::path(path).parent_path(), error)) return false;

    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        std::string why;
        // A file at the path may belong to a live service, so a connection is tried first. Only
        // when nobody answers, and the file is a socket of this user, is it removed; anything else
        // there is left alone.
        int probe = w32n::net::connectToService(path, &why);
        if (probe >= 0) {
            ::close(probe);
            *error = "a wlansim service already runs at " + path;
            return false;
        }
        if (!S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid()) {
            *error = path + " exists and is not this user's socket";
            return false;
        }
        ::unlink(path.c_str());  // stale: its service is gone
    }
    m_listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0) {
        *error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    // 0777 without 0177 leaves 0600. The mask belongs to the whole process, so it is put back
    // right after bind.
    mode_t old = ::umask(0177);  // born owner-only, no window for others
    int bound = ::bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    ::umask(old);
    if (bound != 0 || ::chmod(path.c_str(), 0600) != 0 || ::listen(m_listenFd, 16) != 0) {
        *error = "cannot listen on " + path + ": " + std::strerror(errno);
        w32n::net::closeFd(m_listenFd);
        return false;
    }
    if (::pipe2(m_wakePipe, O_CLOEXEC) != 0) {
        *error = std::string("pipe: ") + std::strerror(errno);
        w32n::net::closeFd(m_listenFd);
        return false;
    }
    // Cleared before the thread starts, or after an earlier stop() the loop would end at once.
    m_stopping = false;
    m_acceptThread = std::thread([this] { acceptLoop(); });
    return true;
}

void DriverService::stop() {
    // Nothing was started, so nothing is removed. Without this, a start() refused because another
    // service runs at the path would lead to that service's socket file being unlinked.
    if (m_listenFd < 0 && !m_acceptThread.joinable()) return;
    m_stopping = true;
    if (m_wakePipe[1] >= 0) {
        char c = 0;
        [[maybe_unused]] ssize_t n = ::write(m_wakePipe[1], &c, 1);
    }
    // The accept thread goes first, so no connection can be added after the pass below. Shutting
    // the sockets down then ends reads that would otherwise wait for the peer, and reap can join.
    if (m_acceptThread.joinable()) m_acceptThread.join();
    {
        std::lock_guard lk(m_mutex);
        for (auto& c : m_connections) ::shutdown(c->fd, SHUT_RDWR);
    }
    reap(true);
    w32n::net::closeFd(m_listenFd);
    w32n::net::closeFd(m_wakePipe[0]);
    w32n::net::closeFd(m_wakePipe[1]);
    ::unlink(m_options.socketPath.c_str());
}

std::size_t DriverService::activeConnections() {
    std::lock_guard lk(m_mutex);
    std::size_t n = 0;
    for (const auto& c : m_connections)
        if (!c->done) ++n;
    return n;
}

// Moves connections out of the list under the lock and joins them after releasing it, so a slow
// thread does not hold up activeConnections(). The descriptor is closed only after the join;
// earlier, its number could be given to a new connection while the old thread still used it.
void DriverService::reap(bool all) {
    std::list<std::unique_ptr<Connection>> finished;
    {
        std::lock_guard lk(m_mutex);
        for (auto it = m_connections.begin(); it != m_connections.end();) {
            if (all || (*it)->done) {
                finished.push_back(std::move(*it));
                it = m_connections.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& c : finished) {
        if (c->thread.joinable()) c->thread.join();
        w32n::net::closeFd(c->fd);
        m_driver.closeClient(c->client);
    }
}

void DriverService::acceptLoop() {
    while (!m_stopping) {
        pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_wakePipe[0], POLLIN, 0}};
        // The timeout lets finished connections be reaped about once a second even when no one
        // connects.
        int ready = ::poll(fds, 2, 1000);
        // Reaping comes before accepting, since finished connections still in the list count
        // towards maxConnections below.
        reap(false);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0 || m_stopping || !(fds[0].revents & POLLIN)) continue;
        int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        uid_t uid = 0;
        if (!w32n::net::peerUid(fd, &uid) || !m_options.peerAllowed(uid)) {
            ++m_refused;
            sendError(fd, 0, w32n::kInvalidParameter, "refused: the peer runs as another user");
            ::close(fd);
            continue;
        }
        std::lock_guard lk(m_mutex);
        if (m_connections.size() >= m_options.maxConnections) {
            sendError(fd, 0, w32n::kBusy, "refused: too many connections");
            ::close(fd);
            continue;
        }
        auto c = std::make_unique<Connection>();
        c->fd = fd;
        c->client = m_nextClient++;
        Connection* raw = c.get();
        m_connections.push_back(std::move(c));
        raw->thread = std::thread([this, raw] { serve(raw); });
    }
}

void DriverService::serve(Connection* c) {
    wire::FrameReader reader;
    bool greeted = false;
    for (;;) {
        wire::Frame frame;
        std::string error;
        // Only the first frame has a deadline. Any frame ends it, not just kHello.
        const int timeout = greeted ? -1 : m_options.greetingTimeoutMs;
        if (!w32n::net::readFrame(c->fd, reader, &frame, timeout, &error)) {
            // Three ways to end here: bytes that are no frame, silence from the start, and a plain
            // close, which gets no answer. Silence is known by the text of the error, which must
            // match what readFrame writes.
            if (reader.failed()) {
                ++m_malformed;
                sendError(c->fd, 0, w32n::kInvalidParameter, "malformed frame: " + error);
            } else if (!greeted && error == "no answer in time") {
                ++m_silent;
                sendError(c->fd, 0, w32n::kInvalidParameter,
                          "closed: nothing was said after connecting");
            }
            break;
        }
        greeted = true;
        const std::uint16_t reply = frame.kind | wire::kReplyBit;
        bool ok = true;
        switch (frame.kind) {
            case wire::kHello:
                ok = wire::decodeEmpty(frame.payload, &error) &&
                     sendFrame(c->fd, reply, frame.sequence, wire::encodeStatus(w32n::kOk));
                break;
            case wire::kStart:
                ok = wire::decodeEmpty(frame.payload, &error) &&
                     sendFrame(
                         c->fd, reply, frame.sequence,
                         wire::encodeStatus(m_driver.start() ? w32n::kOk : w32n::kGeneralFailure));
                break;
            case wire::kOpen: {
                wire::OpenMsg m;
                ok = wire::decode(frame.payload, &m, &error);
                if (ok) {
                    std::uint32_t status = 0;
                    std::uint32_t handle = m_driver.open(m.name, c->client, &status);
                    ok = sendFrame(c->fd, reply, frame.sequence,
                                   wire::encodeOpenReply(status, handle));
                }
                break;
            }
            case wire::kClose: {
                wire::HandleMsg m;
                ok = wire::decode(frame.payload, &m, &error);
                if (ok) {
                    m_driver.close(c->client, m.handle);
                    ok = sendFrame(c->fd, reply, frame.sequence, wire::encodeStatus(w32n::kOk));
                }
                break;
            }
            case wire::kRequest: {
                wire::RequestMsg m;
                ok = wire::decode(frame.payload, &m, &error);
                if (!ok) break;
                Reply r =
                    m_driver.request(c->client, m.handle, m.type, m.oid, m.data.data(), m.length);
                if (r.dropConnection) {
                    error.clear();
                    ok = false;  // the injected drop: no answer, no error frame
                    break;
                }
                wire::RequestReply answer{r.status, r.bytesDone, r.bytesNeeded, std::move(r.data)};
                ok = sendFrame(c->fd, reply, frame.sequence, wire::encode(answer));
                break;
            }
            case wire::kControl: {
                wire::ControlMsg m;
                ok = wire::decode(frame.payload, &m, &error);
                if (ok) {
                    ControlResult result = runControlCommand(m_driver, m.args);
                    ok = sendFrame(c->fd, reply, frame.sequence,
                                   wire::encode(wire::ControlReply{
                                       static_cast<std::uint32_t>(result.exitCode), result.text}));
                }
                break;
            }
            default:
                ok = false;
                error = "unknown message kind " + std::to_string(frame.kind);
                break;
        }
        if (!ok) {
            // An error text means the peer sent something wrong; an empty one means a send failed
            // or a drop was injected, and then nothing is counted or sent.
            if (!error.empty()) {
                ++m_malformed;
                sendError(c->fd, frame.sequence, w32n::kInvalidParameter, error);
            }
            break;
        }
    }
    ::shutdown(c->fd, SHUT_RDWR);
    // The driver hears of the end now, not at the next reap, which calls this again for the same
    // client.
    m_driver.closeClient(c->client);
    // Set last: from here on reap may take the connection, join this thread and free it.
    c->done = true;
}

}  // namespace skyglass::simdriver
