#include "nl80211/translate.h"

#include <linux/nl80211.h>
#include <netlink/attr.h>
#include <netlink/genl/genl.h>
#include <netlink/msg.h>

#include <algorithm>
#include <cstring>
#include <tuple>

#include "w32n/driver_interface.h"

namespace skyglass::nl80211 {

namespace {

// The message's own length must lie within what was received, and hold the generic
// header: libnl trusts nlmsg_len from there on.
bool validMessage(const nlmsghdr* msg, std::size_t length) {
    if (!msg || length < NLMSG_HDRLEN + GENL_HDRLEN) return false;
    if (msg->nlmsg_len < NLMSG_HDRLEN + GENL_HDRLEN || msg->nlmsg_len > length) return false;
    return true;
}

using Table = std::array<nlattr*, NL80211_ATTR_MAX + 1>;

struct TopPolicy {
    std::array<nla_policy, NL80211_ATTR_MAX + 1> p{};
    TopPolicy() {
        p[NL80211_ATTR_IFINDEX] = {NLA_U32, 0, 0};
        p[NL80211_ATTR_IFNAME] = {NLA_STRING, 0, 64};
        p[NL80211_ATTR_WIPHY] = {NLA_U32, 0, 0};
        p[NL80211_ATTR_IFTYPE] = {NLA_U32, 0, 0};
        p[NL80211_ATTR_MAC] = {NLA_UNSPEC, 6, 6};
        p[NL80211_ATTR_SSID] = {NLA_UNSPEC, 0, 32};
        p[NL80211_ATTR_WIPHY_FREQ] = {NLA_U32, 0, 0};
        p[NL80211_ATTR_STA_INFO] = {NLA_NESTED, 0, 0};
        p[NL80211_ATTR_BSS] = {NLA_NESTED, 0, 0};
        p[NL80211_ATTR_WIPHY_FRAG_THRESHOLD] = {NLA_U32, 0, 0};
        p[NL80211_ATTR_WIPHY_RTS_THRESHOLD] = {NLA_U32, 0, 0};
        p[NL80211_ATTR_REG_ALPHA2] = {NLA_STRING, 2, 3};
        p[NL80211_ATTR_PS_STATE] = {NLA_U32, 0, 0};
        p[NL80211_ATTR_SURVEY_INFO] = {NLA_NESTED, 0, 0};
        p[NL80211_ATTR_STATUS_CODE] = {NLA_U16, 0, 0};
        p[NL80211_ATTR_REASON_CODE] = {NLA_U16, 0, 0};
        p[NL80211_ATTR_TIMED_OUT] = {NLA_FLAG, 0, 0};
        p[NL80211_ATTR_CQM] = {NLA_NESTED, 0, 0};
    }
};
nla_policy* topPolicy() {
    static TopPolicy policy;
    return policy.p.data();
}

bool parseTop(const nlmsghdr* msg, std::size_t length, Table& tb, std::uint8_t* cmd = nullptr) {
    tb.fill(nullptr);
    if (!validMessage(msg, length)) return false;
    auto* hdr = const_cast<nlmsghdr*>(msg);
    if (genlmsg_parse(hdr, 0, tb.data(), NL80211_ATTR_MAX, topPolicy()) < 0) return false;
    if (cmd) *cmd = static_cast<genlmsghdr*>(nlmsg_data(hdr))->cmd;
    return true;
}

std::uint32_t u32(nlattr* a) {
    return nla_get_u32(a);
}

void copyMac(nlattr* a, Mac* out) {
    std::memcpy(out->data(), nla_data(a), 6);
}

// The SSID and whether WPA/RSN is offered, from a run of information elements.
void readElements(const std::uint8_t* data, std::size_t length, BssInfo* out) {
    std::size_t at = 0;
    bool ssidSeen = false;
    while (at + 2 <= length) {
        std::uint8_t id = data[at], len = data[at + 1];
        if (at + 2 + len > length) break;
        const std::uint8_t* body = data + at + 2;
        if (id == 0 && !ssidSeen) {
            out->ssid.assign(body, body + std::min<std::size_t>(len, 32));
            ssidSeen = true;
        } else if (id == 48) {
            out->rsnOrWpa = true;
        } else if (id == 221 && len >= 4 && body[0] == 0x00 && body[1] == 0x50 &&
                   body[2] == 0xF2 && body[3] == 0x01) {
            out->rsnOrWpa = true;
        }
        at += 2 + len;
    }
}

void putU16(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void putU32(Bytes& b, std::size_t at, std::uint32_t v) {
    putU16(b, at, v & 0xFFFF);
    putU16(b, at + 2, v >> 16);
}

}  // namespace

bool parseInterface(const nlmsghdr* msg, std::size_t length, InterfaceInfo* out) {
    Table tb;
    if (!parseTop(msg, length, tb) || !tb[NL80211_ATTR_IFINDEX]) return false;
    InterfaceInfo info;
    info.ifindex = u32(tb[NL80211_ATTR_IFINDEX]);
    if (tb[NL80211_ATTR_IFNAME]) info.name = nla_get_string(tb[NL80211_ATTR_IFNAME]);
    if (tb[NL80211_ATTR_WIPHY]) info.wiphy = u32(tb[NL80211_ATTR_WIPHY]);
    if (tb[NL80211_ATTR_IFTYPE]) info.iftype = u32(tb[NL80211_ATTR_IFTYPE]);
    if (tb[NL80211_ATTR_MAC]) {
        Mac mac;
        copyMac(tb[NL80211_ATTR_MAC], &mac);
        info.mac = mac;
    }
    if (auto* s = tb[NL80211_ATTR_SSID]) {
        auto* d = static_cast<const std::uint8_t*>(nla_data(s));
        info.ssid.assign(d, d + nla_len(s));
    }
    if (tb[NL80211_ATTR_WIPHY_FREQ]) info.frequency = u32(tb[NL80211_ATTR_WIPHY_FREQ]);
    *out = std::move(info);
    return true;
}

bool parseStation(const nlmsghdr* msg, std::size_t length, StationInfo* out) {
    Table tb;
    if (!parseTop(msg, length, tb) || !tb[NL80211_ATTR_MAC] || !tb[NL80211_ATTR_STA_INFO])
        return false;
    static nla_policy staPolicy[NL80211_STA_INFO_MAX + 1] = {};
    static bool init = [] {
        staPolicy[NL80211_STA_INFO_SIGNAL] = {NLA_U8, 0, 0};
        staPolicy[NL80211_STA_INFO_SIGNAL_AVG] = {NLA_U8, 0, 0};
        staPolicy[NL80211_STA_INFO_TX_BITRATE] = {NLA_NESTED, 0, 0};
        staPolicy[NL80211_STA_INFO_RX_PACKETS] = {NLA_U32, 0, 0};
        staPolicy[NL80211_STA_INFO_TX_PACKETS] = {NLA_U32, 0, 0};
        staPolicy[NL80211_STA_INFO_TX_RETRIES] = {NLA_U32, 0, 0};
        staPolicy[NL80211_STA_INFO_TX_FAILED] = {NLA_U32, 0, 0};
        staPolicy[NL80211_STA_INFO_BEACON_RX] = {NLA_U64, 0, 0};
        staPolicy[NL80211_STA_INFO_BEACON_LOSS] = {NLA_U32, 0, 0};
        staPolicy[NL80211_STA_INFO_RX_DROP_MISC] = {NLA_U64, 0, 0};
        staPolicy[NL80211_STA_INFO_BSS_PARAM] = {NLA_NESTED, 0, 0};
        return true;
    }();
    (void)init;
    nlattr* sta[NL80211_STA_INFO_MAX + 1] = {};
    if (nla_parse_nested(sta, NL80211_STA_INFO_MAX, tb[NL80211_ATTR_STA_INFO], staPolicy) < 0)
        return false;
    StationInfo s;
    copyMac(tb[NL80211_ATTR_MAC], &s.mac);
    if (sta[NL80211_STA_INFO_SIGNAL])
        s.signalDbm = static_cast<std::int8_t>(nla_get_u8(sta[NL80211_STA_INFO_SIGNAL]));
    if (sta[NL80211_STA_INFO_SIGNAL_AVG])
        s.signalAvgDbm = static_cast<std::int8_t>(nla_get_u8(sta[NL80211_STA_INFO_SIGNAL_AVG]));
    auto count = [&sta](int which, std::uint64_t* field) {
        if (sta[which]) *field = u32(sta[which]);
    };
    count(NL80211_STA_INFO_RX_PACKETS, &s.rxPackets);
    count(NL80211_STA_INFO_TX_PACKETS, &s.txPackets);
    count(NL80211_STA_INFO_TX_RETRIES, &s.txRetries);
    count(NL80211_STA_INFO_TX_FAILED, &s.txFailed);
    count(NL80211_STA_INFO_BEACON_LOSS, &s.beaconLoss);
    if (sta[NL80211_STA_INFO_BEACON_RX]) s.beaconRx = nla_get_u64(sta[NL80211_STA_INFO_BEACON_RX]);
    if (sta[NL80211_STA_INFO_RX_DROP_MISC])
        s.rxDropMisc = nla_get_u64(sta[NL80211_STA_INFO_RX_DROP_MISC]);
    if (sta[NL80211_STA_INFO_TX_BITRATE]) {
        static nla_policy ratePolicy[NL80211_RATE_INFO_MAX + 1] = {};
        ratePolicy[NL80211_RATE_INFO_BITRATE] = {NLA_U16, 0, 0};
        ratePolicy[NL80211_RATE_INFO_BITRATE32] = {NLA_U32, 0, 0};
        nlattr* rate[NL80211_RATE_INFO_MAX + 1] = {};
        if (nla_parse_nested(rate, NL80211_RATE_INFO_MAX, sta[NL80211_STA_INFO_TX_BITRATE],
                             ratePolicy) < 0)
            return false;
        if (rate[NL80211_RATE_INFO_BITRATE32])
            s.txBitrate = u32(rate[NL80211_RATE_INFO_BITRATE32]);
        else if (rate[NL80211_RATE_INFO_BITRATE])
            s.txBitrate = nla_get_u16(rate[NL80211_RATE_INFO_BITRATE]);
    }
    if (sta[NL80211_STA_INFO_BSS_PARAM]) {
        static nla_policy bssPolicy[NL80211_STA_BSS_PARAM_MAX + 1] = {};
        bssPolicy[NL80211_STA_BSS_PARAM_SHORT_PREAMBLE] = {NLA_FLAG, 0, 0};
        nlattr* bss[NL80211_STA_BSS_PARAM_MAX + 1] = {};
        if (nla_parse_nested(bss, NL80211_STA_BSS_PARAM_MAX, sta[NL80211_STA_INFO_BSS_PARAM],
                             bssPolicy) < 0)
            return false;
        s.shortPreamble = bss[NL80211_STA_BSS_PARAM_SHORT_PREAMBLE] != nullptr;
    }
    *out = s;
    return true;
}

bool parseBss(const nlmsghdr* msg, std::size_t length, BssInfo* out) {
    Table tb;
    if (!parseTop(msg, length, tb) || !tb[NL80211_ATTR_BSS]) return false;
    static nla_policy policy[NL80211_BSS_MAX + 1] = {};
    policy[NL80211_BSS_BSSID] = {NLA_UNSPEC, 6, 6};
    policy[NL80211_BSS_FREQUENCY] = {NLA_U32, 0, 0};
    policy[NL80211_BSS_CAPABILITY] = {NLA_U16, 0, 0};
    policy[NL80211_BSS_SIGNAL_MBM] = {NLA_U32, 0, 0};
    policy[NL80211_BSS_SIGNAL_UNSPEC] = {NLA_U8, 0, 0};
    policy[NL80211_BSS_STATUS] = {NLA_U32, 0, 0};
    nlattr* bss[NL80211_BSS_MAX + 1] = {};
    if (nla_parse_nested(bss, NL80211_BSS_MAX, tb[NL80211_ATTR_BSS], policy) < 0) return false;
    if (!bss[NL80211_BSS_BSSID] || !bss[NL80211_BSS_FREQUENCY]) return false;
    BssInfo b;
    copyMac(bss[NL80211_BSS_BSSID], &b.bssid);
    b.frequency = u32(bss[NL80211_BSS_FREQUENCY]);
    if (bss[NL80211_BSS_CAPABILITY]) b.capability = nla_get_u16(bss[NL80211_BSS_CAPABILITY]);
    if (bss[NL80211_BSS_SIGNAL_MBM]) {
        auto mbm = static_cast<std::int32_t>(u32(bss[NL80211_BSS_SIGNAL_MBM]));
        b.signalDbm = std::clamp(mbm / 100, -200, 100);
    }
    if (bss[NL80211_BSS_SIGNAL_UNSPEC])
        b.signalPercentUnspec = std::min<int>(nla_get_u8(bss[NL80211_BSS_SIGNAL_UNSPEC]), 100);
    if (bss[NL80211_BSS_STATUS]) b.status = u32(bss[NL80211_BSS_STATUS]);
    nlattr* ies = bss[NL80211_BSS_INFORMATION_ELEMENTS] ? bss[NL80211_BSS_INFORMATION_ELEMENTS]
                                                        : bss[NL80211_BSS_BEACON_IES];
    if (ies && nla_len(ies) > 0)
        readElements(static_cast<const std::uint8_t*>(nla_data(ies)),
                     static_cast<std::size_t>(nla_len(ies)), &b);
    *out = std::move(b);
    return true;
}

bool parseWiphy(const nlmsghdr* msg, std::size_t length, WiphyInfo* out) {
    Table tb;
    if (!parseTop(msg, length, tb) || !tb[NL80211_ATTR_WIPHY]) return false;
    out->index = u32(tb[NL80211_ATTR_WIPHY]);
    if (tb[NL80211_ATTR_WIPHY_FRAG_THRESHOLD])
        out->fragThreshold = u32(tb[NL80211_ATTR_WIPHY_FRAG_THRESHOLD]);
    if (tb[NL80211_ATTR_WIPHY_RTS_THRESHOLD])
        out->rtsThreshold = u32(tb[NL80211_ATTR_WIPHY_RTS_THRESHOLD]);
    return true;
}

bool parseRegDomain(const nlmsghdr* msg, std::size_t length, std::string* alpha2) {
    Table tb;
    if (!parseTop(msg, length, tb) || !tb[NL80211_ATTR_REG_ALPHA2]) return false;
    *alpha2 = nla_get_string(tb[NL80211_ATTR_REG_ALPHA2]);
    return alpha2->size() == 2;
}

bool parsePowerSave(const nlmsghdr* msg, std::size_t length, bool* enabled) {
    Table tb;
    if (!parseTop(msg, length, tb) || !tb[NL80211_ATTR_PS_STATE]) return false;
    *enabled = u32(tb[NL80211_ATTR_PS_STATE]) == NL80211_PS_ENABLED;
    return true;
}

bool parseSurvey(const nlmsghdr* msg, std::size_t length, SurveyInfo* out) {
    Table tb;
    if (!parseTop(msg, length, tb) || !tb[NL80211_ATTR_SURVEY_INFO]) return false;
    static nla_policy policy[NL80211_SURVEY_INFO_MAX + 1] = {};
    policy[NL80211_SURVEY_INFO_FREQUENCY] = {NLA_U32, 0, 0};
    policy[NL80211_SURVEY_INFO_NOISE] = {NLA_U8, 0, 0};
    policy[NL80211_SURVEY_INFO_IN_USE] = {NLA_FLAG, 0, 0};
    nlattr* s[NL80211_SURVEY_INFO_MAX + 1] = {};
    if (nla_parse_nested(s, NL80211_SURVEY_INFO_MAX, tb[NL80211_ATTR_SURVEY_INFO], policy) < 0 ||
        !s[NL80211_SURVEY_INFO_FREQUENCY])
        return false;
    SurveyInfo info;
    info.frequency = u32(s[NL80211_SURVEY_INFO_FREQUENCY]);
    if (s[NL80211_SURVEY_INFO_NOISE])
        info.noiseDbm = static_cast<std::int8_t>(nla_get_u8(s[NL80211_SURVEY_INFO_NOISE]));
    info.inUse = s[NL80211_SURVEY_INFO_IN_USE] != nullptr;
    *out = info;
    return true;
}

bool parseEvent(const nlmsghdr* msg, std::size_t length, Event* out) {
    Table tb;
    std::uint8_t cmd = 0;
    if (!parseTop(msg, length, tb, &cmd)) return false;
    Event e;
    e.cmd = cmd;
    if (tb[NL80211_ATTR_IFINDEX]) e.ifindex = u32(tb[NL80211_ATTR_IFINDEX]);
    if (tb[NL80211_ATTR_STATUS_CODE]) e.statusCode = nla_get_u16(tb[NL80211_ATTR_STATUS_CODE]);
    if (tb[NL80211_ATTR_REASON_CODE]) e.reasonCode = nla_get_u16(tb[NL80211_ATTR_REASON_CODE]);
    e.timedOut = tb[NL80211_ATTR_TIMED_OUT] != nullptr;
    if (tb[NL80211_ATTR_CQM]) {
        static nla_policy policy[NL80211_ATTR_CQM_MAX + 1] = {};
        policy[NL80211_ATTR_CQM_BEACON_LOSS_EVENT] = {NLA_FLAG, 0, 0};
        nlattr* cqm[NL80211_ATTR_CQM_MAX + 1] = {};
        if (nla_parse_nested(cqm, NL80211_ATTR_CQM_MAX, tb[NL80211_ATTR_CQM], policy) < 0)
            return false;
        e.beaconLoss = cqm[NL80211_ATTR_CQM_BEACON_LOSS_EVENT] != nullptr;
    }
    *out = e;
    return true;
}

// --- mappings ---

int percentFromDbm(int dbm) {
    return (std::clamp(dbm, -100, -40) + 100) * 100 / 60;
}

std::uint8_t channelFromFrequency(std::uint32_t mhz) {
    if (mhz == 2484) return 14;
    if (mhz >= 2412 && mhz <= 2472) return static_cast<std::uint8_t>((mhz - 2407) / 5);
    if (mhz >= 4910 && mhz <= 4980) return static_cast<std::uint8_t>((mhz - 4000) / 5);
    if (mhz >= 5005 && mhz <= 5900) return static_cast<std::uint8_t>((mhz - 5000) / 5);
    if (mhz >= 5955 && mhz <= 7115) return static_cast<std::uint8_t>((mhz - 5950) / 5);
    return 0;
}

std::uint32_t frequencyFromChannel(std::uint8_t channel) {
    if (channel == 14) return 2484;
    if (channel >= 1 && channel <= 13) return 2407 + 5u * channel;
    return 0;
}

std::uint8_t rateCode(std::optional<std::uint32_t> bitrate) {
    if (!bitrate) return 4;
    switch (*bitrate) {
        case 10:
            return 0;
        case 20:
            return 1;
        case 55:
            return 2;
        case 110:
            return 3;
        default:
            return 4;
    }
}

std::uint8_t regDomainFromCountry(std::string_view c) {
    if (c == "US") return REG_DOMAIN_FCC;
    if (c == "CA") return REG_DOMAIN_DOC;
    if (c == "ES") return REG_DOMAIN_SPAIN;
    if (c == "FR") return REG_DOMAIN_FRANCE;
    if (c == "JP") return REG_DOMAIN_MKK1;
    static constexpr std::string_view kEtsi[] = {
        "AT", "BE", "BG", "CH", "CY", "CZ", "DE", "DK", "EE", "FI", "GB", "GR", "HR", "HU",
        "IE", "IS", "IT", "LI", "LT", "LU", "LV", "MT", "NL", "NO", "PL", "PT", "RO", "SE",
        "SI", "SK"};
    for (auto e : kEtsi)
        if (c == e) return REG_DOMAIN_ETSI;
    return REG_DOMAIN_MKK1;  // the world domain and the rest: every channel 1 to 14
}

std::array<std::uint32_t, 4> parseVersionNumbers(std::string_view text) {
    std::array<std::uint32_t, 4> out{};
    std::size_t n = 0, i = 0;
    while (n < 4 && i < text.size()) {
        if (text[i] < '0' || text[i] > '9') {
            if (n > 0 && text[i] != '.') break;  // "6.1.0-rc1": the suffix is no number
            ++i;
            continue;
        }
        std::uint64_t v = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            v = std::min<std::uint64_t>(v * 10 + static_cast<unsigned>(text[i] - '0'), 0xFFFFFFFFu);
            ++i;
        }
        out[n++] = static_cast<std::uint32_t>(v);
        if (i < text.size() && text[i] != '.') break;
        if (i < text.size()) ++i;
    }
    return out;
}

// --- records ---

Bytes configRecord(const LinkView& v) {
    Bytes r(kConfigRecordSize, 0);
    r[0] = v.adhoc ? 0 : 1;
    r[1] = v.frequency ? channelFromFrequency(*v.frequency) : 0;
    std::size_t n = std::min<std::size_t>(v.ssid.size(), 32);
    std::copy_n(v.ssid.begin(), n, r.begin() + 2);
    r[34] = static_cast<std::uint8_t>(n);
    r[35] = rateCode(v.txBitrate);
    r[36] = v.powerSave ? 1 : 0;
    r[37] = v.shortPreamble ? 1 : 0;
    std::uint32_t frag = v.fragThreshold.value_or(0xFFFFFFFF);
    putU16(r, 38, frag < 256 ? 256 : frag > 2346 ? 2346 : frag);
    std::uint32_t rts = v.rtsThreshold.value_or(0xFFFFFFFF);
    putU16(r, 40, rts < 1 ? 1 : rts > 2347 ? 2347 : rts);
    std::copy(v.bssid.begin(), v.bssid.end(), r.begin() + 42);
    r[kConfigLinkStateOffset] = v.linkState;
    if (v.linkState == LINK_CONNECTED) {
        if (v.signalDbm) r[kConfigSignalOffset] = static_cast<std::uint8_t>(percentFromDbm(*v.signalDbm));
        auto q = v.qualityDbm ? v.qualityDbm : v.signalDbm;
        if (q) r[kConfigLinkQualityOffset] = static_cast<std::uint8_t>(percentFromDbm(*q));
    }
    if (v.linkState == LINK_MANAGEMENT_ERROR) putU32(r, kConfigManagementStatusOffset, v.managementStatus);
    return r;
}

std::array<std::uint32_t, 12> statisticsCounters(const StationInfo& s) {
    auto c = [](std::uint64_t v) { return static_cast<std::uint32_t>(v); };
    std::array<std::uint32_t, 12> out{};
    out[0] = c(s.txPackets >= s.txFailed ? s.txPackets - s.txFailed : 0);
    out[1] = c(s.txFailed);
    out[4] = c(s.rxPackets);
    out[5] = c(s.rxDropMisc);
    out[6] = c(s.beaconRx);
    out[9] = c(s.txRetries);
    out[11] = c(s.beaconLoss);
    return out;
}

Bytes statisticsRecord(const std::array<std::uint32_t, 12>& counters,
                       const std::array<std::uint32_t, 12>& baseline) {
    Bytes r(kStatisticsRecordSize, 0);
    for (std::size_t i = 0; i < 12; ++i) {
        // A counter that went below its reset point started over (station re-added).
        std::uint32_t v = counters[i] >= baseline[i] ? counters[i] - baseline[i] : counters[i];
        putU32(r, i * 4, v);
    }
    return r;
}

Bytes versionRecord(std::string_view driverVersion, std::string_view firmwareVersion) {
    Bytes r(kVersionRecordSize, 0);
    auto d = parseVersionNumbers(driverVersion);
    auto f = parseVersionNumbers(firmwareVersion);
    for (int i = 0; i < 3; ++i) r[i] = static_cast<std::uint8_t>(std::min<std::uint32_t>(d[i], 255));
    putU16(r, 3, std::min<std::uint32_t>(d[3], 0xFFFF));
    for (int i = 0; i < 4; ++i) putU16(r, 5 + 2 * i, std::min<std::uint32_t>(f[i], 0xFFFF));
    return r;
}

namespace {
int strength(const BssInfo& b) {
    if (b.signalDbm) return percentFromDbm(*b.signalDbm);
    return b.signalPercentUnspec.value_or(0);
}
}  // namespace

std::vector<BssInfo> strongestFirst(std::vector<BssInfo> list) {
    std::stable_sort(list.begin(), list.end(), [](const BssInfo& a, const BssInfo& b) {
        int sa = a.signalDbm.value_or(-1000), sb = b.signalDbm.value_or(-1000);
        if (!a.signalDbm && a.signalPercentUnspec) sa = -100 + *a.signalPercentUnspec * 60 / 100;
        if (!b.signalDbm && b.signalPercentUnspec) sb = -100 + *b.signalPercentUnspec * 60 / 100;
        return std::tie(sb, a.frequency, a.bssid) < std::tie(sa, b.frequency, b.bssid);
    });
    if (list.size() > kMaxBssEntries) list.resize(kMaxBssEntries);
    return list;
}

Bytes bssListRecord(const std::vector<BssInfo>& sorted) {
    std::size_t n = std::min<std::size_t>(sorted.size(), kMaxBssEntries);
    Bytes r(n * kBssEntrySize, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const BssInfo& b = sorted[i];
        std::uint8_t* e = r.data() + i * kBssEntrySize;
        e[0] = channelFromFrequency(b.frequency);
        std::size_t len = std::min<std::size_t>(b.ssid.size(), 32);
        std::copy_n(b.ssid.begin(), len, e + 1);
        e[33] = static_cast<std::uint8_t>(len);
        std::copy(b.bssid.begin(), b.bssid.end(), e + 34);
        // 0 would read as "no signal" (shown as 4): the weakest heard network reads 1.
        e[40] = static_cast<std::uint8_t>(std::max(1, strength(b)));
        e[41] = ((b.capability & 0x0010) || b.rsnOrWpa) ? 1 : 0;
        e[45] = (b.capability & 0x0002) ? 1 : 2;
    }
    return r;
}

// --- sets ---

bool parseConfigRequest(const std::uint8_t* d, std::size_t length, ConfigRequest* out) {
    if (!d || length != kConfigRecordSize) return false;
    ConfigRequest c;
    c.mode = d[0];
    c.channel = d[1];
    if (d[34] > 32) return false;
    c.ssid.assign(d + 2, d + 2 + d[34]);
    c.rate = d[35];
    c.powerMode = d[36];
    c.preamble = d[37];
    c.fragThreshold = static_cast<std::uint16_t>(d[38] | d[39] << 8);
    c.rtsThreshold = static_cast<std::uint16_t>(d[40] | d[41] << 8);
    if (c.mode > 1 || c.rate > 4 || c.preamble > 1 || c.fragThreshold < 256 ||
        c.fragThreshold > 2346 || c.rtsThreshold < 1 || c.rtsThreshold > 2347)
        return false;
    if (c.mode == 0 && frequencyFromChannel(c.channel) == 0) return false;
    *out = std::move(c);
    return true;
}

bool parseWepRecord(const std::uint8_t* d, std::size_t length, WepSettings* out) {
    if (!d || length != kWepRecordSize) return false;
    WepSettings w;
    w.defaultKey = d[0];
    w.mode = d[1];
    w.authType = static_cast<std::uint16_t>(d[2] | d[3] << 8);
    w.level = d[4];
    if (w.defaultKey > 3 || w.authType > 2 || w.level > 2) return false;
    for (std::size_t k = 0; k < 4; ++k) std::copy_n(d + 5 + 13 * k, 13, w.keys[k].begin());
    *out = w;
    return true;
}

Bytes wepRecord(const WepSettings& w) {
    Bytes r(kWepRecordSize, 0);
    r[0] = w.defaultKey;
    r[1] = w.mode;
    putU16(r, 2, w.authType);
    r[4] = w.level;
    for (std::size_t k = 0; k < 4; ++k) std::copy(w.keys[k].begin(), w.keys[k].end(), r.begin() + 5 + 13 * k);
    return r;
}

std::vector<std::uint8_t> legacyRatesOf(std::uint8_t code) {
    switch (code) {
        case 0:
            return {2};
        case 1:
            return {4};
        case 2:
            return {11};
        case 3:
            return {22};
        default:
            return {};
    }
}

std::uint32_t fragThresholdToKernel(std::uint16_t v) {
    return v >= 2346 ? 0xFFFFFFFFu : v;
}
std::uint32_t rtsThresholdToKernel(std::uint16_t v) {
    return v >= 2347 ? 0xFFFFFFFFu : v;
}

}  // namespace skyglass::nl80211
