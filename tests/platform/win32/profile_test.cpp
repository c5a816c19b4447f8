/*
 * Checks the INI calls GetPrivateProfileStringA, GetPrivateProfileIntA and
 * WritePrivateProfileStringA against real files. A test puts exact bytes on disc with writeFile,
 * asks for values through get or a direct call, and after a write compares the bytes that readFile
 * returns. The fixture makes m_work the current folder, so "./t.ini" in a call and m_work /
 * "t.ini" in a helper are the same file. Tests of the cache take profileParseCount as a starting
 * point and look at how far it moves, not at its absolute value.
 */
#include "platform/win32/profile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "platform/win32/kernel_objects.h"
#include "platform/win32/paths.h"
#include "platform/win32/state_root.h"

namespace fs = std::filesystem;
using namespace skyglass::platform;

namespace {

// Binary mode keeps CR and LF as given. The stream is a temporary that closes at the end of the
// statement, so the text is written before setModified or a lookup follows.
void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// utimensat takes the access time from the first entry and the modification time from the second.
void setModified(const fs::path& path, time_t seconds, long nanoseconds) {
    timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The result is built from the returned count, not from the terminator, so NULs inside survive and
// a count that is too high shows up as '#'. The buffer is one character longer than the size
// passed on.
std::string get(const char* section, const char* key, const char* def, const std::string& file,
                DWORD size = 2000, DWORD* count = nullptr) {
    std::vector<char> buffer(size + 1, '#');
    DWORD n = GetPrivateProfileStringA(section, key, def, buffer.data(), size, file.c_str());
    if (count) *count = n;
    return std::string(buffer.data(), n);
}

// A fresh state root, and a fresh current folder that the test's relative names use.
class ProfileTest : public ::testing::Test {
  protected:
    // The old folder is saved before the change because TearDown goes back to it. TearDown runs
    // before the members are destroyed, so the current folder is outside m_work by the time m_root
    // ends.
    void SetUp() override {
        m_saved = fs::current_path();
        m_work = m_root.path() / "work";
        fs::create_directories(m_work);
        ASSERT_TRUE(SetCurrentDirectoryA(m_work.c_str()));
    }
    void TearDown() override { SetCurrentDirectoryA(m_saved.c_str()); }

    ScopedTempStateRoot m_root;
    fs::path m_work;
    fs::path m_saved;
};

const char* const kLanguageFile =
    "; language file\r\n"
    "orphan=before any section\r\n"
    "[Languages]\r\n"
    "Language-1=English\r\n"
    "\r\n"
    "[English]\r\n"
    "  DlgTitle  =  \t Firmware Tool \t \r\n"
    "Tab1=Status\r\n"
    "tab1=second occurrence\r\n"
    "; Tab2=commented out\r\n"
    "Quoted=\"  kept blanks  \"\r\n"
    "Single='x'\r\n"
    "Half=\"open\r\n"
    "FailedToGetConfigurationErrorMessage=Config failed\r\n"
    "Bare line\r\n"
    "Empty=\r\n"
    "[english]\r\n"
    "OnlyInSecond=hidden\r\n"
    "[ Spaced Section ]  trailing text\r\n"
    "Key=spaced\r\n";

// The fallback "default" occurs nowhere in the file, so it means not found, while an empty result
// means that the entry exists without a value. Blanks around the passed names are dropped too: "
// English " and " Tab1" give "Status".
TEST_F(ProfileTest, LookupsFollowThePlatformsMatchingRules) {
    writeFile(m_work / "res/Wlan.ini", kLanguageFile);
    const std::string file = ".\\res\\Wlan.ini";
    struct Case {
        const char *section, *key, *expected;
    } cases[] = {
        {"Languages", "Language-1", "English"},
        {"LANGUAGES", "language-1", "English"},    // names without regard to case
        {"English", "dlgtitle", "Firmware Tool"},  // blanks around both trimmed
        {"English", "Tab1", "Status"},             // the first occurrence wins
        {"English", "Tab2", "default"},            // a comment is no entry
        {"English", "Quoted", "  kept blanks  "},  // quotes dropped, blanks kept
        {"English", "Single", "x"},
        {"English", "Half", "\"open"},  // an unmatched quote stays
        {"English", "FailedToGetConfigurationErrorMessage ", "Config failed"},  // passed blank
        {" English ", " Tab1", "Status"},
        {"English", "Bare line", ""},  // a line without '='
        {"English", "Empty", ""},
        {"English", "OnlyInSecond", "default"},  // a repeated section is not read
        {"Spaced Section", "key", "spaced"},
        {"English", "orphan", "default"},
        {"Missing", "Tab1", "default"},     // no such section
        {"English", "Missing", "default"},  // no such key
    };
    for (const auto& c : cases)
        EXPECT_EQ(get(c.section, c.key, "default", file), c.expected) << c.section << "/" << c.key;
    EXPECT_EQ(get("English", "Tab1", "default", ".\\res\\nope.ini"), "default");  // no such file
    EXPECT_EQ(get("English", "Tab1", "default", ".\\nores\\Wlan.ini"), "default");
}

TEST_F(ProfileTest, FileNamesResolveWithoutRegardToCase) {
    writeFile(m_work / "Res/WLAN.INI", "[S]\nk=v\n");
    EXPECT_EQ(get("S", "k", "d", ".\\res\\Wlan.ini"), "v");
    // Taken after the first lookup has loaded the file. The next two names differ in case and
    // slashes, so a cache keyed by the passed text would parse again.
    std::size_t parses = profileParseCount();
    EXPECT_EQ(get("S", "k", "d", "./RES/wlan.ini"), "v");
    EXPECT_EQ(get("S", "k", "d", ".\\res\\Wlan.ini"), "v");
    EXPECT_EQ(profileParseCount(), parses);  // one file, parsed once
}

// The size includes the terminator. With 2000, characters 0 to 1998 fit, and the 'y' at index 1998
// shows that the cut falls right after it.
TEST_F(ProfileTest, CopiesAreCutToTheBufferAndCounted) {
    std::string longValue(2500, 'x');
    longValue[1998] = 'y';
    writeFile(m_work / "t.ini", "[S]\nlong=" + longValue + "\nshort=abc\n");
    DWORD count = 0;
    std::string got = get("S", "long", "", "./t.ini", 2000, &count);
    EXPECT_EQ(count, 1999u);
    EXPECT_EQ(got.size(), 1999u);
    EXPECT_EQ(got.back(), 'y');

    // Size 3 holds "ab" and a terminator and returns 2. Size 1 holds just the terminator, which
    // replaces the 'a' left by the call before. Size 0 or a null buffer returns 0.
    std::vector<char> buffer(8, '#');
    EXPECT_EQ(GetPrivateProfileStringA("S", "short", "", buffer.data(), 3, "./t.ini"), 2u);
    EXPECT_STREQ(buffer.data(), "ab");
    EXPECT_EQ(GetPrivateProfileStringA("S", "short", "", buffer.data(), 1, "./t.ini"), 0u);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(GetPrivateProfileStringA("S", "short", "", buffer.data(), 0, "./t.ini"), 0u);
    EXPECT_EQ(GetPrivateProfileStringA("S", "short", "", nullptr, 10, "./t.ini"), 0u);
    // The default is cut the same way.
    EXPECT_EQ(GetPrivateProfileStringA("S", "none", "defaults", buffer.data(), 4, "./t.ini"), 3u);
    EXPECT_STREQ(buffer.data(), "def");
}

// A null default counts as empty. Trailing blanks are cut from a default, but leading ones stay.
TEST_F(ProfileTest, DefaultsNullAndTrailingBlanks) {
    DWORD count = 7;
    EXPECT_EQ(get("S", "k", nullptr, "./none.ini", 100, &count), "");
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(get("S", "k", "text  ", "./none.ini"), "text");
    EXPECT_EQ(get("S", "k", "  text", "./none.ini"), "  text");
}

// Each listed name ends with a NUL and the list with one more, which the count leaves out: "One"
// and "Two" give 8, hence n + 1 below. Names repeated in another case are listed once, and c is
// absent because it stands in the second [one] section.
TEST_F(ProfileTest, NullSectionOrKeyListsTheNames) {
    writeFile(m_work / "t.ini", "[One]\na=1\nB=2\na=3\n[Two]\n[one]\nc=4\n");
    std::vector<char> buffer(64, '#');
    DWORD n = GetPrivateProfileStringA(nullptr, nullptr, "", buffer.data(), 64, "./t.ini");
    EXPECT_EQ(std::string(buffer.data(), n + 1), std::string("One\0Two\0\0", 9));
    n = GetPrivateProfileStringA("ONE", nullptr, "", buffer.data(), 64, "./t.ini");
    EXPECT_EQ(std::string(buffer.data(), n + 1), std::string("a\0B\0\0", 5));
    // Too small: cut, two terminators, size - 2.
    n = GetPrivateProfileStringA(nullptr, nullptr, "", buffer.data(), 7, "./t.ini");
    // Seven characters hold "One", its NUL, a single 'T' and two closing NULs.
    EXPECT_EQ(n, 5u);
    EXPECT_EQ(std::string(buffer.data(), 7), std::string("One\0T\0\0", 7));
    n = GetPrivateProfileStringA("Missing", nullptr, "", buffer.data(), 64, "./t.ini");
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(buffer[0], '\0');
}

TEST_F(ProfileTest, KeyListsLeaveOutLinesWithoutEqualsAndGoPastAStrayNul) {
    // sizeof kText - 1 drops the literal's own terminator but keeps the NULs inside. A listed name
    // ends at a NUL, so the b line gives just "b", and the line that starts with a NUL has no name
    // to list.
    static const char kText[] = "[S]\nbare\na=1\n\0hidden=2\nb\0c=3\nd=4\n";
    writeFile(m_work / "t.ini", std::string(kText, sizeof kText - 1));
    std::vector<char> buffer(64, '#');
    DWORD n = GetPrivateProfileStringA("S", nullptr, "", buffer.data(), 64, "./t.ini");
    EXPECT_EQ(std::string(buffer.data(), n + 1), std::string("a\0b\0d\0\0", 7));
    // The bare line is still found by name.
    EXPECT_EQ(get("S", "bare", "default", "./t.ini"), "");
}

TEST_F(ProfileTest, LinesEndInLfCrLfOrALoneCr) {
    for (const char* eol : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(eol)));
        const std::string e = eol;
        writeFile(m_work / "t.ini", "[S]" + e + "a=1" + e + "[T]" + e + "b=2" + e);
        EXPECT_EQ(get("S", "a", "d", "./t.ini"), "1");
        EXPECT_EQ(get("T", "b", "d", "./t.ini"), "2");
        EXPECT_EQ(get("S", "b", "d", "./t.ini"), "d");
        // A write keeps the file's own line ending.
        ASSERT_TRUE(WritePrivateProfileStringA("S", "c", "3", "./t.ini"));
        // The new key goes after the last entry of [S]; at the end of the file it would belong to
        // [T].
        EXPECT_EQ(readFile(m_work / "t.ini"),
                  "[S]" + e + "a=1" + e + "c=3" + e + "[T]" + e + "b=2" + e);
    }
}

// Digits are read up to the first other character, so "12abc" is 12 and "abc" is 0, yet an empty
// value gives the default. Results wrap modulo 2^32: 99999999999 less 23 times 4294967296 is
// 1215752191.
TEST_F(ProfileTest, IntegersAreReadAsThePlatformReadsThem) {
    writeFile(m_work / "t.ini",
              "[S]\nplain=42\nblanks=  7  \nneg=-5\nplus=+3\ntail=12abc\nword=abc\nempty=\n"
              "huge=99999999999\nminusOne=-1\nwrap=4294967296\n");
    struct Case {
        const char* key;
        UINT expected;
    } cases[] = {{"plain", 42},
                 {"blanks", 7},
                 {"neg", 0u - 5u},
                 {"plus", 3},
                 {"tail", 12},
                 {"word", 0},
                 {"empty", 2000},
                 {"missing", 2000},
                 {"huge", 1215752191u},  // wrapped
                 {"minusOne", 0xFFFFFFFFu},
                 {"wrap", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(GetPrivateProfileIntA("S", c.key, 2000, "./t.ini"), c.expected) << c.key;
    EXPECT_EQ(GetPrivateProfileIntA("S", "plain", 2000, "./none.ini"), 2000u);
}

// A parsed file is reused while its size and modification time stay the same. The steps below
// change one of the two at a time.
TEST_F(ProfileTest, AnUnchangedFileIsNotParsedAgain) {
    fs::path path = m_work / "t.ini";
    writeFile(path, "[S]\nk=one\n");
    setModified(path, 1000000, 1);
    EXPECT_EQ(get("S", "k", "", "./t.ini"), "one");
    std::size_t parses = profileParseCount();
    for (int i = 0; i < 50; ++i) EXPECT_EQ(get("S", "k", "", "./t.ini"), "one");
    EXPECT_EQ(GetPrivateProfileIntA("S", "k", 5, "./t.ini"), 0u);
    EXPECT_EQ(profileParseCount(), parses);

    // Same size, a new modification time (one nanosecond later): read again.
    writeFile(path, "[S]\nk=two\n");
    // Both texts are 10 bytes long, so a cache that compared whole seconds would still answer
    // "one".
    setModified(path, 1000000, 2);
    EXPECT_EQ(get("S", "k", "", "./t.ini"), "two");
    EXPECT_EQ(profileParseCount(), parses + 1);

    // Same time, a new size: read again.
    writeFile(path, "[S]\nk=three\n");
    setModified(path, 1000000, 2);
    EXPECT_EQ(get("S", "k", "", "./t.ini"), "three");
    EXPECT_EQ(profileParseCount(), parses + 2);

    // Removed: the default, and no stale text.
    fs::remove(path);
    EXPECT_EQ(get("S", "k", "gone", "./t.ini"), "gone");
}

// A replaced value keeps the key's spelling in the file but loses the blanks around '=', so "a =
// 1" becomes "a=one". A new key goes below the last entry of its section, ahead of the blank line
// and the comment for the next one. A new section goes to the end after a blank line.
TEST_F(ProfileTest, AWriteKeepsEveryOtherLineCommentAndTheOrder) {
    fs::path path = m_work / "t.ini";
    writeFile(path,
              "; head comment\n"
              "[First]\n"
              "a = 1\n"
              "; inner comment\n"
              "b=2\n"
              "\n"
              "; about Second\n"
              "[Second]\n"
              "c=3\n"
              "[first]\n"
              "a=shadow\n");
    ::chmod(path.c_str(), 0640);
    const std::string original = readFile(path);
    // Whoever has the old file open keeps reading it whole: the new file is renamed over it.
    std::ifstream held(path, std::ios::binary);

    ASSERT_TRUE(WritePrivateProfileStringA("FIRST", "A", "one", "./t.ini"));
    ASSERT_TRUE(WritePrivateProfileStringA("First", "new", "x y", "./t.ini"));
    ASSERT_TRUE(WritePrivateProfileStringA("Third", "d", "4", "./t.ini"));
    EXPECT_EQ(readFile(path),
              "; head comment\n"
              "[First]\n"
              "a=one\n"
              "; inner comment\n"
              "b=2\n"
              "new=x y\n"
              "\n"
              "; about Second\n"
              "[Second]\n"
              "c=3\n"
              "[first]\n"
              "a=shadow\n"
              "\n"
              "[Third]\n"
              "d=4\n");
    EXPECT_EQ(get("first", "a", "", "./t.ini"), "one");

    // Opened before the writes and read only now: a write in place would show its new text here.
    std::stringstream old;
    old << held.rdbuf();
    EXPECT_EQ(old.str(), original);
    // Same mode, nothing left behind.
    struct stat after;
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    // The mask drops the file-type bits. The renamed file is a new one, so the write has to carry
    // the mode over.
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_work), fs::directory_iterator()), 1);
}

// A deletion covers each match, while a lookup stops at the first. Removing just k=1 would make
// K=2 the current value, and removing just [A] would do the same for [a]. Comment lines stay, even
// in a deleted section.
TEST_F(ProfileTest, NullValueDeletesTheKeyAndNullKeyTheSection) {
    fs::path path = m_work / "t.ini";
    writeFile(path, "[A]\r\nk=1\r\nK=2\r\nm=3\r\n; after A\r\n[B]\r\nx=1\r\n[a]\r\nz=9\r\n");
    ASSERT_TRUE(WritePrivateProfileStringA("a", "K", nullptr, "./t.ini"));
    EXPECT_EQ(readFile(path), "[A]\r\nm=3\r\n; after A\r\n[B]\r\nx=1\r\n[a]\r\nz=9\r\n");
    ASSERT_TRUE(WritePrivateProfileStringA("A", nullptr, nullptr, "./t.ini"));
    EXPECT_EQ(readFile(path), "; after A\r\n[B]\r\nx=1\r\n");
    // Deleting what is not there changes nothing and succeeds.
    EXPECT_TRUE(WritePrivateProfileStringA("Nope", nullptr, nullptr, "./t.ini"));
    EXPECT_TRUE(WritePrivateProfileStringA("B", "nope", nullptr, "./t.ini"));
    EXPECT_TRUE(WritePrivateProfileStringA("B", "nope", nullptr, "./missing.ini"));
    EXPECT_FALSE(fs::exists(m_work / "missing.ini"));
    // A key added to a CRLF file gets CRLF.
    ASSERT_TRUE(WritePrivateProfileStringA("B", "y", "2", "./t.ini"));
    EXPECT_EQ(readFile(path), "; after A\r\n[B]\r\nx=1\r\ny=2\r\n");
}

// A new file gets LF and no blank line on top. An unfinished last line is ended first, or the
// result would be "k=vj=w".
TEST_F(ProfileTest, AWriteCreatesTheFileSectionAndKey) {
    ASSERT_TRUE(WritePrivateProfileStringA("Settings", "Language", "English", "./new.ini"));
    EXPECT_EQ(readFile(m_work / "new.ini"), "[Settings]\nLanguage=English\n");
    // A file without a final line ending.
    writeFile(m_work / "open.ini", "[S]\nk=v");
    ASSERT_TRUE(WritePrivateProfileStringA("S", "j", "w", "./open.ini"));
    EXPECT_EQ(readFile(m_work / "open.ini"), "[S]\nk=v\nj=w\n");
    writeFile(m_work / "open2.ini", "[S]\nk=v");
    ASSERT_TRUE(WritePrivateProfileStringA("T", "j", "w", "./open2.ini"));
    EXPECT_EQ(readFile(m_work / "open2.ini"), "[S]\nk=v\n\n[T]\nj=w\n");
}

// The cached copy still says a=1 when the file says a=2. A write that started from the cache would
// put a=1 back and lose the other change.
TEST_F(ProfileTest, AWriteBuildsOnTheFileAsItIsNow) {
    fs::path path = m_work / "t.ini";
    writeFile(path, "[S]\na=1\n");
    setModified(path, 2000000, 0);
    EXPECT_EQ(get("S", "a", "", "./t.ini"), "1");  // cached
    // Another process changes the file behind the cache.
    writeFile(path, "[S]\na=2\n");
    setModified(path, 2000000, 5);
    ASSERT_TRUE(WritePrivateProfileStringA("S", "b", "3", "./t.ini"));
    EXPECT_EQ(readFile(path), "[S]\na=2\nb=3\n");
}

// Each row would read back differently from what was passed: a line break starts a new line or
// section, '=' moves the split, a leading '[' or ';' turns the key into a header or comment, and
// ']' ends a section name early. A null section leaves the key without a place.
TEST_F(ProfileTest, AWriteThatCouldNotBeReadBackIsRefused) {
    fs::path path = m_work / "t.ini";
    writeFile(path, "[S]\na=1\n");
    struct Case {
        const char *section, *key, *value;
    } cases[] = {
        {"S", "a", "x\n[Evil]\nb=2"},
        {"S", "a", "x\ry"},
        {"S", "k=v", "1"},
        {"S", "[T]", "1"},
        {"S", ";c", "1"},
        {"S]x", "a", "1"},
        {"S\n", "a", "1"},
        {nullptr, "a", "1"},
    };
    for (const auto& c : cases) {
        // Cleared on each round, so the code checked below comes from this call.
        SetLastError(0);
        EXPECT_FALSE(WritePrivateProfileStringA(c.section, c.key, c.value, "./t.ini"));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    EXPECT_EQ(readFile(path), "[S]\na=1\n");
    EXPECT_TRUE(WritePrivateProfileStringA(nullptr, nullptr, nullptr, "./t.ini"));  // flush
}

TEST_F(ProfileTest, AMissingFolderFailsTheWrite) {
    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v", ".\\nofolder\\t.ini"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

// A name with no folder part belongs to the Windows folder of the state root; "./t.ini" in the
// other tests has one and is taken from the current folder.
TEST_F(ProfileTest, ANameWithoutFolderLivesInTheWindowsFolder) {
    EXPECT_EQ(applicationProfileName("Flashwise"), "Flashwise.INI");
    fs::path path = applicationProfilePath("Flashwise");
    EXPECT_EQ(path, StateRoot::instance().windowsDir() / "Flashwise.INI");
    ASSERT_TRUE(WritePrivateProfileStringA("Settings", "Language", "Deutsch", "Flashwise.INI"));
    EXPECT_EQ(readFile(path), "[Settings]\nLanguage=Deutsch\n");
    EXPECT_FALSE(fs::exists(m_work / "Flashwise.INI"));  // not the current folder
    EXPECT_EQ(get("settings", "language", "English", "flashwise.ini"), "Deutsch");
    EXPECT_EQ(profileFilePath("FLASHWISE.INI"), path);
    // Another program's profile is another file.
    EXPECT_EQ(get("Settings", "Language", "English", "Skyglass.INI"), "English");
}

// Key299 is the last of 300 entries, so a reader that caught a half-written file would get
// "missing", which counts as bad. The threads only count; the check follows once they have ended.
TEST_F(ProfileTest, ReadersSeeTheOldOrTheNewFileNeverAMix) {
    fs::path path = m_work / "t.ini";
    std::string body;
    for (int i = 0; i < 300; ++i) body += "Key" + std::to_string(i) + "=old\n";
    writeFile(path, "[S]\n" + body);
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t)
        readers.emplace_back([&] {
            while (!stop) {
                std::string v = get("S", "Key299", "missing", "./t.ini");
                if (v != "old" && v.rfind("new", 0) != 0) ++bad;
            }
        });
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(WritePrivateProfileStringA("S", "Key299", ("new" + std::to_string(i)).c_str(),
                                               "./t.ini"));
    // Readers loop until this is set, so it has to come before the joins.
    stop = true;
    for (auto& r : readers) r.join();
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(get("S", "Key299", "", "./t.ini"), "new39");
}

}  // namespace
