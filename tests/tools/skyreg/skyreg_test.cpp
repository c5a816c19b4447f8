// The skyreg tool, run as its own process against the test's state root.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/win32/reg_file.h"
#include "platform/win32/registry.h"
#include "platform/win32/registry_store.h"
#include "platform/win32/state_root.h"

// Handed to the child process, so a variable that a test sets with setenv reaches the tool.
extern char** environ;

namespace fs = std::filesystem;
using skyglass::platform::RegistryStore;
using skyglass::platform::ScopedTempStateRoot;
namespace registry = skyglass::platform::registry;

namespace {

// An empty variable counts as unset and falls through to the folder of the running test program.
fs::path binDir() {
    if (const char* dir = std::getenv("SKYGLASS_BIN_DIR"); dir && *dir) return dir;
    return fs::read_symlink("/proc/self/exe").parent_path();  // tests sit beside the programs
}

// Keeps its defaults, status -1 and empty texts, when the process could not be started.
struct ToolRun {
    int status = -1;  // exit status, or -1 when it did not exit normally
    std::string out;
    std::string err;
};

// Binary mode keeps line ends as they are, which the export test needs to check for CR LF. A file
// that cannot be opened reads as an empty string.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Gives each test its own state root, used both by the spawned tool and by direct registry calls
// in the test process, so either side can check what the other wrote. TearDown runs before the
// members are destroyed, so the store is closed while the temporary root still stands.
class SkyregTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_tool = binDir() / "skyreg";
        // A fatal failure in SetUp makes the test body be skipped, so a missing program is
        // reported once and not as a string of failed runs.
        ASSERT_TRUE(fs::exists(m_tool)) << m_tool << " is not built";
    }
    void TearDown() override { RegistryStore::instance().close(); }

    // Runs skyreg with the state root first; output goes through files (no pipe limits).
    ToolRun skyreg(std::vector<std::string> args, const fs::path& input = {},
                   bool withRoot = true) {
        // Both inserts go to the front, so the later one ends up first: the program path, then the
        // state root option, then the command and its arguments.
        if (withRoot) args.insert(args.begin(), "--state-root=" + m_root.path().string());
        args.insert(args.begin(), m_tool.string());
        // The pointers refer to the strings in args, so args must not change from here until the
        // spawn. The list has to end with a null pointer.
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const fs::path outFile = m_scratch / "out.txt", errFile = m_scratch / "err.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Both files are truncated on each run, so nothing of an earlier run shows up in a later
        // one.
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        // Without an input file the tool reads /dev/null and meets the end of input at once, where
        // an inherited terminal could leave it waiting.
        posix_spawn_file_actions_addopen(&actions, 0, input.empty() ? "/dev/null" : input.c_str(),
                                         O_RDONLY, 0);
        pid_t pid = 0;
        ToolRun run;
        // posix_spawn returns the error number itself. The file actions can be destroyed right
        // after it, whether or not it succeeded.
        const int rc = posix_spawn(&pid, m_tool.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) return run;
        int status = 0;
        // The output files are read after the child has ended, when its output is complete.
        waitpid(pid, &status, 0);
        // A process ended by a signal gives -1, which keeps a crash apart from the tool's own
        // failure statuses 1 and 2.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = readFile(outFile);
        run.err = readFile(errFile);
        return run;
    }

    // A folder for the test's own files, outside the state root.
    struct ScratchDir {
        // mkdtemp replaces the X characters in place, so it needs a writable string. If it fails,
        // path stays empty and the destructor removes nothing.
        ScratchDir() {
            std::string pattern = (fs::temp_directory_path() / "skyreg-test-XXXXXX").string();
            if (::mkdtemp(pattern.data())) path = pattern;
        }
        ~ScratchDir() {
            // The overload with an error code reports a failed removal without throwing, which a
            // destructor must not do.
            std::error_code ignored;
            if (!path.empty()) fs::remove_all(path, ignored);
        }
        fs::path path;
    };

    ScopedTempStateRoot m_root;
    ScratchDir m_scratchDir;
    // Members are initialised in the order they are declared, so m_scratchDir has to stay above
    // this copy of its path.
    fs::path m_scratch = m_scratchDir.path;
    fs::path m_tool;
};

// Help is asked for without a state root, and in both spellings: the option after the command, and
// the help command before its name.
TEST_F(SkyregTest, HelpForTheToolAndEachCommand) {
    ToolRun run = skyreg({"--help"}, {}, false);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("Usage: skyreg"), std::string::npos);
    for (const char* command : {"query", "set", "delete", "export", "import"}) {
        SCOPED_TRACE(command);
        run = skyreg({command, "--help"}, {}, false);
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(run.out.find(std::string("Usage: skyreg ") + command), std::string::npos);
        run = skyreg({"help", command}, {}, false);
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(run.out.find(std::string("Usage: skyreg ") + command), std::string::npos);
    }
}

TEST_F(SkyregTest, BadCommandLinesFailWithAMessage) {
    // The cases cover wrong argument counts, unknown names, an empty key name between two
    // backslashes, and values that do not parse. 4294967296 is one more than a 32-bit DWORD can
    // hold, and "abc" has an odd number of hex digits, so its last byte is incomplete.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"--bogus", "query", "HKLM"},
        {"query"},
        {"query", "HKLM\\A", "v", "extra"},
        {"query", "NOWHERE\\A"},
        {"query", "HKLM\\A\\\\B"},
        {"set", "HKLM\\A", "v", "REG_SZ"},
        {"set", "HKLM\\A", "v", "REG_QWORD", "1"},
        {"set", "HKLM\\A", "v", "REG_DWORD", "4294967296"},
        {"set", "HKLM\\A", "v", "REG_DWORD", "-1"},
        {"set", "HKLM\\A", "v", "REG_DWORD", "12abc"},
        {"set", "HKLM\\A", "v", "REG_BINARY", "0g"},
        {"set", "HKLM\\A", "v", "REG_BINARY", "abc"},
        {"delete"},
        {"export", "HKLM"},
        {"import"},
        {"help", "frobnicate"},
    };
    for (const auto& args : cases) {
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        SCOPED_TRACE(shown);
        const ToolRun run = skyreg(args);
        // Status 2 marks a bad command line; the other tests expect 1 when a well-formed command
        // fails.
        EXPECT_EQ(run.status, 2);
        // rfind from position 0 matches at the very start or not at all, so this is a prefix
        // check.
        EXPECT_EQ(run.err.rfind("skyreg: ", 0), 0u) << run.err;
    }
    // Nothing was written by any of them.
    HKEY key = nullptr;
    // The rejected set commands name HKLM\A, so its absence shows that the key was not created
    // before the value was found to be bad.
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "A", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(SkyregTest, SetQueryAndDeleteShareTheStoreWithThePrograms) {
    // Hex input with a leading zero: 0x0b is read back below as 11 and printed by query as 0xb.
    ASSERT_EQ(skyreg({"set", "HKLM\\Software\\Kovix", "Channel", "REG_DWORD", "0x0b"}).status, 0);
    ASSERT_EQ(skyreg({"set", "HKLM\\Software\\Kovix", "ESSID", "REG_SZ", "Kovix Lab"}).status, 0);
    ASSERT_EQ(skyreg({"set", "HKLM\\Software\\Kovix", "", "REG_SZ", "def"}).status, 0);
    // Bytes separated by commas and in mixed case are accepted; query prints them joined and in
    // upper case, as 01ABFF.
    ASSERT_EQ(skyreg({"set", "HKLM\\Software\\Kovix", "Key", "REG_BINARY", "01,ab,FF"}).status, 0);
    ASSERT_EQ(skyreg({"set", "HKLM\\Software\\Kovix\\Sub", "n", "REG_DWORD", "7"}).status, 0);

    // What the tool wrote, the layer reads at once.
    DWORD channel = 0;
    // The value was stored as "Channel", so this also shows that names are matched without regard
    // to case.
    EXPECT_EQ(registry::readDword("HKLM\\Software\\Kovix", "channel", &channel), ERROR_SUCCESS);
    EXPECT_EQ(channel, 11u);
    std::string text;
    EXPECT_EQ(registry::readString("HKLM\\Software\\Kovix", "", &text), ERROR_SUCCESS);
    EXPECT_EQ(text, "def");
    // And the other way round.
    ASSERT_EQ(registry::writeString("HKLM\\Software\\Kovix", "Mode", "Infrastructure"),
              ERROR_SUCCESS);

    // The path is typed in another case, yet the output keeps the spelling used at creation, with
    // the root's name in full. Values come in the order they were written, with Mode last, and the
    // subkey is listed by path without its value n.
    ToolRun run = skyreg({"query", "hklm\\SOFTWARE\\kovix"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "HKEY_LOCAL_MACHINE\\Software\\Kovix\n"
              "    Channel    REG_DWORD    0xb\n"
              "    ESSID    REG_SZ    Kovix Lab\n"
              "    (Default)    REG_SZ    def\n"
              "    Key    REG_BINARY    01ABFF\n"
              "    Mode    REG_SZ    Infrastructure\n"
              "\n"
              "HKEY_LOCAL_MACHINE\\Software\\Kovix\\Sub\n");
    run = skyreg({"query", "HKLM\\Software\\Kovix", "essid"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "HKEY_LOCAL_MACHINE\\Software\\Kovix\n    ESSID    REG_SZ    Kovix Lab\n");

    run = skyreg({"query", "HKLM\\Software\\Kovix", "Missing"});
    // Status 1 for a missing value, and below for a missing key, since the command line itself was
    // correct.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("\"Missing\" does not exist"), std::string::npos) << run.err;
    EXPECT_EQ(skyreg({"query", "HKLM\\Software\\Nowhere"}).status, 1);

    EXPECT_EQ(skyreg({"delete", "HKLM\\Software\\Kovix", "ESSID"}).status, 0);
    EXPECT_EQ(registry::readString("HKLM\\Software\\Kovix", "ESSID", &text), ERROR_FILE_NOT_FOUND);
    // Deleting the same value a second time fails, which confirms that the first delete removed
    // it.
    EXPECT_EQ(skyreg({"delete", "HKLM\\Software\\Kovix", "ESSID"}).status, 1);
    // A key goes with everything below it; a root stays.
    EXPECT_EQ(skyreg({"delete", "HKLM\\Software\\Kovix"}).status, 0);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Kovix", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    run = skyreg({"delete", "HKEY_LOCAL_MACHINE"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("root"), std::string::npos) << run.err;
}

TEST_F(SkyregTest, ExportImportRoundTripThroughFiles) {
    ASSERT_EQ(
        skyreg({"set", "HKCU\\Software\\Kovix\\Skyglass\\Settings", "AlwaysOnTop", "REG_SZ", "1"})
            .status,
        0);
    // 200 hex digits make a value of 100 bytes, each 0xCC, to try a long binary value.
    ASSERT_EQ(skyreg({"set", "HKCU\\Software\\Kovix\\Skyglass", "Bytes", "REG_BINARY",
                      std::string(200, 'c')})
                  .status,
              0);
    // Quotes and backslashes in both the name and the data have to be escaped in the exported text
    // and restored on import.
    ASSERT_EQ(
        skyreg({"set", "HKCU\\Software\\Kovix\\Skyglass", "Odd \"name\"\\", "REG_SZ", "a\\b \"c\""})
            .status,
        0);
    const fs::path file = m_scratch / "kovix.reg";
    ASSERT_EQ(skyreg({"export", "HKCU\\Software\\Kovix", file.string()}).status, 0);
    const std::string first = readFile(file);
    EXPECT_EQ(first.rfind("Windows Registry Editor Version 5.00\r\n", 0), 0u);
    const ToolRun toStdout = skyreg({"export", "HKCU\\Software\\Kovix", "-"});
    EXPECT_EQ(toStdout.status, 0);
    EXPECT_EQ(toStdout.out, first);

    // Into an empty registry, then out again: the same text.
    ASSERT_EQ(skyreg({"delete", "HKCU\\Software\\Kovix"}).status, 0);
    ToolRun run = skyreg({"import", file.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const fs::path again = m_scratch / "again.reg";
    ASSERT_EQ(skyreg({"export", "HKCU\\Software\\Kovix", again.string()}).status, 0);
    EXPECT_EQ(readFile(again), first);

    // Standard input works as well.
    ASSERT_EQ(skyreg({"delete", "HKCU\\Software\\Kovix"}).status, 0);
    // The exported file becomes the tool's standard input, and "-" tells import to read from
    // there.
    run = skyreg({"import", "-"}, file);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(skyreg({"export", "HKCU\\Software\\Kovix", "-"}).out, first);

    run = skyreg({"export", "HKCU\\Software\\Nowhere", (m_scratch / "no.reg").string()});
    EXPECT_EQ(run.status, 1);
    // A failed export must not leave an empty or partial file behind.
    EXPECT_FALSE(fs::exists(m_scratch / "no.reg"));
}

TEST_F(SkyregTest, MalformedImportNamesTheLineAndChangesNothing) {
    ASSERT_EQ(skyreg({"set", "HKLM\\Software\\Kovix", "Channel", "REG_DWORD", "6"}).status, 0);
    // The whole root is exported, so a change anywhere below it would show in the comparison at
    // the end.
    const std::string before = skyreg({"export", "HKLM", "-"}).out;
    const fs::path file = m_scratch / "bad.reg";
    writeFile(file,
              "REGEDIT4\n\n[-HKEY_LOCAL_MACHINE\\Software\\Kovix]\n[HKEY_LOCAL_MACHINE\\New]\n"
              "\"ok\"=\"1\"\n\"bad\"=hex:01,0x2\n");
    const ToolRun run = skyreg({"import", file.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("line 6"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("\"bad\"=hex:01,0x2"), std::string::npos) << run.err;
    EXPECT_EQ(skyreg({"export", "HKLM", "-"}).out, before);
    // A file that cannot be read is a failed operation, status 1, not a bad command line.
    EXPECT_EQ(skyreg({"import", (m_scratch / "missing.reg").string()}).status, 1);
}

TEST_F(SkyregTest, StateRootFromTheEnvironment) {
    // Without the option, the tool uses $SKYGLASS_STATE_ROOT.
    const std::string root = m_root.path().string();
    ::setenv("SKYGLASS_STATE_ROOT", root.c_str(), 1);
    // The variable is removed right after this run and before the status is asserted, so a failed
    // assertion cannot leave it set for later tests.
    const ToolRun run = skyreg({"set", "HKLM\\Env", "v", "REG_SZ", "from env"}, {}, false);
    ::unsetenv("SKYGLASS_STATE_ROOT");
    ASSERT_EQ(run.status, 0) << run.err;
    std::string text;
    // Read through this process's own state root, so finding the value shows that the tool wrote
    // to the folder named by the variable.
    EXPECT_EQ(registry::readString("HKLM\\Env", "v", &text), ERROR_SUCCESS);
    EXPECT_EQ(text, "from env");
}

TEST_F(SkyregTest, CorruptStoreGivesAnErrorNotACrash) {
    // Puts 4096 bytes of plain text where the store's database belongs, before this test has
    // touched the registry. A query, a set and an export must then each report the damage.
    writeFile(m_root.path() / "registry.db", std::string(4096, 'X'));
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"query", "HKLM"}, {"set", "HKLM\\A", "v", "REG_SZ", "x"}, {"export", "HKLM", "-"}}) {
        const ToolRun run = skyreg(args);
        // The exact status matters: a crash by signal would give -1 here.
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("damaged"), std::string::npos) << run.err;
    }
}

}  // namespace
