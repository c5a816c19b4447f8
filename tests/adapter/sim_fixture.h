#pragma once
// A fresh state root, the test clock and the in-process simulated driver per test, with
// the emulated Windows version chosen by the test.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/win32/clock.h"
#include "platform/win32/dos_devices.h"
#include "platform/win32/state_root.h"
#include "platform/win32/version.h"
#include "simdriver/embedded_driver.h"
#include "w32n/transport.h"

namespace adapter_test {

namespace sp = skyglass::platform;
namespace sim = skyglass::simdriver;

inline constexpr const char* kKovixPci = "Kovix PCI AirQuill";
inline constexpr const char* kKovixUsb = "Kovix USB AirQuill (A3)";

// One adapter per entry: (subkey number, display name, radio type).
struct AdapterRow {
    std::uint32_t index;
    std::string description;
    std::uint8_t radioType;
};

inline sim::Scenario MakeScenario(const std::vector<AdapterRow>& rows) {
    sim::Scenario s;
    for (const auto& r : rows)
        s.adapters.push_back(sim::AdapterSetup::make(r.index, r.description, r.radioType));
    return s;
}

class SimTest : public ::testing::Test {
  protected:
    void TearDown() override {
        skyglass::w32n::resetTransport();
        sp::setWindowsVersion(sp::WindowsVersion::Win2000);
    }

    void Boot(sp::WindowsVersion version, const sim::Scenario& scenario) {
        sp::setWindowsVersion(version);
        sim::resetEmbeddedDriver(scenario);
        sp::clearRecordedDosDevices();
    }

    sim::SimDriver& Driver() { return sim::embeddedDriver(); }

    // The driver's log entries of one kind ("open", "close", "query", "set").
    std::vector<sim::LogEntry> Log(const std::string& what) {
        std::vector<sim::LogEntry> out;
        for (const auto& e : Driver().log()) {
            if (e.what == what) out.push_back(e);
        }
        return out;
    }

    std::size_t OpenHandlesOf(std::uint32_t index) {
        auto status = Driver().status(index);
        return status ? status->openHandles : 0;
    }

    sp::ScopedTempStateRoot m_root;
    sp::ScopedTestClock m_clock;
};

}  // namespace adapter_test
