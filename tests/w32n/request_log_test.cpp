// The request log: each library call with its arguments, result and the clock time of
// the program that made it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/call_log.h"
#include "platform/win32/clock.h"
#include "platform/win32/state_root.h"
#include "platform/win32/sync.h"
#include "platform/win32/version.h"
#include "simdriver/embedded_driver.h"
#include "w32n/transport.h"
#include "w32n/w32n.h"

namespace {

using skyglass::platform::DriverCall;

// Makes a fixed series of calls, failing ones included, and compares the log entry by entry, in
// order, with the text and the clock time expected.
TEST(RequestLog, EveryCallWithItsResultAtTheProgramsClockTime) {
    skyglass::platform::ScopedTempStateRoot root;
    skyglass::platform::ScopedTestClock clock(5000);
    // The simulated system decides two of the entries below: W32N_IsWindowsNT gives 0, and the
    // network card path is the one under Class\Net.
    skyglass::platform::setWindowsVersion(skyglass::platform::WindowsVersion::Win98);
    skyglass::simdriver::resetEmbeddedDriver();
    // Cleared after the set-up, so that entry 0 is the first call made below.
    skyglass::platform::clearDriverCalls();

    W32N_ADAPTER_INFO info{};
    ASSERT_EQ(W32N_GetAdapterRegistryInfoBySubkeyIndex(&info, 0), 0u);
    W32N_IsWindowsNT();
    W32N_GetNetCardRegistryPath();
    HANDLE h = W32N_OpenAdapterA("\\Device\\KVXW0");
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Moves the test clock from 5000 to 6500, which splits the log: four entries carry the first
    // time and three the second.
    Sleep(1500);
    BYTE state = 0;
    W32N_REQUEST req{};
    req.RequestType = W32N_REQUEST_QUERY;
    req.Oid = 0xFF000003;
    req.InformationBuffer = &state;
    req.InformationBufferLength = 1;
    W32N_MakeNdisRequest(h, &req, nullptr, TRUE);
    W32N_CloseAdapter(h);
    EXPECT_EQ(W32N_OpenAdapterA("\\Device\\NOPE"), INVALID_HANDLE_VALUE);

    std::vector<DriverCall> calls = skyglass::platform::driverCalls();
    // The texts are prefixes. Handle values are not known beforehand, so entries that contain one
    // stop at "0x".
    const std::vector<std::pair<skyglass::platform::Clock::Ms, std::string>> expected = {
        {5000,
         "W32N_GetAdapterRegistryInfoBySubkeyIndex(0) -> 0 \"Kovix 11Mbps Wireless LAN\" "
         "\"KVXW0\""},
        {5000, "W32N_IsWindowsNT() -> 0"},
        {5000,
         "W32N_GetNetCardRegistryPath() -> \"System\\CurrentControlSet\\Services\\Class\\Net\""},
        {5000, "W32N_OpenAdapterA(\"\\Device\\KVXW0\") -> 0x"},
        {6500, "W32N_MakeNdisRequest(0x"},
        {6500, "W32N_CloseAdapter(0x"},
        {6500, "W32N_OpenAdapterA(\"\\Device\\NOPE\") -> INVALID_HANDLE_VALUE"},
    };
    // Fatal on purpose: the loop indexes both lists with one counter, and calls[4] is read after
    // it.
    ASSERT_EQ(calls.size(), expected.size());
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].at, expected[i].first) << calls[i].text;
        EXPECT_EQ(calls[i].text.rfind(expected[i].second, 0), 0u) << calls[i].text;
    }
    // The rest of the request entry, after the handle: the one byte asked for was delivered and no
    // more was needed.
    EXPECT_NE(calls[4].text.find(", query 0xFF000003, 1 bytes) -> 0 (1 done, 0 needed)"),
              std::string::npos)
        << calls[4].text;
    skyglass::w32n::resetTransport();
    // The Windows version was changed for this test and would otherwise carry over to later tests
    // in the same process.
    skyglass::platform::setWindowsVersion(skyglass::platform::WindowsVersion::Win2000);
}

// The request and completion blocks as the program filled them, before the library
// writes its counts: what the interface's rules can be checked against from outside.
TEST(RequestLog, BlocksOnEntryAreKeptBesideTheCall) {
    skyglass::platform::ScopedTempStateRoot root;
    skyglass::platform::ScopedTestClock clock(0);
    skyglass::simdriver::resetEmbeddedDriver();
    HANDLE h = W32N_OpenAdapterA("\\Device\\KVXW0");
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The third argument is the initial state, so this event starts signalled and the next one
    // does not. The pair covers both values of each property that the log describes.
    HANDLE manualSet = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    HANDLE autoClear = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    BYTE state = 0;
    // One row holds the fields to put in the two blocks and the exact text the log should keep for
    // them. In the first row the counts 7 and 9 and the offsets 5 and 6 are all different, so a
    // swapped field or a count overwritten by the library would show.
    struct Case {
        DWORD type;
        bool buffer;
        DWORD written, needed;
        bool overlapped;
        DWORD offset, offsetHigh;
        HANDLE event;
        const char* blocks;
    } cases[] = {
        {0, true, 7, 9, true, 5, 6, manualSet,
         "request block: type 0, OID 0xFF000003, buffer set, length 1, written 7, needed 9; "
         "completion block: offset 5, offset high 6, event manual-reset signalled"},
        {0, true, 0, 0, true, 0, 0, autoClear,
         "request block: type 0, OID 0xFF000003, buffer set, length 1, written 0, needed 0; "
         "completion block: offset 0, offset high 0, event auto-reset not signalled"},
        {1, false, 0, 0, true, 0, 0, nullptr,
         "request block: type 1, OID 0xFF000003, buffer null, length 0, written 0, needed 0; "
         "completion block: offset 0, offset high 0, event none"},
        {0, true, 0, 0, false, 0, 0, nullptr,
         "request block: type 0, OID 0xFF000003, buffer set, length 1, written 0, needed 0; "
         "completion block: none"},
    };
    for (const auto& c : cases) {
        // Built afresh for each row, so counts that the library wrote during the last call cannot
        // leak into the next row.
        W32N_REQUEST req{};
        req.RequestType = c.type;
        req.Oid = 0xFF000003;
        req.InformationBuffer = c.buffer ? &state : nullptr;
        req.InformationBufferLength = c.buffer ? 1 : 0;
        req.BytesWrittenOrRead = c.written;
        req.BytesNeeded = c.needed;
        OVERLAPPED done{};
        done.Offset = c.offset;
        done.OffsetHigh = c.offsetHigh;
        done.hEvent = c.event;
        // Without a completion block the call gets a null pointer, which the log records as
        // "completion block: none".
        W32N_MakeNdisRequest(h, &req, c.overlapped ? &done : nullptr, TRUE);
        // The newest entry belongs to the call just made. This text contains no handle values, so
        // it can be compared in full.
        EXPECT_EQ(skyglass::platform::driverCalls().back().blocks, c.blocks);
    }
    // The rows share these events, so they are closed after the last row has run.
    CloseHandle(manualSet);
    CloseHandle(autoClear);
    W32N_CloseAdapter(h);
    skyglass::w32n::resetTransport();
}

}  // namespace
