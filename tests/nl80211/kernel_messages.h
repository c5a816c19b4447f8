/*
 * Builds nl80211 messages in memory with libnl and hands them back as plain byte vectors, so no
 * socket or kernel is involved. The interface, station and scan builders each pass a lambda to one
 * common function, which allocates the message, writes the headers, runs the lambda and copies the
 * result out. Station and scan data come from structs whose defaults already make a usable
 * message, so a test sets just the fields it cares about. Optional attributes are left out on a
 * sentinel such as an empty SSID, a zero frequency or a negative status.
 */
#pragma once
// nl80211 messages built the way the kernel builds them (libnl's nla_put*/nla_nest_*),
// for the translation's tests and the fuzz target's seeds.

#include <linux/nl80211.h>
#include <netlink/attr.h>
#include <netlink/genl/genl.h>
#include <netlink/msg.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kernel_messages {

using Mac = std::array<std::uint8_t, 6>;

// One generic-netlink message of the nl80211 family; `body` puts the attributes.
inline std::vector<std::uint8_t> message(std::uint8_t cmd, const std::function<void(nl_msg*)>& body) {
    // The size bounds headers and attributes together; a put that no longer fits adds nothing, so
    // a body has to stay within 65536 bytes.
    nl_msg* msg = nlmsg_alloc_size(65536);
    // Port 0, sequence 1, family id 0x1c, no user header, no flags, version 1. A running kernel
    // assigns the family id itself, so the value here is just a fixed one.
    genlmsg_put(msg, 0, 1, 0x1c, 0, 0, cmd, 1);
    if (body) body(msg);
    nlmsghdr* h = nlmsg_hdr(msg);
    auto* bytes = reinterpret_cast<const std::uint8_t*>(h);
    // The length is read after the body has run, because each put raises nlmsg_len. The copy has
    // to come before nlmsg_free, which releases these bytes.
    std::vector<std::uint8_t> out(bytes, bytes + h->nlmsg_len);
    nlmsg_free(msg);
    return out;
}

// The pointer looks into the vector, so it is valid while the vector lives and isn't resized; keep
// the message in a variable, not a temporary.
inline const nlmsghdr* header(const std::vector<std::uint8_t>& m) {
    return reinterpret_cast<const nlmsghdr*>(m.data());
}

inline std::vector<std::uint8_t> interfaceMessage(std::uint32_t ifindex, const std::string& name,
                                                  std::uint32_t iftype, const Mac& mac,
                                                  const std::string& ssid, std::uint32_t freq) {
    return message(NL80211_CMD_NEW_INTERFACE, [&](nl_msg* m) {
        nla_put_u32(m, NL80211_ATTR_IFINDEX, ifindex);
        // The name is stored with its closing NUL. The SSID below goes in by length without one,
        // so it may itself contain zero bytes.
        nla_put_string(m, NL80211_ATTR_IFNAME, name.c_str());
        nla_put_u32(m, NL80211_ATTR_WIPHY, 0);
        nla_put_u32(m, NL80211_ATTR_IFTYPE, iftype);
        nla_put(m, NL80211_ATTR_MAC, 6, mac.data());
        if (!ssid.empty()) nla_put(m, NL80211_ATTR_SSID, static_cast<int>(ssid.size()), ssid.data());
        if (freq) nla_put_u32(m, NL80211_ATTR_WIPHY_FREQ, freq);
    });
}

// Signals are in dBm and the bitrate in units of 100 kbit/s, so 110 means 11 Mbit/s.
struct Station {
    Mac mac{};
    int signal = -55;
    int signalAvg = -57;
    std::uint32_t bitrate = 110;
    std::uint32_t rx = 1000, tx = 500, retries = 20, failed = 3, beaconLoss = 1;
    std::uint64_t beacons = 3000, dropMisc = 7;
    bool shortPreamble = true;
};

inline std::vector<std::uint8_t> stationMessage(const Station& s) {
    return message(NL80211_CMD_NEW_STATION, [&](nl_msg* m) {
        nla_put_u32(m, NL80211_ATTR_IFINDEX, 3);
        nla_put(m, NL80211_ATTR_MAC, 6, s.mac.data());
        // Attribute numbers inside a nest have their own numbering. Inner nests must end before
        // outer ones, since nla_nest_end sets the length from the current end of the message.
        nlattr* info = nla_nest_start(m, NL80211_ATTR_STA_INFO);
        nla_put_u32(m, NL80211_STA_INFO_INACTIVE_TIME, 40);
        nla_put_u32(m, NL80211_STA_INFO_RX_PACKETS, s.rx);
        nla_put_u32(m, NL80211_STA_INFO_TX_PACKETS, s.tx);
        nla_put_u32(m, NL80211_STA_INFO_TX_RETRIES, s.retries);
        nla_put_u32(m, NL80211_STA_INFO_TX_FAILED, s.failed);
        nla_put_u32(m, NL80211_STA_INFO_BEACON_LOSS, s.beaconLoss);
        nla_put_u64(m, NL80211_STA_INFO_BEACON_RX, s.beacons);
        nla_put_u64(m, NL80211_STA_INFO_RX_DROP_MISC, s.dropMisc);
        // The attribute is a signed byte carried as unsigned: -55 goes in as 201, and the reader
        // has to cast it back.
        nla_put_u8(m, NL80211_STA_INFO_SIGNAL, static_cast<std::uint8_t>(s.signal));
        nla_put_u8(m, NL80211_STA_INFO_SIGNAL_AVG, static_cast<std::uint8_t>(s.signalAvg));
        nlattr* rate = nla_nest_start(m, NL80211_STA_INFO_TX_BITRATE);
        // The rate goes in twice, in the 32-bit attribute and the older 16-bit one; the two agree
        // up to 65535.
        nla_put_u32(m, NL80211_RATE_INFO_BITRATE32, s.bitrate);
        nla_put_u16(m, NL80211_RATE_INFO_BITRATE, static_cast<std::uint16_t>(s.bitrate));
        nla_nest_end(m, rate);
        nlattr* bss = nla_nest_start(m, NL80211_STA_INFO_BSS_PARAM);
        // A flag has no payload: its presence means true, its absence false.
        if (s.shortPreamble) nla_put_flag(m, NL80211_STA_BSS_PARAM_SHORT_PREAMBLE);
        nla_put_u8(m, NL80211_STA_BSS_PARAM_DTIM_PERIOD, 2);
        nla_nest_end(m, bss);
        nla_nest_end(m, info);
    });
}

// The signal is in hundredths of a dBm, so -6000 is -60 dBm. A status of -1 means no status
// attribute, because 0 is a real status value.
struct Bss {
    Mac bssid{};
    std::uint32_t freq = 2437;
    int signalMbm = -6000;
    std::uint16_t capability = 0x0001;
    std::string ssid;
    bool rsn = false;
    bool wpaVendor = false;
    int status = -1;
};

// Each element is an id, a length byte and that many bytes, so a changed payload needs its length
// changed too. The channel element says 6 whatever freq holds, which fits the default 2437 MHz.
inline std::vector<std::uint8_t> elements(const Bss& b) {
    std::vector<std::uint8_t> ies{0, static_cast<std::uint8_t>(b.ssid.size())};
    ies.insert(ies.end(), b.ssid.begin(), b.ssid.end());
    std::vector<std::uint8_t> rates{1, 4, 0x82, 0x84, 0x8B, 0x96};
    ies.insert(ies.end(), rates.begin(), rates.end());
    ies.insert(ies.end(), {3, 1, 6});  // DS parameter set
    if (b.rsn) ies.insert(ies.end(), {48, 2, 1, 0});
    if (b.wpaVendor) ies.insert(ies.end(), {221, 6, 0x00, 0x50, 0xF2, 0x01, 1, 0});
    return ies;
}

inline std::vector<std::uint8_t> bssMessage(const Bss& b) {
    return message(NL80211_CMD_NEW_SCAN_RESULTS, [&](nl_msg* m) {
        nla_put_u32(m, NL80211_ATTR_GENERATION, 7);
        nla_put_u32(m, NL80211_ATTR_IFINDEX, 3);
        nla_put_u64(m, NL80211_ATTR_WDEV, 1);
        nlattr* bss = nla_nest_start(m, NL80211_ATTR_BSS);
        nla_put(m, NL80211_BSS_BSSID, 6, b.bssid.data());
        nla_put_u32(m, NL80211_BSS_FREQUENCY, b.freq);
        nla_put_u16(m, NL80211_BSS_BEACON_INTERVAL, 100);
        nla_put_u16(m, NL80211_BSS_CAPABILITY, b.capability);
        // Signed value in a 32-bit unsigned attribute: -6000 travels as 4294961296.
        nla_put_u32(m, NL80211_BSS_SIGNAL_MBM, static_cast<std::uint32_t>(b.signalMbm));
        nla_put_u32(m, NL80211_BSS_SEEN_MS_AGO, 120);
        std::vector<std::uint8_t> ies = elements(b);
        nla_put(m, NL80211_BSS_INFORMATION_ELEMENTS, static_cast<int>(ies.size()), ies.data());
        if (b.status >= 0) nla_put_u32(m, NL80211_BSS_STATUS, static_cast<std::uint32_t>(b.status));
        nla_nest_end(m, bss);
    });
}

}  // namespace kernel_messages
