/*
 * Checks that registry script text is parsed, imported and exported correctly. The first half
 * feeds text to parseRegText and compares the resulting RegOp list, or the line and text that the
 * error names. The second half fills a registry through the platform calls and treats exported
 * text as a snapshot of the tree: it is imported elsewhere, or taken before and after an import
 * that has to fail. The store keeps its data under the state root, so each of those tests works in
 * a temporary one.
 */
#include "platform/win32/reg_file.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "platform/win32/registry.h"
#include "platform/win32/registry_store.h"
#include "platform/win32/state_root.h"

using skyglass::platform::RegistryStore;
using skyglass::platform::ScopedTempStateRoot;
using skyglass::platform::StateRoot;
using namespace skyglass::platform::regfile;

namespace {

// Adds no terminator, so string data in these tests is stored and expected without one.
std::vector<BYTE> bytes(std::string_view s) {
    return std::vector<BYTE>(s.begin(), s.end());
}

// Latin-1 text as UTF-16LE with its byte-order mark, as the registry editor saves files.
std::string utf16(std::string_view latin1) {
    // Latin-1 codes equal the first 256 Unicode code points, so each byte becomes a low byte
    // followed by a zero high byte: E9 turns into E9 00.
    std::string out = "\xFF\xFE";
    for (char c : latin1) {
        out += c;
        out += '\0';
    }
    return out;
}

// ---- parsing ----

struct GoodCase {
    const char* what;
    std::string text;
    std::vector<RegOp> expected;
};

// The root is the long name even where a case writes HKLM, so those cases also check that short
// roots are expanded.
RegOp key(std::vector<std::string> names, int line, bool deleting = false) {
    RegOp op;
    op.kind = deleting ? RegOpKind::DeleteKey : RegOpKind::CreateKey;
    op.root = "HKEY_LOCAL_MACHINE";
    op.names = std::move(names);
    op.line = line;
    return op;
}
RegOp value(std::vector<std::string> names, std::string name, DWORD type, std::vector<BYTE> data,
            int line) {
    RegOp op = key(std::move(names), line);
    op.kind = RegOpKind::SetValue;
    op.valueName = std::move(name);
    op.type = type;
    op.data = std::move(data);
    return op;
}
// Type and data keep the defaults of RegOp, and expectSameOps compares them, so the parser must
// leave them alone too.
RegOp unset(std::vector<std::string> names, std::string name, int line) {
    RegOp op = key(std::move(names), line);
    op.kind = RegOpKind::DeleteValue;
    op.valueName = std::move(name);
    return op;
}

void expectSameOps(const std::vector<RegOp>& got, const std::vector<RegOp>& expected) {
    // Stops here on a mismatch, since the loop indexes both lists by the same position.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].kind, expected[i].kind);
        EXPECT_EQ(got[i].root, expected[i].root);
        EXPECT_EQ(got[i].names, expected[i].names);
        EXPECT_EQ(got[i].valueName, expected[i].valueName);
        EXPECT_EQ(got[i].type, expected[i].type);
        EXPECT_EQ(got[i].data, expected[i].data);
        EXPECT_EQ(got[i].line, expected[i].line);
    }
}

TEST(RegFileParse, ReadsEveryFormOfTheText) {
    const std::vector<std::string> k{"Software", "Kovix"};
    const GoodCase cases[] = {
        {"5.00 header, CR LF, strings with escapes and the default value",
         "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Kovix]\r\n"
         "\"Path\"=\"C:\\\\Kovix \\\"Lab\\\"\"\r\n@=\"def\"\r\n",
         {key(k, 3), value(k, "Path", REG_SZ, bytes("C:\\Kovix \"Lab\""), 4),
          value(k, "", REG_SZ, bytes("def"), 5)}},
        {"REGEDIT4 header, LF, comments, blanks around =, short root",
         "REGEDIT4\n; a comment\n[HKLM\\Software\\Kovix]\n  \"a\" = \"b\" ; trailing\n",
         {key(k, 3), value(k, "a", REG_SZ, bytes("b"), 4)}},
        {"dwords of 1 to 8 digits, either case",
         "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\Kovix]\n\"a\"=dword:a\n\"b\"=DWORD:FFFFFFFF\n",
         {key(k, 2), value(k, "a", REG_DWORD, {10, 0, 0, 0}, 3),
          value(k, "b", REG_DWORD, {255, 255, 255, 255}, 4)}},
        {"hex lists with continuation lines and typed hex",
         "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\Kovix]\n\"bin\"=hex:01,02,\\\n  ff,\\\n"
         "  0\n\"empty\"=hex:\n\"exp\"=hex(2):25,00\n\"sz\"=hex(1):61,62,00,63,00\n"
         "\"dw\"=hex(4):01,00,00,00\n",
         {key(k, 2), value(k, "bin", REG_BINARY, {1, 2, 0xff, 0}, 3),
          value(k, "empty", REG_BINARY, {}, 6), value(k, "exp", REG_EXPAND_SZ, {0x25, 0}, 7),
          value(k, "sz", REG_SZ, bytes("ab"), 8), value(k, "dw", REG_DWORD, {1, 0, 0, 0}, 9)}},
        {"deletions",
         "REGEDIT4\n[-HKEY_LOCAL_MACHINE\\Software\\Kovix]\n[HKEY_LOCAL_MACHINE\\Software\\Kovix]\n"
         "\"gone\"=-\n",
         {key(k, 2, true), key(k, 3), unset(k, "gone", 4)}},
        {"UTF-8 byte-order mark",
         "\xEF\xBB\xBFREGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\Kovix]\n\"n\"=\"\xC3\xA9\"\n",
         {key(k, 2), value(k, "n", REG_SZ, bytes("\xC3\xA9"), 3)}},
        {"UTF-16LE with its byte-order mark",
         utf16("REGEDIT4\n[HKLM\\Software\\Kovix]\n@=\"\xE9\"\n"),
         {key(k, 2), value(k, "", REG_SZ, bytes("\xC3\xA9"), 3)}},
        {"blank lines before the header",
         "\n\nREGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\Kovix]\n",
         {key(k, 4)}},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<RegOp> ops;
        RegParseError error;
        ASSERT_TRUE(parseRegText(c.text, &ops, &error)) << error.describe();
        expectSameOps(ops, c.expected);
    }
}

struct BadCase {
    const char* text;
    int line;
    const char* lineText;  // what the error quotes
};

TEST(RegFileParse, NamesTheFirstBadLine) {
    // Some rows turn on context more than on spelling: a value before any key, a value under a
    // deleted key, the deletion of a whole root, a continuation with nothing after it, and hex(4)
    // with three bytes where a dword has four. The last row is a UTF-16 mark followed by half a
    // character, so there is no line to quote.
    const BadCase cases[] = {
        {"", 1, ""},
        {"[HKEY_LOCAL_MACHINE\\A]\n", 1, "[HKEY_LOCAL_MACHINE\\A]"},
        {"Windows Registry Editor Version 4.00\n", 1, "Windows Registry Editor Version 4.00"},
        {"REGEDIT4\n\"a\"=\"b\"\n", 2, "\"a\"=\"b\""},
        {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"a\"=\"b\\x\"\n", 3, "\"a\"=\"b\\x\""},
        {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"a\"=\"open\n", 3, "\"a\"=\"open"},
        {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"a\"=dword:123456789\n", 3, "\"a\"=dword:123456789"},
        {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"a\"=dword:xyz\n", 3, "\"a\"=dword:xyz"},
        {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"a\"=dword:\n", 3, "\"a\"=dword:"},
        {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"a\"=hex:01,zz\n", 3, "\"a\"=hex:01,zz"},
        {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"a\"=hex:01,,02\n", 3, "\"a\"=hex:01,,02"},
        {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"a\"=hex:123\n", 3, "\"a\"=hex:123"},
        {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"a\"=hex:01,\\\n", 3, "\"a\"=hex:01,\\"},
        {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"a\"=hex(4):01,00,00\n", 3, "\"a\"=hex(4):01,00,00"},
        {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"a\"=hex(q):01\n", 3, "\"a\"=hex(q):01"},
        {"REGEDIT4\n[-HKEY_LOCAL_MACHINE]\n", 2, "[-HKEY_LOCAL_MACHINE]"},
        {"REGEDIT4\n[HKEY_NOWHERE\\A]\n", 2, "[HKEY_NOWHERE\\A]"},
        {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\A\\\\B]\n", 2, "[HKEY_LOCAL_MACHINE\\A\\\\B]"},
        {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\A\n", 2, "[HKEY_LOCAL_MACHINE\\A"},
        {"REGEDIT4\n[-HKEY_LOCAL_MACHINE\\A]\n\"a\"=\"b\"\n", 3, "\"a\"=\"b\""},
        {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"a\"=\"b\" c\n", 3, "\"a\"=\"b\" c"},
        {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"a\" \"b\"\n", 3, "\"a\" \"b\""},
        {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"a\"=\n", 3, "\"a\"="},
        {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\nname=value\n", 3, "name=value"},
        {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"a\"=-x\n", 3, "\"a\"=-x"},
        {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"a\"=\"b\"\n\"c\"=qword:1\n", 4, "\"c\"=qword:1"},
        {"\xFF\xFE\x41", 1, ""},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<RegOp> ops;
        RegParseError error;
        ASSERT_FALSE(parseRegText(c.text, &ops, &error));
        EXPECT_EQ(error.line, c.line);
        EXPECT_EQ(error.text, c.lineText);
        EXPECT_FALSE(error.message.empty());
        EXPECT_NE(error.describe().find("line " + std::to_string(c.line)), std::string::npos);
        EXPECT_TRUE(ops.empty());
    }
}

// A short root in any case becomes the long name, while key names keep their spelling. A root
// alone is valid and empties the names left from the call before; a trailing backslash is not, as
// it leaves an empty name. A name of 256 characters and a path of 513 keys are refused.
TEST(RegFileParse, KeyPathsSplitIntoRootAndNames) {
    std::string root, why;
    std::vector<std::string> names;
    ASSERT_TRUE(parseKeyPath("hkcu\\Software\\Kovix", &root, &names, &why));
    EXPECT_EQ(root, "HKEY_CURRENT_USER");
    EXPECT_EQ(names, (std::vector<std::string>{"Software", "Kovix"}));
    ASSERT_TRUE(parseKeyPath("HKEY_LOCAL_MACHINE", &root, &names, &why));
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(parseKeyPath("HKEY_LOCAL_MACHINE\\", &root, &names, &why));
    EXPECT_FALSE(parseKeyPath(std::string("HKLM\\") + std::string(256, 'n'), &root, &names, &why));
    std::string deep = "HKLM";
    for (int i = 0; i < 513; ++i) deep += "\\k";
    EXPECT_FALSE(parseKeyPath(deep, &root, &names, &why));
    EXPECT_FALSE(parseKeyPath("Software\\Kovix", &root, &names, &why));
}

// ---- against the store ----

class RegFileStoreTest : public ::testing::Test {
  protected:
    // The store is a single instance that outlives the test. It is closed here, before m_root is
    // destroyed, so that it does not stay open on this test's file.
    void TearDown() override { RegistryStore::instance().close(); }

    // EXPECT is used because ASSERT cannot leave a function that returns a value.
    static std::string exported(const std::string& path) {
        std::string text, why;
        EXPECT_EQ(exportRegText(path, &text, &why), ERROR_SUCCESS) << why;
        return text;
    }
    // Creates the key if needed, then writes one value; a null name means the key's default value.
    // ASSERT leaves only this helper.
    static void set(const char* path, const char* name, DWORD type, const std::vector<BYTE>& data) {
        HKEY root = nullptr;
        std::string sub;
        ASSERT_TRUE(skyglass::platform::registry::splitRootPath(path, &root, &sub));
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(root, sub.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        // data() of an empty vector need not be null, so an empty value is passed explicitly as
        // null with length 0.
        ASSERT_EQ(RegSetValueExA(key, name, 0, type, data.empty() ? nullptr : data.data(),
                                 static_cast<DWORD>(data.size())),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    // A tree with every kind of value and awkward names.
    static void fillSample() {
        set("HKLM\\Software\\Kovix\\Skyglass", "AlwaysOnTop", REG_SZ, bytes("1"));
        set("HKLM\\Software\\Kovix\\Skyglass", nullptr, REG_SZ, bytes("default text"));
        set("HKLM\\Software\\Kovix\\Skyglass", "Quote \"and\" back\\slash; [x]", REG_SZ,
            bytes("C:\\Program Files\\\"Kovix\""));
        set("HKLM\\Software\\Kovix\\Skyglass", "Empty", REG_SZ, {});
        set("HKLM\\Software\\Kovix\\Skyglass", "Lines", REG_SZ, bytes("one\r\ntwo\n"));
        set("HKLM\\Software\\Kovix\\Skyglass", "Latin1 \xE9", REG_SZ, bytes("caf\xE9"));
        set("HKLM\\Software\\Kovix\\Skyglass", "Channel", REG_DWORD, {6, 0, 0, 0});
        set("HKLM\\Software\\Kovix\\Skyglass", "Max", REG_DWORD, {255, 255, 255, 255});
        std::vector<BYTE> big(100);
        // The cast keeps the low byte, so 7 * 37 = 259 becomes 3. As 37 is odd, the 100 bytes all
        // differ, and a lost or swapped one shows.
        for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<BYTE>(i * 37);
        set("HKLM\\Software\\Kovix\\Skyglass", "Blob", REG_BINARY, big);
        set("HKLM\\Software\\Kovix\\Skyglass", "NoBytes", REG_BINARY, {});
        set("HKLM\\Software\\Kovix\\Skyglass", "Expand", REG_EXPAND_SZ, {'%', 'W', '%', 0});
        set("HKLM\\Software\\Kovix\\Skyglass", "None", 0, {});
        set("HKLM\\Software\\Kovix\\Skyglass\\Settings", "Language", REG_SZ, bytes("English"));
        set("HKLM\\Software\\Kovix\\zeta", "z", REG_SZ, bytes("z"));
        set("HKLM\\Software\\Kovix\\Alpha ]x[", "a", REG_SZ, bytes("a"));
        // Made by hand because set always writes a value. A key with nothing in it has to survive
        // the export as a bare header.
        HKEY empty = nullptr;
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Kovix\\EmptyKey", 0, nullptr, 0,
                        KEY_ALL_ACCESS, nullptr, &empty, nullptr);
        RegCloseKey(empty);
    }

    ScopedTempStateRoot m_root;
};

TEST_F(RegFileStoreTest, ExportThenImportRoundTripsExactly) {
    fillSample();
    const std::string first = exported("HKEY_LOCAL_MACHINE\\Software\\Kovix");
    {
        // Takes the place of the outer root within this block, so the tree has to come from the
        // imported text alone.
        ScopedTempStateRoot fresh;
        std::string why;
        ASSERT_EQ(importRegText(first, &why), ERROR_SUCCESS) << why;
        EXPECT_EQ(exported("HKEY_LOCAL_MACHINE\\Software\\Kovix"), first);
        // And the values themselves, not only their text.
        std::string text;
        // This value holds line breaks, which a quoted string on one line cannot show as they are.
        EXPECT_EQ(skyglass::platform::registry::readString("HKLM\\Software\\Kovix\\Skyglass",
                                                           "Lines", &text),
                  ERROR_SUCCESS);
        EXPECT_EQ(text, "one\r\ntwo\n");
        EXPECT_EQ(skyglass::platform::registry::readString("HKLM\\Software\\Kovix\\Skyglass",
                                                           "quote \"AND\" back\\slash; [x]", &text),
                  ERROR_SUCCESS);
        EXPECT_EQ(text, "C:\\Program Files\\\"Kovix\"");
        DWORD channel = 0;
        EXPECT_EQ(skyglass::platform::registry::readDword("HKLM\\Software\\Kovix\\Skyglass",
                                                          "Channel", &channel),
                  ERROR_SUCCESS);
        EXPECT_EQ(channel, 6u);
    }
    // Importing over the same tree changes nothing either.
    std::string why;
    ASSERT_EQ(importRegText(first, &why), ERROR_SUCCESS) << why;
    EXPECT_EQ(exported("HKEY_LOCAL_MACHINE\\Software\\Kovix"), first);
}

// The path is passed in lower case with a short root, but the header shows the long root and the
// stored spelling. Values appear in the order they were set, with the default one written as @.
TEST_F(RegFileStoreTest, ExportWritesTheFamiliarForm) {
    set("HKLM\\Software\\Kovix", "Channel", REG_DWORD, {11, 0, 0, 0});
    set("HKLM\\Software\\Kovix", nullptr, REG_SZ, bytes("x"));
    set("HKLM\\Software\\Kovix", "Blob", REG_BINARY, std::vector<BYTE>(60, 0xab));
    const std::string text = exported("HKLM\\software\\kovix");
    EXPECT_EQ(
        text.rfind(
            "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Kovix]\r\n"
            "\"Channel\"=dword:0000000b\r\n@=\"x\"\r\n\"Blob\"=hex:ab,",
            0),
        0u)
        << text;
    // Long lists break before 80 columns and continue with '\'.
    std::size_t start = 0;
    int continued = 0;
    // Steps from one CR LF to the next. Sixty bytes take 179 characters as a hex list, so it
    // cannot fit on one line.
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        ASSERT_NE(end, std::string::npos) << "every line ends in CR LF";
        EXPECT_LE(end - start, 80u);
        // On an empty line, end - 1 would fall outside the line, so end > start is tested first.
        if (end > start && text[end - 1] == '\\') ++continued;
        start = end + 2;
    }
    EXPECT_GE(continued, 1);
}

// An unknown root and a missing key have different codes. A line break is refused in a value's
// name, although one in a value's data can be exported, as "Lines" in fillSample shows.
TEST_F(RegFileStoreTest, ExportFailsCleanlyOnWhatTheFormCannotHold) {
    std::string text, why;
    EXPECT_EQ(exportRegText("HKLM\\Missing", &text, &why), ERROR_FILE_NOT_FOUND);
    EXPECT_NE(why.find("does not exist"), std::string::npos);
    EXPECT_EQ(exportRegText("Nowhere\\Missing", &text, &why), ERROR_BADKEY);
    set("HKLM\\Odd", "two\nlines", REG_SZ, bytes("v"));
    EXPECT_EQ(exportRegText("HKLM\\Odd", &text, &why), ERROR_INVALID_DATA);
    EXPECT_NE(why.find("line break"), std::string::npos);
}

// Deleting a key takes its subkeys along, so Settings has to be gone. Deleting a key or value that
// is not there is no error. ZETA and "Z" match the stored zeta and "z" without regard to case, and
// the export keeps the stored spelling.
TEST_F(RegFileStoreTest, ImportDeletesKeysAndValues) {
    fillSample();
    const std::string script =
        "REGEDIT4\n\n[-HKEY_LOCAL_MACHINE\\Software\\Kovix\\Skyglass]\n"
        "[-HKEY_LOCAL_MACHINE\\Software\\Kovix\\NeverWas]\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Kovix\\ZETA]\n\"Z\"=-\n\"absent\"=-\n\"new\"=dword:2\n";
    std::string why;
    ASSERT_EQ(importRegText(script, &why), ERROR_SUCCESS) << why;
    HKEY key = nullptr;
    EXPECT_EQ(
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Kovix\\Skyglass\\Settings", 0, KEY_READ, &key),
        ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(
        exported("HKLM\\Software\\Kovix\\zeta"),
        "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Kovix\\zeta]"
        "\r\n\"new\"=dword:00000002\r\n\r\n");
}

TEST_F(RegFileStoreTest, MalformedImportChangesNothing) {
    fillSample();
    const std::string before = exported("HKEY_LOCAL_MACHINE");
    const std::string script =
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "[-HKEY_LOCAL_MACHINE\\Software\\Kovix\\Skyglass]\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Kovix\\zeta]\r\n\"z\"=-\r\n\"added\"=\"yes\"\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\New]\r\n\"n\"=dword:1\r\n"
        "\"broken\"=dword:nothex\r\n";
    std::string why;
    EXPECT_EQ(importRegText(script, &why), ERROR_BAD_FORMAT);
    EXPECT_NE(why.find("line 9"), std::string::npos) << why;
    EXPECT_NE(why.find("\"broken\"=dword:nothex"), std::string::npos) << why;
    EXPECT_EQ(exported("HKEY_LOCAL_MACHINE"), before);
}

TEST_F(RegFileStoreTest, FailureWhileApplyingRollsEverythingBack) {
    fillSample();
    const std::string before = exported("HKEY_LOCAL_MACHINE");
    // The store refuses one value half-way through the file.
    RegistryStore::instance().close();
    sqlite3* db = nullptr;
    // The store was closed first, and this second connection changes its file directly. The
    // trigger is saved in the database, so it also acts on the store's connection once that opens
    // the file again.
    ASSERT_EQ(sqlite3_open(StateRoot::instance().registryFile().c_str(), &db), SQLITE_OK);
    // RAISE(ABORT) undoes the failing statement but leaves the transaction open with its earlier
    // changes, so the import has to roll back by itself.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER poison BEFORE INSERT ON reg_values WHEN NEW.name = "
                           "'poison' BEGIN SELECT RAISE(ABORT, 'refused'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const std::string script =
        "REGEDIT4\n[-HKEY_LOCAL_MACHINE\\Software\\Kovix\\Skyglass]\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Other]\n\"fine\"=\"1\"\n\"poison\"=\"2\"\n\"late\"=\"3\"\n";
    std::string why;
    EXPECT_NE(importRegText(script, &why), ERROR_SUCCESS);
    EXPECT_NE(why.find("line 5"), std::string::npos) << why;
    EXPECT_NE(why.find("nothing was imported"), std::string::npos) << why;
    EXPECT_EQ(exported("HKEY_LOCAL_MACHINE"), before);
}

}  // namespace
