/*
 * Serves the OID requests of the w32n interface from real wireless interfaces. open() refreshes
 * the interface list and gives a handle; request() finds the handle's adapter, reads the clock,
 * takes in pending kernel events and passes on to query() or set(). What is known of an interface
 * lies in its Adapter record, guarded by one mutex that the public calls take and the private
 * functions expect to be held. The link state joins two sources: flags that takeEvents() keeps and
 * a short-lived snapshot read from the kernel. Sets store their target in `wanted` and reach the
 * kernel's connect command through join(), which a read may also call to retry a lost network.
 */
#include "nl80211/nl80211_driver.h"

#include <linux/nl80211.h>
#include <net/if.h>
#include <netlink/attr.h>
#include <netlink/msg.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "nl80211/adapter_entries.h"
#include "nl80211/device_facts.h"
#include "nl80211/netlink.h"
#include "nl80211/privileges.h"
#include "nl80211/translate.h"
#include "platform/win32/state_root.h"
#include "w32n/driver_interface.h"
#include "w32n/status.h"

namespace skyglass::nl80211 {

namespace {

using namespace skyglass::w32n;

constexpr std::uint64_t kChangeMs = 500;       // link state 11 after a set of ours
constexpr std::uint64_t kSurveyLimitMs = 15000;  // a scan whose end we never heard is over
constexpr std::uint64_t kRetryLostMs = 5000;   // reconnect spacing while beacons are lost
constexpr std::uint16_t kReasonInactivity = 4;  // the station lost the access point


bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter: std::tolower is undefined for a negative char.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Tells the administrative flag, not whether there is a link. A name that does not fit or a failed
// ioctl also counts as down.
bool interfaceUp(const std::string& ifname) {
    if (ifname.empty() || ifname.size() >= IFNAMSIZ) return false;
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    ifreq req{};
    std::memcpy(req.ifr_name, ifname.c_str(), ifname.size());
    bool up = ::ioctl(fd, SIOCGIFFLAGS, &req) == 0 && (req.ifr_flags & IFF_UP);
    ::close(fd);
    return up;
}

bool setInterfaceUp(const std::string& ifname, bool up) {
    if (ifname.empty() || ifname.size() >= IFNAMSIZ) return false;
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    ifreq req{};
    std::memcpy(req.ifr_name, ifname.c_str(), ifname.size());
    // The flags are read first and written back with just IFF_UP changed; if the read fails
    // nothing is written, as the other flags would be lost.
    bool ok = ::ioctl(fd, SIOCGIFFLAGS, &req) == 0;
    if (ok) {
        req.ifr_flags = static_cast<short>(up ? (req.ifr_flags | IFF_UP) : (req.ifr_flags & ~IFF_UP));
        ok = ::ioctl(fd, SIOCSIFFLAGS, &req) == 0;
    }
    ::close(fd);
    return ok;
}

// Said once per process and reason: the programs show their own messages for a failure.
void sayOnce(const std::string& line) {
    // Has its own mutex because installDriver()'s factory calls this without a driver's lock. The
    // whole line is the key, so the same reason for another interface is printed too.
    static std::mutex mutex;
    static std::set<std::string> said;
    std::lock_guard lk(mutex);
    if (said.insert(line).second) std::fprintf(stderr, "%s\n", line.c_str());
}

// One reading of the kernel's view of an interface, made by readSnapshot(); `connected` is derived
// there and means something different for ad hoc and station interfaces.
struct Snapshot {
    InterfaceInfo iface;
    std::vector<StationInfo> stations;
    bool connected = false;
    std::optional<Mac> ibss;  // ad hoc: the BSS the kernel reports joined
};

// Also the shortest time between two looks at the event queue for reads, see request().
constexpr auto kSnapshotLife = std::chrono::milliseconds(100);

// One record per interface name ever seen. Records are not erased when the interface goes away:
// `present` turns false, and `index` stays its number in m_adapters and in the published entries.
struct Adapter {
    std::optional<Snapshot> cached;
    std::chrono::steady_clock::time_point cachedAt;
    std::uint32_t cacheIfindex = 0;
    std::uint32_t index = 0;
    std::string ifname;
    std::uint32_t ifindex = 0;
    std::uint32_t wiphy = 0;
    bool present = false;
    DeviceFacts facts;

    // Link, as the kernel's events told it.
    std::uint8_t connectStep = 0;  // 2, 4 or 10 while our connect runs
    // The status code of a refused connect; it stays until a connect succeeds or join() starts a
    // new one.
    std::optional<std::uint16_t> refusedStatus;
    // The connect ended without a status from the access point, unlike `refusedStatus`, where it
    // answered no.
    bool connectFailed = false;
    bool beaconsLost = false;
    std::uint64_t lastRetry = 0;
    // Follows scans of any program, not just ours, as the events do not depend on who asked.
    bool kernelScanning = false;
    std::uint64_t changingUntil = 0;

    // Survey: 0 none or cancelled, 1 running, 2 done.
    std::uint8_t surveyState = 0;
    // True only for a scan this driver triggered; a cancel must not abort somebody else's.
    bool ourScan = false;
    std::uint64_t surveyStart = 0;
    // The list as last delivered to a program. OID_PRIV_SELECT_BSS sends a position in it, so it
    // must not be replaced by a list the program did not get.
    std::vector<BssInfo> listShown;

    // The counters at the last reset. The kernel's own counters are left running.
    std::array<std::uint32_t, 12> baseline{};
    WepSettings wep;
    // What our last configuration set asked for, so that a WEP set or a lost network joins
    // it again.
    std::optional<ConfigRequest> wanted;
    // Set by selectBss() only, with `wantedFrequency`: the one access point picked from the list.
    // A new network from setConfig() clears both.
    std::optional<Mac> wantedBssid;
    std::optional<std::uint32_t> wantedFrequency;
};

class Driver : public Transport {
  public:
    explicit Driver(DriverOptions options) : m_options(std::move(options)) {}

    bool openNetlink(std::string* error) { return m_nl.open(error); }

    // Takes the name with or without the device prefix: "\Device\wlan0" and "wlan0" open the same
    // adapter. The prefix ignores case, the interface name does not. Returns 0 when no present
    // adapter has the name.
    std::uint32_t open(std::string_view deviceName) override {
        std::lock_guard lk(m_mutex);
        startLocked();
        std::string_view service = deviceName;
        constexpr std::string_view kPrefix = "\\Device\\";
        if (service.size() > kPrefix.size() && equalsNoCase(service.substr(0, kPrefix.size()), kPrefix))
            service.remove_prefix(kPrefix.size());
        for (auto& [index, a] : m_adapters) {
            if (a.ifname != service || !a.present) continue;
            std::uint32_t handle = m_nextHandle++;
            // 0 means failure to the caller, so the counter skips it when it wraps around.
            if (m_nextHandle == 0) m_nextHandle = 1;
            m_handles[handle] = index;
            return handle;
        }
        return 0;
    }

    void close(std::uint32_t handle) override {
        std::lock_guard lk(m_mutex);
        m_handles.erase(handle);
    }

    // The handle is checked first, then the adapter's presence, before the request type matters.
    // Both byte counts start at 0, so a failing path that sets nothing reports nothing
    // transferred.
    std::uint32_t request(std::uint32_t handle, Request& req) override {
        std::lock_guard lk(m_mutex);
        req.bytesDone = 0;
        req.bytesNeeded = 0;
        auto h = m_handles.find(handle);
        if (h == m_handles.end()) return kInvalidHandle;
        // Each handle is made from an existing key and records are not erased, so this lookup does
        // not create an adapter.
        Adapter& a = m_adapters[h->second];
        if (!a.present) return kDeviceNotConnected;
        // The radio type and the WEP record are the driver's own: no clock, no kernel.
        if (req.type == 0 && (req.oid == OID_PRIV_RADIO_TYPE || req.oid == OID_PRIV_WEP))
            return query(a, req);
        // One reading of the clock per request: every time below is this one. The kernel's
        // events are looked at every 100 ms for reads: once per poll tick, not per request.
        auto now = std::chrono::steady_clock::now();
        m_now = now;
        m_nowMs = static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count());
        // Sets take the events every time, as they act on the current state. For reads at 0, 40
        // and 100 ms, the first and the last look at the queue and the one at 40 ms does not.
        if (req.type != 0 || now - m_eventsTakenAt >= kSnapshotLife) {
            takeEvents();
            m_eventsTakenAt = now;
        }
        // Checked again because an interface event just taken may have marked this adapter as
        // gone. The reference itself stays valid: std::map does not move its elements.
        if (!a.present) return kDeviceNotConnected;
        return req.type == 0 ? query(a, req) : set(a, req);
    }

    bool ensureStarted() override {
        std::lock_guard lk(m_mutex);
        startLocked();
        return true;
    }

    std::string kind() const override { return "nl80211"; }

    bool reportsDescription(std::string_view name) const override {
        std::lock_guard lk(m_mutex);
        for (const auto& [index, a] : m_adapters)
            if (a.facts.description == name) return true;
        return false;
    }

  private:
    // Writes the entries once per state root, and takes in interfaces that came or went.
    void startLocked() {
        // A changed state root has no entries of ours yet, so the known adapters are published
        // there under their old numbers. On the first start none is known, and refreshLocked()
        // publishes them as it finds them.
        std::string root = platform::StateRoot::instance().root().string();
        if (root != m_root) {
            adapter_entries::clearNetworkCards();
            for (auto& [index, a] : m_adapters) adapter_entries::publish(index, a.ifname, a.facts);
            m_root = root;
        }
        refreshLocked();
    }

    // Brings m_adapters in line with the kernel's list: new names get a record and entries,
    // returning ones start over, and missing ones lose their handles. It may run in the middle of
    // a request, so callers that hold an Adapter must look at `present` again.
    void refreshLocked() {
        std::vector<InterfaceInfo> list = m_nl.interfaces();
        // Numbers are given in the order of this list. Sorted, new interfaces with ifindex 5 and 3
        // become adapters 1 and 0 whatever order the kernel sent.
        std::sort(list.begin(), list.end(),
                  [](const auto& x, const auto& y) { return x.ifindex < y.ifindex; });
        std::set<std::string> seen;
        for (const InterfaceInfo& i : list) {
            if (i.name.empty() || seen.count(i.name)) continue;
            if (!m_options.onlyInterface.empty() && i.name != m_options.onlyInterface) continue;
            // Monitor and access point interfaces are no station's adapter.
            if (i.iftype != NL80211_IFTYPE_STATION && i.iftype != NL80211_IFTYPE_ADHOC) continue;
            // Filled only after the filters, so an interface switched to monitor mode counts as
            // missing in the last loop.
            seen.insert(i.name);
            Adapter* a = nullptr;
            // Matched by name, not ifindex: a device plugged in again gets another ifindex but
            // keeps its number and entries.
            for (auto& [index, known] : m_adapters)
                if (known.ifname == i.name) a = &known;
            if (!a) {
                // The size is a free number only because records are never erased; removing one
                // would let two adapters claim the same number.
                std::uint32_t index = static_cast<std::uint32_t>(m_adapters.size());
                a = &m_adapters[index];
                a->index = index;
                a->ifname = i.name;
                DriverInfo info;
                // The result may be ignored: on failure the driver name stays empty, which
                // DeviceFacts allows.
                ethtoolDriverInfo(i.name, &info);
                a->facts = deviceFacts(m_options.systemRoot, i.name, i.ifindex, info.driver);
                adapter_entries::publish(index, a->ifname, a->facts);
            }
            // Name, number, device facts and WEP settings survive. Link flags, survey, statistics
            // baseline and `wanted` are dropped, because they describe the earlier interface.
            if (!a->present || a->ifindex != i.ifindex) {
                // Back (or new): its link starts over.
                Adapter fresh;
                fresh.index = a->index;
                fresh.ifname = a->ifname;
                fresh.facts = a->facts;
                fresh.wep = a->wep;
                *a = fresh;
            }
            a->present = true;
            a->ifindex = i.ifindex;
            a->wiphy = i.wiphy;
        }
        for (auto& [index, a] : m_adapters)
            if (!seen.count(a.ifname)) {
                a.present = false;
                const std::uint32_t gone = index;
                // Old handles end here: later requests with them get kInvalidHandle, and a program
                // has to open the adapter again even if the interface returns.
                std::erase_if(m_handles, [gone](const auto& h) { return h.second == gone; });
            }
    }

    // Skips absent adapters, whose stored ifindex is out of date.
    Adapter* byIfindex(std::uint32_t ifindex) {
        for (auto& [index, a] : m_adapters)
            if (a.present && a.ifindex == ifindex) return &a;
        return nullptr;
    }

    // Turns the queued events into the flags that linkState() and the survey read. m_nowMs must be
    // set before, since a disconnect stores it as a time.
    void takeEvents() {
        bool interfacesChanged = false;
        for (const Event& e : m_nl.pendingEvents()) {
            if (e.cmd == NL80211_CMD_NEW_INTERFACE || e.cmd == NL80211_CMD_DEL_INTERFACE) {
                // The refresh waits until the queue is worked off, so several interface events
                // cost one refresh and the adapters are not reset between two events.
                interfacesChanged = true;
                continue;
            }
            Adapter* a = byIfindex(e.ifindex);
            if (!a) continue;
            // Any event of this interface may have changed the link, so the next read must ask the
            // kernel.
            a->cached.reset();
            switch (e.cmd) {
                case NL80211_CMD_TRIGGER_SCAN:
                    a->kernelScanning = true;
                    break;
                case NL80211_CMD_NEW_SCAN_RESULTS:
                case NL80211_CMD_SCAN_ABORTED:
                    a->kernelScanning = false;
                    // The end of any scan finishes a running survey, also when surveyStart() found
                    // the kernel busy and just waits for another program's scan. An aborted one
                    // counts as done too.
                    if (a->surveyState == 1) a->surveyState = 2;
                    a->ourScan = false;
                    break;
                case NL80211_CMD_AUTHENTICATE:
                case NL80211_CMD_ASSOCIATE:
                    // Only a connect of ours moves on; when another program connects, the step
                    // stays 0.
                    if (a->connectStep) a->connectStep = LINK_ASSOCIATING;
                    break;
                case NL80211_CMD_CONNECT:
                    a->connectStep = 0;
                    if (e.statusCode && *e.statusCode == 0) {
                        a->refusedStatus.reset();
                        a->connectFailed = false;
                        a->beaconsLost = false;
                    } else if (e.timedOut || !e.statusCode) {
                        // After lost beacons a failed retry is no new failure: the link goes on as
                        // out of range.
                        a->connectFailed = !a->beaconsLost;
                    } else {
                        a->refusedStatus = *e.statusCode;
                    }
                    break;
                case NL80211_CMD_JOIN_IBSS:
                    a->connectStep = 0;
                    a->connectFailed = false;
                    break;
                case NL80211_CMD_DISCONNECT:
                    a->connectStep = 0;
                    if (e.reasonCode && *e.reasonCode == kReasonInactivity) {
                        a->beaconsLost = true;
                        // The first retry is counted from the loss, so it comes kRetryLostMs later
                        // and not at the next poll.
                        a->lastRetry = m_nowMs;
                    }
                    break;
                case NL80211_CMD_NOTIFY_CQM:
                    if (e.beaconLoss) a->beaconsLost = true;
                    break;
                default:
                    break;
            }
        }
        if (interfacesChanged) refreshLocked();
    }

    // --- reads ---


    // The poll tick asks the station state and the configuration one after the other: one
    // reading of the kernel serves both while nothing happened in between.
    std::optional<Snapshot> snapshot(Adapter& a) {
        // Uses the request's single clock reading, so two snapshots within one request cannot
        // differ in age.
        auto now = m_now;
        if (a.cached && a.cacheIfindex == a.ifindex && now - a.cachedAt < kSnapshotLife)
            return a.cached;
        // A failed read stores an empty value, which the test above does not accept, so the next
        // call asks the kernel again.
        a.cached = readSnapshot(a);
        a.cachedAt = now;
        a.cacheIfindex = a.ifindex;
        return a.cached;
    }

    std::optional<Snapshot> readSnapshot(Adapter& a) {
        int error = 0;
        auto iface = m_nl.interface(a.ifindex, &error);
        if (!iface) {
            // The interface went away before its event was taken. The refresh releases its
            // handles, or takes it in again if the name came back under a new ifindex. Other
            // errors leave `present` true, and query() then reports a general failure instead of a
            // missing device.
            if (error == -ENODEV) {
                a.present = false;
                refreshLocked();
            }
            return std::nullopt;
        }
        Snapshot s;
        s.iface = *iface;
        s.stations = m_nl.stations(a.ifindex);
        if (s.iface.iftype == NL80211_IFTYPE_ADHOC) {
            // The SSID is there from the join request on; joined is when the kernel says so.
            for (const BssInfo& b : m_nl.scanResults(a.ifindex))
                if (b.status && *b.status == NL80211_BSS_STATUS_IBSS_JOINED) s.ibss = b.bssid;
            s.connected = !s.iface.ssid.empty() && s.ibss;
        } else {
            // A station interface lists its access point as a station, so an SSID with an empty
            // list is not joined yet.
            s.connected = !s.iface.ssid.empty() && !s.stations.empty();
        }
        return s;
    }

    // The order of the tests is the rule: the first that holds hides the rest, so a live
    // connection outranks an old refusal. This is not a pure read: it clears `beaconsLost` once
    // connected and may start a join.
    std::uint8_t linkState(Adapter& a, const Snapshot& s) {
        std::uint64_t now = m_nowMs;
        // Holds for kChangeMs after a set, whatever the kernel says: a set at 1000 ms reports this
        // state up to 1499 ms, and from 1500 ms the real one shows.
        if (now < a.changingUntil) return LINK_CHANGING_CONFIG;
        if (s.connected) {
            a.beaconsLost = false;
            return LINK_CONNECTED;
        }
        if (a.connectStep) return a.connectStep;
        if (a.refusedStatus) return LINK_MANAGEMENT_ERROR;
        if (a.beaconsLost) {
            // Look for it again now and then, as a station does.
            if (a.wanted && now - a.lastRetry >= kRetryLostMs && mayChange(a, false)) {
                // Stored before the attempt, so a refused join also waits the full kRetryLostMs
                // before the next one.
                a.lastRetry = now;
                join(a);
                // join() set a step; without this the next read would report joining and not out
                // of range while the retry runs.
                a.connectStep = 0;
            }
            return LINK_OUT_OF_RANGE;
        }
        if (a.kernelScanning) return LINK_SCANNING;
        if (a.connectFailed) return LINK_JOIN_BSSID_FAILED;
        // Nothing is known of a link: an interface that is up counts as looking for networks, one
        // that is down as not started.
        return interfaceUp(a.ifname) ? LINK_SCANNING : LINK_INITIALIZING;
    }

    // Gathers what the configuration record shows. The kernel's values come first and `wanted`
    // fills the gaps, so a program reads back the network it set even before the join has
    // succeeded.
    LinkView view(Adapter& a, const Snapshot& s) {
        LinkView v;
        v.adhoc = s.iface.iftype == NL80211_IFTYPE_ADHOC;
        v.frequency = s.iface.frequency;
        v.ssid = s.iface.ssid;
        if (!s.connected && a.wanted) {
            // Not joined: the network it is told to join.
            v.ssid = a.wanted->ssid;
            if (!v.frequency && a.wanted->mode == 0)
                v.frequency = frequencyFromChannel(a.wanted->channel);
        }
        if (s.connected && !s.stations.empty()) {
            const StationInfo& st = s.stations.front();
            v.txBitrate = st.txBitrate;
            v.shortPreamble = st.shortPreamble;
            v.signalDbm = st.signalDbm;
            v.qualityDbm = st.signalAvgDbm;
            // In ad hoc mode the station is a peer and its address is not the BSSID; that one
            // comes from the joined BSS below.
            if (!v.adhoc) v.bssid = st.mac;
        }
        if (s.ibss) v.bssid = *s.ibss;
        // The kernel gives an ad hoc interface's channel only with some drivers: else the
        // channel its survey marks in use, else the one it was told to use.
        if (!v.frequency && s.connected)
            for (const SurveyInfo& c : m_nl.survey(a.ifindex))
                if (c.inUse) v.frequency = c.frequency;
        // The frequency of a BSS picked from the list goes before one worked out from the channel
        // number.
        if (!v.frequency && v.adhoc && a.wanted && a.wanted->mode == 0)
            v.frequency = a.wantedFrequency ? a.wantedFrequency : frequencyFromChannel(a.wanted->channel);
        if (!s.connected && a.wantedBssid) v.bssid = *a.wantedBssid;
        // Without an answer both thresholds keep LinkView's defaults.
        if (auto w = m_nl.wiphy(a.wiphy)) {
            v.fragThreshold = w->fragThreshold;
            v.rtsThreshold = w->rtsThreshold;
        }
        v.powerSave = m_nl.powerSave(a.ifindex).value_or(false);
        // Comes last because it may start a join: the fields above then still show the link as it
        // was read.
        v.linkState = linkState(a, s);
        if (v.linkState == LINK_MANAGEMENT_ERROR) v.managementStatus = a.refusedStatus.value_or(1);
        return v;
    }

    // Sums over the stations, since an ad hoc interface can have several peers. The sums are 32
    // bits wide and wrap around.
    std::array<std::uint32_t, 12> counters(const Snapshot& s) {
        std::array<std::uint32_t, 12> sum{};
        for (const StationInfo& st : s.stations) {
            auto c = statisticsCounters(st);
            for (std::size_t i = 0; i < 12; ++i) sum[i] += c[i];
        }
        return sum;
    }

    // The record, or 122 with the size needed: a short buffer gets nothing.
    std::uint32_t reply(Request& req, const Bytes& data) {
        // A 4-byte buffer for the 6-byte address gets nothing copied and bytesNeeded 6, so the
        // caller can come back with a larger one. bytesDone keeps the 0 from request().
        if (req.length < data.size()) {
            req.bytesNeeded = static_cast<std::uint32_t>(data.size());
            return kBufferTooShort;
        }
        // An empty record may have a null data pointer, which memcpy must not get.
        if (!data.empty()) std::memcpy(req.buffer, data.data(), data.size());
        req.bytesDone = static_cast<std::uint32_t>(data.size());
        return kOk;
    }

    std::uint32_t query(Adapter& a, Request& req) {
        switch (req.oid) {
            case OID_PRIV_RADIO_TYPE:
                return reply(req, {kRadioType});
            case OID_PRIV_STATION_STATE:
            case OID_PRIV_CONFIG:
            case OID_PRIV_STATISTICS: {
                auto s = snapshot(a);
                // readSnapshot() clears `present` when the kernel no longer knows the interface,
                // which separates the two errors.
                if (!s) return a.present ? kGeneralFailure : kDeviceNotConnected;
                if (req.oid == OID_PRIV_STATION_STATE) return reply(req, {linkState(a, *s)});
                if (req.oid == OID_PRIV_CONFIG) return reply(req, configRecord(view(a, *s)));
                return reply(req, statisticsRecord(counters(*s), a.baseline));
            }
            // Arrives as a read although it changes state; it only moves the baseline and needs no
            // rights on the interface.
            case OID_PRIV_RESET_STATISTICS: {
                auto s = snapshot(a);
                if (!s) return kGeneralFailure;
                a.baseline = counters(*s);
                return kOk;
            }
            case OID_PRIV_WEP:
                return reply(req, wepRecord(a.wep));
            case OID_PRIV_VERSION: {
                DriverInfo info;
                if (!ethtoolDriverInfo(a.ifname, &info)) return kGeneralFailure;
                return reply(req, versionRecord(info.version, info.firmware));
            }
            case OID_PRIV_REG_DOMAIN: {
                auto alpha2 = m_nl.regDomain(a.wiphy);
                if (!alpha2) return kGeneralFailure;
                return reply(req, {regDomainFromCountry(*alpha2)});
            }
            case OID_802_3_CURRENT_ADDRESS: {
                auto iface = m_nl.interface(a.ifindex);
                if (!iface || !iface->mac) return kGeneralFailure;
                return reply(req, Bytes(iface->mac->begin(), iface->mac->end()));
            }
            case OID_PRIV_SURVEY_START:
                return surveyStart(a);
            case OID_PRIV_SURVEY_STATE:
                // Keeps a program from polling forever when the scan's end was not heard: a survey
                // started at 2000 ms is still running at 17000 ms and done from 17001 ms.
                if (a.surveyState == 1 && m_nowMs - a.surveyStart > kSurveyLimitMs) a.surveyState = 2;
                return reply(req, {a.surveyState});
            case OID_PRIV_SURVEY_CANCEL:
                // A scan that belongs to another program runs on; just our survey is forgotten.
                // The abort's result does not matter, as the state goes to 0 either way.
                if (a.surveyState == 1 && a.ourScan)
                    m_nl.request(NL80211_CMD_ABORT_SCAN, false, [&a](nl_msg* m) {
                        nla_put_u32(m, NL80211_ATTR_IFINDEX, a.ifindex);
                    });
                a.surveyState = 0;
                a.ourScan = false;
                return kOk;
            case OID_PRIV_BSS_LIST: {
                std::vector<BssInfo> list = strongestFirst(m_nl.scanResults(a.ifindex));
                Bytes record = bssListRecord(list);
                std::uint32_t status = reply(req, record);
                // A call with a short buffer leaves the former list in place, so a later selection
                // still counts in the list the program has.
                if (status == kOk) a.listShown = std::move(list);
                return status;
            }
            default:
                // The firmware upgrade's steps and every set-only OID: a real device is
                // never flashed.
                return kNotSupported;
        }
    }

    // Each path returns kOk: a scan that cannot be started ends at once as a finished survey, and
    // the program then reads the kernel's last results. A start during a running survey changes
    // nothing, not even its time limit.
    std::uint32_t surveyStart(Adapter& a) {
        if (a.surveyState == 1) return kOk;
        a.surveyStart = m_nowMs;
        if (!mayChange(a, true)) {
            // The kernel's last results are the survey.
            a.surveyState = 2;
            return kOk;
        }
        int rc = m_nl.request(NL80211_CMD_TRIGGER_SCAN, false, [&a](nl_msg* m) {
            nla_put_u32(m, NL80211_ATTR_IFINDEX, a.ifindex);
            nlattr* ssids = nla_nest_start(m, NL80211_ATTR_SCAN_SSIDS);
            nla_put(m, 1, 0, "");  // the wildcard: every network answers
            nla_nest_end(m, ssids);
        });
        if (rc == 0) {
            a.surveyState = 1;
            a.ourScan = true;
        } else if (rc == -EBUSY) {
            a.surveyState = 1;  // a scan runs already: its end ends ours
            // Not ours, so OID_PRIV_SURVEY_CANCEL leaves it running.
            a.ourScan = false;
        } else {
            sayOnce(a.ifname + ": the kernel refused the scan: " + std::strerror(-rc) +
                    "; the survey shows the last results");
            a.surveyState = 2;
        }
        return kOk;
    }

    // --- sets ---

    bool mayChange(Adapter& a, bool say) {
        // Both conditions must hold before anything on the interface is touched: the capability,
        // and no other manager. `say` is false for the retries in linkState(), which no program
        // asked for and which should print nothing.
        if (!hasNetAdmin(m_options.systemRoot)) {
            if (say)
                sayOnce(a.ifname +
                        " cannot be changed: that needs CAP_NET_ADMIN (run the program as root, "
                        "or give it the capability with setcap cap_net_admin+ep)");
            return false;
        }
        if (auto manager = otherManager(a.ifname, m_options.systemRoot)) {
            if (say)
                sayOnce(a.ifname + " is managed by " + *manager +
                        ": its settings stay that manager's (stop it, or have it leave " +
                        a.ifname + " alone, to change them here)");
            return false;
        }
        return true;
    }

    // Expects the negative errno that request() returned; the text goes to stderr and the program
    // sees a general failure.
    std::uint32_t kernelRefused(Adapter& a, const char* what, int rc) {
        sayOnce(a.ifname + ": the kernel refused " + what + ": " + std::strerror(-rc));
        return kGeneralFailure;
    }

    std::uint32_t set(Adapter& a, Request& req) {
        // A set compares the request with the present state, so a snapshot of up to 100 ms ago
        // will not do.
        a.cached.reset();
        const auto* data = static_cast<const std::uint8_t*>(req.buffer);
        switch (req.oid) {
            case OID_PRIV_CONFIG:
                return setConfig(a, req, data);
            case OID_PRIV_WEP:
                return setWep(a, req, data);
            case OID_PRIV_SELECT_BSS:
                return selectBss(a, req, data);
            default:
                return kNotSupported;
        }
    }

    // Adds the WEP keys to a join message. At level 0 it adds nothing, not even the privacy flag,
    // so the join is for an open network.
    void putKeys(nl_msg* m, const Adapter& a) {
        if (a.wep.level == 0) return;
        nla_put_flag(m, NL80211_ATTR_PRIVACY);
        // Level 2 has 13-byte keys, any other level 5-byte ones. The cipher below is chosen by the
        // same length, so the two always agree.
        std::size_t length = a.wep.level == 2 ? 13 : 5;
        nlattr* keys = nla_nest_start(m, NL80211_ATTR_KEYS);
        for (std::uint8_t k = 0; k < 4; ++k) {
            // The nested attributes count from 1 and the key index from 0: k = 0 is nest 1 with
            // index 0. The four keys go along together, with one marked as the default.
            nlattr* key = nla_nest_start(m, k + 1);
            nla_put(m, NL80211_KEY_DATA, static_cast<int>(length), a.wep.keys[k].data());
            nla_put_u8(m, NL80211_KEY_IDX, k);
            nla_put_u32(m, NL80211_KEY_CIPHER, length == 13 ? 0x000FAC05 : 0x000FAC01);
            if (k == a.wep.defaultKey) nla_put_flag(m, NL80211_KEY_DEFAULT);
            nla_nest_end(m, key);
        }
        nla_nest_end(m, keys);
    }

    int setIftype(Adapter& a, std::uint32_t iftype) {
        auto current = m_nl.interface(a.ifindex);
        // Returns early for a type that is right already, so a plain reconnect never takes the
        // interface down.
        if (current && current->iftype == iftype) return 0;
        auto put = [&a, iftype](nl_msg* m) {
            nla_put_u32(m, NL80211_ATTR_IFINDEX, a.ifindex);
            nla_put_u32(m, NL80211_ATTR_IFTYPE, iftype);
        };
        int rc = m_nl.request(NL80211_CMD_SET_INTERFACE, false, put);
        // Some drivers refuse to change the type while the interface is up. It is taken down for
        // one more try and brought up again whether that worked or not. If it cannot be taken
        // down, the caller gets -EBUSY.
        if (rc == -EBUSY && setInterfaceUp(a.ifname, false)) {
            rc = m_nl.request(NL80211_CMD_SET_INTERFACE, false, put);
            setInterfaceUp(a.ifname, true);
        }
        return rc;
    }

    // Leaves the current network (if any) and joins what `a.wanted` says.
    int join(Adapter& a) {
        // The command to leave follows the type the interface has now, not the wanted one, so it
        // must be sent before setIftype(). Its result is ignored: having nothing to leave is no
        // failure.
        auto current = m_nl.interface(a.ifindex);
        std::uint8_t leave = current && current->iftype == NL80211_IFTYPE_ADHOC
                                 ? NL80211_CMD_LEAVE_IBSS
                                 : NL80211_CMD_DISCONNECT;
        m_nl.request(leave, false,
                     [&a](nl_msg* m) { nla_put_u32(m, NL80211_ATTR_IFINDEX, a.ifindex); });
        if (!a.wanted) return 0;
        const ConfigRequest& c = *a.wanted;
        bool adhoc = c.mode == 0;
        int rc = setIftype(a, adhoc ? NL80211_IFTYPE_ADHOC : NL80211_IFTYPE_STATION);
        if (rc != 0) return rc;
        // After the type change, which is easier while down, and before the join, which needs the
        // interface up.
        if (!interfaceUp(a.ifname)) setInterfaceUp(a.ifname, true);
        Bytes ssid = c.ssid;
        std::optional<Mac> bssid = a.wantedBssid;
        std::optional<std::uint32_t> frequency = a.wantedFrequency;
        // Ad hoc needs a channel to start on. For a station the frequency stays unset unless
        // selectBss() gave one, and the kernel looks for the network itself.
        if (adhoc && !frequency) frequency = frequencyFromChannel(c.channel);
        if (ssid.empty() && !adhoc) {
            // "Any network": the strongest one our encryption agrees with.
            for (const BssInfo& b : strongestFirst(m_nl.scanResults(a.ifindex))) {
                // The privacy bit must match our setting: level 0 takes networks without it,
                // levels 1 and 2 those with it. Networks marked rsnOrWpa are passed over because
                // join() has only WEP keys to offer.
                bool privacy = (b.capability & 0x0010) != 0;
                if ((b.capability & 0x0001) && privacy == (a.wep.level != 0) && !b.rsnOrWpa) {
                    ssid = b.ssid;
                    break;
                }
            }
            // No network fits at present. That is no error: `wanted` stays set and no step is
            // marked.
            if (ssid.empty()) return 0;
        }
        // Only ad hoc gets here without an SSID, and there is no "any network" to start.
        if (ssid.empty()) return -EINVAL;
        rc = m_nl.request(adhoc ? NL80211_CMD_JOIN_IBSS : NL80211_CMD_CONNECT, false,
                          [&](nl_msg* m) {
                              nla_put_u32(m, NL80211_ATTR_IFINDEX, a.ifindex);
                              nla_put(m, NL80211_ATTR_SSID, static_cast<int>(ssid.size()),
                                      ssid.data());
                              if (frequency) nla_put_u32(m, NL80211_ATTR_WIPHY_FREQ, *frequency);
                              // Ad hoc on the channel asked for: no search of the others first.
                              if (adhoc && frequency) nla_put_flag(m, NL80211_ATTR_FREQ_FIXED);
                              if (bssid) nla_put(m, NL80211_ATTR_MAC, 6, bssid->data());
                              // 0 asks for open system and 1 for shared key; with a higher value
                              // the attribute is left out and the kernel chooses.
                              if (a.wep.level && a.wep.authType < 2)
                                  nla_put_u32(m, NL80211_ATTR_AUTH_TYPE,
                                              a.wep.authType == 1 ? NL80211_AUTHTYPE_SHARED_KEY
                                                                  : NL80211_AUTHTYPE_OPEN_SYSTEM);
                              putKeys(m, a);
                          });
        // 0 means just that the kernel took the command. The outcome arrives later as a connect or
        // join event, and takeEvents() then clears the step set here.
        if (rc == 0) {
            a.connectStep = bssid ? LINK_JOINING_BSSID : LINK_JOINING;
            a.refusedStatus.reset();
            a.connectFailed = false;
        }
        return rc;
    }

    // Compares the request with the record a program would read now and sends the kernel just the
    // groups that differ. A program can so read the record, change one field and write it back
    // without disturbing the rest. A refusal ends the set; groups taken before it stay in force.
    std::uint32_t setConfig(Adapter& a, Request& req, const std::uint8_t* data) {
        ConfigRequest c;
        if (!parseConfigRequest(data, req.length, &c)) return kInvalidParameter;
        if (!mayChange(a, true)) return kGeneralFailure;
        auto s = snapshot(a);
        if (!s) return kGeneralFailure;
        LinkView now = view(a, *s);
        Bytes current = configRecord(now);
        // Tested before any command goes out, so this refusal leaves the whole configuration as it
        // was.
        if (c.preamble != current[37]) {
            sayOnce(a.ifname + ": the preamble follows the network (the kernel offers no "
                    "setting for it); the configuration was not changed");
            return kNotSupported;
        }
        // The record holds both thresholds with the low byte first: 0x2A and 0x09 give 0x092A,
        // that is 2346. If either differs both are sent, and they apply to the whole wiphy, not
        // just this interface.
        if (c.fragThreshold != (current[38] | current[39] << 8) ||
            c.rtsThreshold != (current[40] | current[41] << 8)) {
            int rc = m_nl.request(NL80211_CMD_SET_WIPHY, false, [&](nl_msg* m) {
                nla_put_u32(m, NL80211_ATTR_WIPHY, a.wiphy);
                nla_put_u32(m, NL80211_ATTR_WIPHY_FRAG_THRESHOLD, fragThresholdToKernel(c.fragThreshold));
                nla_put_u32(m, NL80211_ATTR_WIPHY_RTS_THRESHOLD, rtsThresholdToKernel(c.rtsThreshold));
            });
            if (rc != 0) return kernelRefused(a, "the thresholds", rc);
        }
        if (c.rate != current[35]) {
            int rc = m_nl.request(NL80211_CMD_SET_TX_BITRATE_MASK, false, [&](nl_msg* m) {
                nla_put_u32(m, NL80211_ATTR_IFINDEX, a.ifindex);
                std::vector<std::uint8_t> rates = legacyRatesOf(c.rate);
                if (rates.empty()) return;  // no mask: every rate again
                nlattr* txRates = nla_nest_start(m, NL80211_ATTR_TX_RATES);
                nlattr* band = nla_nest_start(m, NL80211_BAND_2GHZ);
                nla_put(m, NL80211_TXRATE_LEGACY, static_cast<int>(rates.size()), rates.data());
                nla_nest_end(m, band);
                nla_nest_end(m, txRates);
            });
            if (rc != 0) return kernelRefused(a, "the transmit rate", rc);
        }
        if (c.powerMode != current[36]) {
            int rc = m_nl.request(NL80211_CMD_SET_POWER_SAVE, false, [&](nl_msg* m) {
                nla_put_u32(m, NL80211_ATTR_IFINDEX, a.ifindex);
                nla_put_u32(m, NL80211_ATTR_PS_STATE, c.powerMode ? NL80211_PS_ENABLED : NL80211_PS_DISABLED);
            });
            if (rc != 0) return kernelRefused(a, "the power mode", rc);
        }
        // Decides whether the link must be dropped for a new join. Byte 34 is the SSID's length
        // and its text starts at byte 2, so a length of 5 compares bytes 2 to 6. The channel
        // counts only for ad hoc. Without a connection the same settings join again, which lets a
        // program retry.
        bool network = c.mode != current[0] || c.ssid != Bytes(current.begin() + 2, current.begin() + 2 + current[34]) ||
                       (c.mode == 0 && c.channel != current[1]) || !s->connected;
        req.bytesDone = req.length;
        if (!network) {
            // The target is renewed without a join; a selected BSSID stays, since the network is
            // the same.
            a.wanted = c;
            return kOk;
        }
        a.wanted = c;
        a.wantedBssid.reset();
        a.wantedFrequency.reset();
        a.beaconsLost = false;
        int rc = join(a);
        // Set after a refused join as well, because join() has left the old network by then.
        a.changingUntil = m_nowMs + kChangeMs;
        if (rc != 0) return kernelRefused(a, "the join", rc);
        return kOk;
    }

    std::uint32_t setWep(Adapter& a, Request& req, const std::uint8_t* data) {
        WepSettings w;
        if (!parseWepRecord(data, req.length, &w)) return kInvalidParameter;
        if (!mayChange(a, true)) return kGeneralFailure;
        req.bytesDone = req.length;
        // Compared before the old settings are overwritten. Writing the same keys again returns
        // without a join and so does not cut the link.
        bool changed = !(w == a.wep);
        a.wep = w;
        if (!changed) return kOk;
        if (!a.wanted) {
            // Join the network it is on with the keys (nothing to join: kept for the next).
            auto s = snapshot(a);
            // The keys are stored already, so the next join() sends them.
            if (!s || s->iface.ssid.empty()) return kOk;
            // Makes a target out of the present link, because join() works from `wanted` and
            // leaves the network first.
            ConfigRequest c;
            c.mode = s->iface.iftype == NL80211_IFTYPE_ADHOC ? 0 : 1;
            c.ssid = s->iface.ssid;
            if (s->iface.frequency) c.channel = channelFromFrequency(*s->iface.frequency);
            a.wanted = c;
        }
        // The keys travel in the join message, so new ones take effect only by joining again.
        int rc = join(a);
        a.changingUntil = m_nowMs + kChangeMs;
        if (rc != 0) return kernelRefused(a, "the join with the new keys", rc);
        return kOk;
    }

    // The request is a position in the last list shown. It always joins anew, even when that BSS
    // is the current one.
    std::uint32_t selectBss(Adapter& a, Request& req, const std::uint8_t* data) {
        if (!data || req.length != kSelectBssSize) return kInvalidParameter;
        // Four bytes, lowest first: 02 00 00 00 is entry 2, the third strongest. The cast keeps
        // the top byte from being shifted into the sign bit of an int.
        std::uint32_t i = data[0] | data[1] << 8 | data[2] << 16 | static_cast<std::uint32_t>(data[3]) << 24;
        // No list was read yet: the same sorting is used, so position 0 is the strongest network
        // here too.
        if (a.listShown.empty()) a.listShown = strongestFirst(m_nl.scanResults(a.ifindex));
        if (i >= a.listShown.size()) return kInvalidParameter;
        if (!mayChange(a, true)) return kGeneralFailure;
        const BssInfo& b = a.listShown[i];
        ConfigRequest c;
        // The BSS's own capability bit decides between ad hoc (0) and station (1).
        c.mode = (b.capability & 0x0002) ? 0 : 1;
        c.ssid = b.ssid;
        c.channel = channelFromFrequency(b.frequency);
        a.wanted = c;
        // The SSID alone could lead to another access point of the same network; BSSID and
        // frequency hold the join to the chosen one.
        a.wantedBssid = b.bssid;
        a.wantedFrequency = b.frequency;
        a.beaconsLost = false;
        req.bytesDone = req.length;
        int rc = join(a);
        a.changingUntil = m_nowMs + kChangeMs;
        if (rc != 0) return kernelRefused(a, "the join", rc);
        return kOk;
    }

    DriverOptions m_options;
    // Mutable because the const reportsDescription() locks it too.
    mutable std::mutex m_mutex;
    Netlink m_nl;
    // Must stay a container with stable addresses: refreshLocked() may add adapters while a
    // request holds a reference to one.
    std::map<std::uint32_t, Adapter> m_adapters;
    std::map<std::uint32_t, std::uint32_t> m_handles;  // handle -> subkey number
    std::uint32_t m_nextHandle = 1;
    // The state root the entries were last written for.
    std::string m_root;
    // `m_now` and `m_nowMs` are one clock reading in two forms, set by request() before anything
    // that compares times.
    std::chrono::steady_clock::time_point m_eventsTakenAt, m_now;
    std::uint64_t m_nowMs = 0;
};

}  // namespace

// Gives a driver only with a working request socket, else null with the reason in `error`. Missing
// events do not count as a failure.
std::shared_ptr<w32n::Transport> makeDriver(const DriverOptions& options, std::string* error) {
    auto driver = std::make_shared<Driver>(options);
    if (!driver->openNetlink(error)) return nullptr;
    return driver;
}

void installDriver() {
    w32n::setRealTransportFactory([]() -> std::shared_ptr<w32n::Transport> {
        DriverOptions options;
        // Read when the factory runs, not at installation. Unset, no filter applies; set,
        // interfaces with other names are left out.
        if (const char* name = std::getenv("SKYGLASS_INTERFACE")) options.onlyInterface = name;
        std::string error;
        auto driver = makeDriver(options, &error);
        if (!driver) sayOnce("no driver: " + error);
        return driver;
    });
}

}  // namespace skyglass::nl80211
