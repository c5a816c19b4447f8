/*
 * Checks how Windows-style names, with either separator, drive letters and any mix of case, are
 * mapped to real files on a case-sensitive file system, and which error a missing name gives.
 * findPath() gives a result only for what exists, lookupPath() also gives the error and the path
 * as far as it matched, and other calls cover new files, a given base folder and the current
 * folder. The fixture makes an empty temporary folder current, so relative names in its tests
 * start there.
 */
#include "platform/win32/paths.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "platform/win32/kernel_objects.h"

namespace fs = std::filesystem;
using namespace skyglass::platform;

namespace {

// A temporary folder that is the current folder for the test; the old one comes back after.
class PathsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_saved = fs::current_path();
        std::string pattern = (fs::temp_directory_path() / "skyglass-paths-XXXXXX").string();
        // mkdtemp writes the final name over the X's, so it needs writable text.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        // With links resolved, so that the path equals what current_path() and the lookups report.
        m_root = fs::canonical(pattern);
        fs::current_path(m_root);
    }
    void TearDown() override {
        // Moves out before the folder is removed, or the process would be left in a folder that no
        // longer exists.
        fs::current_path(m_saved);
        fs::remove_all(m_root);
    }
    // Creates a file with its parent folders and returns the full path that lookups should give.
    fs::path touch(const fs::path& relative) {
        fs::path p = m_root / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << relative.string();
        return p;
    }
    fs::path m_root;
    fs::path m_saved;
};

TEST_F(PathsTest, BothSeparatorsDotsAndRepeatsNameTheSameFile) {
    fs::path file = touch("a/b/file.txt");
    // The last name passes through a folder "x" that does not exist; the ".." after it cancels it,
    // so the file is still found.
    for (const char* name : {"a\\b\\file.txt", "a/b/file.txt", "a/b\\file.txt", "a\\\\b//file.txt",
                             ".\\a\\.\\b\\..\\b\\file.txt", "x\\..\\a\\b\\file.txt"}) {
        auto found = findPath(name);
        ASSERT_TRUE(found) << name;
        EXPECT_EQ(*found, file) << name;
    }
}

TEST_F(PathsTest, NamesMatchWithoutRegardToCaseInNestedFolders) {
    fs::path file = touch("Res/Sub/Wlan.INI");
    // The folders differ in case as well as the file, so each part of the path has to be matched.
    for (const char* name : {"res\\sub\\wlan.ini", "RES\\SUB\\WLAN.INI", ".\\Res\\sUb\\wLAN.Ini"}) {
        auto found = findPath(name);
        ASSERT_TRUE(found) << name;
        EXPECT_EQ(*found, file) << name;
    }
}

TEST_F(PathsTest, AnExactNameWinsOverOnesThatDifferInCase) {
    fs::path lower = touch("data.txt");
    // Capitals come before small letters in byte order, so DATA.txt is the one that "Data.txt"
    // finds below.
    fs::path upper = touch("DATA.txt");
    EXPECT_EQ(resolvePath("data.txt"), lower);
    EXPECT_EQ(resolvePath("DATA.txt"), upper);
    // Neither exact: the first in byte order, every time.
    EXPECT_EQ(resolvePath("Data.txt"), upper);
}

TEST_F(PathsTest, ARememberedMatchGivesWayWhenTheFolderChanges) {
    fs::path lower = touch("dir/b.txt");
    // An old folder time, so that the next change surely moves it.
    timespec old[2] = {{1000, 0}, {1000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (m_root / "dir").c_str(), old, 0), 0);
    EXPECT_EQ(resolvePath("DIR\\B.TXT"), lower);
    EXPECT_EQ(resolvePath("DIR\\B.TXT"), lower);  // remembered
    // A better match (earlier in byte order) appears: found at once.
    fs::path upper = touch("dir/B.txt");
    // "B.TXT" matches neither file exactly, and B.txt comes before b.txt, so the remembered answer
    // has to be dropped.
    EXPECT_EQ(resolvePath("DIR\\B.TXT"), upper);
    // The match goes away: not found, not remembered.
    fs::remove(upper);
    fs::remove(lower);
    EXPECT_FALSE(findPath("DIR\\B.TXT"));
}

TEST_F(PathsTest, RelativeNamesFollowTheCurrentFolder) {
    touch("a/b/file.txt");
    // The folder's name is matched without regard to case too, and the process then moves to the
    // real a/b.
    ASSERT_TRUE(SetCurrentDirectoryA("A\\B"));
    EXPECT_EQ(fs::current_path(), m_root / "a" / "b");  // the real current folder moved
    EXPECT_EQ(resolvePath("FILE.txt"), m_root / "a/b/file.txt");
    EXPECT_EQ(resolvePath("..\\..\\a\\b\\file.txt"), m_root / "a/b/file.txt");
}

TEST_F(PathsTest, DrivesAndRootedNamesStartAtTheFileSystemRoot) {
    fs::path file = touch("Dir/f.txt");
    std::string native = m_root.string();
    std::string windows = native;
    // Turns /tmp/x into \tmp\x, a rooted name as a Windows program would write it.
    std::replace(windows.begin(), windows.end(), '/', '\\');
    EXPECT_EQ(resolvePath("C:" + windows + "\\dir\\F.TXT"), file);
    // Another letter, with slashes, leads to the same file: the drive letter does not select a
    // different root.
    EXPECT_EQ(resolvePath("d:" + native + "/DIR/f.txt"), file);
    EXPECT_EQ(resolvePath(windows + "\\dir\\f.txt"), file);
    // ".." cannot climb above the root.
    EXPECT_EQ(resolvePath("\\..\\..\\" + windows.substr(1) + "\\dir\\f.txt"), file);
    // A drive without a separator is relative to the current folder.
    EXPECT_EQ(resolvePath("C:dir\\f.txt"), file);
}

TEST_F(PathsTest, MissingNamesAreReportedAndMappedAsWritten) {
    touch("a/b/file.txt");
    EXPECT_FALSE(findPath("a\\b\\nope.txt"));
    auto lastMissing = lookupPath("A\\b\\Nope.txt");
    EXPECT_FALSE(lastMissing.exists);
    // Only the last part is missing here. When a folder on the way is missing, as further down,
    // the error is ERROR_PATH_NOT_FOUND instead.
    EXPECT_EQ(lastMissing.error(), ERROR_FILE_NOT_FOUND);
    // The folders that matched keep their real names; the new name stays as written.
    EXPECT_EQ(lastMissing.path, m_root / "a/b/Nope.txt");
    EXPECT_EQ(resolvePathForCreate("A\\B\\New.txt"), m_root / "a/b/New.txt");

    auto folderMissing = lookupPath("a\\zz\\file.txt");
    EXPECT_FALSE(folderMissing.exists);
    EXPECT_EQ(folderMissing.error(), ERROR_PATH_NOT_FOUND);
    // A file in the middle of a path is no folder.
    EXPECT_EQ(lookupPath("a\\b\\file.txt\\x").error(), ERROR_PATH_NOT_FOUND);
}

TEST_F(PathsTest, ResolvingBelowAGivenFolder) {
    fs::path file = touch("win/Flashwise.INI");
    // The name is looked up below the folder given, not below the current one, and need not exist.
    EXPECT_EQ(resolvePathIn(m_root / "win", "FLASHWISE.ini"), file);
    EXPECT_EQ(resolvePathIn(m_root / "win", "new.ini"), m_root / "win/new.ini");
}

TEST_F(PathsTest, GetCurrentDirectoryFollowsThePlatformsSizeRules) {
    std::string cwd = m_root.string();
    // With no buffer the call returns the size needed, including the terminator.
    DWORD needed = GetCurrentDirectoryA(0, nullptr);
    EXPECT_EQ(needed, cwd.size() + 1);

    std::vector<char> small(cwd.size(), 'x');  // one short of the terminator
    // Too small a buffer also returns the size needed, while success below returns the length
    // without the terminator. A result larger than the buffer therefore means that nothing was
    // copied.
    EXPECT_EQ(GetCurrentDirectoryA(static_cast<DWORD>(small.size()), small.data()), cwd.size() + 1);
    EXPECT_EQ(small[0], 'x');  // untouched

    std::vector<char> exact(cwd.size() + 1, 'x');
    EXPECT_EQ(GetCurrentDirectoryA(static_cast<DWORD>(exact.size()), exact.data()), cwd.size());
    EXPECT_STREQ(exact.data(), cwd.c_str());
}

TEST_F(PathsTest, SetCurrentDirectoryReportsWhyItFailed) {
    touch("a/file.txt");
    fs::path before = fs::current_path();
    struct Case {
        const char* path;
        DWORD error;
    } cases[] = {
        {"nope", ERROR_FILE_NOT_FOUND},
        {"nope\\deeper", ERROR_PATH_NOT_FOUND},
        {"a\\file.txt", ERROR_DIRECTORY},
        {"", ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        // Cleared first, so that an error left by the case before cannot pass for this one.
        SetLastError(0);
        EXPECT_FALSE(SetCurrentDirectoryA(c.path)) << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
        // A failed call must leave the process where it was.
        EXPECT_EQ(fs::current_path(), before) << c.path;
    }
    EXPECT_FALSE(SetCurrentDirectoryA(nullptr));
}

TEST(PathNames, FolderPartsAndCaseFolding) {
    EXPECT_FALSE(hasFolderPart("Flashwise.INI"));
    EXPECT_TRUE(hasFolderPart(".\\res\\dfu.oem"));
    EXPECT_TRUE(hasFolderPart("res/x"));
    // A drive alone counts as a folder part, even without a separator.
    EXPECT_TRUE(hasFolderPart("C:x.ini"));
    EXPECT_TRUE(equalsNoCase("Wlan.INI", "wLAN.ini"));
    // A name that is only the beginning of the other is not equal to it.
    EXPECT_FALSE(equalsNoCase("Wlan.ini", "Wlan.in"));
    // "[" and "{" lie 0x20 apart, just like a capital and its small letter, so folding by that bit
    // alone would wrongly make them equal.
    EXPECT_FALSE(equalsNoCase("a[", "A{"));  // only letters fold
}

}  // namespace
