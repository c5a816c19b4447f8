// The six request-library calls and the choice of where requests go.

#include "w32n/w32n.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/win32/call_log.h"
#include "platform/win32/clock.h"
#include "platform/win32/registry.h"
#include "platform/win32/state_root.h"
#include "platform/win32/sync.h"
#include "platform/win32/version.h"
#include "w32n/service_starter.h"
#include "w32n/socket_transport.h"
#include "w32n/status.h"
#include "w32n/transport.h"

namespace skyglass::w32n {

namespace {

// No service and no in-process driver: every call fails, none hangs.
class NoTransport : public Transport {
  public:
    std::uint32_t open(std::string_view) override { return 0; }
    void close(std::uint32_t) override {}
    std::uint32_t request(std::uint32_t, Request& req) override {
        req.bytesDone = 0;
        req.bytesNeeded = 0;
        return kNoDriver;
    }
    bool ensureStarted() override { return false; }
    std::string kind() const override { return "none"; }
};

// The process-wide state, with `mutex` guarding every field. An empty `transport` means that
// nothing has been decided yet.
struct LibraryState {
    std::mutex mutex;
    std::shared_ptr<Transport> transport;
    TransportFactory embedded;
    TransportFactory real;  // the nl80211 driver, when the program has one
    bool startService = false;
    // Library handle number -> (transport, its handle). Numbers are never reused, so a
    // handle from before a reset stays invalid.
    struct Open {
        // Shared ownership keeps a transport alive for a call still running on it after a reset
        // has replaced it.
        std::shared_ptr<Transport> transport;
        std::uint32_t handle;
    };
    std::map<std::uintptr_t, Open> handles;
    std::uintptr_t nextHandle = 0x1000;
};

// Built at first use, so factories can be registered from static initialisers in whatever order
// those run.
LibraryState& state() {
    static LibraryState* s = new LibraryState();  // outlives every static user
    return *s;
}

std::shared_ptr<Transport> embeddedOrNone(LibraryState& s) {
    if (s.embedded)
        if (auto embedded = s.embedded()) return embedded;
    return std::make_shared<NoTransport>();
}

// Runs with s.mutex held, so other threads wait for the one decision instead of making their own.
// The factories and the service start called from here must not use the functions of this file
// that take the mutex, since it is not recursive.
std::shared_ptr<Transport> decide(LibraryState& s) {
    // SKYGLASS_DRIVER=embedded or =service picks one (tests, diagnosis). A run on the test
    // clock, or with a scenario of its own, plays its driver in process: a service keeps
    // real time and the desktop's own scenario.
    const char* forced = std::getenv("SKYGLASS_DRIVER");
    // Unset and empty read the same, and a value other than the three tested below also behaves
    // like unset.
    std::string mode = forced ? forced : "";
    const char* scenario = std::getenv("SKYGLASS_SCENARIO");
    bool ownScenario = scenario && *scenario;
    // The real adapters (SKYGLASS_DRIVER=nl80211): that driver or none, never a simulated one.
    if (mode == "nl80211") {
        if (!s.real)
            std::fprintf(stderr, "no driver: this program has no nl80211 driver\n");
        else if (auto real = s.real())  // it says itself why it has none
            return real;
        return std::make_shared<NoTransport>();
    }
    if (mode == "embedded" ||
        (mode != "service" && (platform::Clock::instance().isTest() || ownScenario)))
        return embeddedOrNone(s);
    auto socket = std::make_shared<SocketTransport>(serviceSocketPath());
    // The shared service is started again, the same way, when it goes while in use.
    if (mode != "service" && s.startService)
        socket->setRestart([] {
            // This runs later, in the middle of some call on the socket transport. Since open()
            // and ensureStarted() connect without an error string, stderr is where the reason can
            // be seen.
            std::string error;
            if (startSharedService(&error)) return true;
            std::fprintf(stderr, "no driver: %s\n", error.c_str());
            return false;
        });
    // This first connect never runs the restart function, which needs an earlier successful
    // connection. Starting a service for the first time is done explicitly below.
    if (socket->connect(nullptr)) return socket;
    if (mode == "service") return std::make_shared<NoTransport>();
    if (s.startService) {
        // The first program of the desktop starts the shared service; failing that, the
        // program runs as with no driver at all rather than on a private one.
        std::string error;
        // The same transport object is connected a second time, so the restart function set above
        // stays with it. Whichever step fails, its message is the one printed.
        if (startSharedService(&error) && socket->connect(&error)) return socket;
        std::fprintf(stderr, "no driver: %s\n", error.c_str());
        return std::make_shared<NoTransport>();
    }
    // Reached only when no service answered and starting one is switched off.
    return embeddedOrNone(s);
}

}  // namespace

// Affects later decisions only: a transport already chosen stays in use until resetTransport().
void setEmbeddedTransportFactory(TransportFactory factory) {
    std::lock_guard lk(state().mutex);
    state().embedded = std::move(factory);
}

void setRealTransportFactory(TransportFactory factory) {
    std::lock_guard lk(state().mutex);
    state().real = std::move(factory);
}

// Does not force a decision. The pointer is copied under the lock and called outside it, so the
// transport's code runs without the library mutex.
bool driverReportsDescription(std::string_view displayName) {
    std::shared_ptr<Transport> transport;
    {
        std::lock_guard lk(state().mutex);
        transport = state().transport;
    }
    return transport && transport->reportsDescription(displayName);
}

void setSharedServiceStart(bool start) {
    std::lock_guard lk(state().mutex);
    state().startService = start;
}

bool hasEmbeddedTransportFactory() {
    std::lock_guard lk(state().mutex);
    return static_cast<bool>(state().embedded);
}

// Handles are dropped without a close() for each; the transport itself goes with its last
// shared_ptr, which a call on another thread may still hold. nextHandle keeps counting, so old
// numbers are not handed out again.
void resetTransport() {
    std::lock_guard lk(state().mutex);
    state().transport.reset();
    state().handles.clear();
}

// Null installs NoTransport rather than leaving the field empty, which would make the next call
// decide afresh.
void useTransport(std::shared_ptr<Transport> transport) {
    std::lock_guard lk(state().mutex);
    state().handles.clear();
    state().transport = transport ? std::move(transport) : std::make_shared<NoTransport>();
}

// The first call can take as long as starting the service does, and other callers wait on the
// mutex meanwhile. Later calls only copy the pointer.
std::shared_ptr<Transport> currentTransport() {
    LibraryState& s = state();
    std::lock_guard lk(s.mutex);
    if (!s.transport) s.transport = decide(s);
    return s.transport;
}

std::string currentTransportKind() {
    std::lock_guard lk(state().mutex);
    return state().transport ? state().transport->kind() : std::string();
}

std::string serviceSocketPath() {
    return (platform::StateRoot::instance().runtimeDir() / "wlansim.sock").string();
}

}  // namespace skyglass::w32n

using namespace skyglass::w32n;

namespace {
// Formats 4096 as "0x1000".
std::string hex(std::uintptr_t value) {
    char text[32];
    std::snprintf(text, sizeof(text), "0x%llX", static_cast<unsigned long long>(value));
    return text;
}
std::string handleText(HANDLE h) {
    return h == INVALID_HANDLE_VALUE ? "INVALID_HANDLE_VALUE"
                                     : hex(reinterpret_cast<std::uintptr_t>(h));
}
// Keeps a null pointer apart from an empty string in the log.
std::string quoted(const char* text) {
    return text ? "\"" + std::string(text) + "\"" : "null";
}
}  // namespace

BOOL W32N_IsWindowsNT() {
    BOOL nt = skyglass::platform::isNtFamily() ? TRUE : FALSE;
    skyglass::platform::logDriverCall("W32N_IsWindowsNT() -> " + std::to_string(nt));
    return nt;
}

static HANDLE openAdapter(LPCSTR deviceName);

// The work sits in openAdapter() so that each of its early returns is logged here with its result.
HANDLE W32N_OpenAdapterA(LPCSTR deviceName) {
    HANDLE h = openAdapter(deviceName);
    skyglass::platform::logDriverCall("W32N_OpenAdapterA(" + quoted(deviceName) + ") -> " +
                                      handleText(h));
    return h;
}

static HANDLE openAdapter(LPCSTR deviceName) {
    if (!deviceName) return INVALID_HANDLE_VALUE;
    std::shared_ptr<Transport> transport = currentTransport();
    // Called without the library mutex, because it may block on the service while other threads
    // use their handles.
    std::uint32_t handle = transport->open(deviceName);
    if (handle == 0) return INVALID_HANDLE_VALUE;
    LibraryState& s = state();
    std::lock_guard lk(s.mutex);
    // Another thread may have called resetTransport() or useTransport() since the pointer was
    // taken. Recording the handle now would bring a dropped transport back into the table, so it
    // is closed and the open fails.
    if (s.transport != transport) {  // reset while opening
        transport->close(handle);
        return INVALID_HANDLE_VALUE;
    }
    // Numbers run 0x1000, 0x1004, 0x1008 and so on, separate from the transport's own handle,
    // which is kept in the entry.
    std::uintptr_t number = s.nextHandle;
    s.nextHandle += 4;
    s.handles[number] = LibraryState::Open{transport, handle};
    return reinterpret_cast<HANDLE>(number);
}

// The entry is removed under the lock and closed after it is released. Of two threads closing the
// same handle only one finds it, and a slow close does not hold up the others. An unknown handle
// is logged and otherwise ignored.
void W32N_CloseAdapter(HANDLE adapter) {
    skyglass::platform::logDriverCall("W32N_CloseAdapter(" + handleText(adapter) + ")");
    LibraryState& s = state();
    LibraryState::Open open;
    {
        std::lock_guard lk(s.mutex);
        auto it = s.handles.find(reinterpret_cast<std::uintptr_t>(adapter));
        if (it == s.handles.end()) return;
        open = it->second;
        s.handles.erase(it);
    }
    open.transport->close(open.handle);
}

namespace {
// The request and completion blocks as the program handed them over, for the call log.
std::string blocksOnEntry(const W32N_REQUEST& r, const OVERLAPPED* o) {
    std::string out = "request block: type " + std::to_string(r.RequestType) + ", OID " +
                      hex(r.Oid) + ", buffer " + (r.InformationBuffer ? "set" : "null") +
                      ", length " + std::to_string(r.InformationBufferLength) + ", written " +
                      std::to_string(r.BytesWrittenOrRead) + ", needed " +
                      std::to_string(r.BytesNeeded) + "; completion block: ";
    if (!o) return out + "none";
    out += "offset " + std::to_string(o->Offset) + ", offset high " +
           std::to_string(o->OffsetHigh) + ", event ";
    bool manual = false, signalled = false;
    if (!o->hEvent) return out + "none";
    if (!::describeEvent(o->hEvent, &manual, &signalled))
        return out + "not an event";
    return out + (manual ? "manual-reset" : "auto-reset") + (signalled ? " signalled" : " not signalled");
}
}  // namespace

// Checks the block, finds the handle's transport, runs the request to completion and reports the
// status both as the return value and in the completion block. A null request is the exception: it
// returns before anything is logged and leaves the completion block untouched.
DWORD W32N_MakeNdisRequest(HANDLE adapter, PW32N_REQUEST request, LPOVERLAPPED overlapped,
                           BOOL /*sync: every request completes before the call returns*/) {
    if (!request) return kInvalidParameter;
    std::string blocks = blocksOnEntry(*request, overlapped);
    // Cleared up front so that a request rejected before it reaches a transport reports 0 done and
    // 0 needed.
    request->BytesWrittenOrRead = 0;
    request->BytesNeeded = 0;
    DWORD status = kOk;
    Request req;
    req.type = request->RequestType;
    req.oid = request->Oid;
    req.buffer = request->InformationBuffer;
    req.length = request->InformationBufferLength;
    // Transports rely on this check: SocketTransport copies a set's data from the buffer without
    // testing it for null. A null buffer with length 0 is let through.
    if (req.type > 1 || (!req.buffer && req.length > 0)) {
        status = kInvalidParameter;
    } else {
        LibraryState::Open open;
        bool found = false;
        {
            LibraryState& s = state();
            std::lock_guard lk(s.mutex);
            auto it = s.handles.find(reinterpret_cast<std::uintptr_t>(adapter));
            if (it != s.handles.end()) {
                // The copy holds a reference to the transport, so a close or reset on another
                // thread cannot destroy it during the request. The request itself runs outside the
                // mutex.
                open = it->second;
                found = true;
            }
        }
        if (!found) {
            status = kInvalidHandle;
        } else {
            status = open.transport->request(open.handle, req);
            // Copied on failure as well, because a status such as kBufferTooShort is of use only
            // together with the size needed.
            request->BytesWrittenOrRead = req.bytesDone;
            request->BytesNeeded = req.bytesNeeded;
        }
    }
    skyglass::platform::logDriverCall(
        "W32N_MakeNdisRequest(" + handleText(adapter) + ", " +
        (request->RequestType == 0   ? "query "
         : request->RequestType == 1 ? "set "
                                     : "type " + std::to_string(request->RequestType) + " ") +
        hex(request->Oid) + ", " + std::to_string(request->InformationBufferLength) +
        " bytes) -> " + std::to_string(status) + " (" +
        std::to_string(request->BytesWrittenOrRead) + " done, " +
        std::to_string(request->BytesNeeded) + " needed)",
        std::move(blocks));
    // The results are stored before the event is signalled, so a thread woken by the event finds
    // them in place. This also happens for rejected requests, so a waiter is not left hanging.
    if (overlapped) {
        overlapped->Internal = status;
        overlapped->InternalHigh = request->BytesWrittenOrRead;
        if (overlapped->hEvent) SetEvent(overlapped->hEvent);
    }
    return status;
}

namespace {
constexpr const char* kNetworkCards =
    "Software\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards";

// `out` must have room for W32N_INFO_TEXT bytes. A value that cannot be read, or is not text,
// leaves it empty, and the caller is not told which it was.
void readText(HKEY key, const char* name, char* out) {
    std::memset(out, 0, W32N_INFO_TEXT);
    char buffer[1024] = {};
    // One byte less than the buffer, 1023 of 1024, leaves room for the terminator added below;
    // registry text may be stored without one.
    DWORD type = 0, size = sizeof(buffer) - 1;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size) !=
            ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return;
    buffer[std::min<DWORD>(size, sizeof(buffer) - 1)] = '\0';
    // Longer text is cut to W32N_INFO_TEXT - 1 bytes, and the last byte stays zero from the memset
    // above.
    std::memcpy(out, buffer, std::min<std::size_t>(std::strlen(buffer), W32N_INFO_TEXT - 1));
}
}  // namespace

static DWORD adapterInfo(PW32N_ADAPTER_INFO info, DWORD index);

// The names are read for the log only when rc is 0, since `info` may be null or unfilled
// otherwise.
DWORD W32N_GetAdapterRegistryInfoBySubkeyIndex(PW32N_ADAPTER_INFO info, DWORD index) {
    DWORD rc = adapterInfo(info, index);
    skyglass::platform::logDriverCall(
        "W32N_GetAdapterRegistryInfoBySubkeyIndex(" + std::to_string(index) + ") -> " +
        std::to_string(rc) +
        (rc == 0 ? " " + quoted(info->FirstDisplayName) + " " + quoted(info->ServiceName) : ""));
    return rc;
}

static DWORD adapterInfo(PW32N_ADAPTER_INFO info, DWORD index) {
    if (!info) return static_cast<DWORD>(ERROR_INVALID_PARAMETER);
    // Has to come before the key is opened, since this is what puts the entries in the registry.
    // The result is ignored on purpose: entries already there can still be read when no driver
    // answers.
    currentTransport()->ensureStarted();
    char subKey[128];
    // The index is padded to four digits, so 7 opens the subkey "0007"; 12345 would keep all five.
    std::snprintf(subKey, sizeof(subKey), "%s\\%04u", kNetworkCards, static_cast<unsigned>(index));
    HKEY key = nullptr;
    LONG rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, subKey, 0, KEY_READ, &key);
    if (rc != ERROR_SUCCESS) return static_cast<DWORD>(rc == 0 ? ERROR_FILE_NOT_FOUND : rc);
    // A missing value gives an empty text, not a failure: once the key opens, the call returns 0.
    readText(key, "Description", info->FirstDisplayName);
    readText(key, "Title", info->SecondDisplayName);
    readText(key, "ServiceName", info->ServiceName);
    RegCloseKey(key);
    return 0;
}

const char* skyglass::w32n::netCardRegistryPath() {
    // Constant texts: valid for the life of the process, whoever calls next.
    static constexpr char kNt[] =
        "System\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}";
    static constexpr char kWindows[] = "System\\CurrentControlSet\\Services\\Class\\Net";
    return skyglass::platform::isNtFamily() ? kNt : kWindows;
}

// The text has static storage, so the caller must neither free it nor write to it.
LPCSTR W32N_GetNetCardRegistryPath() {
    const char* path = skyglass::w32n::netCardRegistryPath();
    skyglass::platform::logDriverCall("W32N_GetNetCardRegistryPath() -> " + quoted(path));
    return path;
}
