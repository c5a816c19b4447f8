/*
 * Runs each test against a newly loaded simulated driver and wraps one request in one call with
 * one result. The root and the clock are members, so they exist before SetUp loads the scenario,
 * and both last until after TearDown. Handles opened through the helper are remembered and closed
 * before the transport is reset, because closing goes through it. Time starts at 1000 ms and moves
 * when a test advances it or a request is delayed.
 */
#pragma once
// A fresh state root, the test clock and the in-process driver for each case, and small
// helpers that go through the six library calls as the programs do.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/win32/clock.h"
#include "platform/win32/state_root.h"
#include "platform/win32/sync.h"
#include "platform/win32/version.h"
#include "simdriver/embedded_driver.h"
#include "simdriver/oids.h"
#include "w32n/transport.h"
#include "w32n/w32n.h"

namespace skyglass::simdriver::testing {

// data keeps the length the caller asked for, whatever bytes says, so under a long fault bytes can
// exceed data.size().
struct Answer {
    DWORD status = 0xFFFFFFFF;
    DWORD bytes = 0;
    DWORD needed = 0;
    std::vector<std::uint8_t> data;
};

class DriverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::setWindowsVersion(platform::WindowsVersion::Win2000);
        resetEmbeddedDriver(scenario());
    }
    void TearDown() override {
        for (HANDLE h : m_opened) W32N_CloseAdapter(h);
        w32n::resetTransport();
        platform::setWindowsVersion(platform::WindowsVersion::Win2000);
    }
    // Override to start with other adapters or networks; SetUp calls it once per test.
    virtual Scenario scenario() { return Scenario::builtIn(); }

    HANDLE openAdapter(const char* device = "\\Device\\KVXW0") {
        HANDLE h = W32N_OpenAdapterA(device);
        if (h != INVALID_HANDLE_VALUE) m_opened.push_back(h);
        return h;
    }
    // The buffer is filled with 0xEE first, so bytes the driver did not write can be told from
    // zeros. A length of 0 passes a null buffer, as the statistics reset does.
    Answer query(HANDLE h, DWORD oid, DWORD length) {
        Answer a;
        a.data.assign(length, 0xEE);
        W32N_REQUEST req{};
        req.RequestType = W32N_REQUEST_QUERY;
        req.Oid = oid;
        req.InformationBuffer = length ? a.data.data() : nullptr;
        req.InformationBufferLength = length;
        OVERLAPPED ov{};
        a.status = W32N_MakeNdisRequest(h, &req, &ov, TRUE);
        a.bytes = req.BytesWrittenOrRead;
        a.needed = req.BytesNeeded;
        return a;
    }
    Answer set(HANDLE h, DWORD oid, std::vector<std::uint8_t> data) {
        Answer a;
        a.data = std::move(data);
        W32N_REQUEST req{};
        req.RequestType = W32N_REQUEST_SET;
        req.Oid = oid;
        req.InformationBuffer = a.data.empty() ? nullptr : a.data.data();
        req.InformationBufferLength = static_cast<DWORD>(a.data.size());
        OVERLAPPED ov{};
        a.status = W32N_MakeNdisRequest(h, &req, &ov, TRUE);
        a.bytes = req.BytesWrittenOrRead;
        a.needed = req.BytesNeeded;
        return a;
    }
    // The link makes progress only as the clock moves, so tests call this between requests.
    void advance(DWORD ms) { Sleep(ms); }
    SimDriver& driver() { return embeddedDriver(); }

    platform::ScopedTempStateRoot m_root;
    platform::ScopedTestClock m_clock{1000};
    std::vector<HANDLE> m_opened;
};

}  // namespace skyglass::simdriver::testing
