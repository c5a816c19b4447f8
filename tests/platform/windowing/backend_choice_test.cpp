// The run-time choice of the backend and the options that steer it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/backends/headless/headless_backend.h"
#include "platform/windowing/backend.h"
#include "platform/windowing/backend_module.h"

using namespace skyglass::platform;

namespace {

// Restores an environment variable at the end of a test.
class EnvVar {
  public:
    // Saves the value but leaves the variable as it is, so a test that needs it absent must call
    // set(nullptr) itself.
    explicit EnvVar(const char* name) : m_name(name) {
        if (const char* v = std::getenv(name)) m_old = v;
    }
    ~EnvVar() {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }
    // Null removes the variable, which is not the same as setting it to an empty string.
    void set(const char* value) { value ? setenv(m_name, value, 1) : unsetenv(m_name); }

  private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// The arguments are taken by value to have writable characters for argv. They die on return, so
// the options handed back must not point into them.
BackendOptions parse(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return parseBackendOptions(static_cast<int>(args.size()), argv.data());
}

TEST(BackendOptions, LayerOptionsAreTakenOutAndTheRestStays) {
    auto o = parse(
        {"prog", "--backend=gtk", "file.rom", "--console", "--script", "s.txt", "--", "--console"});
    EXPECT_EQ(o.name, "gtk");
    EXPECT_TRUE(o.console);
    EXPECT_TRUE(o.consoleChosen);
    EXPECT_EQ(o.scriptFile, "s.txt");
    // "--" ends the search and stays in the list itself, so the "--console" behind it is passed on
    // to the program.
    EXPECT_EQ(o.args, (std::vector<std::string>{"prog", "file.rom", "--", "--console"}));
    auto quiet = parse({"prog", "--no-console", "--script=x"});
    EXPECT_FALSE(quiet.console);
    // consoleChosen is true for --no-console as well: it says that a choice was made, not which
    // one.
    EXPECT_TRUE(quiet.consoleChosen);
    EXPECT_EQ(quiet.scriptFile, "x");
}

// A stand-in desktop backend, to see the automatic choice pick it.
class FakeBackend : public Backend {
  public:
    // The tests recognise the chosen backend by this name, so it equals the name it is registered
    // under.
    std::string_view name() const override { return "gtk"; }
    void waitForMessages(std::unique_lock<std::mutex>&, const std::function<bool()>&,
                         Clock::Ms) override {}
    void wake(DWORD) override {}
    std::unique_ptr<WindowPeer> createPeer(HWND) override { return nullptr; }
    SIZE dialogBaseUnits(const std::string&, int) override { return SIZE{7, 15}; }
    void trayChanged(TrayChange, const TrayIconView&) override {}
    int messageBox(const MessageBoxRequest&) override { return 1; }
    std::optional<std::string> fileDialog(const FileDialogRequest&) override {
        return std::nullopt;
    }
    UINT trackPopupMenu(const PopupMenuRequest&) override { return 0; }
    void beep(UINT) override {}
    POINT cursorPos() override { return POINT{1, 2}; }
};

TEST(BackendChoice, AutomaticPicksTheDesktopOnlyWithADisplay) {
    EnvVar display("DISPLAY"), wayland("WAYLAND_DISPLAY"), chosen("SKYGLASS_BACKEND");
    // A named backend would bypass the automatic choice, and a Wayland display would count as a
    // desktop. Both are cleared so that DISPLAY alone decides.
    chosen.set(nullptr);
    wayland.set(nullptr);
    registerHeadlessBackend();
    bool usable = true;
    registerBackend(
        "gtk", [](const BackendOptions&) { return std::make_unique<FakeBackend>(); },
        [&] { return usable; });
    struct Case {
        const char* display;
        bool usable;
        // The desktop needs both a display and a usable backend; the first and third rows each
        // lack one of them.
        const char* expected;
    } cases[] = {{nullptr, true, "headless"}, {":1", true, "gtk"}, {":1", false, "headless"}};
    for (const auto& c : cases) {
        display.set(c.display);
        usable = c.usable;
        std::string error;
        ASSERT_TRUE(chooseBackend(BackendOptions{}, &error)) << error;
        EXPECT_EQ(backend().name(), c.expected) << (c.display ? c.display : "no display");
    }
    // Named explicitly, by option or environment; a named backend that cannot run fails.
    display.set(nullptr);
    BackendOptions unusable;
    unusable.name = "gtk";
    // usable is still false from the last row, so naming the backend must fail here instead of
    // falling back to headless.
    EXPECT_FALSE(chooseBackend(unusable));
    usable = true;
    BackendOptions named;
    named.name = "gtk";
    // There is no display now: a backend that is named needs only to be usable.
    ASSERT_TRUE(chooseBackend(named));
    EXPECT_EQ(backend().name(), "gtk");
    chosen.set("headless");
    display.set(":1");
    // With a display and a usable desktop backend, headless can only come from the variable.
    ASSERT_TRUE(chooseBackend(BackendOptions{}));
    EXPECT_EQ(backend().name(), "headless");
    // A backend the program does not offer is an error, not a silent fallback.
    BackendOptions missing;
    missing.name = "cocoa";
    std::string error;
    EXPECT_FALSE(chooseBackend(missing, &error));
    EXPECT_NE(error.find("cocoa"), std::string::npos);
    // Replaces the predicate that refers to this test's local variable, which must not be called
    // after the test returns.
    registerBackend("gtk", nullptr, [] { return false; });
    resetBackend();
}

// A backend whose module is missing: named, it fails with the loader's message; chosen
// automatically on a desktop, the program runs headless.
TEST(BackendModules, AMissingModuleSaysSoAndTheAutomaticChoiceRunsHeadless) {
    EnvVar display("DISPLAY"), wayland("WAYLAND_DISPLAY"), chosen("SKYGLASS_BACKEND");
    EnvVar folder("SKYGLASS_BACKEND_DIR");
    chosen.set(nullptr);
    wayland.set(nullptr);
    folder.set("/nonexistent-skyglass-modules");
    registerHeadlessBackend();
    registerBackendModule("gtk", "libskyglass-backend-missing.so");
    // The folder from the variable comes first in the search.
    EXPECT_EQ(backendModuleFolders().front(), "/nonexistent-skyglass-modules");

    // The capture spans both choices, so the check for a single message below covers the two
    // attempts together.
    testing::internal::CaptureStderr();
    BackendOptions named;
    named.name = "gtk";
    std::string error;
    EXPECT_FALSE(chooseBackend(named, &error));
    // A display makes the automatic choice consider "gtk", whose module is missing.
    display.set(":1");
    ASSERT_TRUE(chooseBackend(BackendOptions{}, &error)) << error;
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(backend().name(), "headless");
    EXPECT_FALSE(backendModuleLoaded("gtk"));
    // Both calls were given the same string, so the successful second one must not have emptied
    // it.
    EXPECT_NE(error.find("gtk"), std::string::npos);
    // Once, naming the file and where it was looked for.
    EXPECT_NE(said.find("libskyglass-backend-missing.so"), std::string::npos) << said;
    EXPECT_NE(said.find("/nonexistent-skyglass-modules"), std::string::npos) << said;
    // The first and the last occurrence are at the same position, so the message was not repeated.
    EXPECT_EQ(said.find("cannot load"), said.rfind("cannot load")) << said;
    registerBackend("gtk", nullptr, [] { return false; });
    resetBackend();
}

}  // namespace
