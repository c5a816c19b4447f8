// The desktop's shared driver: a program that finds no service starts one and uses it;
// two at once start one; with no service program the calls fail at once as with no
// driver; the test clock and SKYGLASS_DRIVER=embedded keep the driver in process.
// These runs start real wlansim processes (beside this test program) on the real clock.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "platform/win32/clock.h"
#include "platform/win32/registry.h"
#include "platform/win32/state_root.h"
#include "platform/win32/version.h"
#include "simdriver/embedded_driver.h"
#include "w32n/service_starter.h"
#include "w32n/socket_transport.h"
#include "w32n/transport.h"
#include "w32n/w32n.h"

namespace skyglass::w32n {
namespace {

class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { m_old ? ::setenv(m_name, m_old->c_str(), 1) : ::unsetenv(m_name); }

  private:
    const char* m_name;
    std::optional<std::string> m_old;
};

class SharedService : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::setWindowsVersion(platform::WindowsVersion::Win98);
        simdriver::resetEmbeddedDriver();
        setSharedServiceStart(true);  // as the programs have it
    }
    void TearDown() override {
        setSharedServiceStart(false);
        resetTransport();
        stopService();
        platform::setWindowsVersion(platform::WindowsVersion::Win2000);
    }
    // Ends the service this test's state root started (its pid file), waiting for it.
    void stopService() {
        std::ifstream in(platform::StateRoot::instance().runtimeDir() / "wlansim.pid");
        pid_t pid = 0;
        if (!(in >> pid) || pid <= 0) return;
        ::kill(pid, SIGTERM);
        for (int i = 0; i < 200 && ::kill(pid, 0) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    int servingLines() {
        std::ifstream in(platform::StateRoot::instance().runtimeDir() / "wlansim.log");
        int n = 0;
        for (std::string line; std::getline(in, line);)
            if (line.find("wlansim: serving") != std::string::npos) ++n;
        return n;
    }

    ScopedEnv m_driver{"SKYGLASS_DRIVER", nullptr};
    ScopedEnv m_scenario{"SKYGLASS_SCENARIO", nullptr};
    platform::ScopedTempStateRoot m_root;
};

TEST_F(SharedService, TheFirstCallStartsTheServiceOnThisRootAndVersionAndUsesIt) {
    W32N_ADAPTER_INFO info{};
    ASSERT_EQ(W32N_GetAdapterRegistryInfoBySubkeyIndex(&info, 0), 0u);
    EXPECT_EQ(currentTransportKind(), "socket");
    EXPECT_STREQ(info.FirstDisplayName, "Kovix 11Mbps Wireless LAN");
    // The service wrote the driver key where Windows 98 keeps it: it runs on our version.
    HKEY key = nullptr;
    EXPECT_EQ(
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Services\\Class\\Net\\KVXW0",
                      0, KEY_READ, &key),
        ERROR_SUCCESS);
    if (key) RegCloseKey(key);
    HANDLE h = W32N_OpenAdapterA("\\Device\\KVXW0");
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    W32N_CloseAdapter(h);
    EXPECT_EQ(servingLines(), 1);

    // Another program of the desktop finds the same service instead of starting one.
    resetTransport();
    ASSERT_EQ(W32N_GetAdapterRegistryInfoBySubkeyIndex(&info, 0), 0u);
    EXPECT_EQ(currentTransportKind(), "socket");
    EXPECT_EQ(servingLines(), 1);
}

// The service killed under a program: on the shared service (the default) the program's
// next open starts the desktop's service again, as at its start; with
// SKYGLASS_DRIVER=service it uses a running service only and starts none.
TEST_F(SharedService, AServiceKilledInUseIsStartedAgainOnlyForTheSharedDriver) {
    for (const bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "shared" : "service");
        ASSERT_TRUE(startSharedService(nullptr));
        const int before = servingLines();
        ScopedEnv mode("SKYGLASS_DRIVER", shared ? nullptr : "service");
        resetTransport();
        HANDLE h = W32N_OpenAdapterA("\\Device\\KVXW0");
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        EXPECT_EQ(currentTransportKind(), "socket");
        W32N_CloseAdapter(h);

        std::ifstream in(platform::StateRoot::instance().runtimeDir() / "wlansim.pid");
        pid_t pid = 0;
        ASSERT_TRUE(in >> pid);
        ::kill(pid, SIGKILL);
        for (int i = 0; i < 200 && ::kill(pid, 0) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));

        // The first call finds the connection lost and fails; the next one connects again.
        EXPECT_EQ(W32N_OpenAdapterA("\\Device\\KVXW0"), INVALID_HANDLE_VALUE);
        h = W32N_OpenAdapterA("\\Device\\KVXW0");
        if (shared) {
            EXPECT_NE(h, INVALID_HANDLE_VALUE) << "a service answers again";
            EXPECT_EQ(servingLines(), before + 1) << "one service started again";
        } else {
            EXPECT_EQ(h, INVALID_HANDLE_VALUE);
            EXPECT_EQ(servingLines(), before) << "nothing started";
        }
        if (h != INVALID_HANDLE_VALUE) W32N_CloseAdapter(h);
        resetTransport();
        stopService();
    }
}

TEST_F(SharedService, ProgramsStartingAtOnceStartOneService) {
    bool ok[4] = {};
    std::thread starters[4];
    for (int i = 0; i < 4; ++i)
        starters[i] = std::thread([&ok, i] { ok[i] = startSharedService(nullptr); });
    for (auto& t : starters) t.join();
    for (bool b : ok) EXPECT_TRUE(b);
    EXPECT_EQ(servingLines(), 1);
}

TEST_F(SharedService, WithNoServiceProgramTheCallsFailAtOnceAsWithNoDriver) {
    ScopedEnv program("SKYGLASS_WLANSIM", "/nonexistent/wlansim");
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(W32N_OpenAdapterA("\\Device\\KVXW0"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(currentTransportKind(), "none");
    W32N_ADAPTER_INFO info{};
    EXPECT_NE(W32N_GetAdapterRegistryInfoBySubkeyIndex(&info, 0), 0u);
    // Not waiting for a service that cannot come (a generous bound for a loaded machine).
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

struct InProcessCase {
    const char* name;
    const char* driverVariable;
    bool testClock;
};

class SharedServiceInProcess : public SharedService,
                               public ::testing::WithParamInterface<InProcessCase> {};

TEST_P(SharedServiceInProcess, KeepsTheDriverInProcessAndStartsNothing) {
    ScopedEnv driver("SKYGLASS_DRIVER", GetParam().driverVariable);
    std::optional<platform::ScopedTestClock> clock;
    if (GetParam().testClock) clock.emplace();
    W32N_ADAPTER_INFO info{};
    ASSERT_EQ(W32N_GetAdapterRegistryInfoBySubkeyIndex(&info, 0), 0u);
    EXPECT_EQ(currentTransportKind(), "embedded");
    EXPECT_EQ(servingLines(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SharedServiceInProcess,
                         ::testing::Values(InProcessCase{"Variable", "embedded", false},
                                           InProcessCase{"TestClock", nullptr, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace skyglass::w32n
