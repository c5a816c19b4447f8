/* The test bed's radio medium: registers with mac80211_hwsim's generic netlink family
 * and relays every transmitted frame to the other radios with a received signal level
 * the test sets at run time. Without it hwsim gives the access point's power minus 50
 * dBm, never below 0 dBm, so a weak or lost signal cannot be played.
 *
 *   realbed_medium [--radios N] [--signal DBM]
 *
 * Commands on stdin, one a line; each is answered "ok" (or "error: ...") on stdout:
 *   set TX RX LEVEL   level of frames from radio TX heard by radio RX: dBm or "off"
 *                     (TX, RX: a radio's index, or * for every radio)
 *   show              the table, one "TX RX LEVEL" line per setting, then "ok"
 * Radios are known by index: hwsim names radio i's transmitter 42:00:00:00:ii:00; a
 * radio's 802.11 addresses are learnt from the frames it sends, so a unicast frame is
 * acknowledged only when the radio it is addressed to hears it.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <netlink/genl/ctrl.h>
#include <netlink/genl/genl.h>
#include <netlink/netlink.h>
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* mac80211_hwsim's generic netlink interface (include/.../mac80211_hwsim.h). */
enum {
    CMD_REGISTER = 1,
    CMD_FRAME = 2,
    CMD_TX_INFO_FRAME = 3,
};
enum {
    ATTR_ADDR_RECEIVER = 1,
    ATTR_ADDR_TRANSMITTER = 2,
    ATTR_FRAME = 3,
    ATTR_FLAGS = 4,
    ATTR_RX_RATE = 5,
    ATTR_SIGNAL = 6,
    ATTR_TX_INFO = 7,
    ATTR_COOKIE = 8,
    ATTR_FREQ = 19,
    ATTR_MAX = 25,
};
enum { TX_CTL_REQ_TX_STATUS = 1, TX_CTL_NO_ACK = 2, TX_STAT_ACK = 4 };
enum { MAX_RATES = 4 };
struct tx_rate {
    int8_t idx;
    uint8_t count;
} __attribute__((packed));

enum { MAX_RADIOS = 64, MAX_ADDRS = 8, LEVEL_OFF = -1000 };

struct radio {
    int known;
    unsigned char hwaddr[6]; /* hwsim's transmitter address of the radio */
    unsigned char addrs[MAX_ADDRS][6]; /* 802.11 addresses seen sending from it */
    int n_addrs;
};

static struct radio radios[MAX_RADIOS];
static int level[MAX_RADIOS][MAX_RADIOS]; /* [tx][rx] in dBm, or LEVEL_OFF */
static struct nl_sock *sock;
static int family;
static int verbose;

static int radio_index(const unsigned char *hwaddr)
{
    int idx = (hwaddr[3] << 8) | hwaddr[4];
    if (idx >= MAX_RADIOS)
        return -1;
    if (!radios[idx].known) {
        radios[idx].known = 1;
        memcpy(radios[idx].hwaddr, hwaddr, 6);
    }
    return idx;
}

static void learn(int idx, const unsigned char *addr)
{
    struct radio *r = &radios[idx];
    for (int i = 0; i < r->n_addrs; i++)
        if (!memcmp(r->addrs[i], addr, 6))
            return;
    if (r->n_addrs < MAX_ADDRS)
        memcpy(r->addrs[r->n_addrs++], addr, 6);
}

static int owns(int idx, const unsigned char *addr)
{
    for (int i = 0; i < radios[idx].n_addrs; i++)
        if (!memcmp(radios[idx].addrs[i], addr, 6))
            return 1;
    return 0;
}

static int send_msg(struct nl_msg *msg)
{
    int err = nl_send_auto(sock, msg);
    nlmsg_free(msg);
    return err < 0 ? err : 0;
}

static void deliver(int rx, const void *frame, int len, uint32_t rate, int signal,
                    uint32_t freq, int have_freq)
{
    struct nl_msg *msg = nlmsg_alloc();
    if (!msg)
        return;
    genlmsg_put(msg, NL_AUTO_PORT, NL_AUTO_SEQ, family, 0, 0, CMD_FRAME, 1);
    nla_put(msg, ATTR_ADDR_RECEIVER, 6, radios[rx].hwaddr);
    nla_put(msg, ATTR_FRAME, len, frame);
    nla_put_u32(msg, ATTR_RX_RATE, rate);
    nla_put_u32(msg, ATTR_SIGNAL, (uint32_t)signal);
    if (have_freq)
        nla_put_u32(msg, ATTR_FREQ, freq);
    send_msg(msg);
}

static void tx_status(const unsigned char *hwaddr, uint32_t flags, uint64_t cookie,
                      const struct tx_rate *rates, int acked, int signal)
{
    struct tx_rate out[MAX_RATES];
    memcpy(out, rates, sizeof out);
    /* One try at the first rate: the medium retries nothing. */
    if (out[0].idx >= 0)
        out[0].count = 1;
    for (int i = 1; i < MAX_RATES; i++) {
        out[i].idx = -1;
        out[i].count = 0;
    }
    struct nl_msg *msg = nlmsg_alloc();
    if (!msg)
        return;
    genlmsg_put(msg, NL_AUTO_PORT, NL_AUTO_SEQ, family, 0, 0, CMD_TX_INFO_FRAME, 1);
    nla_put(msg, ATTR_ADDR_TRANSMITTER, 6, hwaddr);
    nla_put_u32(msg, ATTR_FLAGS, acked ? (flags | TX_STAT_ACK) : (flags & ~TX_STAT_ACK));
    nla_put_u32(msg, ATTR_SIGNAL, (uint32_t)signal);
    nla_put(msg, ATTR_TX_INFO, sizeof out, out);
    nla_put_u64(msg, ATTR_COOKIE, cookie);
    send_msg(msg);
}

static int on_message(struct nl_msg *msg, void *arg)
{
    (void)arg;
    struct nlmsghdr *nlh = nlmsg_hdr(msg);
    struct genlmsghdr *gnlh = nlmsg_data(nlh);
    if (gnlh->cmd != CMD_FRAME)
        return NL_SKIP;
    struct nlattr *tb[ATTR_MAX + 1];
    if (genlmsg_parse(nlh, 0, tb, ATTR_MAX, NULL) < 0)
        return NL_SKIP;
    if (!tb[ATTR_ADDR_TRANSMITTER] || nla_len(tb[ATTR_ADDR_TRANSMITTER]) < 6 ||
        !tb[ATTR_FRAME] || !tb[ATTR_FLAGS] || !tb[ATTR_COOKIE] || !tb[ATTR_TX_INFO] ||
        nla_len(tb[ATTR_TX_INFO]) < (int)(MAX_RATES * sizeof(struct tx_rate)))
        return NL_SKIP;
    const unsigned char *hwaddr = nla_data(tb[ATTR_ADDR_TRANSMITTER]);
    int tx = radio_index(hwaddr);
    const unsigned char *frame = nla_data(tb[ATTR_FRAME]);
    int len = nla_len(tb[ATTR_FRAME]);
    uint32_t flags = nla_get_u32(tb[ATTR_FLAGS]);
    uint64_t cookie = nla_get_u64(tb[ATTR_COOKIE]);
    const struct tx_rate *rates = nla_data(tb[ATTR_TX_INFO]);
    int have_freq = tb[ATTR_FREQ] != NULL;
    uint32_t freq = have_freq ? nla_get_u32(tb[ATTR_FREQ]) : 0;
    uint32_t rate = rates[0].idx >= 0 ? (uint32_t)rates[0].idx : 0;

    int acked = 0, ack_signal = 0;
    if (tx >= 0 && len >= 16) {
        const unsigned char *addr1 = frame + 4;
        /* Control frames (CTS, ACK) carry no transmitter address. */
        int ftype = (frame[0] >> 2) & 3;
        if (len >= 24 && ftype != 1)
            learn(tx, frame + 10);
        int unicast = !(addr1[0] & 1);
        for (int rx = 0; rx < MAX_RADIOS; rx++) {
            if (rx == tx || !radios[rx].known || level[tx][rx] == LEVEL_OFF)
                continue;
            deliver(rx, frame, len, rate, level[tx][rx], freq, have_freq);
            if (unicast && owns(rx, addr1) && level[rx][tx] != LEVEL_OFF) {
                acked = 1;
                ack_signal = level[rx][tx];
            }
        }
    }
    if (verbose)
        fprintf(stderr, "medium: radio %d fc %02x%02x len %d freq %u to %02x:%02x:%02x:%02x:%02x:%02x%s\n",
                tx, frame[0], frame[1], len, freq, frame[4], frame[5], frame[6], frame[7],
                frame[8], frame[9], acked ? " acked" : "");
    tx_status(hwaddr, flags, cookie, rates, acked, ack_signal);
    return NL_OK;
}

/* A frame for a radio that is down is refused; that is the radio's business. */
static int on_error(struct sockaddr_nl *nla, struct nlmsgerr *err, void *arg)
{
    (void)nla, (void)err, (void)arg;
    return NL_SKIP;
}

static int parse_radio(const char *s, int *out)
{
    if (!strcmp(s, "*")) {
        *out = -1;
        return 0;
    }
    char *end;
    long v = strtol(s, &end, 10);
    if (*s == '\0' || *end != '\0' || v < 0 || v >= MAX_RADIOS)
        return -1;
    *out = (int)v;
    return 0;
}

static void set_level(int tx, int rx, int value)
{
    for (int t = 0; t < MAX_RADIOS; t++)
        for (int r = 0; r < MAX_RADIOS; r++)
            if ((tx < 0 || t == tx) && (rx < 0 || r == rx))
                level[t][r] = value;
}

static void command(char *line)
{
    char *words[5];
    int n = 0;
    for (char *w = strtok(line, " \t\r\n"); w && n < 5; w = strtok(NULL, " \t\r\n"))
        words[n++] = w;
    if (n == 0)
        return;
    if (!strcmp(words[0], "show") && n == 1) {
        for (int t = 0; t < MAX_RADIOS; t++)
            for (int r = 0; r < MAX_RADIOS; r++)
                if (t != r && radios[t].known && radios[r].known) {
                    if (level[t][r] == LEVEL_OFF)
                        printf("%d %d off\n", t, r);
                    else
                        printf("%d %d %d\n", t, r, level[t][r]);
                }
        printf("ok\n");
    } else if (!strcmp(words[0], "set") && n == 4) {
        int tx, rx;
        char *end;
        long v = strtol(words[3], &end, 10);
        if (parse_radio(words[1], &tx) || parse_radio(words[2], &rx))
            printf("error: a radio is an index below %d or *\n", MAX_RADIOS);
        else if (!strcmp(words[3], "off"))
            set_level(tx, rx, LEVEL_OFF), printf("ok\n");
        else if (*end != '\0' || v < -120 || v > 0)
            printf("error: a level is -120..0 dBm or off\n");
        else
            set_level(tx, rx, (int)v), printf("ok\n");
    } else {
        printf("error: unknown command (set TX RX LEVEL, show)\n");
    }
    fflush(stdout);
}

int main(int argc, char **argv)
{
    int n_radios = 0, signal = -40;
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "--radios") && i + 1 < argc)
            n_radios = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--signal") && i + 1 < argc)
            signal = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--verbose"))
            verbose = 1;
        else if (!strcmp(argv[i], "--help") || !strcmp(argv[i], "-h")) {
            printf("usage: realbed_medium [--radios N] [--signal DBM] [--verbose]\n"
                   "Relays mac80211_hwsim's frames between its radios at levels set on stdin:\n"
                   "  set TX RX LEVEL   (radio index or *; dBm or off)\n"
                   "  show\n");
            return 0;
        } else {
            fprintf(stderr, "realbed_medium: unknown argument %s (see --help)\n", argv[i]);
            return 2;
        }
    }
    set_level(-1, -1, signal);
    for (int i = 0; i < n_radios && i < MAX_RADIOS; i++) {
        unsigned char a[6] = {0x42, 0, 0, (unsigned char)(i >> 8), (unsigned char)i, 0};
        radio_index(a);
    }

    sock = nl_socket_alloc();
    if (!sock || genl_connect(sock) < 0) {
        fprintf(stderr, "realbed_medium: no generic netlink socket\n");
        return 1;
    }
    family = genl_ctrl_resolve(sock, "MAC80211_HWSIM");
    if (family < 0) {
        fprintf(stderr, "realbed_medium: no MAC80211_HWSIM family (is mac80211_hwsim there?)\n");
        return 1;
    }
    nl_socket_disable_seq_check(sock);
    nl_socket_modify_cb(sock, NL_CB_VALID, NL_CB_CUSTOM, on_message, NULL);
    nl_socket_set_buffer_size(sock, 1 << 20, 1 << 20);
    struct nl_msg *msg = nlmsg_alloc();
    genlmsg_put(msg, NL_AUTO_PORT, NL_AUTO_SEQ, family, 0, 0, CMD_REGISTER, 1);
    int err = send_msg(msg);
    if (err >= 0)
        err = nl_wait_for_ack(sock);
    if (err < 0) {
        fprintf(stderr, "realbed_medium: register refused: %s\n", nl_geterror(err));
        return 1;
    }
    /* Frames and their status go unanswered: no ack per message. */
    nl_socket_disable_auto_ack(sock);
    nl_socket_modify_err_cb(sock, NL_CB_CUSTOM, on_error, NULL);
    printf("medium: registered\n");
    fflush(stdout);

    char line[256];
    size_t used = 0;
    int input_open = 1;
    for (;;) {
        struct pollfd fds[2] = {{nl_socket_get_fd(sock), POLLIN, 0}, {0, POLLIN, 0}};
        if (poll(fds, input_open ? 2 : 1, -1) < 0) {
            if (errno == EINTR)
                continue;
            return 1;
        }
        if (fds[0].revents & POLLIN) {
            int err = nl_recvmsgs_default(sock);
            if (err < 0 && err != -NLE_NOMEM && err != -NLE_AGAIN)
                fprintf(stderr, "realbed_medium: %s\n", nl_geterror(err));
        }
        if (input_open && (fds[1].revents & (POLLIN | POLLHUP))) {
            ssize_t got = read(0, line + used, sizeof line - 1 - used);
            if (got <= 0) {
                input_open = 0; /* keep relaying with the last table */
                continue;
            }
            used += (size_t)got;
            line[used] = '\0';
            char *nl;
            while ((nl = strchr(line, '\n'))) {
                *nl = '\0';
                command(line);
                size_t rest = used - (size_t)(nl + 1 - line);
                memmove(line, nl + 1, rest);
                used = rest;
                line[used] = '\0';
            }
            if (used == sizeof line - 1)
                used = 0; /* an overlong line is dropped */
        }
    }
}
