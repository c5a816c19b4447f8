// The kernel's nl80211 messages are outside input to the real adapters' driver: every
// parser must take or refuse any byte run without reading past it, and whatever it
// takes must make records the programs accept and read back within their ranges.
#include <cstdint>
#include <cstring>
#include <vector>

#include "adapter/driver_records.h"
#include "nl80211/translate.h"
#include "tests/fuzz/fuzz_support.h"

#include <linux/netlink.h>

namespace {

using namespace skyglass::nl80211;
using fuzz_support::check;

void checkConfig(const LinkView& view) {
    Bytes r = configRecord(view);
    check(r.size() == kConfigRecordSize);
    DeviceConfigRecord rec;
    check(rec.AcceptReply(true, r.data(), static_cast<DWORD>(r.size())));
    check(r[34] <= 32 && r[35] <= 4 && r[36] <= 1 && r[37] <= 1);
    check(r[49] <= 100 && r[50] <= 100);
    const unsigned frag = r[38] | r[39] << 8, rts = r[40] | r[41] << 8;
    check(frag >= 256 && frag <= 2346 && rts >= 1 && rts <= 2347);
    ConfigRequest back;
    if (r[0] == 1) check(parseConfigRequest(r.data(), r.size(), &back) && back.ssid == view.ssid);
}

void feed(const nlmsghdr* msg, std::size_t size) {
    InterfaceInfo iface;
    if (parseInterface(msg, size, &iface)) {
        check(iface.ssid.size() <= 32);
        LinkView v;
        v.adhoc = iface.iftype == 1;
        v.ssid = iface.ssid;
        v.frequency = iface.frequency;
        v.linkState = 5;
        checkConfig(v);
        (void)parseVersionNumbers(iface.name);
    }
    StationInfo st;
    if (parseStation(msg, size, &st)) {
        LinkView v;
        v.txBitrate = st.txBitrate;
        v.signalDbm = st.signalDbm;
        v.qualityDbm = st.signalAvgDbm;
        v.shortPreamble = st.shortPreamble;
        v.linkState = 5;
        checkConfig(v);
        Bytes s = statisticsRecord(statisticsCounters(st), {});
        check(s.size() == kStatisticsRecordSize);
    }
    BssInfo bss;
    if (parseBss(msg, size, &bss)) {
        check(bss.ssid.size() <= 32);
        Bytes r = bssListRecord(strongestFirst({bss, bss}));
        BssListRecord list;
        check(list.AcceptReply(true, r.data(), static_cast<DWORD>(r.size())));
        check(list.GetCount() == 2);
        for (const BssEntry& e : list.Entries()) check(e.GetSsid().size() <= 32);
        check(r[33] <= 32 && r[40] >= 1 && r[40] <= 100 && r[41] <= 1 && (r[45] == 1 || r[45] == 2));
    }
    WiphyInfo w;
    if (parseWiphy(msg, size, &w)) {
        LinkView v;
        v.fragThreshold = w.fragThreshold;
        v.rtsThreshold = w.rtsThreshold;
        checkConfig(v);
    }
    std::string alpha2;
    if (parseRegDomain(msg, size, &alpha2)) check(alpha2.size() == 2);
    bool ps = false;
    (void)parsePowerSave(msg, size, &ps);
    SurveyInfo survey;
    (void)parseSurvey(msg, size, &survey);
    Event e;
    (void)parseEvent(msg, size, &e);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 65536) return 0;
    // As received (the header may lie about the length), then with the length made true
    // so that the attributes themselves are what is tested.
    std::vector<std::uint8_t> copy(data, data + size);
    copy.resize(std::max<std::size_t>(size, 1));
    feed(reinterpret_cast<const nlmsghdr*>(copy.data()), size);
    if (size >= sizeof(nlmsghdr)) {
        auto* h = reinterpret_cast<nlmsghdr*>(copy.data());
        h->nlmsg_len = static_cast<std::uint32_t>(size);
        feed(h, size);
    }
    return 0;
}
