#pragma once
// Where the driver requests of w32n go. The six W32N_* calls pick one Transport at their
// first call and keep it until resetTransport():
//   -. the real adapters' driver (nl80211/) when $SKYGLASS_DRIVER is "nl80211", none without;
//   0. the in-process driver (or none without one) when $SKYGLASS_DRIVER is "embedded",
//      when the layer's clock is the test clock, or when $SKYGLASS_SCENARIO names a
//      scenario file of the program's own;
//   1. a wlansim service that answers on the socket in the runtime folder (SocketTransport);
//      with $SKYGLASS_DRIVER=service, only that (else none);
//   2. else, when shared-service start is on (the programs), a service started now for
//      the desktop (w32n/service_starter.h); none when it cannot be started;
//   3. else the in-process driver, when a program or test installed its factory
//      (skyglass::simdriver::installEmbeddedDriver());
//   4. else none: every open and request fails cleanly.
//
// Contract of a Transport (every call may come from any thread; an implementation
// serialises what it must):
// - open(deviceName): opens the adapter named "\Device\<service>" or "<service>". Returns
//   a non-zero handle number of this transport, or 0 when no such adapter is present (not
//   plugged, open refused, unknown name, transport down).
// - close(handle): forgets the handle; unknown handles are ignored.
// - request(handle, req): carries one query or set. For a query `req.buffer` receives up
//   to `req.length` bytes; for a set it holds `req.length` bytes to send. Returns a status
//   (w32n/status.h): kOk, or the reason; fills bytesDone (bytes written or read) and
//   bytesNeeded. bytesDone may exceed req.length only when a (simulated) driver reports
//   so; the transport never writes past req.length.
// - ensureStarted(): makes the driver's registry entries present (the network-card
//   entries that W32N_GetAdapterRegistryInfoBySubkeyIndex reads); false if it cannot.
// No call throws.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace skyglass::w32n {

struct Request {
    std::uint32_t type = 0;  // 0 query, 1 set
    std::uint32_t oid = 0;
    void* buffer = nullptr;
    std::uint32_t length = 0;
    std::uint32_t bytesDone = 0;    // out
    std::uint32_t bytesNeeded = 0;  // out
};

class Transport {
  public:
    virtual ~Transport() = default;
    virtual std::uint32_t open(std::string_view deviceName) = 0;
    virtual void close(std::uint32_t handle) = 0;
    virtual std::uint32_t request(std::uint32_t handle, Request& req) = 0;
    virtual bool ensureStarted() = 0;
    // "socket", "embedded", "nl80211" or "none": for messages and tests.
    virtual std::string kind() const = 0;
    // True when `displayName` is the description of an adapter this driver reports and the
    // monitor is to accept besides its own list (the real adapters' driver does).
    virtual bool reportsDescription(std::string_view /*displayName*/) const { return false; }
};

using TransportFactory = std::function<std::shared_ptr<Transport>()>;

// Registers the in-process driver's factory (steps 0 and 3 above). Replaces an earlier one.
void setEmbeddedTransportFactory(TransportFactory factory);
bool hasEmbeddedTransportFactory();

// Registers the real adapters' driver (nl80211/), used with $SKYGLASS_DRIVER=nl80211.
void setRealTransportFactory(TransportFactory factory);

// The transport in use (none decided: false) reports this description (see above).
bool driverReportsDescription(std::string_view displayName);

// Step 2 above on or off (off until a program turns it on; tests leave it off).
void setSharedServiceStart(bool start);

// Forgets the decision and every open handle: the next W32N_* call decides again.
// Tests call it per case; handles returned before are invalid afterwards.
void resetTransport();

// Skips the decision and uses `transport` until the next resetTransport() (tests).
void useTransport(std::shared_ptr<Transport> transport);

// The transport in use, deciding now if nothing decided yet (never null).
std::shared_ptr<Transport> currentTransport();

// The kind chosen, "" when nothing decided yet.
std::string currentTransportKind();

// What W32N_GetNetCardRegistryPath() returns, without a line in the request log (for the
// simulated driver, whose own use is not the program's).
const char* netCardRegistryPath();

// The socket the service listens on: StateRoot runtime folder / "wlansim.sock".
std::string serviceSocketPath();

}  // namespace skyglass::w32n
