/*
 * Drives the Win32-style registry calls against a store file and checks result codes, returned
 * sizes and stored data, first within one process and later across forked ones. The fixture gives
 * each test its own temporary state root, and its static helpers turn the raw calls into one-line
 * steps. The middle tests damage, lock or write-protect the file behind the store and expect an
 * error code rather than a crash. The last ones fork children that use the same store and report
 * back through pipes. The store is reached through one shared instance, so a test that touches the
 * file directly must mind whether the store is open at that moment.
 */
#include "platform/win32/registry.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/win32/registry_store.h"
#include "platform/win32/state_root.h"

using skyglass::platform::RegistryStore;
using skyglass::platform::ScopedTempStateRoot;
using skyglass::platform::StateRoot;

namespace {

// gtest builds a new fixture object for each test, so keys made in one test are not there in the
// next. The helpers are static and keep nothing between calls: a handle returned by create()
// belongs to the test, which has to close it.
class RegistryTest : public ::testing::Test {
  protected:
    // Runs before the fixture's members are destroyed, so the store is closed while its state root
    // still exists.
    void TearDown() override {
        // LockedStoreFailsAfterABoundedWait shortens this wait on the shared instance; without the
        // reset, later tests in the same process would inherit the short one and could see
        // ERROR_BUSY under contention.
        RegistryStore::instance().setBusyTimeout(2000);
        RegistryStore::instance().close();
    }

    // Creates the key or opens it if it exists; pass disposition to learn which happened. A
    // failure is reported with the path but does not stop the test, since gtest's ASSERT_ macros
    // cannot be used in a function that returns a value.
    static HKEY create(HKEY parent, const char* path, REGSAM sam = KEY_ALL_ACCESS,
                       DWORD* disposition = nullptr) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExA(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE, sam, nullptr,
                                  &key, disposition),
                  ERROR_SUCCESS)
            << path;
        return key;
    }
    // The byte count includes the terminating zero, as REG_SZ data does by convention: "6" goes in
    // as two bytes.
    static LONG setString(HKEY key, const char* name, const std::string& text) {
        return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                              static_cast<DWORD>(text.size() + 1));
    }
    static LONG setDword(HKEY key, const char* name, DWORD value) {
        return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                              sizeof value);
    }
    // Returns the text, or "<error>" on failure, so that a comparison with the expected text fails
    // visibly. Pass result to see the code itself. The type is not checked, and text that needs
    // more than 256 bytes with its zero comes back as "<error>".
    static std::string getString(HKEY key, const char* name, LONG* result = nullptr) {
        char buffer[256] = {};
        DWORD size = sizeof buffer;
        DWORD type = 0;
        const LONG r =
            RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
        if (result) *result = r;
        return r == ERROR_SUCCESS ? std::string(buffer) : std::string("<error>");
    }
    // Unlike getString(), this needs a non-null result pointer. The code has to be checked along
    // with the value, because a failed query can leave the initial 0, which is also a valid
    // number.
    static DWORD getDword(HKEY key, const char* name, LONG* result) {
        DWORD value = 0, size = sizeof value, type = 0;
        *result =
            RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
        // Another type whose data fits in four bytes would also query successfully; this turns it
        // into an error instead of passing its bytes off as a number.
        if (*result == ERROR_SUCCESS && type != REG_DWORD) *result = ERROR_INVALID_DATA;
        return value;
    }
    // Collects names by raising the index until ERROR_NO_MORE_ITEMS. Any other error is reported
    // and ends the loop, which would otherwise have no exit. Needs a handle that may enumerate
    // subkeys.
    static std::vector<std::string> subkeys(HKEY key) {
        std::vector<std::string> names;
        for (DWORD i = 0;; ++i) {
            char name[256];
            // Set again in each round, because the call overwrites it with the length of the name
            // it returned; a short name would otherwise shrink the room offered to the next one.
            DWORD size = sizeof name;
            const LONG r = RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
            if (r == ERROR_NO_MORE_ITEMS) break;
            EXPECT_EQ(r, ERROR_SUCCESS);
            if (r != ERROR_SUCCESS) break;
            // On success the size excludes the terminating zero, although the room passed in had
            // to include it.
            EXPECT_EQ(size, std::strlen(name));
            names.emplace_back(name);
        }
        return names;
    }
    // Same loop as subkeys(), over values. The unnamed value shows up as an empty string.
    static std::vector<std::string> valueNames(HKEY key) {
        std::vector<std::string> names;
        for (DWORD i = 0;; ++i) {
            char name[256];
            DWORD size = sizeof name;
            const LONG r = RegEnumValueA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
            if (r == ERROR_NO_MORE_ITEMS) break;
            EXPECT_EQ(r, ERROR_SUCCESS);
            if (r != ERROR_SUCCESS) break;
            names.emplace_back(name);
        }
        return names;
    }

    // Constructed before the test body runs and destroyed after TearDown(), so it covers the whole
    // of a test's registry use.
    ScopedTempStateRoot m_root;
};

TEST_F(RegistryTest, NamesMatchWithoutCaseAndKeepTheirFirstSpelling) {
    DWORD disposition = 0;
    HKEY key = create(HKEY_CURRENT_USER, "Software\\Kovix\\Skyglass", KEY_ALL_ACCESS, &disposition);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    ASSERT_EQ(setString(key, "AlwaysOnTop", "0"), ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);

    // Same path in other letter case: it has to resolve to the existing key at all three levels,
    // or the disposition would say a new one was made.
    key = create(HKEY_CURRENT_USER, "SOFTWARE\\kovix\\SKYGLASS", KEY_ALL_ACCESS, &disposition);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    ASSERT_EQ(setString(key, "ALWAYSONTOP", "1"), ERROR_SUCCESS);
    EXPECT_EQ(getString(key, "alwaysontop"), "1");
    // Writing "ALWAYSONTOP" changed the data but neither added a second value nor replaced the
    // stored spelling.
    EXPECT_EQ(valueNames(key), std::vector<std::string>{"AlwaysOnTop"});
    RegCloseKey(key);

    HKEY software = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software", 0, KEY_READ, &software), ERROR_SUCCESS);
    EXPECT_EQ(subkeys(software), std::vector<std::string>{"Kovix"});
    HKEY product = nullptr;
    // A relative path with several levels works from an opened handle just as it does from a root.
    ASSERT_EQ(RegOpenKeyExA(software, "KOVIX\\skyglass", 0, KEY_READ, &product), ERROR_SUCCESS);
    EXPECT_EQ(getString(product, "AlwaysOnTop"), "1");
    RegCloseKey(product);
    RegCloseKey(software);

    // The two roots are separate trees.
    HKEY other = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Kovix", 0, KEY_READ, &other),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(other, nullptr);
}

// A null name and an empty name address the same value: each is written through one form and read
// back through the other.
TEST_F(RegistryTest, DefaultValueIsTheUnnamedOne) {
    HKEY key = create(HKEY_LOCAL_MACHINE, "Enum\\Ndi\\params\\Channel");
    ASSERT_EQ(setString(key, nullptr, "6"), ERROR_SUCCESS);
    EXPECT_EQ(getString(key, ""), "6");
    ASSERT_EQ(setString(key, "", "11"), ERROR_SUCCESS);
    EXPECT_EQ(getString(key, nullptr), "11");
    ASSERT_EQ(setString(key, "Other", "x"), ERROR_SUCCESS);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(valueNames(key), (std::vector<std::string>{"", "Other"}));
    ASSERT_EQ(RegDeleteValueA(key, nullptr), ERROR_SUCCESS);
    LONG r = 0;
    // The returned text is of no interest here; the call is made for the code it puts in r.
    getString(key, "", &r);
    EXPECT_EQ(r, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(getString(key, "Other"), "x");
    RegCloseKey(key);
}

// One round trip through the store. The label also serves as the value's name, so the cases do not
// overwrite one another and a later step can pick one out again.
struct TypeCase {
    const char* what;
    DWORD type;
    std::vector<BYTE> written;
    std::vector<BYTE> read;  // what a query hands back, terminating zero included
};

// Strings are normalised and other types keep their bytes. REG_SZ data ends at its first zero and
// gets one if it had none: {'a','b'} is two bytes in and three out, and {'a',0,'z',0} is four in
// and two out. REG_EXPAND_SZ is not treated this way, so its three bytes stay three.
TEST_F(RegistryTest, EachTypeReadsBackAsThePlatformGivesIt) {
    const TypeCase cases[] = {
        {"string with its zero", REG_SZ, {'a', 'b', 0}, {'a', 'b', 0}},
        {"string without its zero", REG_SZ, {'a', 'b'}, {'a', 'b', 0}},
        {"string cut at its first zero", REG_SZ, {'a', 0, 'z', 0}, {'a', 0}},
        {"empty string", REG_SZ, {}, {0}},
        {"dword", REG_DWORD, {0x78, 0x56, 0x34, 0x12}, {0x78, 0x56, 0x34, 0x12}},
        {"binary with zeros", REG_BINARY, {0, 1, 0, 0xff}, {0, 1, 0, 0xff}},
        {"empty binary", REG_BINARY, {}, {}},
        {"other type kept raw", REG_EXPAND_SZ, {'%', 'x', '%'}, {'%', 'x', '%'}},
    };
    HKEY key = create(HKEY_LOCAL_MACHINE, "Types");
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(
            RegSetValueExA(key, c.what, 0, c.type, c.written.empty() ? nullptr : c.written.data(),
                           static_cast<DWORD>(c.written.size())),
            ERROR_SUCCESS);
        DWORD type = 0, size = 0;
        // With a size but no buffer, the query succeeds and reports the bytes needed, including a
        // zero the store adds itself.
        ASSERT_EQ(RegQueryValueExA(key, c.what, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(size, c.read.size());
        // Four spare bytes make the offered size larger than the data, so the call has to lower
        // size to the true length. For empty binary data they also keep the buffer pointer
        // non-null.
        std::vector<BYTE> buffer(size + 4, 0xAA);
        size = static_cast<DWORD>(buffer.size());
        ASSERT_EQ(RegQueryValueExA(key, c.what, nullptr, &type, buffer.data(), &size),
                  ERROR_SUCCESS);
        buffer.resize(size);
        EXPECT_EQ(buffer, c.read);
    }
    // A dword is four bytes.
    const BYTE two[2] = {1, 2};
    EXPECT_EQ(RegSetValueExA(key, "bad dword", 0, REG_DWORD, two, 2), ERROR_INVALID_PARAMETER);
    // Data without a pointer.
    EXPECT_EQ(RegSetValueExA(key, "bad data", 0, REG_BINARY, nullptr, 3), ERROR_INVALID_PARAMETER);
    LONG r = 0;
    // A refused write must not leave an empty or partial value behind.
    getString(key, "bad dword", &r);
    EXPECT_EQ(r, ERROR_FILE_NOT_FOUND);
    // A rewrite may change the type.
    ASSERT_EQ(setDword(key, "dword", 7), ERROR_SUCCESS);
    // The value has just been written as a number; the string replaces both its data and its type.
    ASSERT_EQ(setString(key, "dword", "seven"), ERROR_SUCCESS);
    EXPECT_EQ(getString(key, "DWORD"), "seven");
    RegCloseKey(key);
}

// "Kovix-Lab" takes 10 bytes with its zero, so 9 is the largest size that must fail and 10 the
// smallest that must work. The size comes back as 10 in either case, which lets a caller allocate
// that much and ask again.
TEST_F(RegistryTest, TooSmallBufferGivesMoreDataAndTheSizeNeeded) {
    HKEY key = create(HKEY_LOCAL_MACHINE, "Sizes");
    ASSERT_EQ(setString(key, "ESSID", "Kovix-Lab"), ERROR_SUCCESS);  // 9 characters
    char buffer[16];
    struct Case {
        DWORD given;
        LONG result;
        DWORD sizeAfter;
    };
    const Case cases[] = {{0, ERROR_MORE_DATA, 10},
                          {9, ERROR_MORE_DATA, 10},
                          {10, ERROR_SUCCESS, 10},
                          {16, ERROR_SUCCESS, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        DWORD size = c.given, type = 0;
        // Filled with a non-zero byte so that the string comparison can succeed only if the call
        // wrote the terminating zero itself.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(
            RegQueryValueExA(key, "ESSID", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size),
            c.result);
        EXPECT_EQ(size, c.sizeAfter);
        // The type is reported even when the data did not fit.
        EXPECT_EQ(type, REG_SZ);
        if (c.result == ERROR_SUCCESS) {
            EXPECT_STREQ(buffer, "Kovix-Lab");
        }
    }
    // A buffer without a size is refused; no buffer and no size only checks existence.
    EXPECT_EQ(
        RegQueryValueExA(key, "ESSID", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), nullptr),
        ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueExA(key, "ESSID", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);

    // The enumeration's name and data buffers follow the same rules.
    char name[4];
    DWORD nameSize = sizeof name, dataSize = 64;
    EXPECT_EQ(RegEnumValueA(key, 0, name, &nameSize, nullptr, nullptr,
                            reinterpret_cast<BYTE*>(buffer), &dataSize),
              ERROR_MORE_DATA);
    // Here the name fits and only the data is short. The name still arrives with its length of 5,
    // without the zero, while the data size is the 10 bytes needed.
    char bigName[16];
    nameSize = sizeof bigName;
    dataSize = 3;
    DWORD type = 0;
    EXPECT_EQ(RegEnumValueA(key, 0, bigName, &nameSize, nullptr, &type,
                            reinterpret_cast<BYTE*>(buffer), &dataSize),
              ERROR_MORE_DATA);
    EXPECT_STREQ(bigName, "ESSID");
    EXPECT_EQ(nameSize, 5u);
    EXPECT_EQ(dataSize, 10u);
    EXPECT_EQ(type, REG_SZ);

    HKEY sub = create(key, "LongerName");
    RegCloseKey(sub);
    char shortName[10];  // "LongerName" needs 11 with its zero
    nameSize = sizeof shortName;
    EXPECT_EQ(RegEnumKeyExA(key, 0, shortName, &nameSize, nullptr, nullptr, nullptr, nullptr),
              ERROR_MORE_DATA);
    RegCloseKey(key);
}

// Rights are fixed when a handle is opened and checked on each later use. In this table, reading a
// value and listing values go together, and so do setting a value, deleting one and deleting a
// subkey.
TEST_F(RegistryTest, HandlesKeepTheirAccessRights) {
    HKEY setup = create(HKEY_LOCAL_MACHINE, "Driver\\0001");
    ASSERT_EQ(setString(setup, "Channel", "6"), ERROR_SUCCESS);
    RegCloseKey(setup);
    // Gives the subkey enumeration something to return at index 0, and the create call an existing
    // key to open.
    RegCloseKey(create(HKEY_LOCAL_MACHINE, "Driver\\0001\\Ndi"));

    struct Case {
        REGSAM sam;
        bool query, set, enumKeys, deleteKey;
    };
    // KEY_READ and KEY_WRITE are combined masks; KEY_QUERY_VALUE and KEY_SET_VALUE are single
    // rights. Comparing KEY_READ with KEY_QUERY_VALUE shows that listing subkeys needs a right of
    // its own.
    const Case cases[] = {
        {KEY_READ, true, false, true, false},         {KEY_WRITE, false, true, false, true},
        {KEY_QUERY_VALUE, true, false, false, false}, {KEY_SET_VALUE, false, true, false, true},
        {KEY_ALL_ACCESS, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sam);
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Driver\\0001", 0, c.sam, &key), ERROR_SUCCESS);
        LONG r = 0;
        getString(key, "Channel", &r);
        EXPECT_EQ(r, c.query ? ERROR_SUCCESS : ERROR_ACCESS_DENIED);
        EXPECT_EQ(setString(key, "Channel", "7"), c.set ? ERROR_SUCCESS : ERROR_ACCESS_DENIED);
        // The value does not exist, so "not found" proves that the access check was passed, and no
        // round removes anything a later one needs.
        EXPECT_EQ(RegDeleteValueA(key, "Missing"),
                  c.set ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
        char name[32];
        DWORD size = sizeof name;
        EXPECT_EQ(RegEnumKeyExA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr),
                  c.enumKeys ? ERROR_SUCCESS : ERROR_ACCESS_DENIED);
        size = sizeof name;
        EXPECT_EQ(RegEnumValueA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr),
                  c.query ? ERROR_SUCCESS : ERROR_ACCESS_DENIED);
        // As on the platform, the parent handle's rights do not limit creating a subkey.
        HKEY child = nullptr;
        DWORD disposition = 0;
        EXPECT_EQ(
            RegCreateKeyExA(key, "New", 0, nullptr, 0, KEY_READ, nullptr, &child, &disposition),
            ERROR_SUCCESS);
        // Holds in each round only because the previous one removed "New" again.
        EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
        if (child) RegCloseKey(child);
        // Opening what exists needs no right on the parent.
        child = nullptr;
        EXPECT_EQ(RegCreateKeyExA(key, "Ndi", 0, nullptr, 0, KEY_READ, nullptr, &child, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(child);
        EXPECT_EQ(RegDeleteKeyA(key, "New"), c.deleteKey ? ERROR_SUCCESS : ERROR_ACCESS_DENIED);
        if (!c.deleteKey) {
            // The handle under test may not delete, so the root handle does; otherwise the next
            // round would find "New" already there.
            ASSERT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Driver\\0001\\New"), ERROR_SUCCESS);
        }
        RegCloseKey(key);
    }
    // Nothing a refused call tried got through.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Driver\\0001", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(getString(key, "Channel"), "7");
    EXPECT_EQ(subkeys(key), std::vector<std::string>{"Ndi"});
    RegCloseKey(key);
}

TEST_F(RegistryTest, EnumerationOrder) {
    HKEY key = create(HKEY_LOCAL_MACHINE, "Order");
    // Subkeys in the order of their upper-cased names, whatever the creation order.
    for (const char* name : {"_tail", "beta", "Alpha", "gamma", "Beta2", "0001"})
        RegCloseKey(create(key, name));
    EXPECT_EQ(subkeys(key),
              (std::vector<std::string>{"0001", "Alpha", "beta", "Beta2", "gamma", "_tail"}));

    // Values in creation order; a rewrite keeps the place, a re-creation goes last.
    for (const char* name : {"Zeta", "alpha", "Mid"})
        ASSERT_EQ(setString(key, name, "1"), ERROR_SUCCESS);
    ASSERT_EQ(setString(key, "ZETA", "2"), ERROR_SUCCESS);
    EXPECT_EQ(valueNames(key), (std::vector<std::string>{"Zeta", "alpha", "Mid"}));
    ASSERT_EQ(RegDeleteValueA(key, "alpha"), ERROR_SUCCESS);
    ASSERT_EQ(setString(key, "Alpha", "3"), ERROR_SUCCESS);
    EXPECT_EQ(valueNames(key), (std::vector<std::string>{"Zeta", "Mid", "Alpha"}));

    char name[32];
    DWORD size = sizeof name;
    // Three values occupy indexes 0 to 2 and six subkeys 0 to 5, so 3 and 6 are the first indexes
    // past the end.
    EXPECT_EQ(RegEnumValueA(key, 3, name, &size, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
    size = sizeof name;
    EXPECT_EQ(RegEnumKeyExA(key, 6, name, &size, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
    RegCloseKey(key);
}

// A closed handle, a null one and a made-up one all get ERROR_INVALID_HANDLE, so the value passed
// in is checked before it is used.
TEST_F(RegistryTest, HandlesCloseOnceAndUnknownHandlesFailCleanly) {
    HKEY key = create(HKEY_LOCAL_MACHINE, "Handles");
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(setString(key, "x", "y"), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
    HKEY bogus = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x12345));
    // Starts out non-null to show that a failed open clears the output handle.
    HKEY out = bogus;
    EXPECT_EQ(RegOpenKeyExA(bogus, "x", 0, KEY_READ, &out), ERROR_INVALID_HANDLE);
    EXPECT_EQ(out, nullptr);
    // The predefined roots need no opening and survive a close.
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
    HKEY again = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Handles", 0, KEY_READ, &again), ERROR_SUCCESS);
    RegCloseKey(again);
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "x", 0, KEY_READ, nullptr),
              ERROR_INVALID_PARAMETER);
}

// Deletion is not recursive: a branch can go only after its leaf. Handles opened on the leaf
// outlive it and have to be closed as usual.
TEST_F(RegistryTest, DeleteKeyRefusesAKeyWithSubkeys) {
    HKEY leaf = create(HKEY_LOCAL_MACHINE, "Tree\\Branch\\Leaf");
    ASSERT_EQ(setString(leaf, "v", "1"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Tree\\Branch"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "tree\\branch\\LEAF"), ERROR_SUCCESS);
    // An open handle on a deleted key fails with the platform's code, never crashes.
    LONG r = 0;
    getString(leaf, "v", &r);
    EXPECT_EQ(r, ERROR_KEY_DELETED);
    EXPECT_EQ(setString(leaf, "v", "2"), ERROR_KEY_DELETED);
    // Deleting the key does not release the handle, so closing it still succeeds.
    EXPECT_EQ(RegCloseKey(leaf), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Tree\\Branch\\Leaf"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Tree\\Branch"), ERROR_SUCCESS);
    // A re-created key does not bring its old values back.
    leaf = create(HKEY_LOCAL_MACHINE, "Tree\\Branch\\Leaf");
    // ERROR_FILE_NOT_FOUND instead of ERROR_KEY_DELETED: the new handle is live and the key is
    // simply empty.
    getString(leaf, "v", &r);
    EXPECT_EQ(r, ERROR_FILE_NOT_FOUND);
    // An empty subkey deletes the key the handle names; a root cannot go.
    EXPECT_EQ(RegDeleteKeyA(leaf, ""), ERROR_SUCCESS);
    RegCloseKey(leaf);
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, ""), ERROR_ACCESS_DENIED);
}

// A handle belongs to the state root it was opened under. While another root is active it acts
// like one on a deleted key, rather than reaching a key in the wrong store.
TEST_F(RegistryTest, KeyOfAnEarlierStateRootFailsCleanly) {
    HKEY key = create(HKEY_LOCAL_MACHINE, "Kept");
    ASSERT_EQ(setString(key, "v", "first root"), ERROR_SUCCESS);
    {
        // Takes over as the active root until the end of this block, after which the first root
        // and its data are current again.
        ScopedTempStateRoot other;
        LONG r = 0;
        getString(key, "v", &r);
        EXPECT_EQ(r, ERROR_KEY_DELETED);
        HKEY fresh = nullptr;
        EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Kept", 0, KEY_READ, &fresh),
                  ERROR_FILE_NOT_FOUND);
        // Written so that the last check can show it did not end up in the first root.
        RegCloseKey(create(HKEY_LOCAL_MACHINE, "OnlyInOther"));
    }
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    HKEY back = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Kept", 0, KEY_READ, &back), ERROR_SUCCESS);
    EXPECT_EQ(getString(back, "v"), "first root");
    RegCloseKey(back);
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "OnlyInOther", 0, KEY_READ, &back),
              ERROR_FILE_NOT_FOUND);
}

// These helpers take the root as part of the path, in long or short form, and need no handle. The
// write helpers create missing keys on the way, since the state root starts out without them.
TEST_F(RegistryTest, ConveniencesReadAndWriteByFullPath) {
    using namespace skyglass::platform::registry;
    EXPECT_EQ(
        writeString("HKEY_CURRENT_USER\\Software\\Kovix\\Skyglass\\Settings", "AlwaysOnTop", "1"),
        ERROR_SUCCESS);
    std::string text;
    EXPECT_EQ(readString("HKCU\\software\\kovix\\skyglass\\settings", "alwaysontop", &text),
              ERROR_SUCCESS);
    EXPECT_EQ(text, "1");
    EXPECT_EQ(writeDword("HKLM\\Driver", "Channel", 11), ERROR_SUCCESS);
    DWORD value = 0;
    EXPECT_EQ(readDword("HKEY_LOCAL_MACHINE\\Driver", "Channel", &value), ERROR_SUCCESS);
    EXPECT_EQ(value, 11u);
    // The value exists but holds a number: a type mismatch has its own code, distinct from a
    // missing value.
    EXPECT_EQ(readString("HKEY_LOCAL_MACHINE\\Driver", "Channel", &text), ERROR_INVALID_DATA);
    EXPECT_EQ(readDword("HKEY_LOCAL_MACHINE\\Driver", "Missing", &value), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(readDword("HKEY_NOWHERE\\Driver", "Channel", &value), ERROR_BADKEY);
}

// ---- the store file under stress ----

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    // Truncating replaces the whole content, so no bytes of an earlier file survive.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

TEST_F(RegistryTest, GarbageStoreFileFailsWithAnErrorCode) {
    const auto path = StateRoot::instance().registryFile();
    // Done before this test's first registry call, so the store meets these bytes when it opens
    // the file. They do not begin with the header that marks an SQLite database.
    writeFile(path, std::string(8192, 'G'));
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "A", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_BADDB);
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "A", 0, KEY_READ, &key), ERROR_BADDB);
    // A predefined root is used as the handle here, since no key could be opened.
    EXPECT_EQ(setString(HKEY_LOCAL_MACHINE, "v", "x"), ERROR_BADDB);
    // The file is left as it was for someone to look at.
    EXPECT_EQ(std::filesystem::file_size(path), 8192u);
}

// Unlike the garbage case, this file is a valid SQLite database, so opening it succeeds at that
// level and the refusal has to come from looking at what it contains.
TEST_F(RegistryTest, ForeignDatabaseIsNotTakenForAStore) {
    const auto path = StateRoot::instance().registryFile();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE songs(title TEXT)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "A", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_BADDB);
}

TEST_F(RegistryTest, DamagedPagesFailWithAnErrorCode) {
    HKEY key = create(HKEY_LOCAL_MACHINE, "Damaged");
    // 200 strings of 101 bytes make over 20,000 bytes of data, enough to spread the store over
    // several pages.
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(setString(key, ("value" + std::to_string(i)).c_str(), std::string(100, 'v')),
                  ERROR_SUCCESS);
    RegCloseKey(key);
    RegistryStore::instance().close();  // folds the WAL into the file
    const auto path = StateRoot::instance().registryFile();
    // Opened for both reading and writing so that the existing content is kept; output mode alone
    // would truncate the file.
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    // The SQLite header is the first 100 bytes. Leaving it intact means the file still passes as a
    // database and the damage is met only when its pages are read.
    file.seekp(100);  // keep the header, ruin the schema page and those after it
    // Same length as the part it replaces, so the file size does not give the damage away.
    const std::string junk(std::filesystem::file_size(path) - 100, '\x5a');
    file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    file.close();
    LONG r = RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Damaged", 0, KEY_READ, &key);
    EXPECT_EQ(r, ERROR_BADDB);
    EXPECT_EQ(setString(HKEY_LOCAL_MACHINE, "v", "x"), ERROR_BADDB);
}

TEST_F(RegistryTest, LockedStoreFailsAfterABoundedWait) {
    // Done before the lock is taken, so the store is already set up and the later calls meet
    // nothing but the lock.
    HKEY key = create(HKEY_LOCAL_MACHINE, "Locked");
    ASSERT_EQ(setString(key, "v", "before"), ERROR_SUCCESS);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(StateRoot::instance().registryFile().c_str(), &other), SQLITE_OK);
    // A second connection holds the write lock from here until the rollback.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Keeps the two refused writes below from each waiting out the normal timeout.
    RegistryStore::instance().setBusyTimeout(20);
    EXPECT_EQ(setString(key, "v", "during"), ERROR_BUSY);
    HKEY child = nullptr;
    EXPECT_EQ(RegCreateKeyExA(key, "New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr),
              ERROR_BUSY);
    // Readers do not wait for a writer.
    EXPECT_EQ(getString(key, "v"), "before");
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // The same handle works again once the lock is gone, so a busy failure leaves no lasting mark
    // on the handle or the store.
    EXPECT_EQ(setString(key, "v", "after"), ERROR_SUCCESS);
    EXPECT_EQ(getString(key, "v"), "after");
    RegCloseKey(key);
}

// The attempt is made in a child process because giving up superuser rights cannot be undone, and
// the parent still needs its own to restore the modes.
TEST_F(RegistryTest, ReadOnlyStoreFailsWithAnErrorCode) {
    HKEY key = create(HKEY_LOCAL_MACHINE, "ReadOnly");
    ASSERT_EQ(setString(key, "v", "kept"), ERROR_SUCCESS);
    RegCloseKey(key);
    // Closed before the fork, so that the child opens the file itself under the read-only modes
    // instead of using a connection that can already write.
    RegistryStore::instance().close();
    const auto path = StateRoot::instance().registryFile();
    const auto folder = path.parent_path();
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    // The folder is covered too, since SQLite creates its journal or WAL files beside the
    // database.
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);

    int results[2];
    ASSERT_EQ(::pipe(results), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child leaves through _exit() on each path, so it never returns into gtest and runs
    // neither TearDown() nor the destructor of m_root, which are the parent's to run.
    if (pid == 0) {
        // The superuser writes through any mode bits: test as somebody else.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(90);
        HKEY k = nullptr;
        LONG codes[3];
        codes[0] = RegCreateKeyExA(HKEY_LOCAL_MACHINE, "ReadOnly\\New", 0, nullptr, 0,
                                   KEY_ALL_ACCESS, nullptr, &k, nullptr);
        codes[1] = RegOpenKeyExA(HKEY_LOCAL_MACHINE, "ReadOnly", 0, KEY_ALL_ACCESS, &k);
        // Opening for full access may or may not be refused. If it is, that code stands in for the
        // write, so either way codes[2] tells how an attempt to change the value ended.
        codes[2] = codes[1] == ERROR_SUCCESS ? setString(k, "v", "changed") : codes[1];
        if (::write(results[1], codes, sizeof codes) != sizeof codes) ::_exit(91);
        ::_exit(0);
    }
    ::close(results[1]);
    LONG codes[3] = {};
    const bool got = ::read(results[0], codes, sizeof codes) == sizeof codes;
    ::close(results[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::chmod(folder.c_str(), 0700);
    ::chmod(path.c_str(), 0600);
    // The modes are put back before the first assertion, because a failing ASSERT_ returns at once
    // and would leave the folder read-only.
    ASSERT_TRUE(WIFEXITED(status)) << "the reader crashed";
    // 90 means the child could not change its user, 91 that it could not send its codes.
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(got);
    // codes[1] is not checked by itself, since a successful open is acceptable as long as the
    // write fails.
    EXPECT_NE(codes[0], ERROR_SUCCESS);
    EXPECT_NE(codes[2], ERROR_SUCCESS);
    const std::set<LONG> storeFailures{ERROR_CANTOPEN, ERROR_CANTWRITE, ERROR_CANTREAD};
    EXPECT_TRUE(storeFailures.count(codes[0])) << codes[0];
    EXPECT_TRUE(storeFailures.count(codes[2])) << codes[2];

    key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "ReadOnly", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(getString(key, "v"), "kept");
    RegCloseKey(key);
}

// ---- more than one process ----

bool readAll(int fd, void* buffer, std::size_t size) {
    auto* p = static_cast<char*>(buffer);
    // A pipe read may deliver fewer bytes than asked for, so it is repeated until the full size
    // has arrived.
    while (size > 0) {
        const ssize_t n = ::read(fd, p, size);
        // Zero means that all write ends are closed, a negative result is an error. Both give
        // false, and the buffer may then be partly filled.
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Parent and child take turns. The parent sends a byte, the child writes the round number and
// acknowledges it, and only then does the parent read, so a stale value cannot be excused by
// timing.
TEST_F(RegistryTest, AnotherProcessReadsAWriteAtOnce) {
    HKEY key = create(HKEY_LOCAL_MACHINE, "Shared");  // this process has the store open
    int toChild[2], toParent[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(toParent), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(toChild[1]);
        ::close(toParent[0]);
        HKEY mine = nullptr;
        // The nonzero exit codes differ by step, so the status printed by the parent tells where
        // the child stopped.
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "shared", 0, KEY_SET_VALUE, &mine) != ERROR_SUCCESS)
            ::_exit(2);
        for (DWORD round = 1; round <= 3; ++round) {
            char go = 0;
            if (!readAll(toChild[0], &go, 1)) ::_exit(3);
            if (setDword(mine, "Counter", round) != ERROR_SUCCESS) ::_exit(4);
            // Sent only after the write has returned, which is what entitles the parent to expect
            // the new value.
            if (::write(toParent[1], &round, sizeof round) != sizeof round) ::_exit(5);
        }
        ::_exit(0);
    }
    ::close(toChild[0]);
    ::close(toParent[1]);
    // The parent has closed its copies of the child's pipe ends, so if the child dies, readAll()
    // returns false instead of blocking forever.
    for (DWORD round = 1; round <= 3; ++round) {
        const char go = 'g';
        ASSERT_EQ(::write(toChild[1], &go, 1), 1);
        DWORD acknowledged = 0;
        ASSERT_TRUE(readAll(toParent[0], &acknowledged, sizeof acknowledged));
        LONG r = 0;
        // Read through the handle opened before the fork: the parent's open connection must notice
        // another process's commit without being reopened.
        EXPECT_EQ(getDword(key, "Counter", &r), round);
        EXPECT_EQ(r, ERROR_SUCCESS);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ::close(toChild[1]);
    ::close(toParent[0]);
    RegCloseKey(key);
}

// Parent and two children each write 60 values into one key at the same time. Contention has to be
// absorbed by waiting, because a single ERROR_BUSY makes a writer fail.
TEST_F(RegistryTest, ThreeProcessesWriteAtOnce) {
    constexpr DWORD kEach = 60;
    HKEY key = create(HKEY_LOCAL_MACHINE, "Three");
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = ::fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            ::close(start[1]);
            char go = 0;
            // Holds the child until both children exist, so the writers overlap instead of running
            // one after another.
            if (!readAll(start[0], &go, 1)) ::_exit(2);
            HKEY mine = nullptr;
            if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Three", 0, KEY_SET_VALUE, &mine) !=
                ERROR_SUCCESS)
                ::_exit(3);
            for (DWORD i = 0; i < kEach; ++i) {
                // Names are unique per process and index, so a lost write shows up as a missing
                // name rather than being hidden by another writer's value.
                const std::string name = "child" + std::to_string(c) + "-" + std::to_string(i);
                if (setDword(mine, name.c_str(), i) != ERROR_SUCCESS) ::_exit(4);
            }
            ::_exit(0);
        }
    }
    ::close(start[0]);
    // One byte for each child, as each reads exactly one.
    const char go[2] = {'g', 'g'};
    ASSERT_EQ(::write(start[1], go, 2), 2);
    ::close(start[1]);
    for (DWORD i = 0; i < kEach; ++i)
        ASSERT_EQ(setDword(key, ("parent-" + std::to_string(i)).c_str(), i), ERROR_SUCCESS);
    // Both children must have ended before the check, or values still being written would count as
    // lost.
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    for (const char* writer : {"parent-", "child0-", "child1-"}) {
        for (DWORD i = 0; i < kEach; ++i) {
            LONG r = 0;
            EXPECT_EQ(getDword(key, (writer + std::to_string(i)).c_str(), &r), i);
            ASSERT_EQ(r, ERROR_SUCCESS) << writer << i;
        }
    }
    // 3 * 60 = 180: with each name already found above, the count rules out duplicates and strays.
    EXPECT_EQ(valueNames(key).size(), 3 * kEach);
    RegCloseKey(key);
}

// A value counts as acknowledged once its index has come through the pipe, and those must survive
// a SIGKILL in mid-write. Values written but not yet acknowledged may or may not be there and are
// not checked.
TEST_F(RegistryTest, KilledWriterLosesNoAcknowledgedValue) {
    HKEY key = create(HKEY_LOCAL_MACHINE, "Burst");
    int acks[2];
    ASSERT_EQ(::pipe(acks), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(acks[0]);
        HKEY mine = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Burst", 0, KEY_SET_VALUE, &mine) != ERROR_SUCCESS)
            ::_exit(2);
        // Far more rounds than the parent waits for, so the kill lands while the child is still
        // writing.
        for (DWORD i = 0; i < 1000000; ++i) {
            const std::string name = "v" + std::to_string(i);
            // The data is derived from the index and is never 0: v0 holds 1 and v10 holds 71. A
            // value read back as zero or swapped with another is therefore noticed.
            if (setDword(mine, name.c_str(), i * 7 + 1) != ERROR_SUCCESS) ::_exit(3);
            if (::write(acks[1], &i, sizeof i) != sizeof i) ::_exit(4);
        }
        ::_exit(0);
    }
    ::close(acks[1]);
    std::vector<DWORD> acknowledged;
    DWORD i = 0;
    while (acknowledged.size() < 150 && readAll(acks[0], &i, sizeof i)) acknowledged.push_back(i);
    // Sent while the writer is still in its loop. Draining the pipe afterwards ends by itself,
    // since the child's death closes the last write end.
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    while (readAll(acks[0], &i, sizeof i)) acknowledged.push_back(i);  // sent before the kill
    ::close(acks[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Had the child exited by itself, the test would not have shown anything about an interrupted
    // write.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended before the kill: " << status;
    ASSERT_GE(acknowledged.size(), 150u);

    // Both this process's open connection and a fresh one (which recovers the WAL) see them.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        for (DWORD n : acknowledged) {
            LONG r = 0;
            const DWORD value = getDword(key, ("v" + std::to_string(n)).c_str(), &r);
            ASSERT_EQ(r, ERROR_SUCCESS) << "value " << n << " of " << acknowledged.size();
            ASSERT_EQ(value, n * 7 + 1);
        }
        // After the first pass this forces the second to open the store anew. The key handle stays
        // in use, so it has to keep working across a close of the store.
        RegistryStore::instance().close();
    }
    RegCloseKey(key);
}

}  // namespace
