#pragma once
// The registry's store: keys and values in one SQLite file (StateRoot::registryFile()),
// shared by every process of a state root.
//
// Contract:
// - Every call returns ERROR_SUCCESS or an error code, never throws. The store opens its
//   file at the first call and again whenever the state root's registry file changed
//   (another path, or the file was replaced or removed) or the process was forked; keys
//   of the previous file then answer ERROR_KEY_DELETED.
// - Store failures map to: ERROR_BUSY (another process kept the store locked for longer
//   than the busy timeout), ERROR_BADDB (not a registry store, or damaged),
//   ERROR_CANTOPEN (the file cannot be opened), ERROR_CANTWRITE (read-only file or folder,
//   disk full, write error), ERROR_CANTREAD (read error). lastError() gives the detail.
// - Each write is one transaction (BEGIN IMMEDIATE ... COMMIT) with the WAL synced at
//   commit, so a value is on disk when the call returns and survives a killed process.
//   transaction() runs several writes as one: all of them or none.
// - Waits for another process's lock are bounded by the busy timeout, in real time: a
//   lock held by another process is not something the test clock can advance past.
// - Names compare without regard to ASCII case and keep the spelling first written.
//   Subkeys enumerate in name order (upper-cased, as the NT family sorts them); values in
//   the order they were created (a rewrite keeps a value's place).
// - Thread-safe: calls are serialised on one connection per process.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/win32/win32_types.h"

struct sqlite3;
struct sqlite3_stmt;

namespace skyglass::platform {

struct RegKeyRef {
    std::int64_t id = 0;
    // Which opening of the store the id belongs to; 0 for the predefined roots, which
    // have the same id in every store.
    std::uint64_t generation = 0;
};

struct RegStoredValue {
    std::string name;  // "" is the default value
    DWORD type = 0;
    std::vector<BYTE> data;  // REG_SZ without its terminating zero
};

// One key of a subtree, for export: its full path ("HKEY_LOCAL_MACHINE\\a\\b") and values.
struct RegTreeKey {
    std::string path;
    std::vector<RegStoredValue> values;
};

class RegistryStore {
  public:
    static RegistryStore& instance();

    // Roots. `rootName` is the canonical name ("HKEY_LOCAL_MACHINE").
    static bool rootRef(std::string_view rootName, RegKeyRef* ref);

    // Opens `path` (names, each non-empty) below `base`. ERROR_FILE_NOT_FOUND when a name
    // is missing; an empty path checks that `base` still exists.
    LONG openKey(RegKeyRef base, const std::vector<std::string>& path, RegKeyRef* out);
    // As openKey, creating the missing names in one transaction. `created` tells whether
    // the last name was created.
    LONG createKey(RegKeyRef base, const std::vector<std::string>& path, RegKeyRef* out,
                   bool* created);
    // Deletes `key` and its values. With subkeys: ERROR_ACCESS_DENIED unless `recursive`,
    // which deletes the whole subtree. The predefined roots cannot be deleted.
    LONG deleteKey(RegKeyRef key, bool recursive);

    LONG queryValue(RegKeyRef key, std::string_view name, RegStoredValue* out);
    LONG setValue(RegKeyRef key, std::string_view name, DWORD type, const BYTE* data,
                  std::size_t size);
    LONG deleteValue(RegKeyRef key, std::string_view name);

    // The index-th subkey name / value; ERROR_NO_MORE_ITEMS past the end.
    LONG enumSubkey(RegKeyRef key, DWORD index, std::string* name);
    LONG enumValue(RegKeyRef key, DWORD index, RegStoredValue* out);

    // `key` and every key below it, parents before children, read as one snapshot.
    LONG readTree(RegKeyRef key, std::vector<RegTreeKey>* out);
    // The full path of `key` with the stored spelling.
    LONG keyPath(RegKeyRef key, std::string* out);

    // Runs `body` (which calls this store) as one write transaction: committed when it
    // returns ERROR_SUCCESS, rolled back otherwise. Other threads wait meanwhile.
    LONG transaction(const std::function<LONG()>& body);

    // Closes the connection; the next call opens it again (tests; tools before exit).
    void close();
    // How long a call waits for another process's lock (default 2000 ms).
    void setBusyTimeout(int milliseconds);
    // What the last failure was, in words (for tools).
    std::string lastError();

  private:
    RegistryStore() = default;
    class Statement;
    friend class Statement;

    LONG ensureOpen();
    LONG openFile(const std::filesystem::path& path);
    LONG initSchema();
    void forget();
    LONG check(RegKeyRef key);
    LONG keyExists(std::int64_t id);
    LONG fail(int sqliteCode, bool writing);
    LONG exec(const char* sql, bool writing);
    LONG write(const std::function<LONG()>& body);
    LONG read(const std::function<LONG()>& body);
    sqlite3_stmt* prepare(const char* sql);
    LONG childOf(std::int64_t parent, const std::string& name, std::int64_t* id);

    std::recursive_mutex m_mutex;
    sqlite3* m_db = nullptr;
    std::filesystem::path m_path;
    std::uint64_t m_inode = 0;
    std::uint64_t m_device = 0;
    long m_pid = 0;
    std::uint64_t m_generation = 0;
    int m_depth = 0;  // nesting of write()/read() bodies
    int m_busyMs = 2000;
    int m_prepareCode = 0;
    std::string m_lastError;
    std::unordered_map<const char*, sqlite3_stmt*> m_statements;
};

}  // namespace skyglass::platform
