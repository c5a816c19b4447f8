/* The floor of the nl80211 driver's figures: the same nl80211 requests a poll tick or a
 * page's refresh needs, made bare with libnl (no records, no parsing), timed per round.
 *
 *   minimal_nl80211 IFNAME ROUNDS tick|status|config|survey|about [PAUSE_MS]
 *
 * Prints the median microseconds of one round; PAUSE_MS between rounds (not timed) puts
 * each round in the conditions of a poll tick, which comes long after the last. Exit 1 when the interface or nl80211 is
 * not there. */
#include <linux/ethtool.h>
#include <linux/nl80211.h>
#include <linux/sockios.h>
#include <net/if.h>
#include <netlink/genl/ctrl.h>
#include <netlink/genl/genl.h>
#include <netlink/netlink.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

static struct nl_sock* sock;
static int family;

/* Ends the wait in ask: clearing the flag behind arg stops its loop, and NL_STOP ends the current
   receive. */
static int done_cb(struct nl_msg* m, void* arg) { (void)m; *(int*)arg = 0; return NL_STOP; }
static int err_cb(struct sockaddr_nl* a, struct nlmsgerr* e, void* arg) { (void)a; *(int*)arg = e->error; return NL_STOP; }
/* Written by valid_cb and sent back as the argument of NL80211_CMD_GET_WIPHY, so an interface
   reply has to arrive before that request. */
static unsigned wiphy;
/* Runs for each data message of a reply. The command is checked as well as the attribute, since
   other kinds of reply can carry a wiphy too; scan and station data are received and dropped. */
static int valid_cb(struct nl_msg* m, void* arg) {
    (void)arg;
    struct nlattr* tb[NL80211_ATTR_MAX + 1];
    if (genlmsg_parse(nlmsg_hdr(m), 0, tb, NL80211_ATTR_MAX, NULL) == 0 && tb[NL80211_ATTR_WIPHY] &&
        genlmsg_hdr(nlmsg_hdr(m))->cmd == NL80211_CMD_NEW_INTERFACE)
        wiphy = nla_get_u32(tb[NL80211_ATTR_WIPHY]);
    return NL_OK;
}

/* Sends one request with a single u32 attribute and blocks until its answer is complete. Returns 0
   at the end, the negative error the kernel reported, or 1 when receiving failed first. */
static int ask(int cmd, int dump, int attr, unsigned value) {
    struct nl_msg* msg = nlmsg_alloc();
    genlmsg_put(msg, NL_AUTO_PORT, NL_AUTO_SEQ, family, 0, dump ? NLM_F_DUMP : 0, cmd, 0);
    nla_put_u32(msg, attr, value);
    struct nl_cb* cb = nl_cb_alloc(NL_CB_DEFAULT);
    int state = 1;
    nl_cb_set(cb, NL_CB_VALID, NL_CB_CUSTOM, valid_cb, NULL);
    nl_cb_set(cb, NL_CB_FINISH, NL_CB_CUSTOM, done_cb, &state);
    /* A dump ends with a finish message but a plain request with an acknowledgement, so both must
       clear the flag or one kind would wait on. */
    nl_cb_set(cb, NL_CB_ACK, NL_CB_CUSTOM, done_cb, &state);
    nl_cb_err(cb, NL_CB_CUSTOM, err_cb, &state);
    nl_send_auto(sock, msg);
    nlmsg_free(msg);
    /* The data and the closing message can come in separate receives, so one call may not be
       enough. */
    while (state > 0)
        if (nl_recvmsgs(sock, cb) < 0) break;
    nl_cb_put(cb);
    return state;
}

static void ethtool(const char* ifname) {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    struct ethtool_drvinfo info = {.cmd = ETHTOOL_GDRVINFO};
    struct ifreq req;
    memset(&req, 0, sizeof req);
    strncpy(req.ifr_name, ifname, IFNAMSIZ - 1);
    req.ifr_data = (char*)&info;
    ioctl(fd, SIOCETHTOOL, &req);
    close(fd);
}

/* Compares instead of subtracting: 12.7 - 12.3 cut to an int would be 0 and make different times
   look equal. */
static int cmp(const void* a, const void* b) {
    double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y;
}

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        fprintf(stderr, "usage: minimal_nl80211 IFNAME ROUNDS tick|status|config|survey|about [PAUSE_MS]\n");
        return 2;
    }
    const char* ifname = argv[1];
    int rounds = atoi(argv[2]);
    const char* set = argv[3];
    int pause = argc == 5 ? atoi(argv[4]) : 0;
    unsigned ifindex = if_nametoindex(ifname);
    sock = nl_socket_alloc();
    if (!ifindex || rounds <= 0 || genl_connect(sock) < 0 || (family = genl_ctrl_resolve(sock, "nl80211")) < 0)
        return 1;
    nl_socket_enable_msg_peek(sock);
    /* Done before the timed rounds, so that the first round already has a wiphy to ask about. */
    ask(NL80211_CMD_GET_INTERFACE, 0, NL80211_ATTR_IFINDEX, ifindex);  /* its wiphy */
    double* t = calloc((size_t)rounds, sizeof *t);
    for (int i = 0; i < rounds; ++i) {
        struct timespec a, b;
        /* Sleeps before the first clock reading, so a pause of 110 ms adds nothing to the sample. */
        if (pause > 0) usleep((useconds_t)pause * 1000);
        clock_gettime(CLOCK_MONOTONIC, &a);
        if (!strcmp(set, "survey")) {
            ask(NL80211_CMD_GET_SCAN, 1, NL80211_ATTR_IFINDEX, ifindex);
        } else if (!strcmp(set, "about")) {
            ethtool(ifname);
            ask(NL80211_CMD_GET_INTERFACE, 0, NL80211_ATTR_IFINDEX, ifindex);
        } else {
            /* tick, status and config share these four requests. */
            ask(NL80211_CMD_GET_INTERFACE, 0, NL80211_ATTR_IFINDEX, ifindex);
            ask(NL80211_CMD_GET_STATION, 1, NL80211_ATTR_IFINDEX, ifindex);
            ask(NL80211_CMD_GET_WIPHY, 0, NL80211_ATTR_WIPHY, wiphy);
            ask(NL80211_CMD_GET_POWER_SAVE, 0, NL80211_ATTR_IFINDEX, ifindex);
        }
        clock_gettime(CLOCK_MONOTONIC, &b);
        /* The nanosecond part may be negative: from 1.9 s to 2.1 s gives 1000000 - 800000 = 200000
           microseconds. */
        t[i] = (double)(b.tv_sec - a.tv_sec) * 1e6 + (double)(b.tv_nsec - a.tv_nsec) / 1e3;
    }
    qsort(t, (size_t)rounds, sizeof *t, cmp);
    /* With 40 rounds this is t[20], the upper of the two middle values, as bench_support::median
       picks. */
    printf("%.3f\n", t[rounds / 2]);
    free(t);
    nl_socket_free(sock);
    return 0;
}
