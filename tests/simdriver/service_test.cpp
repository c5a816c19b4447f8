// The wlansim service: requests over the socket, its checks on frames and peers, its
// socket's access rights, and a service in another process.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/win32/state_root.h"
#include "platform/win32/version.h"
#include "simdriver/driver_service.h"
#include "simdriver/embedded_driver.h"
#include "simdriver/oids.h"
#include "w32n/socket_transport.h"
#include "w32n/status.h"
#include "w32n/transport.h"
#include "w32n/unix_socket.h"
#include "w32n/w32n.h"
#include "w32n/wire_protocol.h"

namespace skyglass::simdriver {
namespace {

namespace wire = w32n::wire;

// Exercises the driver service from both ends of its socket. Most tests run the service inside the
// test process around a SimDriver they can inspect, and reach it through the W32N functions, a
// SocketTransport, or raw sockets carrying handmade bytes. The W32N functions share one
// process-wide transport, so the fixtures reset it to keep a connection from leaking into the next
// test. The last fixture starts the real wlansim program as a child and repeats the basic requests
// across processes.
DWORD queryState(HANDLE h, BYTE* state, DWORD* bytes) {
    W32N_REQUEST req{};
    req.RequestType = W32N_REQUEST_QUERY;
    req.Oid = oid::kStationState;
    req.InformationBuffer = state;
    req.InformationBufferLength = 1;
    DWORD status = W32N_MakeNdisRequest(h, &req, nullptr, TRUE);
    *bytes = req.BytesWrittenOrRead;
    return status;
}

// Returns a connected socket that the caller must close, or -1. The address is zeroed and at most
// size - 1 characters are copied, so the path stays terminated; a longer path is cut and does not
// name the intended socket.
int rawConnect(const std::string& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Sends bytes and reads what comes back until the service closes the connection.
std::vector<wire::Frame> sendAndCollect(const std::string& path,
                                        const std::vector<std::uint8_t>& bytes) {
    int fd = rawConnect(path);
    EXPECT_GE(fd, 0);
    w32n::net::writeAll(fd, bytes.data(), bytes.size());
    std::vector<wire::Frame> frames;
    // A stream socket keeps no borders between messages, so one reader is used for all frames of
    // the connection.
    wire::FrameReader reader;
    wire::Frame f;
    while (w32n::net::readFrame(fd, reader, &f, 5000, nullptr)) frames.push_back(f);
    ::close(fd);
    return frames;
}

class ServiceTest : public ::testing::Test {
  protected:
    // Sets a known Windows version, drops any transport left by an earlier test and puts the
    // driver back to its start state, in that order, before a service exists.
    void SetUp() override {
        platform::setWindowsVersion(platform::WindowsVersion::Win2000);
        w32n::resetTransport();
        m_driver.reset();
    }
    // The client side is dropped before the service stops. A test that never called startService()
    // has no service to stop.
    void TearDown() override {
        w32n::resetTransport();
        if (m_service) m_service->stop();
    }
    // A failed ASSERT in here ends only this helper and not the test that called it.
    void startService(ServiceOptions options = {}) {
        m_service = std::make_unique<DriverService>(m_driver, std::move(options));
        std::string error;
        ASSERT_TRUE(m_service->start(&error)) << error;
    }
    // Makes a full round trip of open, query and close, so true means that requests reach the
    // driver and not merely that a connection was accepted. The handle is closed whether or not
    // the query worked.
    bool serviceAnswers() {
        HANDLE h = W32N_OpenAdapterA("\\Device\\KVXW0");
        if (h == INVALID_HANDLE_VALUE) return false;
        BYTE state = 0;
        DWORD bytes = 0;
        bool ok = queryState(h, &state, &bytes) == 0 && bytes == 1;
        W32N_CloseAdapter(h);
        return ok;
    }

    // Members are destroyed in reverse order: the service goes before the driver it serves, and
    // the temporary state folder goes last.
    platform::ScopedTempStateRoot m_root;
    SimDriver m_driver;
    std::unique_ptr<DriverService> m_service;
};

TEST_F(ServiceTest, RequestsGoThroughTheSocketWhenAServiceAnswers) {
    startService();
    installEmbeddedDriver();  // present, but second choice
    W32N_ADAPTER_INFO info{};
    ASSERT_EQ(W32N_GetAdapterRegistryInfoBySubkeyIndex(&info, 0), 0u);
    EXPECT_STREQ(info.ServiceName, "KVXW0");
    EXPECT_EQ(w32n::currentTransportKind(), "socket");
    HANDLE h = W32N_OpenAdapterA("\\Device\\KVXW0");
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The buffer is five bytes longer than the 55-byte record and filled with 0xEE, so byte 55
    // shows whether the reply was copied beyond its end.
    std::vector<std::uint8_t> config(60, 0xEE);
    // RequestType stays zero from the initializer, and the request is answered as a query.
    W32N_REQUEST req{};
    req.Oid = oid::kConfig;
    req.InformationBuffer = config.data();
    req.InformationBufferLength = 60;
    EXPECT_EQ(W32N_MakeNdisRequest(h, &req, nullptr, TRUE), 0u);
    EXPECT_EQ(req.BytesWrittenOrRead, 55u);
    EXPECT_EQ(config[55], 0xEE);
    // The same request is reused with one byte too few, which must report the needed size instead
    // of a partial record.
    req.InformationBufferLength = 54;
    EXPECT_EQ(W32N_MakeNdisRequest(h, &req, nullptr, TRUE), w32n::kBufferTooShort);
    EXPECT_EQ(req.BytesNeeded, 55u);
    W32N_CloseAdapter(h);
    ASSERT_FALSE(m_driver.log().empty());
    EXPECT_NE(m_driver.log().back().client, 0u) << "logged as a socket client";
}

TEST_F(ServiceTest, SocketAndFolderAreOwnerOnly) {
    startService();
    struct stat st {};
    ASSERT_EQ(::stat(m_service->socketPath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(platform::StateRoot::instance().runtimeDir().c_str(), &st), 0);
    // Masks only the group and other bits, so the owner's rights are not prescribed: 0700 passes,
    // while 0750 would leave 050 and fail.
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(ServiceTest, PeerOfAnotherUserIsRefused) {
    ServiceOptions options;
    uid_t self = ::geteuid();
    // Test seam: the service believes only some other user may connect.
    options.peerAllowed = [self](uid_t uid) { return uid == self + 1; };
    startService(options);
    // This client connects with the test's own user id, which the rule above does not accept.
    w32n::SocketTransport client(m_service->socketPath(), 5000);
    std::string error;
    EXPECT_FALSE(client.connect(&error));
    EXPECT_NE(error.find("another user"), std::string::npos) << error;
    EXPECT_EQ(m_service->refusedPeers(), 1u);
    EXPECT_EQ(m_driver.log().size(), 0u) << "nothing reached the driver";
}

// A client that connects and says nothing is closed after the greeting time with an error
// frame; meanwhile and afterwards the service serves everyone else.
TEST_F(ServiceTest, AClientThatSaysNothingIsClosedAndOthersAreServed) {
    ServiceOptions options;
    options.greetingTimeoutMs = 200;
    // The two silent clients take two of the three places and leave one for the program that
    // serviceAnswers() connects as.
    options.maxConnections = 3;
    startService(options);
    std::vector<int> silent;
    // Nothing is written on these sockets, so the greeting time runs out on both.
    for (int i = 0; i < 2; ++i) silent.push_back(rawConnect(m_service->socketPath()));
    EXPECT_TRUE(serviceAnswers()) << "a program is served beside the silent ones";
    for (int fd : silent) {
        ASSERT_GE(fd, 0);
        std::vector<wire::Frame> frames;
        wire::FrameReader reader;
        wire::Frame f;
        // Waits for the service's close (bounded by the read's own limit, not a sleep).
        while (w32n::net::readFrame(fd, reader, &f, 5000, nullptr)) frames.push_back(f);
        ::close(fd);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].kind, wire::kError | wire::kReplyBit);
    }
    // The connection used by serviceAnswers() is not counted, because it has spoken.
    EXPECT_EQ(m_service->silentClients(), 2u);
    EXPECT_TRUE(serviceAnswers());
    // An idle program that has spoken stays connected.
    w32n::SocketTransport client(m_service->socketPath(), 5000);
    std::string error;
    ASSERT_TRUE(client.connect(&error)) << error;
    EXPECT_EQ(m_service->silentClients(), 2u);
}

// The same refusal as above with a real second user: a child process that runs as "nobody"
// reaches the socket (its folder opened up for the test) and is refused by its user id.
TEST_F(ServiceTest, APeerRunningAsAnotherUserIsRefused) {
    // Only the superuser may switch to another user id, so an ordinary run skips the test.
    if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to run a child as another user";
    startService();
    const std::string path = m_service->socketPath();
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const std::string root = std::filesystem::path(folder).parent_path().string();
    // Reaching a socket needs search permission on each folder above it, which 0711 grants without
    // letting others list them, and write permission on the socket itself, which 0666 grants.
    // Without these the system would turn the child away before the service could.
    ASSERT_EQ(::chmod(root.c_str(), 0711), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0711), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    int results[2];
    // The pipe is made before the fork so that both processes hold it; the child has no other way
    // to hand over what it saw.
    ASSERT_EQ(::pipe(results), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child leaves only through _exit, so it does not run the test's cleanup, which belongs to
    // the parent. The codes 90, 91 and 92 tell which step failed: switching user, connecting or
    // reporting.
    if (pid == 0) {
        // The group has to change first, because after setuid the process no longer has the right
        // to change it.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(90);
        int fd = rawConnect(path);
        if (fd < 0) ::_exit(91);
        wire::FrameReader reader;
        wire::Frame f;
        // Starts as "no frame seen". A correct refusal turns this into the error kind followed by
        // 0, meaning that no second frame came.
        int kinds[2] = {-1, 0};
        if (w32n::net::readFrame(fd, reader, &f, 5000, nullptr)) kinds[0] = f.kind;
        kinds[1] = w32n::net::readFrame(fd, reader, &f, 5000, nullptr) ? 1 : 0;
        if (::write(results[1], kinds, sizeof kinds) != sizeof kinds) ::_exit(92);
        ::_exit(0);
    }
    ::close(results[1]);
    int kinds[2] = {};
    // The parent has closed its own write end, so a child that dies early gives end of file here
    // instead of an endless wait. Two ints are small enough for the pipe to deliver in one piece.
    const bool got = ::read(results[0], kinds, sizeof kinds) == sizeof kinds;
    ::close(results[0]);
    // The child is reaped and the modes are restored before the next ASSERT, since a failing
    // ASSERT returns at once and would skip them.
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::chmod(path.c_str(), 0600);
    ::chmod(folder.c_str(), 0700);
    ::chmod(root.c_str(), 0700);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(got);
    EXPECT_EQ(kinds[0], wire::kError | wire::kReplyBit) << "an error frame first";
    EXPECT_EQ(kinds[1], 0) << "then the close";
    EXPECT_EQ(m_service->refusedPeers(), 1u);
    EXPECT_EQ(m_driver.log().size(), 0u) << "nothing reached the driver";
    EXPECT_TRUE(serviceAnswers());
}

struct BadFrame {
    const char* name;
    std::vector<std::uint8_t> bytes;
};

// Builds a 16-byte frame header with each number low byte first, so 0x12345678 becomes 78 56 34
// 12. The length is taken as given and not checked against any payload, which lets a case announce
// more than it sends.
std::vector<std::uint8_t> header(std::uint32_t magic, std::uint16_t version, std::uint16_t kind,
                                 std::uint32_t length) {
    std::vector<std::uint8_t> h;
    auto put = [&h](std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i) h.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    put(magic, 4);
    put(version, 2);
    put(kind, 2);
    put(7, 4);
    put(length, 4);
    return h;
}

// The first vector is taken by value, so appending to it leaves the caller's own vector unchanged.
std::vector<std::uint8_t> cat(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class MalformedFrames : public ServiceTest, public ::testing::WithParamInterface<BadFrame> {};

TEST_P(MalformedFrames, GetAnErrorAndACloseAndTheServiceGoesOn) {
    startService();
    auto frames = sendAndCollect(m_service->socketPath(), GetParam().bytes);
    // Exactly one frame is expected: the error, and then the close that ends the collecting.
    ASSERT_EQ(frames.size(), 1u) << GetParam().name;
    EXPECT_EQ(frames[0].kind, wire::kError | wire::kReplyBit);
    wire::ErrorMsg message;
    ASSERT_TRUE(wire::decode(frames[0].payload, &message, nullptr));
    EXPECT_FALSE(message.text.empty());
    // Every case starts a service of its own, so the count is 1 and does not add up over the
    // cases.
    EXPECT_EQ(m_service->malformedFrames(), 1u);
    EXPECT_TRUE(serviceAnswers()) << "still serving after " << GetParam().name;
}

// Payload numbers are low byte first as well. The set case ends in 0, 0, 1, 0, announcing 65536
// bytes of data when none follow; the name case announces 65535 bytes with FF FF, and the control
// case 32767 arguments with FF 7F. The request cut short has 6 bytes where the others carry at
// least 20. Tests are named by index because the case names contain blanks, which test names may
// not.
INSTANTIATE_TEST_SUITE_P(
    Frames, MalformedFrames,
    ::testing::Values(
        BadFrame{"bad magic", header(0x12345678, 1, wire::kHello, 0)},
        BadFrame{"other version", header(wire::kMagic, 9, wire::kHello, 0)},
        BadFrame{"huge length", header(wire::kMagic, 1, wire::kRequest, 0xFFFFFFF0)},
        BadFrame{"unknown kind", header(wire::kMagic, 1, 0x55, 0)},
        BadFrame{"hello with a payload", cat(header(wire::kMagic, 1, wire::kHello, 1), {0})},
        BadFrame{"request cut short",
                 cat(header(wire::kMagic, 1, wire::kRequest, 6), {1, 0, 0, 0, 0, 0})},
        BadFrame{"set data longer than the frame",
                 cat(header(wire::kMagic, 1, wire::kRequest, 20),
                     {1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0xFF, 0, 0, 1, 0, 0, 0, 1, 0})},
        BadFrame{"query carrying data",
                 cat(header(wire::kMagic, 1, wire::kRequest, 21),
                     {1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0xFF, 1, 0, 0, 0, 1, 0, 0, 0, 9})},
        BadFrame{"name longer than allowed",
                 cat(header(wire::kMagic, 1, wire::kOpen, 2), {0xFF, 0xFF})},
        BadFrame{"too many control arguments",
                 cat(header(wire::kMagic, 1, wire::kControl, 2), {0xFF, 0x7F})}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(ServiceTest, AHandleServesOnlyTheConnectionThatOpenedIt) {
    startService();
    ASSERT_TRUE(serviceAnswers());
    std::uint32_t status = 0;
    // Opens the adapter directly in the driver under client number 999. The handle is real and
    // open, so a refusal can only come from its belonging to somebody else.
    std::uint32_t foreign = m_driver.open("\\Device\\KVXW0", 999, &status);
    ASSERT_NE(foreign, 0u);
    wire::RequestMsg m;
    m.handle = foreign;
    m.oid = oid::kStationState;
    m.length = 1;
    auto frames = sendAndCollect(m_service->socketPath(),
                                 cat(wire::encodeFrame(wire::kRequest, 1, wire::encode(m)),
                                     header(0, 0, 0, 0)));  // then garbage, so the service closes
    // The garbage sent after the request may bring an error frame of its own, so more than one
    // frame is allowed. The reply to the request comes first.
    ASSERT_GE(frames.size(), 1u);
    wire::RequestReply reply;
    ASSERT_TRUE(wire::decode(frames[0].payload, &reply, nullptr));
    EXPECT_EQ(reply.status, w32n::kInvalidHandle);
}

TEST_F(ServiceTest, DroppedConnectionFailsTheRequestAndTheNextOpenReconnects) {
    startService();
    HANDLE h = W32N_OpenAdapterA("\\Device\\KVXW0");
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The fault hits one station-state request on adapter 0 and is then used up, which lets the
    // query inside serviceAnswers() succeed at the end.
    Fault drop;
    drop.kind = Fault::Kind::kDrop;
    drop.oid = oid::kStationState;
    drop.remaining = 1;
    m_driver.addFault(0, drop);
    BYTE state = 0;
    DWORD bytes = 0;
    EXPECT_EQ(queryState(h, &state, &bytes), w32n::kConnectionLost);
    // A handle belongs to the connection it was opened on, so a retry with it does not bring it
    // back; only a new open reconnects.
    EXPECT_EQ(queryState(h, &state, &bytes), w32n::kInvalidHandle) << "the handle died with it";
    W32N_CloseAdapter(h);
    EXPECT_TRUE(serviceAnswers());
}

TEST_F(ServiceTest, ASecondServiceRefusesAndAStaleSocketIsReplaced) {
    startService();
    SimDriver other;
    DriverService second(other);
    std::string error;
    // The first service still answers on the same socket path, so the second must leave it alone.
    EXPECT_FALSE(second.start(&error));
    EXPECT_NE(error.find("already runs"), std::string::npos) << error;
    m_service->stop();
    // A socket file left by a service that died.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, m_service->socketPath().c_str(), sizeof(addr.sun_path) - 1);
    // Binding creates the socket file and closing does not remove it, so a file stays behind with
    // nobody listening. That bind succeeds also shows that stop() removed the service's own file,
    // since an existing path cannot be bound.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    ::close(fd);
    DriverService third(m_driver);
    EXPECT_TRUE(third.start(&error)) << error;
    third.stop();
}

TEST_F(ServiceTest, ControlCommandsRunInTheService) {
    startService();
    w32n::SocketTransport client(m_service->socketPath(), 5000);
    wire::ControlReply reply;
    std::string error;
    // control() returns whether the exchange worked; the outcome of the command is in the reply's
    // exit code. Here 0 means done, 1 an adapter that does not exist and 2 an argument that cannot
    // be used.
    ASSERT_TRUE(client.control({"unplug", "KVXW0"}, &reply, &error)) << error;
    EXPECT_EQ(reply.exitCode, 0u);
    // The driver lives in this process, so the effect can be read from it directly.
    EXPECT_FALSE(m_driver.status(0)->plugged);
    ASSERT_TRUE(client.control({"plug", "7"}, &reply, &error));
    EXPECT_EQ(reply.exitCode, 1u);
    EXPECT_EQ(reply.text, "wlansim plug: no adapter '7'\n");
    ASSERT_TRUE(client.control({"state", "0", "twelve"}, &reply, &error));
    EXPECT_EQ(reply.exitCode, 2u);
}

// The service in a process of its own, as a user starts it: `wlansim serve`.
class ServiceProcess : public ::testing::Test {
  protected:
    // The check on m_child matters because kill() treats 0 and -1 as groups of processes and not
    // as one child. Waiting after the signal leaves no zombie behind.
    void TearDown() override {
        w32n::resetTransport();
        if (m_child > 0) {
            ::kill(m_child, SIGTERM);
            int status = 0;
            ::waitpid(m_child, &status, 0);
        }
    }
    // Empty when the variable is not set, which the test takes as a reason to skip.
    std::string binary() {
        const char* dir = std::getenv("SKYGLASS_BIN_DIR");
        return dir ? std::string(dir) + "/wlansim" : std::string();
    }
    // Runs one wlansim command to its end against this test's state root and returns its exit
    // code, or -1 if it did not exit normally. Error output is merged into the text, so messages
    // can be checked too. Arguments are put in single quotes for the shell, so they may contain
    // blanks but no single quote.
    int run(const std::vector<std::string>& args, std::string* out = nullptr) {
        std::vector<std::string> full = {binary(), "--state-root=" + m_root.path().string()};
        full.insert(full.end(), args.begin(), args.end());
        std::string command;
        for (const auto& a : full) command += "'" + a + "' ";
        FILE* pipe = ::popen((command + "2>&1").c_str(), "r");
        std::string text;
        char chunk[512];
        while (std::size_t n = std::fread(chunk, 1, sizeof(chunk), pipe)) text.append(chunk, n);
        int status = ::pclose(pipe);
        if (out) *out = text;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    platform::ScopedTempStateRoot m_root;
    pid_t m_child = -1;
};

TEST_F(ServiceProcess, RequestsFromThisProcessReachTheServiceProcess) {
    std::string bin = binary();
    if (bin.empty() || ::access(bin.c_str(), X_OK) != 0)
        GTEST_SKIP() << "SKYGLASS_BIN_DIR/wlansim not built";
    std::string out;
    EXPECT_EQ(run({"list"}, &out), 1) << "no service yet";
    EXPECT_NE(out.find("no service"), std::string::npos);
    EXPECT_EQ(run({"fault", "--help"}, &out), 0) << "help needs no service";

    // The process id is stored in the member at once, so that TearDown() ends the child even when
    // a later ASSERT leaves the test early.
    m_child = ::fork();
    ASSERT_GE(m_child, 0);
    if (m_child == 0) {
        int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(devnull, 1);
        // The child must use the same state root as this process, or the two would look for the
        // socket in different places.
        std::string root = "--state-root=" + m_root.path().string();
        ::execl(bin.c_str(), bin.c_str(), root.c_str(), "--windows=2000", "serve", nullptr);
        ::_exit(127);
    }
    // Wait (in real time: another process) until the service answers.
    const std::string socket = w32n::serviceSocketPath();
    bool up = false;
    // Tries up to 200 times with 50 ms pauses, so about 10 seconds of waiting before giving up.
    // Each try uses a fresh transport, and the loop ends at the first connection.
    for (int i = 0; i < 200 && !up; ++i) {
        w32n::SocketTransport probe(socket, 2000);
        up = probe.connect(nullptr);
        if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(up) << "wlansim serve did not come up";

    // Forgets any earlier choice of transport, so that the next W32N call finds the service that
    // is now running.
    w32n::resetTransport();
    W32N_ADAPTER_INFO info{};
    ASSERT_EQ(W32N_GetAdapterRegistryInfoBySubkeyIndex(&info, 0), 0u);
    EXPECT_STREQ(info.FirstDisplayName, "Kovix 11Mbps Wireless LAN");
    EXPECT_EQ(w32n::currentTransportKind(), "socket");
    HANDLE h = W32N_OpenAdapterA("\\Device\\KVXW0");
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    BYTE state = 0;
    DWORD bytes = 0;
    EXPECT_EQ(queryState(h, &state, &bytes), 0u);
    EXPECT_EQ(bytes, 1u);

    EXPECT_EQ(run({"unplug", "0"}), 0);
    // The open handle survives the unplugging: it reports a missing device rather than an invalid
    // handle, and works again after the plug below. A new open is refused in the meantime.
    EXPECT_EQ(queryState(h, &state, &bytes), w32n::kDeviceNotConnected);
    EXPECT_EQ(W32N_OpenAdapterA("\\Device\\KVXW0"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(run({"plug", "0"}), 0);
    EXPECT_EQ(queryState(h, &state, &bytes), 0u);
    EXPECT_EQ(run({"log", "--last", "2"}, &out), 0);
    EXPECT_NE(out.find("station-state"), std::string::npos) << out;
    W32N_CloseAdapter(h);

    ::kill(m_child, SIGTERM);
    int status = 0;
    ::waitpid(m_child, &status, 0);
    // The child is already reaped, so TearDown() must not signal this number, which the system may
    // give to another process.
    m_child = -1;
    // A process killed by the signal's default action would not count as exited, so this shows
    // that the service catches SIGTERM and ends by itself with code 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(::access(socket.c_str(), F_OK), 0) << "the socket is removed at exit";
}

}  // namespace
}  // namespace skyglass::simdriver
