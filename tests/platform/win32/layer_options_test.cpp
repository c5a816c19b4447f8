/*
 * Checks how options on the command line, and environment variables behind them, set process-wide
 * state: the Windows version, the state root, and the driver, scenario and interface that child
 * programs inherit. CommandLine supplies an argument vector which the option functions shorten in
 * place, and left() shows what remains for the next consumer. Since the state and the environment
 * outlive a test, ScopedEnv and the fixture save them first and put them back afterwards. The
 * failure tests check the message and also that the state in use did not change.
 */
#include "platform/win32/layer_options.h"

#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "platform/win32/state_root.h"
#include "platform/win32/version.h"

namespace fs = std::filesystem;
using namespace skyglass::platform;

namespace {

// A command line as main() gets it: writable, ended by a null.
class CommandLine {
  public:
    // The pointers go straight into the strings of m_text, so m_text must be complete before the
    // loop and must not change afterwards.
    CommandLine(std::initializer_list<std::string> args) : m_text(args) {
        for (auto& a : m_text) m_argv.push_back(a.data());
        m_argv.push_back(nullptr);
        argc = static_cast<int>(m_text.size());
    }
    char** argv() { return m_argv.data(); }
    // Reads argc as the consumer left it, and checks that the ending null moved up with it: after
    // two of five arguments are taken out, m_argv[3] must be null.
    std::vector<std::string> left() const {
        std::vector<std::string> out;
        for (int i = 0; i < argc; ++i) out.emplace_back(m_argv[i]);
        EXPECT_EQ(m_argv[argc], nullptr);
        return out;
    }
    // Public because the option functions take it by reference and lower it as they remove
    // arguments.
    int argc;

  private:
    std::vector<std::string> m_text;
    std::vector<char*> m_argv;
};

// Hides a variable for the life of the object, so that a value from the tester's own shell cannot
// influence a test, then restores it.
class ScopedEnv {
  public:
    explicit ScopedEnv(const char* name) : m_name(name) {
        // The value is copied before unsetenv, since the pointer from getenv need not stay valid
        // once the variable is changed.
        if (const char* v = std::getenv(name)) m_value = v;
        ::unsetenv(name);
    }
    ~ScopedEnv() {
        // An empty optional means the variable did not exist, which differs from one set to the
        // empty string.
        if (m_value)
            ::setenv(m_name, m_value->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

  private:
    // Only the pointer is kept, so the name must outlive the object; the callers here pass
    // literals.
    const char* m_name;
    std::optional<std::string> m_value;
};

class LayerOptionsTest : public ::testing::Test {
  protected:
    // The body runs before the members are destroyed, so m_version can still be read here. The
    // environment is restored next, and m_root goes last because it is declared first.
    ~LayerOptionsTest() override { setWindowsVersion(m_version); }
    ScopedTempStateRoot m_root;
    ScopedEnv m_envRoot{"SKYGLASS_STATE_ROOT"};
    ScopedEnv m_envWindows{"SKYGLASS_WINDOWS"};
    // Taken when the fixture is built, before a test body can change the version.
    WindowsVersion m_version = windowsVersion();
};

TEST_F(LayerOptionsTest, TheLayersOptionsAreTakenOutAndApplied) {
    // The test does not create this folder; applying the option has to, together with the
    // "windows" folder inside it.
    fs::path chosen = m_root.path() / "chosen";
    CommandLine line{"flashwise", "keep1", "--state-root=" + chosen.string(), "--windows=98",
                     "keep2"};
    std::string error;
    ASSERT_TRUE(applyLayerOptions(line.argc, line.argv(), &error)) << error;
    EXPECT_EQ(line.left(), (std::vector<std::string>{"flashwise", "keep1", "keep2"}));
    EXPECT_EQ(windowsVersion(), WindowsVersion::Win98);
    EXPECT_EQ(StateRoot::instance().root(), chosen);
    EXPECT_TRUE(fs::is_directory(chosen / "windows"));
    // Programs started from here make the same choices.
    EXPECT_STREQ(std::getenv("SKYGLASS_STATE_ROOT"), chosen.c_str());
    // The variable holds the value as it was given, "98".
    EXPECT_STREQ(std::getenv("SKYGLASS_WINDOWS"), "98");
}

TEST_F(LayerOptionsTest, AValueMayFollowAsTheNextArgument) {
    fs::path chosen = m_root.path() / "next";
    // Both options take the following argument as their value, so both arguments must disappear.
    // "NT4" in capitals is accepted, just as "me" and "xp" are in small letters below.
    CommandLine line{"skyglass", "--windows", "NT4", "--state-root", chosen.string()};
    std::string error;
    ASSERT_TRUE(applyLayerOptions(line.argc, line.argv(), &error)) << error;
    EXPECT_EQ(line.left(), std::vector<std::string>{"skyglass"});
    EXPECT_EQ(windowsVersion(), WindowsVersion::NT4);
    EXPECT_EQ(StateRoot::instance().root(), chosen);
}

TEST_F(LayerOptionsTest, TheEnvironmentIsTheFallback) {
    fs::path chosen = m_root.path() / "from-env";
    ::setenv("SKYGLASS_STATE_ROOT", chosen.c_str(), 1);
    ::setenv("SKYGLASS_WINDOWS", "me", 1);
    CommandLine line{"skyglass"};
    std::string error;
    ASSERT_TRUE(applyLayerOptions(line.argc, line.argv(), &error)) << error;
    EXPECT_EQ(windowsVersion(), WindowsVersion::WinMe);
    EXPECT_EQ(StateRoot::instance().root(), chosen);

    // The command line wins over the environment.
    CommandLine over{"skyglass", "--windows=xp"};
    // SKYGLASS_WINDOWS is still set from the call above, so XP can only come from the option.
    ASSERT_TRUE(applyLayerOptions(over.argc, over.argv(), &error)) << error;
    EXPECT_EQ(windowsVersion(), WindowsVersion::XP);
}

TEST_F(LayerOptionsTest, BadValuesAreReportedClearly) {
    fs::path file = m_root.path() / "plain-file";
    // The temporary stream is closed at the end of this statement. The file then stands where a
    // folder would be needed, so "plain-file/sub" cannot be created.
    std::ofstream(file) << "x";
    struct Case {
        std::vector<std::string> args;
        const char* envWindows;
        // Every one of these pieces must occur in the error: where the value came from, and the
        // bad value or what is wrong with it.
        std::vector<std::string> mentions;
    } cases[] = {
        {{"p", "--windows=11"}, nullptr, {"--windows", "'11'", "nt4"}},
        {{"p", "--windows"}, nullptr, {"--windows", "needs a value"}},
        {{"p", "--state-root="}, nullptr, {"--state-root", "folder"}},
        {{"p", "--state-root=" + (file / "sub").string()}, nullptr, {"--state-root", "plain-file"}},
        {{"p"}, "windows7", {"SKYGLASS_WINDOWS", "'windows7'"}},
    };
    for (const auto& c : cases) {
        // Set or removed for each row, so that no row sees the value of the one before.
        if (c.envWindows)
            ::setenv("SKYGLASS_WINDOWS", c.envWindows, 1);
        else
            ::unsetenv("SKYGLASS_WINDOWS");
        // A copy, because c is const and argv needs writable characters.
        std::vector<std::string> args = c.args;
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int argc = static_cast<int>(args.size());
        std::string error;
        EXPECT_FALSE(applyLayerOptions(argc, argv.data(), &error)) << args.back();
        for (const auto& word : c.mentions)
            EXPECT_NE(error.find(word), std::string::npos) << "'" << error << "' lacks " << word;
    }
    // Checked after all rows, so a single bad value that got through would show here.
    EXPECT_EQ(windowsVersion(), m_version);  // nothing bad was applied
    EXPECT_EQ(StateRoot::instance().root(), m_root.path());
}

// A state root that is not ours or cannot be written is refused with a message naming it,
// before anything is written into it or anywhere else: the root in use stays.
TEST_F(LayerOptionsTest, AStateRootOfAnotherUserOrNotWritableIsRefused) {
    // Only the superuser can give folders away with chown, so the rows and their preparation
    // depend on this.
    const bool superuser = ::geteuid() == 0;
    const fs::path base = m_root.path() / "roots";
    fs::create_directories(base);
    struct Case {
        const char* name;
        fs::path root;          // given as the state root
        // Not always the root itself: it is the folder a wrong write would land in or alter, such
        // as the target of a link.
        fs::path untouched;     // a folder that must stay exactly as it was
        const char* why;
        bool fromEnvironment = false;
        bool asNobody = false;  // on this thread, without the superuser's rights
    };
    std::vector<Case> cases;
    // Someone else's folder: the superuser hands one over; anyone else meets "/".
    fs::path foreign = superuser ? base / "foreign" : fs::path("/");
    if (superuser) {
        fs::create_directories(foreign);
        ::chmod(foreign.c_str(), 0755);
        ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    }
    cases.push_back({"another user's root", foreign, foreign, "belongs to another user"});
    cases.push_back({"the same from the environment", foreign, foreign, "belongs to another user",
                     true});
    if (superuser) {
        // Here the root belongs to the caller and only its "run" folder is foreign, so checking
        // the owner of the root alone would not be enough.
        const fs::path withRun = base / "foreign-run";
        fs::create_directories(withRun / "run");
        ::chmod((withRun / "run").c_str(), 0755);
        ASSERT_EQ(::chown((withRun / "run").c_str(), 65534, 65534), 0);
        cases.push_back({"another user's run folder", withRun, withRun / "run",
                         "belongs to another user"});
    }
    const fs::path elsewhere = base / "elsewhere";
    fs::create_directories(elsewhere);
    ::chmod(elsewhere.c_str(), 0755);
    const fs::path linked = base / "linked";
    fs::create_directories(linked);
    // If the link were followed, files would end up in "elsewhere". That is why that folder is the
    // one watched.
    fs::create_directory_symlink(elsewhere, linked / "windows");
    cases.push_back({"a link for its windows folder", linked, elsewhere, "something else has that name"});
    const fs::path closed = base / "closed";
    fs::create_directories(closed);
    ::chmod(closed.c_str(), 0555);
    // The root does not exist yet and its parent has mode 0555, so creating it fails. The
    // superuser is not bound by mode bits, hence asNobody.
    cases.push_back({"a folder that cannot be written", closed / "root", closed, "cannot create folder",
                     false, true});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct stat before {};
        ASSERT_EQ(::stat(c.untouched.c_str(), &before), 0);
        std::vector<fs::path> childrenBefore;
        for (const auto& e : fs::directory_iterator(c.untouched)) childrenBefore.push_back(e.path());

        std::string error;
        bool applied;
        if (c.fromEnvironment) {
            ::setenv("SKYGLASS_STATE_ROOT", c.root.c_str(), 1);
            CommandLine line{"skyglass"};
            applied = applyLayerOptions(line.argc, line.argv(), &error);
            ::unsetenv("SKYGLASS_STATE_ROOT");
        } else {
            CommandLine line{"skyglass", "--state-root=" + c.root.string()};
            // setfsuid changes the identity for file access on this thread only. The effective
            // user stays the superuser, so the call below can switch back, and it does so before
            // the checks use the file system.
            if (c.asNobody && superuser) ::setfsuid(65534);
            applied = applyLayerOptions(line.argc, line.argv(), &error);
            if (c.asNobody && superuser) ::setfsuid(0);
        }
        EXPECT_FALSE(applied);
        // The message must name the source the user has to correct: the variable or the option.
        EXPECT_NE(error.find(c.fromEnvironment ? "SKYGLASS_STATE_ROOT" : "--state-root"),
                  std::string::npos)
            << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        EXPECT_EQ(StateRoot::instance().root(), m_root.path()) << "the root in use stays";

        struct stat after {};
        ASSERT_EQ(::stat(c.untouched.c_str(), &after), 0);
        // A refused folder must not be taken over by changing its mode or owner either.
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        std::vector<fs::path> childrenAfter;
        for (const auto& e : fs::directory_iterator(c.untouched)) childrenAfter.push_back(e.path());
        EXPECT_EQ(childrenAfter.size(), childrenBefore.size()) << "nothing written into it";
    }
    ::chmod(closed.c_str(), 0700);
}

TEST_F(LayerOptionsTest, OtherConsumersTakeTheirOwnOptionsTheSameWay) {
    bool console = false;
    std::string backend;
    // The flag after the name says whether the option takes a value. The handlers write to the
    // locals above through references, so the table must not outlive them.
    const CommandLineOption frameworkOptions[] = {
        {"console", false,
         [&](std::string_view, std::string*) {
             console = true;
             return true;
         }},
        {"backend", true,
         [&](std::string_view value, std::string* error) {
             // A handler reports only the reason. consumeOptions puts the option's name in front,
             // giving "--backend: unknown backend" at the end of this test.
             if (value != "headless" && value != "gtk") {
                 *error = "unknown backend";
                 return false;
             }
             backend = value;
             return true;
         }},
    };
    CommandLine line{"skyglass", "--windows=2000", "--backend=gtk", "--console", "x",
                     "--",       "--console"};
    std::string error;
    ASSERT_TRUE(applyLayerOptions(line.argc, line.argv(), &error)) << error;
    // The layer leaves what it does not know, "--" included, for the next consumer.
    EXPECT_EQ(line.left(), (std::vector<std::string>{"skyglass", "--backend=gtk", "--console", "x",
                                                     "--", "--console"}));
    ASSERT_TRUE(consumeOptions(line.argc, line.argv(), frameworkOptions, &error)) << error;
    EXPECT_TRUE(console);
    EXPECT_EQ(backend, "gtk");
    // Options are looked for only up to "--": the first "--console" is consumed, the second stays
    // as a plain argument.
    EXPECT_EQ(line.left(), (std::vector<std::string>{"skyglass", "x", "--", "--console"}));

    // With no arguments at all, not even a program name, the call succeeds and leaves the count at
    // 0.
    int none = 0;
    char* empty[] = {nullptr};
    EXPECT_TRUE(consumeOptions(none, empty, frameworkOptions, &error));
    EXPECT_EQ(none, 0);

    CommandLine bad{"p", "--console=yes"};
    EXPECT_FALSE(consumeOptions(bad.argc, bad.argv(), frameworkOptions, &error));
    EXPECT_NE(error.find("takes no value"), std::string::npos) << error;
    CommandLine badValue{"p", "--backend=x11"};
    EXPECT_FALSE(consumeOptions(badValue.argc, badValue.argv(), frameworkOptions, &error));
    EXPECT_EQ(error, "--backend: unknown backend");
}

}  // namespace

namespace {

TEST(LayerDriverOptions, ChooseTheDriverAndTheScenarioForThisProgramAndItsChildren) {
    ScopedTempStateRoot root;
    ScopedEnv driver("SKYGLASS_DRIVER"), scenario("SKYGLASS_SCENARIO");
    ScopedEnv envRoot("SKYGLASS_STATE_ROOT");
    fs::path file = root.path() / "lab.scn";
    std::ofstream(file) << "regdomain 0x30\n";
    // A relative file name means the current folder's file, whatever the program does later.
    fs::path before = fs::current_path();
    // The current folder belongs to the whole process. It is changed so that the bare name
    // "lab.scn" can be found.
    fs::current_path(root.path());
    CommandLine line{"skyglass", "--driver=embedded", "--scenario", "lab.scn", "--console"};
    std::string error;
    ASSERT_TRUE(applyLayerOptions(line.argc, line.argv(), &error)) << error;
    EXPECT_EQ(line.left(), (std::vector<std::string>{"skyglass", "--console"}));
    EXPECT_STREQ(std::getenv("SKYGLASS_DRIVER"), "embedded");
    // The variable must hold the absolute path, or a child started in another folder would look
    // for the file there.
    EXPECT_EQ(fs::path(std::getenv("SKYGLASS_SCENARIO")), fs::absolute(file));

    CommandLine shared{"skyglass", "--driver=shared"};
    ASSERT_TRUE(applyLayerOptions(shared.argc, shared.argv(), &error)) << error;
    // "shared" is expressed by the absence of the variable, so the "embedded" left by the first
    // call must be removed, not replaced.
    EXPECT_EQ(std::getenv("SKYGLASS_DRIVER"), nullptr);

    // The real adapters: the driver and, for it, one interface by name.
    ScopedEnv interface("SKYGLASS_INTERFACE");
    CommandLine real{"skyglass", "--driver=nl80211", "--interface", "wlan1"};
    ASSERT_TRUE(applyLayerOptions(real.argc, real.argv(), &error)) << error;
    EXPECT_STREQ(std::getenv("SKYGLASS_DRIVER"), "nl80211");
    EXPECT_STREQ(std::getenv("SKYGLASS_INTERFACE"), "wlan1");

    // A Linux interface name has at most 15 characters and no slash, which rules out the last two
    // values.
    for (std::string bad : {"--driver=private", "--scenario=missing.scn", "--interface=",
                            "--interface=../wlan0", "--interface=a-name-over-15-chars"}) {
        CommandLine wrong{"skyglass", bad};
        EXPECT_FALSE(applyLayerOptions(wrong.argc, wrong.argv(), &error)) << bad;
        // Cuts the argument at "=", so "--driver=private" requires "--driver" in the message.
        EXPECT_NE(error.find(bad.substr(0, bad.find('='))), std::string::npos) << error;
    }
    // Leaves the temporary folder before root goes out of scope.
    fs::current_path(before);
}

}  // namespace
