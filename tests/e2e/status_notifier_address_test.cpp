// Which session bus the tray's StatusNotifierItem uses, and the host's click position
// standing for the cursor's.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/backends/gtk/gtk_support.h"
#include "platform/backends/gtk/status_notifier_watch.h"

namespace {

using skyglass::platform::gtkbackend::hostPointer;
using skyglass::platform::gtkbackend::setHostPointer;
using skyglass::platform::gtkbackend::StatusNotifierWatch;
namespace fs = std::filesystem;

// Sets environment variables for one test and puts the old values back.
class BusEnvironment : public ::testing::Test {
  protected:
    // Each test starts with both variables unset, so the machine's own session bus can't leak into
    // what sessionBusAddress() returns.
    void SetUp() override {
        for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"}) {
            const char* value = std::getenv(name);
            // An unset variable is saved as nullopt, distinct from one set to an empty string, so
            // TearDown can restore either state exactly.
            m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
        // The process id keeps test programs running at the same time apart. Tests within one
        // process reuse the same name, which works because TearDown removes the folder after each.
        m_dir = fs::temp_directory_path() / ("sni-bus-" + std::to_string(getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        for (auto& [name, value] : m_saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        fs::remove_all(m_dir);
    }
    // A listening unix socket at `path`, as a bus daemon leaves it.
    void makeSocket(const fs::path& path) {
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // The path has to fit in sun_path together with its terminator, because snprintf cuts a
        // longer one and bind would then create the socket under another name.
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        // Closing the descriptor doesn't remove the entry bind made in the file system, so the
        // path still shows as a socket until the test folder is deleted.
        close(fd);
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
    fs::path m_dir;
};

// An "autolaunch:" address, with or without options after the colon, must give an empty result,
// while the unix: addresses come back unchanged.
TEST_F(BusEnvironment, TheAddressGivenIsUsedButNeverOneThatStartsABus) {
    struct Case {
        const char* given;
        const char* used;
    } cases[] = {
        {"unix:path=/run/user/1000/bus", "unix:path=/run/user/1000/bus"},
        {"unix:abstract=/tmp/dbus-x,guid=1", "unix:abstract=/tmp/dbus-x,guid=1"},
        {"autolaunch:", ""},
        {"autolaunch:scope=*user", ""},
    };
    for (const auto& c : cases) {
        setenv("DBUS_SESSION_BUS_ADDRESS", c.given, 1);
        EXPECT_EQ(StatusNotifierWatch::sessionBusAddress(), c.used) << c.given;
    }
}

TEST_F(BusEnvironment, WithoutAnAddressTheUsersBusSocketIsTakenOnlyIfItIsOne) {
    setenv("XDG_RUNTIME_DIR", m_dir.c_str(), 1);
    EXPECT_EQ(StatusNotifierWatch::sessionBusAddress(), "") << "no socket there";
    std::ofstream(m_dir / "bus") << "not a socket";
    EXPECT_EQ(StatusNotifierWatch::sessionBusAddress(), "") << "a plain file named bus";
    // bind fails when its path already exists, so the plain file has to go before makeSocket can
    // use the same name.
    fs::remove(m_dir / "bus");
    makeSocket(m_dir / "bus");
    EXPECT_EQ(StatusNotifierWatch::sessionBusAddress(), "unix:path=" + (m_dir / "bus").string());
    // The socket is still in the folder here, so the empty result shows that it is found only by
    // way of XDG_RUNTIME_DIR.
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(StatusNotifierWatch::sessionBusAddress(), "");
}

TEST(HostPointer, TheHostsPositionHoldsUntilThePointerMoves) {
    POINT at{};
    // The second point is where the pointer stood when the host reported 1005,28. The stored
    // position is given back as long as later calls pass that same point.
    setHostPointer(POINT{1005, 28}, POINT{0, 0});
    ASSERT_TRUE(hostPointer(POINT{0, 0}, &at));
    EXPECT_EQ(at.x, 1005);
    EXPECT_EQ(at.y, 28);
    ASSERT_TRUE(hostPointer(POINT{0, 0}, &at)) << "read again while the pointer stays";
    EXPECT_FALSE(hostPointer(POINT{3, 0}, &at)) << "the pointer moved";
    // The pointer is back at 0,0, yet the answer stays false: the mismatch at 3,0 dropped the
    // stored position, it didn't just fail one comparison.
    EXPECT_FALSE(hostPointer(POINT{0, 0}, &at)) << "forgotten once it moved";
}

}  // namespace
