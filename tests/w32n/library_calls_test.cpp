// The six library calls over the in-process driver: handles, the request block's out
// fields, the completion block, the information block and the registry path.

#include <gtest/gtest.h>

#include <cstring>

#include "platform/win32/kernel_objects.h"
#include "platform/win32/registry.h"
#include "platform/win32/state_root.h"
#include "platform/win32/sync.h"
#include "platform/win32/version.h"
#include "simdriver/embedded_driver.h"
#include "w32n/status.h"
#include "w32n/transport.h"
#include "w32n/w32n.h"

namespace skyglass::w32n {
namespace {

using platform::WindowsVersion;

// The temporary state root is a member, so it exists before SetUp builds the driver and goes away
// only after TearDown has let go of the transport. Keep that order when adding members or setup
// steps.
class LibraryCalls : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::setWindowsVersion(WindowsVersion::Win2000);
        simdriver::resetEmbeddedDriver();
    }
    void TearDown() override {
        // Forgets the transport that the test chose or that its first call picked, since the
        // choice outlasts a test. The last test here needs to start with none chosen.
        resetTransport();
        platform::setWindowsVersion(WindowsVersion::Win2000);
    }
    platform::ScopedTempStateRoot m_root;
};

TEST(RequestBlock, KeepsItsFieldOrderWithTheReservedBytesFirst) {
    EXPECT_EQ(offsetof(W32N_REQUEST, RequestType), 20u);
    EXPECT_EQ(offsetof(W32N_REQUEST, Oid), 24u);
    // The pointer is aligned to its own size, so it sits at 28 in a 32-bit build and at 32 in a
    // 64-bit one, after four bytes of padding.
    EXPECT_EQ(offsetof(W32N_REQUEST, InformationBuffer), 28u + (sizeof(void*) - 4));
    // Three text fields of 260 bytes each, with no padding between them.
    EXPECT_EQ(sizeof(W32N_ADAPTER_INFO), 780u);
    EXPECT_EQ(offsetof(W32N_ADAPTER_INFO, SecondDisplayName), 260u);
    EXPECT_EQ(offsetof(W32N_ADAPTER_INFO, ServiceName), 520u);
}

TEST_F(LibraryCalls, InformationBlockHoldsTheNetworkCardEntry) {
    W32N_ADAPTER_INFO info;
    // Filling the block with a nonzero byte first lets the checks on the last byte of a field tell
    // zero-filling from memory that happened to be zero.
    std::memset(&info, 0x5A, sizeof(info));
    ASSERT_EQ(W32N_GetAdapterRegistryInfoBySubkeyIndex(&info, 0), 0u);
    EXPECT_STREQ(info.FirstDisplayName, "Kovix 11Mbps Wireless LAN");
    EXPECT_STREQ(info.SecondDisplayName, "");
    EXPECT_STREQ(info.ServiceName, "KVXW0");
    // Zero-filled after each text: nothing of the caller's old bytes is left.
    EXPECT_EQ(info.FirstDisplayName[259], 0);
    EXPECT_EQ(info.ServiceName[259], 0);
    // The scenario has one adapter, so index 1 is past the end and is answered with an error.
    EXPECT_NE(W32N_GetAdapterRegistryInfoBySubkeyIndex(&info, 1), 0u);
    EXPECT_NE(W32N_GetAdapterRegistryInfoBySubkeyIndex(nullptr, 0), 0u);
}

TEST_F(LibraryCalls, OpenRequestCloseAndTheCompletionBlock) {
    HANDLE h = W32N_OpenAdapterA("\\Device\\KVXW0");
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // A value the driver is not expected to return, so that 11 below can only have come from the
    // query.
    BYTE state = 0xEE;
    W32N_REQUEST req{};
    // Callers may leave anything in the reserved bytes; the request has to work whatever they
    // hold.
    std::memset(req.Reserved, 0xA5, sizeof(req.Reserved));
    req.RequestType = W32N_REQUEST_QUERY;
    req.Oid = 0xFF000003;
    req.InformationBuffer = &state;
    req.InformationBufferLength = 1;
    // A manual-reset event that starts unsignalled, so a signal seen later must come from the
    // request.
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    OVERLAPPED ov{};
    ov.hEvent = event;
    EXPECT_EQ(W32N_MakeNdisRequest(h, &req, &ov, TRUE), 0u);
    EXPECT_EQ(req.BytesWrittenOrRead, 1u);
    EXPECT_EQ(req.BytesNeeded, 0u);
    EXPECT_EQ(state, 11) << "changing configuration right after the driver started";
    // With a timeout of 0 the wait succeeds only if the event was already signalled when the call
    // returned.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0)
        << "the event is signalled on completion";
    CloseHandle(event);

    W32N_CloseAdapter(h);
    EXPECT_EQ(W32N_MakeNdisRequest(h, &req, nullptr, TRUE), kInvalidHandle);
    // The block still held 1 from the earlier request, so 0 shows that a failed call rewrites the
    // out field too.
    EXPECT_EQ(req.BytesWrittenOrRead, 0u);
    W32N_CloseAdapter(h);  // a second close is harmless
}

TEST_F(LibraryCalls, BadBlocksAndUnknownDevicesFailCleanly) {
    EXPECT_EQ(W32N_OpenAdapterA("\\Device\\NOSUCH"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(W32N_OpenAdapterA(nullptr), INVALID_HANDLE_VALUE);
    HANDLE h = W32N_OpenAdapterA("KVXW0");  // the Windows 95/98/ME form is accepted too
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    W32N_REQUEST req{};
    // 7 is not a known request type and is refused although the handle is good.
    req.RequestType = 7;
    EXPECT_EQ(W32N_MakeNdisRequest(h, &req, nullptr, TRUE), kInvalidParameter);
    req.RequestType = 0;
    req.Oid = 0xFF000002;
    req.InformationBufferLength = 55;  // with no buffer
    // A length with a null buffer is refused as a bad parameter.
    EXPECT_EQ(W32N_MakeNdisRequest(h, &req, nullptr, TRUE), kInvalidParameter);
    EXPECT_EQ(W32N_MakeNdisRequest(h, nullptr, nullptr, TRUE), kInvalidParameter);
    W32N_CloseAdapter(h);
}

// One emulated Windows version with the answers expected of the library: whether it counts as NT,
// and the registry path of the network cards.
struct PathCase {
    WindowsVersion version;
    BOOL nt;
    const char* path;
};

class NetCardPath : public LibraryCalls, public ::testing::WithParamInterface<PathCase> {};

TEST_P(NetCardPath, FollowsTheEmulatedVersion) {
    // Replaces the Windows 2000 that SetUp chose; TearDown puts it back for the next case.
    platform::setWindowsVersion(GetParam().version);
    // Only the low byte of the result is compared, so the upper bytes are not part of what this
    // test promises.
    EXPECT_EQ(W32N_IsWindowsNT() & 0xFF, GetParam().nt);
    EXPECT_STREQ(W32N_GetNetCardRegistryPath(), GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, NetCardPath,
    ::testing::Values(
        PathCase{WindowsVersion::Win95, FALSE, "System\\CurrentControlSet\\Services\\Class\\Net"},
        PathCase{WindowsVersion::Win98, FALSE, "System\\CurrentControlSet\\Services\\Class\\Net"},
        PathCase{WindowsVersion::WinMe, FALSE, "System\\CurrentControlSet\\Services\\Class\\Net"},
        PathCase{
            WindowsVersion::NT4, TRUE,
            "System\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}"},
        PathCase{
            WindowsVersion::Win2000, TRUE,
            "System\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}"},
        PathCase{
            WindowsVersion::XP, TRUE,
            "System\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}"}));

TEST_F(LibraryCalls, WithoutServiceOrInProcessDriverEveryCallFails) {
    // Choosing no transport explicitly differs from not having chosen: the calls below fail and do
    // not fall back to the in-process driver, and the kind reads "none" and not empty.
    useTransport(nullptr);
    EXPECT_EQ(W32N_OpenAdapterA("\\Device\\KVXW0"), INVALID_HANDLE_VALUE);
    W32N_ADAPTER_INFO info{};
    EXPECT_NE(W32N_GetAdapterRegistryInfoBySubkeyIndex(&info, 0), 0u);
    EXPECT_EQ(currentTransportKind(), "none");
}

TEST_F(LibraryCalls, TheFirstCallChoosesTheInProcessDriverWhenNoServiceAnswers) {
    EXPECT_EQ(currentTransportKind(), "");
    W32N_ADAPTER_INFO info{};
    // The call is made only for its side effect of picking a transport, so its result is not
    // looked at.
    W32N_GetAdapterRegistryInfoBySubkeyIndex(&info, 0);
    EXPECT_EQ(currentTransportKind(), "embedded");
}

}  // namespace
}  // namespace skyglass::w32n
