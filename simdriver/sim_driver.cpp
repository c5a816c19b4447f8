/*
 * Answers the programs' opens, queries and sets on behalf of a scenario's simulated adapters, with
 * one mutex guarding adapters, handles, faults and log. An open starts the driver if needed, finds
 * the adapter by service name and issues a handle; a request then goes from that handle to its
 * adapter, takes at most one queued fault, runs the query or set, bends the reply as the fault
 * asks and logs it. The control members change the same adapters and fault queues between
 * requests. The adapters point into the current radio environment, so replacing it means
 * rebuilding them too.
 */
#include "simdriver/sim_driver.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/win32/clock.h"
#include "platform/win32/state_root.h"
#include "platform/win32/sync.h"
#include "platform/win32/text.h"
#include "simdriver/driver_registry.h"
#include "simdriver/oids.h"
#include "w32n/status.h"

namespace skyglass::simdriver {

namespace {

using namespace skyglass::w32n;
using skyglass::platform::equalsNoCase;

std::uint64_t nowMs() {
    return platform::Clock::instance().now();
}


}  // namespace

// Matches the exact lower-case words that faultKindName returns, so a new kind needs an entry in
// both. Unknown text gives nullopt rather than a default kind.
std::optional<Fault::Kind> parseFaultKind(std::string_view t) {
    if (t == "fail") return Fault::Kind::kFail;
    if (t == "short") return Fault::Kind::kShort;
    if (t == "long") return Fault::Kind::kLong;
    if (t == "level") return Fault::Kind::kLevel;
    if (t == "value") return Fault::Kind::kValue;
    if (t == "delay") return Fault::Kind::kDelay;
    if (t == "drop") return Fault::Kind::kDrop;
    if (t == "fail-filled") return Fault::Kind::kFailFilled;
    return std::nullopt;
}

std::string faultKindName(Fault::Kind kind) {
    switch (kind) {
        case Fault::Kind::kFail:
            return "fail";
        case Fault::Kind::kShort:
            return "short";
        case Fault::Kind::kLong:
            return "long";
        case Fault::Kind::kLevel:
            return "level";
        case Fault::Kind::kValue:
            return "value";
        case Fault::Kind::kDelay:
            return "delay";
        case Fault::Kind::kDrop:
            return "drop";
        case Fault::Kind::kFailFilled:
            return "fail-filled";
    }
    // Reached only by a value outside the enumeration, since each kind returns from its own case.
    return "?";
}

// The fixed buffer bounds only the first line, and snprintf cuts a longer one short; the hex dump
// is appended to a string and has no such limit.
std::string formatLogEntry(const LogEntry& e, bool bytes, bool keys) {
    char line[256];
    if (e.what == "open") {
        // The temporary status string lives until the end of this full expression, so its c_str()
        // is still valid while snprintf reads it.
        std::snprintf(line, sizeof(line), "%10llu ms  client %u  open  %-24s -> %s",
                      static_cast<unsigned long long>(e.timeMs), e.client, e.device.c_str(),
                      e.status == 0 ? "ok" : ("status " + std::to_string(e.status)).c_str());
    } else if (e.what == "close") {
        std::snprintf(line, sizeof(line), "%10llu ms  client %u  close adapter %04u",
                      static_cast<unsigned long long>(e.timeMs), e.client, e.adapter);
    } else {
        std::snprintf(
            line, sizeof(line),
            "%10llu ms  client %u  %-5s adapter %04u  %-18s len %-5u -> status %u, %u bytes",
            static_cast<unsigned long long>(e.timeMs), e.client, e.what.c_str(), e.adapter,
            oid::name(e.oid).c_str(), e.length, e.status, e.bytesDone);
    }
    std::string out = line;
    if (!bytes || e.bytes.empty()) return out;
    // Hex, 16 bytes a line, below the request.
    static const char kHex[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < e.bytes.size(); ++i) {
        // A new row starts at each multiple of 16 with its offset in hex: byte 16 opens the row
        // marked 0010.
        if (i % 16 == 0) {
            char offset[24];
            std::snprintf(offset, sizeof offset, "\n            %04zx ", i);
            out += offset;
        }
        // The first five bytes of a WEP record are shown in any case; the key starts at index 5,
        // the same limit that appendLog uses when it masks.
        const bool key = e.oid == oid::kWep && i >= 5;
        // Masked entries print ** even when keys are asked for, because their stored zeros would
        // otherwise read as a real key.
        if (key && (e.keysMasked || !keys)) {
            out += " **";
        } else {
            out += ' ';
            out += kHex[e.bytes[i] >> 4];
            out += kHex[e.bytes[i] & 15];
        }
    }
    return out;
}

// Loads the built-in scenario without starting: the registry is not written until start() or the
// first open.
SimDriver::SimDriver() {
    reset();
}
SimDriver::~SimDriver() = default;

// The log's key setting and the handle counter survive a reset. Because numbering goes on, a
// handle kept from before does not match a new one until the 32-bit counter has wrapped.
void SimDriver::reset(const Scenario& scenario) {
    std::lock_guard lk(m_mutex);
    m_scenario = scenario;
    m_radio = std::make_unique<RadioEnvironment>(m_scenario.networks, nowMs());
    m_adapters.clear();
    // Each adapter gets a raw pointer to the radio environment that m_radio owns, so the
    // environment must outlive the adapters built here.
    for (const auto& setup : m_scenario.adapters)
        m_adapters[setup.index] = std::make_unique<SimAdapter>(setup, m_radio.get());
    m_faults.clear();
    m_handles.clear();
    m_log.clear();
    m_started = false;
}

bool SimDriver::started() const {
    std::lock_guard lk(m_mutex);
    return m_started;
}

bool SimDriver::start(std::string* error) {
    std::lock_guard lk(m_mutex);
    // Being started counts only for the state root it happened under; with another root in use,
    // the adapters are published again there.
    if (m_started && m_startedRoot == platform::StateRoot::instance().root().string()) return true;
    return startLocked(false, error);
}

void SimDriver::ensureStartedLocked() {
    if (m_started && m_startedRoot == platform::StateRoot::instance().root().string()) return;
    startLocked(false, nullptr);
}

// The caller holds m_mutex. One time value serves the radio and all adapters, so their timelines
// begin together.
bool SimDriver::startLocked(bool overwriteParams, std::string* error) {
    bool ok = driver_registry::clearNetworkCards();
    std::uint64_t now = nowMs();
    m_radio->setStart(now);
    for (auto& [index, adapter] : m_adapters) {
        // The publish call stands to the left of && so that it runs for every adapter even after
        // an earlier one failed; with ok first, one refusal would skip the rest.
        ok = driver_registry::publishAdapter(adapter->setup(), adapter->setup().params,
                                             overwriteParams) &&
             ok;
        // Parameters are read back after publishing, so an adapter runs with what the registry
        // holds, which may be saved values instead of the scenario's.
        adapter->start(driver_registry::readParams(adapter->setup(), adapter->setup().params), now);
    }
    // Set even when the registry refused something: the adapters run by now, and a later start()
    // under the same root returns true without trying again.
    m_started = true;
    m_startedRoot = platform::StateRoot::instance().root().string();
    if (!ok && error) *error = "the registry refused some of the adapters' entries";
    return ok;
}

bool SimDriver::loadScenario(const Scenario& scenario, std::string* error) {
    // Checked before anything is touched, so a rejected scenario leaves the running adapters,
    // faults and handles as they were.
    if (!validateScenario(scenario, error)) return false;
    std::lock_guard lk(m_mutex);
    bool wasStarted = m_started;
    m_scenario = scenario;
    m_radio = std::make_unique<RadioEnvironment>(m_scenario.networks, nowMs());
    m_adapters.clear();
    for (const auto& setup : m_scenario.adapters)
        m_adapters[setup.index] = std::make_unique<SimAdapter>(setup, m_radio.get());
    m_faults.clear();
    m_handles.clear();
    // A driver not yet started stays so, and the registry is written at the next start or open.
    // Unlike reset(), loading keeps the log.
    if (!wasStarted) return true;
    return startLocked(true, error);
}

Scenario SimDriver::scenario() const {
    std::lock_guard lk(m_mutex);
    return m_scenario;
}

// Queued faults and the log stay; only handles and the adapters' running state are renewed. Before
// the first start there is nothing to read again.
void SimDriver::restart() {
    std::lock_guard lk(m_mutex);
    m_handles.clear();
    if (!m_started) return;
    std::uint64_t now = nowMs();
    for (auto& [index, adapter] : m_adapters)
        adapter->start(driver_registry::readParams(adapter->setup(), adapter->params()), now);
}

// The caller holds m_mutex. The pointer belongs to m_adapters and is good only while the lock is
// held, since a reset or a scenario load destroys the adapter.
SimAdapter* SimDriver::findLocked(std::uint32_t index) const {
    auto it = m_adapters.find(index);
    return it == m_adapters.end() ? nullptr : it->second.get();
}

void SimDriver::appendLog(LogEntry entry) {
    if (entry.bytes.size() > kLogBytes) entry.bytes.resize(kLogBytes);
    // Masking happens on the way in, so setLogKeepsKeys() affects only entries added later: it
    // neither restores keys already zeroed nor removes keys already kept.
    if (entry.oid == oid::kWep && !m_logKeepsKeys && entry.bytes.size() > 5) {
        std::fill(entry.bytes.begin() + 5, entry.bytes.end(), std::uint8_t{0});
        entry.keysMasked = true;
    }
    m_log.push_back(std::move(entry));
    while (m_log.size() > kMaxLog) m_log.pop_front();
    // Each call adds one entry, so at most one loses its place among the latest 500: at size 501
    // the index is 501 - 500 - 1 = 0, the oldest. Swapping with an empty vector releases the
    // memory, which clear() need not do; the rest of the entry stays.
    if (m_log.size() > kLogBytesEntries) {
        auto& old = m_log[m_log.size() - kLogBytesEntries - 1].bytes;
        std::vector<std::uint8_t>().swap(old);
    }
}

void SimDriver::setLogKeepsKeys(bool keep) {
    std::lock_guard lk(m_mutex);
    m_logKeepsKeys = keep;
}

bool SimDriver::logKeepsKeys() const {
    std::lock_guard lk(m_mutex);
    return m_logKeepsKeys;
}

std::uint32_t SimDriver::open(std::string_view deviceName, std::uint32_t client,
                              std::uint32_t* status) {
    std::lock_guard lk(m_mutex);
    ensureStartedLocked();
    std::string_view service = deviceName;
    constexpr std::string_view kPrefix = "\\Device\\";
    // The prefix is dropped in any letter case, so \Device\KVXW0 and KVXW0 both look for service
    // KVXW0. A name that is only the prefix is left whole.
    if (service.size() > kPrefix.size() && equalsNoCase(service.substr(0, kPrefix.size()), kPrefix))
        service.remove_prefix(kPrefix.size());
    LogEntry entry;
    entry.timeMs = nowMs();
    entry.client = client;
    entry.what = "open";
    entry.adapter = 0xFFFFFFFF;
    entry.device = std::string(deviceName.substr(0, 200));
    // kInvalidParameter stands unless a service name matches. The loop ends at the first match,
    // which is the lowest index because the map is ordered.
    std::uint32_t result = kInvalidParameter, handle = 0;
    for (auto& [index, adapter] : m_adapters) {
        if (!equalsNoCase(adapter->setup().service, service)) continue;
        entry.adapter = index;
        if (!adapter->plugged)
            result = kDeviceNotConnected;
        else if (adapter->setup().openFails)
            result = kGeneralFailure;
        else {
            result = kOk;
            handle = m_nextHandle++;
            // Zero tells the caller that the open failed, so the counter skips it when it wraps.
            if (m_nextHandle == 0) m_nextHandle = 1;
            m_handles[handle] = Handle{index, client};
        }
        break;
    }
    entry.status = result;
    appendLog(std::move(entry));
    if (status) *status = result;
    return handle;
}

void SimDriver::close(std::uint32_t client, std::uint32_t handle) {
    std::lock_guard lk(m_mutex);
    auto it = m_handles.find(handle);
    // An unknown handle, or one that another client opened, is ignored without a log entry.
    if (it == m_handles.end() || it->second.client != client) return;
    LogEntry entry;
    entry.timeMs = nowMs();
    entry.client = it->second.client;
    entry.adapter = it->second.adapter;
    entry.what = "close";
    appendLog(std::move(entry));
    m_handles.erase(it);
}

// Drops the client's handles on all adapters at once and, unlike close(), logs nothing.
void SimDriver::closeClient(std::uint32_t client) {
    std::lock_guard lk(m_mutex);
    std::erase_if(m_handles, [client](const auto& h) { return h.second.client == client; });
}

// The caller holds m_mutex. Faults are tried in the order they were added and the first match
// wins, so an earlier fault for every OID hides a later one for a single OID.
std::optional<Fault> SimDriver::takeFaultLocked(std::uint32_t index, std::uint32_t which) {
    auto it = m_faults.find(index);
    if (it == m_faults.end()) return std::nullopt;
    auto& list = it->second;
    for (auto f = list.begin(); f != list.end(); ++f) {
        if (f->oid != 0 && f->oid != which) continue;
        // Copied before the count goes down, because erase() destroys the element. A fault with
        // remaining 2 serves two requests and is then removed; -1 is never counted down.
        Fault taken = *f;
        if (f->remaining > 0 && --f->remaining == 0) list.erase(f);
        return taken;
    }
    return std::nullopt;
}

Reply SimDriver::request(std::uint32_t client, std::uint32_t handle, std::uint32_t type,
                         std::uint32_t which, const std::uint8_t* data, std::uint32_t length) {
    // A unique_lock, because a delay fault has to release the mutex in the middle of the request.
    std::unique_lock lk(m_mutex);
    LogEntry entry;
    entry.timeMs = nowMs();
    entry.what = type == 1 ? "set" : "query";
    entry.oid = which;
    entry.length = length;
    if (type == 1 && data) entry.bytes.assign(data, data + std::min<std::size_t>(length, kLogBytes));
    // Every path out of request() goes through here, so each request leaves exactly one log entry,
    // added when it completes. For a query the entry takes the data as finally returned, after
    // faults and trimming.
    auto finish = [&](Reply r) {
        entry.status = r.status;
        entry.bytesDone = r.bytesDone;
        if (type == 0) entry.bytes.assign(r.data.begin(), r.data.end());
        appendLog(entry);
        return r;
    };
    Reply r;
    entry.client = client;
    auto h = m_handles.find(handle);
    // A foreign handle gets the same answer as an unknown one, and the log names no adapter for
    // it.
    if (h == m_handles.end() || h->second.client != client) {
        entry.adapter = 0xFFFFFFFF;
        r.status = kInvalidHandle;
        return finish(r);
    }
    entry.client = h->second.client;
    entry.adapter = h->second.adapter;
    std::uint32_t index = h->second.adapter;
    SimAdapter* adapter = findLocked(index);
    if (!adapter || !adapter->plugged) {
        r.status = kDeviceNotConnected;
        return finish(r);
    }
    Fault fault;
    bool haveFault = false;
    // The fault is used up here, even if the adapter then fails the request by itself and there is
    // no reply left to bend.
    if (std::optional<Fault> taken = takeFaultLocked(index, which)) {
        fault = std::move(*taken);
        haveFault = true;
    }
    if (haveFault && fault.kind == Fault::Kind::kDelay) {
        // Wait outside the lock, so other programs' requests go on meanwhile.
        lk.unlock();
        ::Sleep(std::min(fault.count.value_or(1000), kMaxDelayMs));
        lk.lock();
        // While the lock was open the scenario may have been replaced or the handle closed, so the
        // earlier pointer and iterator may dangle; both are looked up again before use.
        adapter = findLocked(index);
        h = m_handles.find(handle);
        if (h == m_handles.end() || !adapter || !adapter->plugged) {
            r.status = adapter && adapter->plugged ? kInvalidHandle : kDeviceNotConnected;
            return finish(r);
        }
        entry.timeMs = nowMs();
        // The delay was the whole fault, so from here the request runs normally, with the time it
        // completes in its log entry.
        haveFault = false;
    }
    // An upgrade set refused here never reaches the adapter's upgrade: its status must
    // then answer for this failed attempt, not for an earlier one.
    const bool upgradeSet = type == 1 && which == oid::kFwUpgrade;
    if (haveFault && fault.kind == Fault::Kind::kFail) {
        if (upgradeSet) adapter->upgradeRefused(nowMs());
        r.status = kGeneralFailure;
        return finish(r);
    }
    if (haveFault && fault.kind == Fault::Kind::kDrop) {
        if (upgradeSet) adapter->upgradeRefused(nowMs());
        // All the client's handles go, on other adapters too, as if its connection had ended. This
        // invalidates h, which is not used again.
        std::erase_if(m_handles, [client](const auto& x) { return x.second.client == client; });
        r.status = kConnectionLost;
        r.dropConnection = true;
        return finish(r);
    }
    std::uint64_t now = nowMs();
    if (type == 1) {
        r = adapter->set(which, data, length, now);
    } else {
        r = adapter->query(which, length, now);
    }
    // This comes before the faults: a record larger than the buffer fails with the size needed,
    // and a fault taken for the request has no effect on it.
    if (type == 0 && r.status == kOk && r.data.size() > length) {
        // The caller's buffer must hold the whole record, as NDIS requires.
        r.status = kBufferTooShort;
        r.bytesNeeded = static_cast<std::uint32_t>(r.data.size());
        r.bytesDone = 0;
    } else if (r.status == kOk && haveFault) {
        // A set returns no record, so its size is the count of bytes the adapter reported; short
        // and long faults then change only that count.
        std::uint32_t size = type == 0 ? static_cast<std::uint32_t>(r.data.size()) : r.bytesDone;
        switch (fault.kind) {
            case Fault::Kind::kShort:
                // Without a count, a 10-byte record is reported as 9 bytes and cut to 9. An empty
                // record stays at 0 instead of wrapping below zero.
                r.bytesDone = fault.count.value_or(size > 0 ? size - 1 : 0);
                if (r.data.size() > r.bytesDone) r.data.resize(r.bytesDone);
                break;
            case Fault::Kind::kLong:
                // Counts more than it wrote; never writes past the caller's buffer.
                r.bytesDone = fault.count.value_or(size + 1);
                if (type == 0)
                    r.data.resize(
                        std::max<std::size_t>(r.data.size(), std::min(r.bytesDone, length)));
                break;
            case Fault::Kind::kLevel:
                if (which == oid::kWep && r.data.size() > 4)
                    r.data[4] = static_cast<std::uint8_t>(fault.count.value_or(3));
                break;
            case Fault::Kind::kValue:
                // The count is the full size of the injected bytes; if they exceed the caller's
                // length, the data is cut below while the count stays.
                r.data = fault.bytes;
                r.bytesDone = static_cast<std::uint32_t>(r.data.size());
                break;
            default:
                break;
        }
    }
    if (type == 1) r.data.clear();
    if (r.data.size() > length) r.data.resize(length);
    if (r.status == kOk && haveFault && fault.kind == Fault::Kind::kFailFilled) {
        // A program must look at the result, not at what the request wrote.
        r.status = fault.count.value_or(kGeneralFailure);
        // A count equal to kOk would turn the injected failure into a success, so it is replaced.
        if (r.status == kOk) r.status = kGeneralFailure;
        // Returns before the line that empties the data of failed replies, so that the filled
        // buffer still reaches the caller.
        return finish(r);
    }
    if (r.status != kOk) r.data.clear();
    // The adapter is handed the list as the program received it, after any fault and trimming, and
    // only when the request succeeded.
    if (type == 0 && which == oid::kBssList && r.status == kOk) adapter->noteBssListShown(r.data);
    return finish(r);
}

std::vector<std::uint32_t> SimDriver::adapterIndices() const {
    std::lock_guard lk(m_mutex);
    std::vector<std::uint32_t> out;
    for (const auto& [index, adapter] : m_adapters) out.push_back(index);
    return out;
}

std::optional<std::uint32_t> SimDriver::resolveAdapter(std::string_view text) const {
    std::lock_guard lk(m_mutex);
    // At most five digits keeps std::stoul within range, so it cannot throw. "0003" gives 3; a
    // longer run of digits is compared as a service name.
    if (!text.empty() && text.size() <= 5 &&
        text.find_first_not_of("0123456789") == std::string_view::npos) {
        std::uint32_t index = static_cast<std::uint32_t>(std::stoul(std::string(text)));
        if (m_adapters.count(index)) return index;
        return std::nullopt;
    }
    for (const auto& [index, adapter] : m_adapters)
        if (equalsNoCase(adapter->setup().service, text)) return index;
    return std::nullopt;
}

void SimDriver::closeHandlesOfLocked(std::uint32_t index) {
    std::erase_if(m_handles, [index](const auto& h) { return h.second.adapter == index; });
}

bool SimDriver::plug(std::uint32_t index) {
    std::lock_guard lk(m_mutex);
    SimAdapter* a = findLocked(index);
    if (!a) return false;
    // Plugging in an adapter that is already in leaves its link alone instead of restarting it.
    if (a->plugged) return true;
    a->plugged = true;
    // Before the driver has started only the flag changes; the later start reads the parameters.
    if (m_started) a->start(driver_registry::readParams(a->setup(), a->params()), nowMs());
    return true;
}

bool SimDriver::unplug(std::uint32_t index) {
    std::lock_guard lk(m_mutex);
    SimAdapter* a = findLocked(index);
    if (!a) return false;
    // The handles stay in the table: requests on them get kDeviceNotConnected while the adapter is
    // out, and the same handles work again after plug().
    a->plugged = false;
    a->stop(nowMs());
    return true;
}

bool SimDriver::forceStationState(std::uint32_t index, std::optional<std::uint8_t> state,
                                  std::optional<std::uint32_t> status) {
    std::lock_guard lk(m_mutex);
    SimAdapter* a = findLocked(index);
    if (!a) return false;
    a->forcedState = state;
    // A status is kept only along with a forced state, so lifting the state clears both.
    a->forcedStatus = state ? status : std::nullopt;
    return true;
}

bool SimDriver::setSignal(std::uint32_t index, std::optional<int> percent) {
    std::lock_guard lk(m_mutex);
    SimAdapter* a = findLocked(index);
    if (!a) return false;
    // Clamped to 0 to 100, so 140 becomes 100; nullopt removes the override instead of setting 0.
    a->signalOverride = percent ? std::optional<int>(std::clamp(*percent, 0, 100)) : std::nullopt;
    return true;
}

bool SimDriver::setNetworkSignal(const Mac& bssid, std::optional<int> percent) {
    std::lock_guard lk(m_mutex);
    auto i = m_radio->findBssid(bssid);
    if (!i) return false;
    m_radio->setSignal(*i,
                       percent ? std::optional<int>(std::clamp(*percent, 0, 100)) : std::nullopt);
    return true;
}

bool SimDriver::setOpenFails(std::uint32_t index, bool fails) {
    std::lock_guard lk(m_mutex);
    SimAdapter* a = findLocked(index);
    if (!a) return false;
    // Only open() looks at this flag, so handles already open keep working.
    a->setup().openFails = fails;
    return true;
}

bool SimDriver::setUpgradeFails(std::uint32_t index, bool fails) {
    std::lock_guard lk(m_mutex);
    SimAdapter* a = findLocked(index);
    if (!a) return false;
    a->setup().upgradeFails = fails;
    return true;
}

bool SimDriver::addFault(std::uint32_t index, const Fault& fault) {
    std::lock_guard lk(m_mutex);
    // Refusing unknown indices keeps faults from waiting for an adapter that does not exist. Those
    // added stay through unplug() and restart(), until used up, cleared or dropped with the
    // scenario.
    if (!findLocked(index)) return false;
    m_faults[index].push_back(fault);
    return true;
}

bool SimDriver::clearFaults(std::uint32_t index) {
    std::lock_guard lk(m_mutex);
    if (!findLocked(index)) return false;
    m_faults.erase(index);
    return true;
}

std::optional<AdapterStatus> SimDriver::status(std::uint32_t index) const {
    std::lock_guard lk(m_mutex);
    SimAdapter* a = findLocked(index);
    if (!a) return std::nullopt;
    // One time value for all the answers below, so that the station state, link state, record and
    // statistics describe the same moment. Asking does not start the driver.
    std::uint64_t now = nowMs();
    AdapterStatus s;
    s.setup = a->setup();
    s.params = a->params();
    s.plugged = a->plugged;
    s.stationState = a->stationState(now);
    s.linkState = a->linkState(now);
    s.forcedState = a->forcedState;
    s.signalOverride = a->signalOverride;
    s.config = a->configRecord(now);
    s.statistics = a->statistics(now);
    for (const auto& [h, handle] : m_handles)
        if (handle.adapter == index) ++s.openHandles;
    if (auto it = m_faults.find(index); it != m_faults.end()) s.faults = it->second.size();
    return s;
}

std::vector<LogEntry> SimDriver::log() const {
    std::lock_guard lk(m_mutex);
    // Returns a copy, so the caller can walk it without the lock while requests go on adding
    // entries.
    return {m_log.begin(), m_log.end()};
}

void SimDriver::clearLog() {
    std::lock_guard lk(m_mutex);
    m_log.clear();
}

}  // namespace skyglass::simdriver
