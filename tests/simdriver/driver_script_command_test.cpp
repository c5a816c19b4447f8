// "driver COMMAND ..." from a script or the console: a wlansim command on the driver the
// program uses, in process or the service, with its text and its refusals.

#include "simdriver/driver_script_command.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "platform/win32/script_extensions.h"
#include "platform/win32/state_root.h"
#include "simdriver/driver_service.h"
#include "simdriver/embedded_driver.h"
#include "w32n/transport.h"

namespace skyglass::simdriver {
namespace {

// Sets an environment variable for one scope and puts back the earlier value, or its absence, at
// the end. Scopes can nest if they end in reverse order, as a local one does inside the fixture's.
// Only the name's pointer is kept, so the name must outlive the object; a literal does.
class ScopedEnv {
  public:
    // The old value is copied before the change because setenv may invalidate what getenv
    // returned. A null value removes the variable.
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { m_old ? ::setenv(m_name, m_old->c_str(), 1) : ::unsetenv(m_name); }

  private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// The variable is set while the members are built, before SetUp runs, so the embedded driver is
// already chosen. Resetting the transport afterwards keeps one test's choice of driver from
// reaching the next.
class DriverCommand : public ::testing::Test {
  protected:
    void SetUp() override { resetEmbeddedDriver(); }
    void TearDown() override { w32n::resetTransport(); }
    bool plugged(SimDriver& driver) { return driver.status(0)->plugged; }

    ScopedEnv m_driver{"SKYGLASS_DRIVER", "embedded"};
    platform::ScopedTempStateRoot m_root;
    std::string m_output, m_error;
};

// The adapter is named by index in one command and by device name in another; both must reach
// adapter 0.
TEST_F(DriverCommand, RunsOnTheInProcessDriverAndPrintsItsText) {
    ASSERT_TRUE(runDriverCommand({"unplug", "0"}, &m_output, &m_error)) << m_error;
    EXPECT_FALSE(plugged(embeddedDriver()));
    ASSERT_TRUE(runDriverCommand({"state", "KVXW0"}, &m_output, &m_error)) << m_error;
    EXPECT_NE(m_output.find("Kovix 11Mbps Wireless LAN"), std::string::npos) << m_output;
    EXPECT_NE(m_output.find("unplugged"), std::string::npos) << m_output;
    ASSERT_TRUE(runDriverCommand({"plug", "0"}, &m_output, &m_error)) << m_error;
    EXPECT_TRUE(plugged(embeddedDriver()));
}

// Each error is compared by its beginning only, since the command's own text follows. It is
// cleared for each case so that an earlier message cannot satisfy a later check.
TEST_F(DriverCommand, RefusalsAreErrorsWithTheCommandsOwnWords) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"frobnicate"}, "driver: unknown command 'frobnicate'"},
        {{"plug", "7"}, "driver plug (exit code 1)"},
        {{"signal", "0", "many"}, "driver signal (exit code 2)"},
        {{"scenario", "/nonexistent/file.scn"}, "driver scenario: cannot open"},
    };
    for (const auto& c : cases) {
        m_error.clear();
        EXPECT_FALSE(runDriverCommand(c.args, &m_output, &m_error)) << c.args[0];
        EXPECT_EQ(m_error.rfind(c.error, 0), 0u) << m_error;
    }
    EXPECT_TRUE(plugged(embeddedDriver()));
}

// The temporary stream closes at the end of its statement, so the file is complete before the
// command reads it. The scenario replaces the whole adapter list, which leaves exactly 0 and 4.
TEST_F(DriverCommand, AScenarioFileIsReadByThisProgram) {
    std::string file = (platform::StateRoot::instance().root() / "two.scn").string();
    std::ofstream(file) << "adapter index=0 name=\"Kovix 11Mbps Wireless LAN\"\n"
                           "adapter index=4 name=\"Kovix PCI AirQuill\" radio=21\n";
    ASSERT_TRUE(runDriverCommand({"scenario", file}, &m_output, &m_error)) << m_error;
    EXPECT_EQ(embeddedDriver().adapterIndices(), (std::vector<std::uint32_t>{0, 4}));
}

// Two drivers exist here, and only the service's may change. The transport is reset once the
// service runs, so that the next command chooses its driver afresh, and again before the service
// stops, so that the client lets go first.
TEST_F(DriverCommand, GoesToTheServiceWhenTheProgramUsesOne) {
    ScopedEnv service("SKYGLASS_DRIVER", "service");
    SimDriver driver;
    DriverService server(driver);
    std::string error;
    ASSERT_TRUE(driver.start(&error)) << error;
    ASSERT_TRUE(server.start(&error)) << error;
    w32n::resetTransport();
    ASSERT_TRUE(runDriverCommand({"unplug", "0"}, &m_output, &m_error)) << m_error;
    EXPECT_FALSE(plugged(driver));
    EXPECT_TRUE(plugged(embeddedDriver()));
    w32n::resetTransport();
    server.stop();
}

// Without the reset, a transport chosen earlier could still answer. The failure must be a plain
// message for the user, not an exit code.
TEST_F(DriverCommand, WithNoDriverSaysSo) {
    ScopedEnv service("SKYGLASS_DRIVER", "service");  // and none runs
    w32n::resetTransport();
    EXPECT_FALSE(runDriverCommand({"list"}, &m_output, &m_error));
    EXPECT_EQ(m_error, "driver: this program has no driver");
}

// Goes through the script command table instead of calling the function. The word driver selects
// the entry and is not part of the arguments.
TEST_F(DriverCommand, IsAScriptCommandOnceTheDriverIsInstalled) {
    auto extension = platform::scriptExtension("driver");
    ASSERT_TRUE(extension.has_value());
    ASSERT_TRUE(extension->run({"unplug", "KVXW0"}, &m_output, &m_error)) << m_error;
    EXPECT_FALSE(plugged(embeddedDriver()));
}

}  // namespace
}  // namespace skyglass::simdriver
