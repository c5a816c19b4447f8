/*
 * Carries driver requests to the service as frames over one Unix socket, with the mutex held for
 * the whole of an exchange. Opening, starting and control calls connect on demand through
 * connectLocked(), while request() and close() never do, because a handle means something only on
 * the connection that produced it. A new socket raises m_generation and a handle keeps the
 * generation it was opened under, so handles of a dropped connection stop matching. When
 * roundTrip() fails it has already dropped the socket, since the frame stream can no longer be
 * relied on.
 */
#include "w32n/socket_transport.h"

#include <algorithm>
#include <cstring>

#include "w32n/status.h"
#include "w32n/unix_socket.h"

namespace skyglass::w32n {

SocketTransport::SocketTransport(std::string path, int replyTimeoutMs)
    : m_path(std::move(path)), m_timeoutMs(replyTimeoutMs) {}

SocketTransport::~SocketTransport() {
    net::closeFd(m_fd);
}

bool SocketTransport::connect(std::string* error) {
    std::lock_guard lk(m_mutex);
    return connectLocked(error);
}

void SocketTransport::setRestart(std::function<bool()> restart) {
    std::lock_guard lk(m_mutex);
    m_restart = std::move(restart);
}

// The caller holds m_mutex. An open socket is taken as good without testing it: a dead one shows
// up as a failure of the next exchange, and the call after that reconnects.
bool SocketTransport::connectLocked(std::string* error) {
    if (m_fd >= 0) return true;
    m_fd = net::connectToService(m_path, error);
    // Clearing m_wasConnected first limits this to one restart per lost connection. If the restart
    // fails, later calls only try to connect, until a hello succeeds and sets the flag again. A
    // first connect never gets here.
    if (m_fd < 0 && m_wasConnected && m_restart) {
        // The service this process used has gone: start it again once, as at start-up.
        m_wasConnected = false;
        // The callback runs with m_mutex held, so it must not call back into this transport.
        if (m_restart()) m_fd = net::connectToService(m_path, error);
    }
    if (m_fd < 0) return false;
    // One timeout set here instead of a poll before every read: fewer calls per request.
    net::setReceiveTimeout(m_fd, m_timeoutMs);
    // Bytes left over from an earlier stream must not be parsed as the start of this one.
    m_reader = wire::FrameReader();
    // Raised before the hello, so a refused hello uses up a number too. A handle opened under
    // generation 1 is stale once this reaches 2.
    ++m_generation;
    wire::Frame reply;
    std::uint32_t status = 0;
    if (!roundTrip(wire::kHello, {}, &reply, error) ||
        !wire::decodeStatus(reply.payload, &status, error) || status != kOk) {
        dropLocked();
        return false;
    }
    m_wasConnected = true;
    return true;
}

// Leaves m_handles alone: the entries stay until closed, but fail the checks in request().
void SocketTransport::dropLocked() {
    net::closeFd(m_fd);
    m_reader = wire::FrameReader();
}

// Sends one frame and reads one back; the caller holds m_mutex and has a socket. True means only
// that the reply matches the request by kind and sequence, so the payload is still the caller's to
// decode and its status to check.
bool SocketTransport::roundTrip(std::uint16_t kind, const std::vector<std::uint8_t>& payload,
                                wire::Frame* reply, std::string* error) {
    std::uint32_t sequence = ++m_sequence;
    std::vector<std::uint8_t> frame = wire::encodeFrame(kind, sequence, payload);
    bool written = net::writeAll(m_fd, frame.data(), frame.size());
    // A service that refuses a peer says why and hangs up, maybe before our write: its
    // reason is still there to read.
    if (!net::readFrame(m_fd, m_reader, reply, written ? -1 : 0, error)) {
        if (!written && error) *error = "connection to the service lost";
        dropLocked();
        return false;
    }
    if (reply->kind == (wire::kError | wire::kReplyBit)) {
        wire::ErrorMsg message;
        if (error)
            *error = wire::decode(reply->payload, &message, nullptr)
                         ? "service refused the request: " + message.text
                         : "service refused the request";
        dropLocked();
        return false;
    }
    // A request sent with sequence 5 accepts only a reply numbered 5. After a mismatch the replies
    // that follow could be shifted as well, so the connection is given up.
    if (reply->kind != (kind | wire::kReplyBit) || reply->sequence != sequence) {
        if (error) *error = "reply out of step with the request";
        dropLocked();
        return false;
    }
    return true;
}

std::uint32_t SocketTransport::open(std::string_view deviceName) {
    std::lock_guard lk(m_mutex);
    if (deviceName.size() > wire::kMaxName) return 0;
    if (!connectLocked(nullptr)) return 0;
    wire::Frame reply;
    wire::StatusMsg answer;
    if (!roundTrip(wire::kOpen, wire::encode(wire::OpenMsg{std::string(deviceName)}), &reply,
                   nullptr) ||
        !wire::decodeOpenReply(reply.payload, &answer, nullptr) || answer.status != kOk ||
        answer.value == 0)
        return 0;
    // Callers get a local number, because a new connection may hand out service numbers already
    // seen on the old one. Zero means failure, so the counter goes from 4294967295 to 1.
    std::uint32_t local = m_nextHandle++;
    if (m_nextHandle == 0) m_nextHandle = 1;
    m_handles[local] = Remote{m_generation, answer.value};
    return local;
}

void SocketTransport::close(std::uint32_t handle) {
    std::lock_guard lk(m_mutex);
    auto it = m_handles.find(handle);
    if (it == m_handles.end()) return;
    Remote remote = it->second;
    m_handles.erase(it);
    // A stale handle is forgotten without telling the service, where the same number may now
    // belong to another open.
    if (m_fd < 0 || remote.generation != m_generation) return;
    wire::Frame reply;
    roundTrip(wire::kClose, wire::encode(wire::HandleMsg{remote.handle}), &reply, nullptr);
}

std::uint32_t SocketTransport::request(std::uint32_t handle, Request& req) {
    std::lock_guard lk(m_mutex);
    req.bytesDone = 0;
    req.bytesNeeded = 0;
    auto it = m_handles.find(handle);
    if (it == m_handles.end()) return kInvalidHandle;
    // No reconnect here: a new connection would not know this handle, so the caller has to open
    // the adapter again.
    if (m_fd < 0 || it->second.generation != m_generation) return kInvalidHandle;
    if (req.type > 1) return kInvalidParameter;
    // Only a set carries data in the request, so a query's length is not limited here.
    if (req.type == 1 && req.length > wire::kMaxData) return kInvalidParameter;
    wire::RequestMsg message;
    message.handle = it->second.handle;
    message.type = req.type;
    message.oid = req.oid;
    message.length = req.length;
    if (req.type == 1 && req.length > 0) {
        const auto* p = static_cast<const std::uint8_t*>(req.buffer);
        message.data.assign(p, p + req.length);
    }
    wire::Frame reply;
    wire::RequestReply answer;
    if (!roundTrip(wire::kRequest, wire::encode(message), &reply, nullptr)) return kConnectionLost;
    if (!wire::decode(reply.payload, &answer, nullptr)) {
        dropLocked();
        return kConnectionLost;
    }
    if (req.type == 0 && !answer.data.empty() && req.buffer) {
        // Clips to the caller's buffer: 200 bytes answered for a length of 128 copies 128, while
        // bytesDone below still passes on the service's own figure.
        std::size_t n = std::min<std::size_t>(answer.data.size(), req.length);
        std::memcpy(req.buffer, answer.data.data(), n);
    }
    req.bytesDone = answer.bytesDone;
    req.bytesNeeded = answer.bytesNeeded;
    return answer.status;
}

bool SocketTransport::ensureStarted() {
    std::lock_guard lk(m_mutex);
    if (!connectLocked(nullptr)) return false;
    wire::Frame reply;
    std::uint32_t status = 1;
    return roundTrip(wire::kStart, {}, &reply, nullptr) &&
           wire::decodeStatus(reply.payload, &status, nullptr) && status == kOk;
}

// True says that a reply came and could be decoded; how the command went has to be read from
// *answer.
bool SocketTransport::control(const std::vector<std::string>& args, wire::ControlReply* answer,
                              std::string* error) {
    std::lock_guard lk(m_mutex);
    if (!connectLocked(error)) return false;
    wire::Frame reply;
    if (!roundTrip(wire::kControl, wire::encode(wire::ControlMsg{args}), &reply, error))
        return false;
    return wire::decode(reply.payload, answer, error);
}

// Checks neither kind nor sequence, so an error frame comes back to the caller as an ordinary
// reply with the connection left open.
bool SocketTransport::exchangeRaw(const std::vector<std::uint8_t>& bytes, wire::Frame* reply,
                                  std::string* error) {
    std::lock_guard lk(m_mutex);
    if (!connectLocked(error)) return false;
    if (!net::writeAll(m_fd, bytes.data(), bytes.size())) {
        if (error) *error = "connection lost";
        dropLocked();
        return false;
    }
    if (!net::readFrame(m_fd, m_reader, reply, -1, error)) {
        dropLocked();
        return false;
    }
    return true;
}

}  // namespace skyglass::w32n
