#include "simdriver/embedded_driver.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "simdriver/driver_script_command.h"
#include "w32n/status.h"
#include "w32n/transport.h"

namespace skyglass::simdriver {

namespace {

// The in-process transport: requests go straight to the driver on the caller's thread.
class EmbeddedTransport : public w32n::Transport {
  public:
    explicit EmbeddedTransport(SimDriver& driver) : m_driver(driver) {}

    std::uint32_t open(std::string_view deviceName) override {
        std::uint32_t status = 0;
        return m_driver.open(deviceName, kClient, &status);
    }
    void close(std::uint32_t handle) override { m_driver.close(kClient, handle); }
    std::uint32_t request(std::uint32_t handle, w32n::Request& req) override {
        Reply r = m_driver.request(kClient, handle, req.type, req.oid,
                                   static_cast<const std::uint8_t*>(req.buffer), req.length);
        // Type 0 is the kind whose reply data goes back to the caller. The copy stops at the
        // caller's length, so a 40-byte reply to a 16-byte buffer writes 16 bytes, while
        // bytesNeeded still carries the driver's figure.
        if (req.type == 0 && req.buffer && !r.data.empty())
            std::memcpy(req.buffer, r.data.data(),
                        std::min<std::size_t>(r.data.size(), req.length));
        req.bytesDone = r.bytesDone;
        req.bytesNeeded = r.bytesNeeded;
        return r.status;
    }
    bool ensureStarted() override { return m_driver.start(); }
    std::string kind() const override { return "embedded"; }

  private:
    static constexpr std::uint32_t kClient = 0;
    SimDriver& m_driver;
};

}  // namespace

SimDriver& embeddedDriver() {
    static SimDriver* driver = [] {
        auto* d = new SimDriver();  // outlives every static user
        d->setLogKeepsKeys(true);   // the program holds the keys anyway
        return d;
    }();
    return *driver;
}

namespace {

void installEmbeddedFactory() {
    registerDriverScriptCommand();
    w32n::setEmbeddedTransportFactory([]() -> std::shared_ptr<w32n::Transport> {
        SimDriver& driver = embeddedDriver();
        // A scenario file of the program's own ($SKYGLASS_SCENARIO) replaces the built-in
        // one; one that cannot be read leaves the program with no driver, said on stderr.
        if (const char* file = std::getenv("SKYGLASS_SCENARIO"); file && *file) {
            // The file is applied once per process, because a second reset would throw away the
            // driver's state. A failed load leaves the flag false, so the next factory call reads
            // the file again.
            static bool loaded = false;
            if (!loaded) {
                Scenario scenario;
                std::string error;
                if (!loadScenarioFile(file, &scenario, &error)) {
                    std::fprintf(stderr, "driver scenario %s: %s\n", file, error.c_str());
                    return nullptr;
                }
                driver.reset(scenario);
                loaded = true;
            }
        }
        driver.start();
        return std::make_shared<EmbeddedTransport>(driver);
    });
}

}  // namespace

void installEmbeddedDriver() {
    installEmbeddedFactory();
    w32n::setSharedServiceStart(true);
}

void resetEmbeddedDriver(const Scenario& scenario) {
    if (!w32n::hasEmbeddedTransportFactory()) installEmbeddedFactory();
    w32n::setSharedServiceStart(false);
    embeddedDriver().reset(scenario);
    w32n::resetTransport();
}

}  // namespace skyglass::simdriver
