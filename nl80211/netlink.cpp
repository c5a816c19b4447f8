/*
 * Sends nl80211 commands to the kernel and turns the answers into the structs of translate.h.
 * open() must succeed first: it keeps the request socket with the family id, and tries for a
 * second, non-blocking socket that joins the event groups. The typed getters go through request(),
 * which sends one message and blocks until a callback marks the answer as ended, while a lambda
 * collects the messages its parser accepts. pendingEvents() drains the other socket, so events do
 * not mix with a request's answers. ethtoolDriverInfo() uses neither socket, just a short-lived
 * one for its ioctl.
 */
#include "nl80211/netlink.h"

#include <linux/ethtool.h>
#include <linux/nl80211.h>
#include <linux/sockios.h>
#include <net/if.h>
#include <netlink/genl/ctrl.h>
#include <netlink/genl/genl.h>
#include <netlink/msg.h>
#include <netlink/netlink.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace skyglass::nl80211 {

namespace {

// Shared by request() and its callbacks through the void pointer. It lives on request()'s stack,
// so the callbacks may run only inside that call's receive loop.
struct Call {
    int error = 1;  // 1 while the answer runs
    const Netlink::Each* each = nullptr;
};

int onValid(nl_msg* msg, void* arg) {
    auto* call = static_cast<Call*>(arg);
    nlmsghdr* hdr = nlmsg_hdr(msg);
    if (call->each && *call->each) (*call->each)(hdr, hdr->nlmsg_len);
    return NL_OK;
}
// Ends a dump, whose last message is a "done"; a request without the dump flag ends in onAck()
// instead.
int onFinish(nl_msg*, void* arg) {
    static_cast<Call*>(arg)->error = 0;
    return NL_SKIP;
}
int onAck(nl_msg*, void* arg) {
    static_cast<Call*>(arg)->error = 0;
    return NL_STOP;
}
// A value that is not negative becomes -EIO: 0 would read as success and a positive one would keep
// request()'s loop waiting.
int onError(sockaddr_nl*, nlmsgerr* err, void* arg) {
    static_cast<Call*>(arg)->error = err->error < 0 ? err->error : -EIO;
    return NL_STOP;
}

int onEvent(nl_msg* msg, void* arg) {
    auto* out = static_cast<std::vector<Event>*>(arg);
    nlmsghdr* hdr = nlmsg_hdr(msg);
    Event e;
    if (parseEvent(hdr, hdr->nlmsg_len, &e)) out->push_back(e);
    return NL_OK;
}
// Multicast events answer no request of ours, so their sequence numbers match nothing and libnl's
// default check would reject them.
int noSeqCheck(nl_msg*, void*) {
    return NL_OK;
}

}  // namespace

Netlink::Netlink() = default;

Netlink::~Netlink() {
    if (m_sock) nl_socket_free(m_sock);
    if (m_events) nl_socket_free(m_events);
}

bool Netlink::open(std::string* error) {
    if (m_sock) return true;
    nl_sock* sock = nl_socket_alloc();
    if (!sock || genl_connect(sock) < 0) {
        if (sock) nl_socket_free(sock);
        if (error) *error = "no generic netlink socket";
        return false;
    }
    // Wiphy answers outgrow a page: read each message whole.
    nl_socket_set_buffer_size(sock, 262144, 262144);
    nl_socket_enable_msg_peek(sock);
    int family = genl_ctrl_resolve(sock, "nl80211");
    if (family < 0) {
        nl_socket_free(sock);
        if (error) *error = "the kernel has no nl80211 (no wireless stack)";
        return false;
    }
    // Stored only after both the connection and the family lookup worked, so isOpen() also means
    // that m_family is valid.
    m_sock = sock;
    m_family = family;

    // Events are optional: if this part fails, m_events stays null, pendingEvents() gives nothing
    // and open() still succeeds. One joined group is enough to keep the socket.
    nl_sock* events = nl_socket_alloc();
    if (events && genl_connect(events) == 0) {
        nl_socket_disable_seq_check(events);
        nl_socket_enable_msg_peek(events);
        nl_socket_set_nonblocking(events);
        bool any = false;
        for (const char* group : {"mlme", "scan", "config"}) {
            int id = genl_ctrl_resolve_grp(sock, "nl80211", group);
            if (id >= 0 && nl_socket_add_membership(events, id) == 0) any = true;
        }
        nl_socket_modify_cb(events, NL_CB_SEQ_CHECK, NL_CB_CUSTOM, noSeqCheck, nullptr);
        if (any) {
            m_events = events;
            // m_events owns the socket now; the null keeps the cleanup below from freeing it.
            events = nullptr;
        }
    }
    if (events) nl_socket_free(events);
    return true;
}

int Netlink::request(std::uint8_t cmd, bool dump, const Put& put, const Each& each) {
    if (!m_sock) return -ENOTCONN;
    nl_msg* msg = nlmsg_alloc();
    if (!msg) return -ENOMEM;
    genlmsg_put(msg, NL_AUTO_PORT, NL_AUTO_SEQ, m_family, 0, dump ? NLM_F_DUMP : 0, cmd, 0);
    if (put) put(msg);
    nl_cb* cb = nl_cb_alloc(NL_CB_DEFAULT);
    if (!cb) {
        nlmsg_free(msg);
        return -ENOMEM;
    }
    Call call;
    // Points at the caller's function, which outlives the loop. It may be empty, hence the second
    // test in onValid().
    call.each = &each;
    nl_cb_set(cb, NL_CB_VALID, NL_CB_CUSTOM, onValid, &call);
    nl_cb_set(cb, NL_CB_FINISH, NL_CB_CUSTOM, onFinish, &call);
    nl_cb_set(cb, NL_CB_ACK, NL_CB_CUSTOM, onAck, &call);
    nl_cb_err(cb, NL_CB_CUSTOM, onError, &call);
    int rc = nl_send_auto(m_sock, msg);
    nlmsg_free(msg);
    if (rc < 0) {
        nl_cb_put(cb);
        return -EIO;
    }
    // One receive may bring only part of a dump, so the loop runs until a callback changes `error`
    // from 1 to 0 or to a negative errno.
    while (call.error > 0) {
        rc = nl_recvmsgs(m_sock, cb);
        // A receive failure counts only while no callback has stored a result; otherwise -EIO
        // would hide the errno the kernel sent.
        if (rc < 0 && call.error > 0) {
            call.error = -EIO;
            break;
        }
    }
    nl_cb_put(cb);
    return call.error;
}

std::vector<InterfaceInfo> Netlink::interfaces() {
    std::vector<InterfaceInfo> out;
    request(NL80211_CMD_GET_INTERFACE, true, {}, [&out](const nlmsghdr* h, std::size_t n) {
        InterfaceInfo info;
        if (parseInterface(h, n, &info)) out.push_back(std::move(info));
    });
    return out;
}

// `error` lets the caller tell an interface that is gone (-ENODEV) from an answer that could not
// be parsed, which gives 0 and no value.
std::optional<InterfaceInfo> Netlink::interface(std::uint32_t ifindex, int* error) {
    std::optional<InterfaceInfo> out;
    int rc = request(
        NL80211_CMD_GET_INTERFACE, false,
        [ifindex](nl_msg* m) { nla_put_u32(m, NL80211_ATTR_IFINDEX, ifindex); },
        [&out](const nlmsghdr* h, std::size_t n) {
            InterfaceInfo info;
            if (parseInterface(h, n, &info)) out = std::move(info);
        });
    if (error) *error = rc;
    return out;
}

std::vector<StationInfo> Netlink::stations(std::uint32_t ifindex) {
    std::vector<StationInfo> out;
    request(
        NL80211_CMD_GET_STATION, true,
        [ifindex](nl_msg* m) { nla_put_u32(m, NL80211_ATTR_IFINDEX, ifindex); },
        [&out](const nlmsghdr* h, std::size_t n) {
            StationInfo s;
            if (parseStation(h, n, &s)) out.push_back(s);
        });
    return out;
}

std::vector<BssInfo> Netlink::scanResults(std::uint32_t ifindex) {
    std::vector<BssInfo> out;
    request(
        NL80211_CMD_GET_SCAN, true,
        [ifindex](nl_msg* m) { nla_put_u32(m, NL80211_ATTR_IFINDEX, ifindex); },
        [&out](const nlmsghdr* h, std::size_t n) {
            BssInfo b;
            if (parseBss(h, n, &b)) out.push_back(std::move(b));
        });
    return out;
}

std::optional<WiphyInfo> Netlink::wiphy(std::uint32_t index) {
    std::optional<WiphyInfo> out;
    request(
        NL80211_CMD_GET_WIPHY, false,
        [index](nl_msg* m) { nla_put_u32(m, NL80211_ATTR_WIPHY, index); },
        [&out](const nlmsghdr* h, std::size_t n) {
            // Starts from what earlier messages gave, so that an answer in several messages adds
            // up instead of the last one replacing the rest.
            WiphyInfo w = out.value_or(WiphyInfo{});
            if (parseWiphy(h, n, &w)) out = w;
        });
    return out;
}

std::optional<std::string> Netlink::regDomain(std::uint32_t wiphy) {
    std::optional<std::string> out;
    auto each = [&out](const nlmsghdr* h, std::size_t n) {
        std::string alpha2;
        if (parseRegDomain(h, n, &alpha2)) out = alpha2;
    };
    // A self-managed device has its own domain; else the kernel's.
    request(NL80211_CMD_GET_REG, false,
            [wiphy](nl_msg* m) { nla_put_u32(m, NL80211_ATTR_WIPHY, wiphy); }, each);
    if (!out) request(NL80211_CMD_GET_REG, false, {}, each);
    return out;
}

std::optional<bool> Netlink::powerSave(std::uint32_t ifindex) {
    std::optional<bool> out;
    request(
        NL80211_CMD_GET_POWER_SAVE, false,
        [ifindex](nl_msg* m) { nla_put_u32(m, NL80211_ATTR_IFINDEX, ifindex); },
        [&out](const nlmsghdr* h, std::size_t n) {
            bool on = false;
            if (parsePowerSave(h, n, &on)) out = on;
        });
    return out;
}

std::vector<SurveyInfo> Netlink::survey(std::uint32_t ifindex) {
    std::vector<SurveyInfo> out;
    request(
        NL80211_CMD_GET_SURVEY, true,
        [ifindex](nl_msg* m) { nla_put_u32(m, NL80211_ATTR_IFINDEX, ifindex); },
        [&out](const nlmsghdr* h, std::size_t n) {
            SurveyInfo s;
            if (parseSurvey(h, n, &s)) out.push_back(s);
        });
    return out;
}

// Does at most 256 receives per call, so a steady flow of events cannot hold the caller; what is
// left stays queued for the next call.
std::vector<Event> Netlink::pendingEvents() {
    std::vector<Event> out;
    if (!m_events) return out;
    nl_cb* cb = nl_cb_alloc(NL_CB_DEFAULT);
    if (!cb) return out;
    // This callback set is used in place of the socket's own, so the sequence check has to be
    // switched off here as well.
    nl_cb_set(cb, NL_CB_SEQ_CHECK, NL_CB_CUSTOM, noSeqCheck, nullptr);
    nl_cb_set(cb, NL_CB_VALID, NL_CB_CUSTOM, onEvent, &out);
    // Non-blocking: ends with -NLE_AGAIN once the queue is empty.
    for (int i = 0; i < 256; ++i)
        if (nl_recvmsgs(m_events, cb) < 0) break;
    nl_cb_put(cb);
    return out;
}

bool ethtoolDriverInfo(const std::string& ifname, DriverInfo* out) {
    // The name must leave room for its terminator: with IFNAMSIZ 16, 15 characters fit and the
    // zeroed request supplies the final null. `out` stays untouched on each failure path.
    if (ifname.empty() || ifname.size() >= IFNAMSIZ) return false;
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    ethtool_drvinfo info{};
    info.cmd = ETHTOOL_GDRVINFO;
    ifreq req{};
    std::memcpy(req.ifr_name, ifname.c_str(), ifname.size());
    req.ifr_data = reinterpret_cast<char*>(&info);
    int rc = ::ioctl(fd, SIOCETHTOOL, &req);
    ::close(fd);
    if (rc < 0) return false;
    // A fixed-size field may be filled to its last byte without a terminator, so the length is
    // bounded by the field.
    auto text = [](const char* field, std::size_t size) {
        return std::string(field, strnlen(field, size));
    };
    out->driver = text(info.driver, sizeof(info.driver));
    out->version = text(info.version, sizeof(info.version));
    out->firmware = text(info.fw_version, sizeof(info.fw_version));
    out->busInfo = text(info.bus_info, sizeof(info.bus_info));
    return true;
}

}  // namespace skyglass::nl80211
