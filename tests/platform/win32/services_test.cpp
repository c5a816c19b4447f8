/*
 * Calls the Win32 service layer the way a program would and checks return values, last-error codes
 * and the records the layer keeps. Beeps, DOS device definitions and shell launches go into
 * records that outlive a single call, so tests clear them around their work. The emulated Windows
 * version and the beep hook are shared state too, and the test that changes one puts it back. The
 * shell tests start real child processes from a temporary current folder, then compare the record,
 * the exit code and a file the child wrote.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/win32/beep.h"
#include "platform/win32/dos_devices.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/kernel_objects.h"
#include "platform/win32/process_exit.h"
#include "platform/win32/shell.h"
#include "platform/win32/version.h"

namespace fs = std::filesystem;
using namespace skyglass::platform;
using namespace std::chrono_literals;

namespace {

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, so a missing
// output shows up as a failed comparison and not as an exception.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(MessageBeep, EveryBeepIsRecordedAndGoesToTheHook) {
    clearRecordedBeeps();
    std::vector<UINT> heard;
    // The hook holds a reference to heard, so it has to be replaced before this test returns.
    setBeepHook([&](UINT type) { heard.push_back(type); });
    EXPECT_TRUE(MessageBeep(MB_ICONEXCLAMATION));
    EXPECT_TRUE(MessageBeep(MB_SIMPLEBEEP));
    // MB_ICONEXCLAMATION is 0x30, which is 48, and MB_SIMPLEBEEP is 0xFFFFFFFF; the type is
    // recorded as passed.
    EXPECT_EQ(recordedBeeps(), (std::vector<UINT>{48, 0xFFFFFFFF}));
    EXPECT_EQ(heard, recordedBeeps());
    clearRecordedBeeps();
    EXPECT_TRUE(recordedBeeps().empty());

    setBeepHook(nullptr);  // the default bell again; still recorded
    EXPECT_TRUE(MessageBeep(MB_OK));
    EXPECT_EQ(recordedBeeps(), std::vector<UINT>{0});
    // Still two: the removed hook did not hear the third beep, although the record did get it.
    EXPECT_EQ(heard.size(), 2u);
    clearRecordedBeeps();
}

TEST(GlobalMemory, AMovableBlockIsReachedThroughCountedLocks) {
    // Counts are compared with this starting value, so blocks still held elsewhere in the process
    // do not matter.
    std::size_t live = liveGlobalBlocks();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(liveGlobalBlocks(), live + 1);
    EXPECT_EQ(GlobalSize(block), 16u);

    auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    EXPECT_NE(static_cast<void*>(bytes), static_cast<void*>(block));  // a handle, not the bytes
    for (int i = 0; i < 16; ++i) EXPECT_EQ(bytes[i], 0) << i;
    // Eight bytes are the seven letters and the terminator, which the string comparison after
    // relocking needs.
    std::memcpy(bytes, "picture", 8);
    EXPECT_EQ(GlobalLock(block), bytes);  // second lock, same bytes

    EXPECT_TRUE(GlobalUnlock(block));  // one lock left
    // GlobalUnlock returns FALSE both when the last lock goes and when it fails; the last error
    // tells the two apart. The count here goes 2, 1, 0. Starting from 99 shows that the call
    // reaching 0 really sets NO_ERROR.
    SetLastError(99);
    EXPECT_FALSE(GlobalUnlock(block));  // none left
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
    EXPECT_FALSE(GlobalUnlock(block));  // was not locked
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));

    EXPECT_STREQ(static_cast<char*>(GlobalLock(block)), "picture");  // kept while unlocked
    EXPECT_EQ(GlobalFree(block), nullptr);                           // frees a locked block too
    EXPECT_EQ(liveGlobalBlocks(), live);

    // Cleared first, so the error read below must come from using the freed handle.
    SetLastError(0);
    EXPECT_EQ(GlobalSize(block), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GlobalLock(block), nullptr);
    // GlobalFree returns null on success and the handle itself on failure.
    EXPECT_EQ(GlobalFree(block), block);  // a second free fails
}

// GPTR asks for fixed, zeroed memory. Such a block has no lock count: locking returns the handle
// itself, and unlocking returns FALSE with NO_ERROR even after a lock.
TEST(GlobalMemory, AFixedBlocksHandleIsItsAddress) {
    std::size_t live = liveGlobalBlocks();
    HGLOBAL block = GlobalAlloc(GPTR, 5);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalLock(block), static_cast<void*>(block));
    auto* bytes = reinterpret_cast<unsigned char*>(block);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(bytes[i], 0);
    EXPECT_EQ(GlobalSize(block), 5u);
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
    EXPECT_EQ(GlobalFree(block), nullptr);
    EXPECT_EQ(liveGlobalBlocks(), live);
}

TEST(GlobalMemory, EmptyBlocksAndBadFlags) {
    // A block of size zero still gets a real handle, which has to be freed like any other.
    // GlobalSize then returns 0 for a valid block, the same value it gives for a null handle.
    HGLOBAL empty = GlobalAlloc(GMEM_MOVEABLE, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(GlobalSize(empty), 0u);
    EXPECT_EQ(GlobalFree(empty), nullptr);
    SetLastError(0);
    EXPECT_EQ(GlobalAlloc(0x80000000u, 4), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(GlobalSize(nullptr), 0u);
}

TEST(DefineDosDevice, RecordedOnEveryVersionAndRefusedWhereTheCallIsMissing) {
    // The version is shared by the whole process, so it is saved here and restored before the
    // records are compared.
    WindowsVersion saved = windowsVersion();
    clearRecordedDosDevices();
    setWindowsVersion(WindowsVersion::Win2000);
    EXPECT_TRUE(DefineDosDeviceA(DDD_RAW_TARGET_PATH, "QX300", "\\Device\\QX300"));
    setWindowsVersion(WindowsVersion::Win98);
    SetLastError(0);
    EXPECT_FALSE(DefineDosDeviceA(DDD_RAW_TARGET_PATH, "QX300", "\\Device\\QX300"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED));
    // A null device name fails and leaves no record, which is why two entries are expected after
    // three calls.
    EXPECT_FALSE(DefineDosDeviceA(0, nullptr, "x"));
    setWindowsVersion(saved);

    std::vector<DosDeviceDefinition> expected(
        2, DosDeviceDefinition{DDD_RAW_TARGET_PATH, "QX300", "\\Device\\QX300"});
    EXPECT_EQ(recordedDosDevices(), expected);
    clearRecordedDosDevices();
    EXPECT_TRUE(recordedDosDevices().empty());
}

TEST(ShellExecute, ParametersSplitAtBlanksWithQuotesKeepingThemTogether) {
    // A quote switches quoting on or off anywhere in a word and is itself dropped, so a"b c"d
    // becomes the single argument ab cd. An empty pair of quotes gives one empty argument, while
    // blanks alone give none. A quote left open runs to the end of the text.
    struct Case {
        const char* text;
        std::vector<std::string> arguments;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"one", {"one"}},
        {" one  two\tthree ", {"one", "two", "three"}},
        {"\"two words\" x", {"two words", "x"}},
        {"a\"b c\"d", {"ab cd"}},
        {"\"\"", {""}},
        {"\"open end", {"open end"}},
        {"semi;colon $HOME `x`", {"semi;colon", "$HOME", "`x`"}},  // nothing a shell would do
    };
    for (const auto& c : cases) EXPECT_EQ(splitParameters(c.text), c.arguments) << c.text;
}

// A temporary folder as the current folder, with a "Utility" folder holding programs.
class ShellExecuteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_saved = fs::current_path();
        // mkdtemp writes the chosen name over the X characters, so it needs a modifiable buffer.
        std::string pattern = (fs::temp_directory_path() / "skyglass-shell-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        // Resolves symbolic links in the temporary path. The tests compare m_root with recorded
        // paths and with what pwd prints, and those must be spelled the same.
        m_root = fs::canonical(pattern);
        fs::create_directories(m_root / "Utility");
        fs::current_path(m_root);
        clearRecordedShellExecutes();
    }
    void TearDown() override {
        // Leave the folder before deleting it, so the process is not left with a current folder
        // that no longer exists.
        fs::current_path(m_saved);
        fs::remove_all(m_root);
        clearRecordedShellExecutes();
    }
    fs::path program(const std::string& relative, const std::string& text, mode_t mode = 0755) {
        fs::path p = m_root / relative;
        // The temporary stream closes at the end of this statement, so the text is complete before
        // the mode is set and before anyone runs the file.
        std::ofstream(p) << text;
        ::chmod(p.c_str(), mode);
        return p;
    }
    fs::path m_root;
    fs::path m_saved;
};

TEST_F(ShellExecuteTest, StartsTheProgramInItsFolderFoundWithoutRegardToCase) {
    // The script reports through ran.txt, a relative name, so where the file lands also proves the
    // working folder. Brackets round the arguments show where one ends and the next begins.
    program("Utility/setup.exe",
            "#!/bin/sh\n"
            "pwd > ran.txt\n"
            "for a in \"$@\"; do echo \"[$a]\" >> ran.txt; done\n"
            "if [ -e /dev/fd/57 ]; then echo inherited >> ran.txt; fi\n"
            "exit 7\n");
    // An open file of ours that the program must not get.
    int fd = ::open(m_root.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // A fixed number lets the script look for the descriptor. dup2 leaves the copy without
    // close-on-exec, so a plain fork and exec would pass it on.
    ASSERT_EQ(::dup2(fd, 57), 57);

    HINSTANCE result =
        ShellExecuteA(nullptr, "open", "SetUp.EXE", "one \"two words\"", "utility", SW_HIDE);
    ::close(57);
    ::close(fd);
    // Values above 32 mean success; the error numbers lie at or below 32.
    EXPECT_GT(reinterpret_cast<UINT_PTR>(result), 32u);

    auto records = recordedShellExecutes();
    ASSERT_EQ(records.size(), 1u);
    const auto& r = records[0];
    // The record keeps the names as the caller gave them next to the path and folder they were
    // resolved to.
    EXPECT_EQ(r.file, "SetUp.EXE");
    EXPECT_EQ(r.directory, "utility");
    EXPECT_EQ(r.showCommand, SW_HIDE);
    EXPECT_EQ(r.program, m_root / "Utility/setup.exe");
    EXPECT_EQ(r.workingFolder, m_root / "Utility");
    ASSERT_GT(r.pid, 0);
    // Wait before reading ran.txt: it is complete only once the script has exited. The 7 is the
    // script's own exit code.
    EXPECT_EQ(waitForStartedProgram(r.pid, 20s), 7);
    EXPECT_EQ(readFile(m_root / "Utility/ran.txt"),
              (m_root / "Utility").string() + "\n[one]\n[two words]\n");
    EXPECT_EQ(fs::current_path(), m_root);  // ours did not move
}

TEST_F(ShellExecuteTest, ANullVerbAndNoFolderMeanOpenInTheCurrentFolder) {
    // The capital letter matters: the call below asks for "tool", so the name must match without
    // regard to case here too.
    program("Tool", "#!/bin/sh\nexit 3\n");
    UINT_PTR result = reinterpret_cast<UINT_PTR>(
        ShellExecuteA(nullptr, nullptr, "tool", nullptr, nullptr, SW_SHOW));
    ASSERT_GT(result, 32u);
    auto records = recordedShellExecutes();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].workingFolder, m_root);
    EXPECT_EQ(records[0].showCommand, SW_SHOW);
    EXPECT_EQ(waitForStartedProgram(records[0].pid, 20s), 3);
}

TEST_F(ShellExecuteTest, FailuresReturnTheShellsErrorNumbers) {
    program("Utility/notes.txt", "text", 0644);
    // Executable by its mode but not by its content. It therefore gets past the SE_ERR_NOASSOC
    // answer that notes.txt, with mode 0644, receives, and ends in ERROR_BAD_FORMAT.
    program("Utility/garbage.exe", "MZ\x90\x00 not a Linux program", 0755);
    struct Case {
        const char *verb, *file, *directory;
        UINT_PTR expected;
    } cases[] = {
        {"open", "SetUp.EXE", "Utility", SE_ERR_FNF},         // no such file
        {"open", "SetUp.EXE", "Missing", SE_ERR_PNF},         // no such folder
        {"open", "sub\\SetUp.EXE", "Utility", SE_ERR_PNF},    // no folder along the name
        {"open", "notes.txt", "Utility", SE_ERR_NOASSOC},     // no program opens it
        {"open", "Utility", nullptr, SE_ERR_NOASSOC},         // a folder
        {"print", "garbage.exe", "Utility", SE_ERR_NOASSOC},  // an unknown verb
        {"open", "", "Utility", SE_ERR_FNF},
        {"open", "garbage.exe", "Utility", static_cast<UINT_PTR>(ERROR_BAD_FORMAT)},
    };
    for (const auto& c : cases) {
        UINT_PTR result = reinterpret_cast<UINT_PTR>(
            ShellExecuteA(nullptr, c.verb, c.file, nullptr, c.directory, SW_HIDE));
        EXPECT_EQ(result, c.expected) << c.verb << " " << c.file;
    }
    // Failed calls are recorded as well, one for each case, with pid 0 because no program was
    // started.
    auto records = recordedShellExecutes();
    ASSERT_EQ(records.size(), std::size(cases));
    for (const auto& r : records) {
        EXPECT_EQ(r.pid, 0) << r.file;
        EXPECT_EQ(r.showCommand, SW_HIDE) << r.file;
    }
    // A process number that none of these calls returned gives no exit code.
    EXPECT_FALSE(waitForStartedProgram(999999, 1ms));
}

TEST(ExitProcess, EndsAtOnceWithTheCodeAfterTheHandlers) {
    // The threadsafe style runs the test program again for the child instead of continuing from a
    // bare fork. ExitProcess ends that child, and the test process goes on.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ExitProcess(3), ::testing::ExitedWithCode(3), "");
    // Handlers run in reverse order of registration, and the text on stderr shows that both ran
    // before the process ended with 4. They are registered in the child, so the test process does
    // not keep them.
    EXPECT_EXIT(
        {
            atExitProcess([] { std::fputs("first registered\n", stderr); });
            atExitProcess([] { std::fputs("last registered\n", stderr); });
            ExitProcess(4);
        },
        ::testing::ExitedWithCode(4), "last registered\nfirst registered");
}

}  // namespace
