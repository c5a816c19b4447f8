#pragma once
// The simulated adapter driver: the adapters of a scenario, their registry entries, the
// handles that programs open on them, fault injection and the request log. One instance
// serves either the programs of this process (embedded_driver.h) or, inside `wlansim
// serve`, every program of the desktop (driver_service.h).
//
// Contract: every member is safe to call from any thread (one lock inside); none throws.
// Time is the layer's clock (Clock::instance().now()); nothing moves between calls.
// Adapters are named by their network-card subkey number (`index`).

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "simdriver/radio_environment.h"
#include "simdriver/scenario.h"
#include "simdriver/sim_adapter.h"

namespace skyglass::simdriver {

// A fault for one adapter and one OID (or every OID: oid 0), used `remaining` times
// (-1: until cleared).
// The longest `delay` a request takes: the programs give up on an answer after 30 s
// (w32n's socket transport), so a longer delay would act as a dropped connection.
inline constexpr std::uint32_t kMaxDelayMs = 25000;

struct Fault {
    enum class Kind {
        kFail,   // the request fails (status kGeneralFailure); a set changes nothing
        kShort,  // the reply counts `count` bytes (default: the record's size - 1)
        kLong,   // the reply counts `count` bytes (default: size + 1), more than it wrote
        kLevel,  // a WEP record reports encryption level `count` (default 3)
        kValue,  // the reply is `bytes` instead of the record
        kDelay,  // the request completes `count` ms later on the clock (at most kMaxDelayMs)
        kDrop,   // the connection drops without an answer (in process: handles die)
        kFailFilled,  // fails with status `count` (default kGeneralFailure), yet the
                      // buffer and the count are filled as for a success
    };
    Kind kind = Kind::kFail;
    std::uint32_t oid = 0;
    std::optional<std::uint32_t> count;
    std::vector<std::uint8_t> bytes;
    int remaining = -1;
};
std::optional<Fault::Kind> parseFaultKind(std::string_view text);
std::string faultKindName(Fault::Kind kind);

struct LogEntry {
    std::uint64_t timeMs = 0;
    std::uint32_t client = 0;
    std::uint32_t adapter = 0;  // subkey number; 0xFFFFFFFF when the open named none
    std::string what;           // "open", "close", "query", "set"
    std::uint32_t oid = 0;
    std::uint32_t length = 0;
    std::uint32_t status = 0;
    std::uint32_t bytesDone = 0;
    std::string device;  // for "open"
    // The request's buffer: what a set carried, what a query's answer wrote (the first
    // kLogBytes of it; kept for the latest kLogBytesEntries requests). A WEP record's
    // key bytes are zeroed here unless the driver keeps keys (keysMasked then false).
    std::vector<std::uint8_t> bytes;
    bool keysMasked = false;
};
inline constexpr std::size_t kLogBytes = 600;
inline constexpr std::size_t kLogBytesEntries = 500;
// One log line; with `bytes`, the buffer follows as hex ("** " for each masked key byte,
// and for every key byte unless `keys`).
std::string formatLogEntry(const LogEntry& entry, bool bytes = false, bool keys = false);

// What `wlansim state` prints and tests look at.
struct AdapterStatus {
    AdapterSetup setup;  // with the current firmware version
    DriverParams params;
    bool plugged = false;
    std::uint8_t stationState = 0;
    std::uint8_t linkState = 0;
    std::optional<std::uint8_t> forcedState;
    std::optional<int> signalOverride;
    std::vector<std::uint8_t> config;
    std::array<std::uint32_t, 12> statistics{};
    std::size_t openHandles = 0;
    std::size_t faults = 0;
};

class SimDriver {
  public:
    SimDriver();
    ~SimDriver();
    SimDriver(const SimDriver&) = delete;
    SimDriver& operator=(const SimDriver&) = delete;

    // --- life ---
    // Starts the driver once: writes the adapters into the registry (keeping saved
    // parameters), reads each adapter's parameters, starts the links. Later calls do
    // nothing and return true. False with a message when the registry refuses.
    bool start(std::string* error = nullptr);
    bool started() const;
    // Stops and forgets everything: the given scenario, no faults, empty log, no handles,
    // not started (the next start writes the registry again).
    void reset(const Scenario& scenario = Scenario::builtIn());
    // A new radio environment and adapters. When started: rewrites the registry with the
    // scenario's parameters, closes every handle and starts the adapters again.
    bool loadScenario(const Scenario& scenario, std::string* error = nullptr);
    Scenario scenario() const;
    // The driver restarts: every handle closes, each adapter reads its parameters from the
    // registry again and its link starts over.
    void restart();

    // --- the driver's entry points (w32n transports) ---
    // Returns a handle (non-zero) or 0 with *status telling why.
    std::uint32_t open(std::string_view deviceName, std::uint32_t client, std::uint32_t* status);
    // A handle is used only by the client that opened it; others get kInvalidHandle.
    void close(std::uint32_t client, std::uint32_t handle);
    // type 0 query (`data` ignored), 1 set (`length` bytes at `data`).
    Reply request(std::uint32_t client, std::uint32_t handle, std::uint32_t type, std::uint32_t oid,
                  const std::uint8_t* data, std::uint32_t length);
    // A client went away: its handles close.
    void closeClient(std::uint32_t client);

    // --- control ---
    std::vector<std::uint32_t> adapterIndices() const;
    // A subkey number ("0", "0003") or a service name ("KVXW0").
    std::optional<std::uint32_t> resolveAdapter(std::string_view text) const;
    bool plug(std::uint32_t index);    // back in: reads its parameters, link starts over
    bool unplug(std::uint32_t index);  // out: opens fail, its handles fail every request
    // `status`: the management status read with a forced 241 (none: the link's own).
    bool forceStationState(std::uint32_t index, std::optional<std::uint8_t> state,
                           std::optional<std::uint32_t> status = std::nullopt);
    bool setSignal(std::uint32_t index, std::optional<int> percent);
    bool setNetworkSignal(const Mac& bssid, std::optional<int> percent);
    bool setOpenFails(std::uint32_t index, bool fails);
    bool setUpgradeFails(std::uint32_t index, bool fails);
    bool addFault(std::uint32_t index, const Fault& fault);
    bool clearFaults(std::uint32_t index);
    std::optional<AdapterStatus> status(std::uint32_t index) const;

    std::vector<LogEntry> log() const;
    // Whether the log keeps a WEP record's key bytes (an in-process driver, where the
    // program holds them anyway); a service never does.
    void setLogKeepsKeys(bool keep);
    bool logKeepsKeys() const;
    void clearLog();
    static constexpr std::size_t kMaxLog = 20000;

  private:
    struct Handle {
        std::uint32_t adapter;
        std::uint32_t client;
    };
    SimAdapter* findLocked(std::uint32_t index) const;
    bool startLocked(bool overwriteParams, std::string* error);
    // Starts when not started, or again when the state root changed since (a test case
    // that forgot to reset): the registry of the root in use must hold the adapters.
    void ensureStartedLocked();
    void appendLog(LogEntry entry);
    void closeHandlesOfLocked(std::uint32_t index);
    std::optional<Fault> takeFaultLocked(std::uint32_t index, std::uint32_t oid);

    mutable std::mutex m_mutex;
    Scenario m_scenario;
    std::unique_ptr<RadioEnvironment> m_radio;
    std::map<std::uint32_t, std::unique_ptr<SimAdapter>> m_adapters;
    std::map<std::uint32_t, std::vector<Fault>> m_faults;
    std::map<std::uint32_t, Handle> m_handles;
    std::uint32_t m_nextHandle = 1;
    bool m_started = false;
    std::string m_startedRoot;
    std::deque<LogEntry> m_log;
    bool m_logKeepsKeys = false;
};

}  // namespace skyglass::simdriver
