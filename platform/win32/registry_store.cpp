/*
 * Keeps a Windows-style registry in a SQLite database, as a tree of keys with typed values below
 * fixed roots. An operation on a key locks m_mutex, lets ensureOpen() settle the file and
 * connection, has check() compare the key's generation, then runs its SQL inside read() or
 * write(). Those open one SQLite transaction and count it in m_depth, so calls made inside
 * transaction() join the outer one. Statement borrows prepared statements from a cache tied to the
 * connection, and fail() turns SQLite codes into Windows error codes and fills m_lastError.
 */
#include "platform/win32/registry_store.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <unordered_set>

#include "platform/win32/state_root.h"

namespace fs = std::filesystem;

namespace skyglass::platform {

namespace {

constexpr int kSchemaVersion = 1;
constexpr int kApplicationId = 0x534B5247;  // "SKRG": tells our store from other databases
// Ids up to this one are roots: deleteKey() refuses them, and references to them carry generation
// 0. It must match the highest id in kRoots and in the rows that kSchema inserts.
constexpr std::int64_t kLastRootId = 4;
constexpr int kMaxDepth = 512;  // levels below a root, as the NT family allows

struct RootEntry {
    const char* name;
    std::int64_t id;
};
constexpr RootEntry kRoots[] = {
    {"HKEY_CLASSES_ROOT", 1},
    {"HKEY_CURRENT_USER", 2},
    {"HKEY_LOCAL_MACHINE", 3},
    {"HKEY_USERS", 4},
};

// AUTOINCREMENT keeps SQLite from reusing the id of a deleted row, so a stale key reference finds
// nothing instead of a newer key, and ordering values by id gives their order of creation. The
// roots take ids 1 to 4, so created keys start at 5. NOCASE in the UNIQUE constraints makes
// "Software" and "SOFTWARE" one name under the same parent, but it folds ASCII letters only.
constexpr const char* kSchema = R"sql(
CREATE TABLE keys(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    parent INTEGER REFERENCES keys(id),
    name TEXT NOT NULL COLLATE NOCASE,
    UNIQUE(parent, name)
);
CREATE TABLE reg_values(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    key INTEGER NOT NULL REFERENCES keys(id),
    name TEXT NOT NULL COLLATE NOCASE,
    type INTEGER NOT NULL,
    data BLOB NOT NULL,
    UNIQUE(key, name)
);
INSERT INTO keys(id, parent, name) VALUES
    (1, NULL, 'HKEY_CLASSES_ROOT'),
    (2, NULL, 'HKEY_CURRENT_USER'),
    (3, NULL, 'HKEY_LOCAL_MACHINE'),
    (4, NULL, 'HKEY_USERS');
PRAGMA application_id = 1397445191;
PRAGMA user_version = 1;
)sql";
// The SQL literal cannot name the constant, so this stops the build if the two drift apart;
// otherwise initSchema() would reject stores it had created itself.
static_assert(kApplicationId == 1397445191);

unsigned char upper(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
}

// Subkeys enumerate as the NT family sorts them: by the upper-cased name.
int compareKeyOrder(void*, int lengthA, const void* a, int lengthB, const void* b) {
    // Bytes are compared unsigned, so non-ASCII UTF-8 sorts after ASCII. Folding up matters for
    // characters between 'Z' and 'a': "ab" comes before "a_" here because 'B' (0x42) is below '_'
    // (0x5F), while NOCASE, which folds down to 'b' (0x62), would swap them.
    const auto* pa = static_cast<const unsigned char*>(a);
    const auto* pb = static_cast<const unsigned char*>(b);
    const int common = std::min(lengthA, lengthB);
    for (int i = 0; i < common; ++i) {
        const unsigned char ca = upper(pa[i]);
        const unsigned char cb = upper(pb[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return lengthA < lengthB ? -1 : (lengthA > lengthB ? 1 : 0);
}

}  // namespace

// A cached prepared statement, reset when it goes out of scope.
class RegistryStore::Statement {
  public:
    // The same SQL gets the same cached handle, so two live objects for it would share bindings
    // and cursor; let one go out of scope before making the next. Test ok() before binding or
    // stepping.
    Statement(RegistryStore& store, const char* sql) : m_store(store), m_stmt(store.prepare(sql)) {}
    ~Statement() {
        if (m_stmt) {
            sqlite3_reset(m_stmt);
            sqlite3_clear_bindings(m_stmt);
        }
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return m_stmt != nullptr; }
    // The failure of prepare(), as an error code.
    LONG error(bool writing) { return m_store.fail(m_store.m_prepareCode, writing); }

    void bind(int index, std::int64_t value) { sqlite3_bind_int64(m_stmt, index, value); }
    void bindText(int index, std::string_view text) {
        // A default string_view has a null data pointer, which SQLite would bind as NULL, and a
        // comparison with NULL matches no row. SQLITE_TRANSIENT makes SQLite copy the bytes, so
        // the caller's buffer need not outlive the call.
        sqlite3_bind_text64(m_stmt, index, text.data() ? text.data() : "", text.size(),
                            SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    void bindBlob(int index, const BYTE* data, std::size_t size) {
        if (size == 0 || !data)
            sqlite3_bind_zeroblob(m_stmt, index, 0);  // a null pointer would bind NULL
        else
            sqlite3_bind_blob64(m_stmt, index, data, size, SQLITE_TRANSIENT);
    }
    int step() { return sqlite3_step(m_stmt); }

    std::int64_t integer(int column) { return sqlite3_column_int64(m_stmt, column); }
    bool isNull(int column) { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
    std::string text(int column) {
        const auto* p = sqlite3_column_text(m_stmt, column);
        // The byte count is asked for after the text, because fetching the text may convert the
        // column and change its size. Using the count also keeps embedded NUL bytes.
        const int n = sqlite3_column_bytes(m_stmt, column);
        return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n))
                 : std::string();
    }
    std::vector<BYTE> blob(int column) {
        const auto* p = static_cast<const BYTE*>(sqlite3_column_blob(m_stmt, column));
        const int n = sqlite3_column_bytes(m_stmt, column);
        return p ? std::vector<BYTE>(p, p + n) : std::vector<BYTE>();
    }

  private:
    RegistryStore& m_store;
    sqlite3_stmt* m_stmt;
};

RegistryStore& RegistryStore::instance() {
    // The object is not deleted, so it can still be used by destructors that run at program exit.
    static RegistryStore* store = new RegistryStore();
    return *store;
}

// The match is exact and case-sensitive, unlike the lookup of subkeys, and *ref is left alone on a
// miss. Generation 0 lets a root reference work with whichever store is open.
bool RegistryStore::rootRef(std::string_view rootName, RegKeyRef* ref) {
    for (const RootEntry& root : kRoots) {
        if (rootName == root.name) {
            *ref = RegKeyRef{root.id, 0};
            return true;
        }
    }
    return false;
}

// ---- connection ----

LONG RegistryStore::ensureOpen() {
    // A transaction never switches files under its own feet.
    if (m_depth > 0) return m_db ? ERROR_SUCCESS : ERROR_CANTOPEN;
    const long pid = static_cast<long>(::getpid());
    // A connection inherited through fork() belongs to the parent; SQLite forbids using it
    // here, and closing it could disturb the parent's locks, so it is dropped unclosed.
    if (m_db && pid != m_pid) forget();
    const fs::path path = StateRoot::instance().registryFile();
    if (m_db) {
        // An equal path is not enough: if the file was replaced under the same name, the open
        // connection would go on using the old one. A failed stat also leads to a reopen, which
        // creates a missing file.
        struct stat st {};
        if (path == m_path && ::stat(path.c_str(), &st) == 0 &&
            static_cast<std::uint64_t>(st.st_ino) == m_inode &&
            static_cast<std::uint64_t>(st.st_dev) == m_device)
            return ERROR_SUCCESS;
        close();
    }
    return openFile(path);
}

LONG RegistryStore::openFile(const fs::path& path) {
    sqlite3* db = nullptr;
    // NOMUTEX turns off SQLite's own locking of the connection, so m_mutex has to be held around
    // its use.
    const int rc =
        sqlite3_open_v2(path.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        m_lastError =
            "cannot open " + path.string() + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        return ERROR_CANTOPEN;
    }
    m_db = db;
    m_pid = static_cast<long>(::getpid());
    sqlite3_busy_timeout(m_db, m_busyMs);
    // Collations belong to a connection, so each open registers this one again. The schema does
    // not use it, only the ORDER BY of the subkey queries.
    sqlite3_create_collation(m_db, "REGORDER", SQLITE_UTF8, nullptr, compareKeyOrder);

    if (LONG r = initSchema(); r != ERROR_SUCCESS) {
        const std::string why = m_lastError;
        close();
        m_lastError = path.string() + ": " + why;
        return r;
    }
    // Keys handed out from another file must not reach into this one.
    struct stat st {};
    std::uint64_t inode = 0, device = 0;
    if (::stat(path.c_str(), &st) == 0) {
        inode = static_cast<std::uint64_t>(st.st_ino);
        device = static_cast<std::uint64_t>(st.st_dev);
    }
    // Reopening the same file, as after fork(), keeps the number, so its key references stay
    // valid. A first open moves it from 0 to 1, because check() accepts 0 for any store and only
    // roots may carry it.
    if (m_generation == 0 || path != m_path || inode != m_inode || device != m_device)
        ++m_generation;
    m_path = path;
    m_inode = inode;
    m_device = device;
    return ERROR_SUCCESS;
}

LONG RegistryStore::initSchema() {
    // Identify the file before changing anything in it.
    auto pragmaInt = [this](const char* sql, int* value) -> LONG {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            *value = sqlite3_column_int(stmt, 0);
            rc = SQLITE_OK;
        }
        LONG result = rc == SQLITE_OK ? ERROR_SUCCESS : fail(rc, false);
        sqlite3_finalize(stmt);
        return result;
    };
    int version = 0, application = 0;
    if (LONG r = pragmaInt("PRAGMA user_version", &version); r != ERROR_SUCCESS) return r;
    if (LONG r = pragmaInt("PRAGMA application_id", &application); r != ERROR_SUCCESS) return r;
    // An application id of 0 is let through because a new file has it; if the version is 0 too,
    // the table count below decides whether the file is empty.
    if (version > kSchemaVersion || (application != 0 && application != kApplicationId)) {
        m_lastError = "not a registry store of this version";
        return ERROR_BADDB;
    }

    // WAL: readers never wait for a writer, and a commit is durable once synced.
    // A read-only file stays in its mode; its writes fail later with an error code.
    sqlite3_exec(m_db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    // With WAL, NORMAL syncs at checkpoints and not at each commit, so a power cut can lose the
    // last commits without corrupting the file. The setting belongs to the connection, so it must
    // come before the early return for an existing store.
    sqlite3_exec(m_db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    if (version == kSchemaVersion) return ERROR_SUCCESS;

    // A new file: create the schema once, even with other processes racing to do so.
    if (LONG r = exec("BEGIN IMMEDIATE", true); r != ERROR_SUCCESS) return r;
    // The version is read again under the write lock: another process may have built the schema
    // while this one waited, and then only the COMMIT is left to do.
    LONG result = pragmaInt("PRAGMA user_version", &version);
    if (result == ERROR_SUCCESS && version == 0) {
        int tables = 0;
        result = pragmaInt("SELECT count(*) FROM sqlite_master", &tables);
        if (result == ERROR_SUCCESS && tables != 0) {
            m_lastError = "not a registry store";
            result = ERROR_BADDB;
        }
        if (result == ERROR_SUCCESS) {
            // The script sets application_id and user_version in the same transaction as the
            // tables, so other processes see either no store or a finished one.
            const int rc = sqlite3_exec(m_db, kSchema, nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK) result = fail(rc, true);
        }
    }
    if (result == ERROR_SUCCESS) return exec("COMMIT", true);
    if (!sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    return result;
}

void RegistryStore::close() {
    std::lock_guard lk(m_mutex);
    for (auto& [sql, stmt] : m_statements) sqlite3_finalize(stmt);
    m_statements.clear();
    if (m_db) sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_depth = 0;
}

void RegistryStore::forget() {
    // Finalizing would touch the inherited connection too, so the handles are just dropped.
    // m_path, m_inode and m_device stay, which lets openFile() recognise the same file and keep
    // the generation.
    m_statements.clear();
    m_db = nullptr;
    m_depth = 0;
}

void RegistryStore::setBusyTimeout(int milliseconds) {
    std::lock_guard lk(m_mutex);
    m_busyMs = milliseconds;
    if (m_db) sqlite3_busy_timeout(m_db, m_busyMs);
}

// Failures set the text and successes do not clear it, so it is meaningful only right after a call
// that returned an error.
std::string RegistryStore::lastError() {
    std::lock_guard lk(m_mutex);
    return m_lastError;
}

LONG RegistryStore::fail(int sqliteCode, bool writing) {
    const char* detail = (m_db && sqlite3_errcode(m_db) != SQLITE_OK) ? sqlite3_errmsg(m_db)
                                                                      : sqlite3_errstr(sqliteCode);
    m_lastError = detail ? detail : "unknown store error";
    // Extended result codes keep the primary code in the low byte: SQLITE_BUSY_SNAPSHOT is 517,
    // and 517 & 0xff is 5, SQLITE_BUSY.
    switch (sqliteCode & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            m_lastError = "the registry store is locked by another process";
            return ERROR_BUSY;
        case SQLITE_READONLY:  // a read fails so when a read-only WAL store lacks its index
            return writing ? ERROR_CANTWRITE : ERROR_CANTOPEN;
        case SQLITE_FULL:
            return ERROR_CANTWRITE;
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return ERROR_CANTOPEN;
        case SQLITE_IOERR:
            return writing ? ERROR_CANTWRITE : ERROR_CANTREAD;
        case SQLITE_NOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case SQLITE_TOOBIG:
            return ERROR_INVALID_PARAMETER;
        default:  // corrupt, not a database, or tables that are not ours
            return ERROR_BADDB;
    }
}

LONG RegistryStore::exec(const char* sql, bool writing) {
    // Kept prepared like every other statement: parsing "BEGIN" and "COMMIT" afresh was a
    // third of a registry read.
    sqlite3_stmt* stmt = prepare(sql);
    if (!stmt) return fail(m_prepareCode, writing);
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE || rc == SQLITE_ROW ? ERROR_SUCCESS : fail(rc, writing);
}

sqlite3_stmt* RegistryStore::prepare(const char* sql) {
    if (!m_db) {
        m_prepareCode = SQLITE_CANTOPEN;
        return nullptr;
    }
    // A cached handle comes back as its last user left it, which is why exec() and Statement reset
    // it. m_prepareCode is not updated here; it matters only when the result is null.
    if (auto it = m_statements.find(sql); it != m_statements.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    m_prepareCode = sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (m_prepareCode != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    m_statements.emplace(sql, stmt);
    return stmt;
}

LONG RegistryStore::write(const std::function<LONG()>& body) {
    // A failure in here undoes nothing by itself: the outermost write() rolls back only if its own
    // body returns an error.
    if (m_depth > 0) return body();  // inside transaction(): part of its one commit
    // IMMEDIATE takes the write lock before the body reads anything, so waiting for another writer
    // happens here, under the busy timeout. A plain BEGIN could read first and then fail at its
    // first write because its snapshot had become stale.
    if (LONG r = exec("BEGIN IMMEDIATE", true); r != ERROR_SUCCESS) return r;
    ++m_depth;
    LONG result = body();
    --m_depth;
    if (result == ERROR_SUCCESS) {
        result = exec("COMMIT", true);
        if (result == ERROR_SUCCESS) return result;
    }
    // Reached when the body or the COMMIT failed. SQLite rolls back by itself on some errors, such
    // as a full disk; autocommit is then on again and another ROLLBACK would fail.
    if (!sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    return result;
}

LONG RegistryStore::read(const std::function<LONG()>& body) {
    if (m_depth > 0) return body();
    // One snapshot for the statements of one call.
    if (LONG r = exec("BEGIN", false); r != ERROR_SUCCESS) return r;
    ++m_depth;
    const LONG result = body();
    --m_depth;
    // The bodies only select, so committing just releases the snapshot, whatever the body
    // returned.
    if (!sqlite3_get_autocommit(m_db)) exec("COMMIT", false);
    return result;
}

LONG RegistryStore::check(RegKeyRef key) {
    // Ids are unique only within one file, so id 7 from another store could name an unrelated key.
    // Generation 0 skips the test because the root ids are the same in each store.
    if (key.generation != 0 && key.generation != m_generation) {
        m_lastError = "the key belongs to a registry store that is no longer open";
        return ERROR_KEY_DELETED;
    }
    return ERROR_SUCCESS;
}

LONG RegistryStore::keyExists(std::int64_t id) {
    Statement s(*this, "SELECT 1 FROM keys WHERE id = ?1");
    if (!s.ok()) return s.error(false);
    s.bind(1, id);
    const int rc = s.step();
    if (rc == SQLITE_ROW) return ERROR_SUCCESS;
    if (rc == SQLITE_DONE) {
        m_lastError = "the key has been deleted";
        return ERROR_KEY_DELETED;
    }
    return fail(rc, false);
}

// The parent is passed by value and *id is written only on a match, so openKey() can pass one
// variable for both while it walks down.
LONG RegistryStore::childOf(std::int64_t parent, const std::string& name, std::int64_t* id) {
    Statement s(*this, "SELECT id FROM keys WHERE parent = ?1 AND name = ?2");
    if (!s.ok()) return s.error(false);
    s.bind(1, parent);
    s.bindText(2, name);
    const int rc = s.step();
    if (rc == SQLITE_ROW) {
        *id = s.integer(0);
        return ERROR_SUCCESS;
    }
    if (rc == SQLITE_DONE) {
        m_lastError = "the key \"" + name + "\" does not exist";
        return ERROR_FILE_NOT_FOUND;
    }
    return fail(rc, false);
}

// ---- keys ----

LONG RegistryStore::openKey(RegKeyRef base, const std::vector<std::string>& path, RegKeyRef* out) {
    std::lock_guard lk(m_mutex);
    if (LONG r = ensureOpen(); r != ERROR_SUCCESS) return r;
    if (LONG r = check(base); r != ERROR_SUCCESS) return r;
    std::int64_t id = base.id;
    const LONG result = read([&]() -> LONG {
        if (LONG r = keyExists(id); r != ERROR_SUCCESS) return r;
        for (const std::string& name : path)
            if (LONG r = childOf(id, name, &id); r != ERROR_SUCCESS) return r;
        return ERROR_SUCCESS;
    });
    if (result == ERROR_SUCCESS) *out = RegKeyRef{id, id <= kLastRootId ? 0 : m_generation};
    return result;
}

LONG RegistryStore::createKey(RegKeyRef base, const std::vector<std::string>& path, RegKeyRef* out,
                              bool* created) {
    // openKey() locks m_mutex again below, so the mutex has to be recursive.
    std::lock_guard lk(m_mutex);
    *created = false;
    // Most calls find the key: no write lock for them.
    LONG result = openKey(base, path, out);
    if (result != ERROR_FILE_NOT_FOUND) return result;
    std::int64_t id = base.id;
    bool made = false;
    result = write([&]() -> LONG {
        // Outside a transaction(), openKey()'s snapshot is gone by now, and another process may
        // have deleted the base or made part of the path, so the walk starts again from the base.
        if (LONG r = keyExists(id); r != ERROR_SUCCESS) return r;
        // Counts the levels from the base up to its root, which is level 0. With a base at level
        // 510, two names give 512 and pass, three give 513 and fail. If damaged parents form a
        // cycle, the loop ends at 513 and the check below rejects the call.
        int depth = 0;
        for (std::int64_t at = id; depth <= kMaxDepth; ++depth) {
            Statement up(*this, "SELECT parent FROM keys WHERE id = ?1");
            if (!up.ok()) return up.error(false);
            up.bind(1, at);
            const int rc = up.step();
            if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? ERROR_BADDB : fail(rc, false);
            if (up.isNull(0)) break;
            at = up.integer(0);
        }
        if (depth + path.size() > static_cast<std::size_t>(kMaxDepth)) {
            m_lastError = "the key path is too deep";
            return ERROR_INVALID_PARAMETER;
        }
        for (const std::string& name : path) {
            // Only the last name decides *created: finding it reports false, inserting it true,
            // whatever happened to the names above it.
            made = false;
            std::int64_t child = 0;
            LONG r = childOf(id, name, &child);
            if (r == ERROR_FILE_NOT_FOUND) {
                Statement ins(*this, "INSERT INTO keys(parent, name) VALUES(?1, ?2)");
                if (!ins.ok()) return ins.error(true);
                ins.bind(1, id);
                ins.bindText(2, name);
                if (int rc = ins.step(); rc != SQLITE_DONE) return fail(rc, true);
                child = sqlite3_last_insert_rowid(m_db);
                made = true;
            } else if (r != ERROR_SUCCESS) {
                return r;
            }
            id = child;
        }
        return ERROR_SUCCESS;
    });
    if (result == ERROR_SUCCESS) {
        *out = RegKeyRef{id, id <= kLastRootId ? 0 : m_generation};
        *created = made;
    }
    return result;
}

LONG RegistryStore::deleteKey(RegKeyRef key, bool recursive) {
    std::lock_guard lk(m_mutex);
    if (LONG r = ensureOpen(); r != ERROR_SUCCESS) return r;
    if (LONG r = check(key); r != ERROR_SUCCESS) return r;
    if (key.id <= kLastRootId) {
        m_lastError = "a root key cannot be deleted";
        return ERROR_ACCESS_DENIED;
    }
    return write([&]() -> LONG {
        if (LONG r = keyExists(key.id); r != ERROR_SUCCESS) return r;
        if (!recursive) {
            Statement s(*this, "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1");
            if (!s.ok()) return s.error(false);
            s.bind(1, key.id);
            const int rc = s.step();
            if (rc == SQLITE_ROW) {
                m_lastError = "the key has subkeys";
                return ERROR_ACCESS_DENIED;
            }
            if (rc != SQLITE_DONE) return fail(rc, false);
        }
        // UNION (not UNION ALL) so that a damaged store with a cycle cannot loop.
        for (const char* sql :
             {"WITH RECURSIVE sub(id) AS (SELECT ?1 UNION SELECT keys.id FROM keys JOIN sub ON "
              "keys.parent = sub.id) DELETE FROM reg_values WHERE key IN sub",
              "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION SELECT keys.id FROM keys JOIN sub ON "
              "keys.parent = sub.id) DELETE FROM keys WHERE id IN sub"}) {
            // Both statements walk down from the key through the keys table, so the values must go
            // first. With the keys already deleted, the walk would find only the top id and leave
            // the subkeys' values behind.
            Statement s(*this, sql);
            if (!s.ok()) return s.error(true);
            s.bind(1, key.id);
            if (int rc = s.step(); rc != SQLITE_DONE) return fail(rc, true);
        }
        return ERROR_SUCCESS;
    });
}

// ---- values ----

LONG RegistryStore::queryValue(RegKeyRef key, std::string_view name, RegStoredValue* out) {
    std::lock_guard lk(m_mutex);
    if (LONG r = ensureOpen(); r != ERROR_SUCCESS) return r;
    if (LONG r = check(key); r != ERROR_SUCCESS) return r;
    return read([&]() -> LONG {
        Statement s(*this, "SELECT name, type, data FROM reg_values WHERE key = ?1 AND name = ?2");
        if (!s.ok()) return s.error(false);
        s.bind(1, key.id);
        s.bindText(2, name);
        const int rc = s.step();
        if (rc == SQLITE_ROW) {
            out->name = s.text(0);
            out->type = static_cast<DWORD>(s.integer(1));
            out->data = s.blob(2);
            return ERROR_SUCCESS;
        }
        if (rc != SQLITE_DONE) return fail(rc, false);
        // No row can mean a missing value or a deleted key; this lookup tells them apart, and a
        // hit is spared its cost.
        if (LONG r = keyExists(key.id); r != ERROR_SUCCESS) return r;
        m_lastError = "the value does not exist";
        return ERROR_FILE_NOT_FOUND;
    });
}

LONG RegistryStore::setValue(RegKeyRef key, std::string_view name, DWORD type, const BYTE* data,
                             std::size_t size) {
    std::lock_guard lk(m_mutex);
    if (LONG r = ensureOpen(); r != ERROR_SUCCESS) return r;
    if (LONG r = check(key); r != ERROR_SUCCESS) return r;
    return write([&]() -> LONG {
        // SQLite does not enforce REFERENCES by default and nothing here turns that on, so this
        // check keeps values from being attached to a deleted key. Under the write lock no other
        // process can remove the key before the insert.
        if (LONG r = keyExists(key.id); r != ERROR_SUCCESS) return r;
        // A rewrite keeps the first spelling of the name and the value's place.
        Statement s(
            *this,
            "INSERT INTO reg_values(key, name, type, data) VALUES(?1, ?2, ?3, ?4) "
            "ON CONFLICT(key, name) DO UPDATE SET type = excluded.type, data = excluded.data");
        if (!s.ok()) return s.error(true);
        s.bind(1, key.id);
        s.bindText(2, name);
        s.bind(3, static_cast<std::int64_t>(type));
        s.bindBlob(4, data, size);
        if (int rc = s.step(); rc != SQLITE_DONE) return fail(rc, true);
        return ERROR_SUCCESS;
    });
}

LONG RegistryStore::deleteValue(RegKeyRef key, std::string_view name) {
    std::lock_guard lk(m_mutex);
    if (LONG r = ensureOpen(); r != ERROR_SUCCESS) return r;
    if (LONG r = check(key); r != ERROR_SUCCESS) return r;
    return write([&]() -> LONG {
        if (LONG r = keyExists(key.id); r != ERROR_SUCCESS) return r;
        Statement s(*this, "DELETE FROM reg_values WHERE key = ?1 AND name = ?2");
        if (!s.ok()) return s.error(true);
        s.bind(1, key.id);
        s.bindText(2, name);
        if (int rc = s.step(); rc != SQLITE_DONE) return fail(rc, true);
        // Deleting a name that matches nothing is no error to SQLite, so the row count has to
        // reveal it.
        if (sqlite3_changes(m_db) == 0) {
            m_lastError = "the value does not exist";
            return ERROR_FILE_NOT_FOUND;
        }
        return ERROR_SUCCESS;
    });
}

// ---- enumeration ----

LONG RegistryStore::enumSubkey(RegKeyRef key, DWORD index, std::string* name) {
    std::lock_guard lk(m_mutex);
    if (LONG r = ensureOpen(); r != ERROR_SUCCESS) return r;
    if (LONG r = check(key); r != ERROR_SUCCESS) return r;
    return read([&]() -> LONG {
        Statement s(*this,
                    "SELECT name FROM keys WHERE parent = ?1 ORDER BY name COLLATE REGORDER, id "
                    "LIMIT 1 OFFSET ?2");
        if (!s.ok()) return s.error(false);
        s.bind(1, key.id);
        // The index is a position in the current order, not a cursor. With subkeys A, B and C,
        // deleting A after reading index 0 makes index 1 return C and skips B; delete from the
        // highest index down, or keep asking for index 0.
        s.bind(2, static_cast<std::int64_t>(index));
        const int rc = s.step();
        if (rc == SQLITE_ROW) {
            *name = s.text(0);
            return ERROR_SUCCESS;
        }
        if (rc != SQLITE_DONE) return fail(rc, false);
        if (LONG r = keyExists(key.id); r != ERROR_SUCCESS) return r;
        return ERROR_NO_MORE_ITEMS;
    });
}

LONG RegistryStore::enumValue(RegKeyRef key, DWORD index, RegStoredValue* out) {
    std::lock_guard lk(m_mutex);
    if (LONG r = ensureOpen(); r != ERROR_SUCCESS) return r;
    if (LONG r = check(key); r != ERROR_SUCCESS) return r;
    return read([&]() -> LONG {
        Statement s(*this,
                    "SELECT name, type, data FROM reg_values WHERE key = ?1 ORDER BY id "
                    "LIMIT 1 OFFSET ?2");
        if (!s.ok()) return s.error(false);
        s.bind(1, key.id);
        // Positions follow creation order. Overwriting a value keeps its place, while deleting it
        // and setting it again moves it to the end.
        s.bind(2, static_cast<std::int64_t>(index));
        const int rc = s.step();
        if (rc == SQLITE_ROW) {
            out->name = s.text(0);
            out->type = static_cast<DWORD>(s.integer(1));
            out->data = s.blob(2);
            return ERROR_SUCCESS;
        }
        if (rc != SQLITE_DONE) return fail(rc, false);
        if (LONG r = keyExists(key.id); r != ERROR_SUCCESS) return r;
        return ERROR_NO_MORE_ITEMS;
    });
}

LONG RegistryStore::keyPath(RegKeyRef key, std::string* out) {
    std::lock_guard lk(m_mutex);
    if (LONG r = ensureOpen(); r != ERROR_SUCCESS) return r;
    if (LONG r = check(key); r != ERROR_SUCCESS) return r;
    return read([&]() -> LONG {
        std::vector<std::string> names;
        std::int64_t at = key.id;
        // The walk is bounded so that a damaged store with a cycle cannot loop.
        for (int guard = 0; guard <= kMaxDepth + 1; ++guard) {
            Statement s(*this, "SELECT parent, name FROM keys WHERE id = ?1");
            if (!s.ok()) return s.error(false);
            s.bind(1, at);
            const int rc = s.step();
            if (rc == SQLITE_DONE) {
                m_lastError = "the key has been deleted";
                // If the first lookup finds nothing, the key itself is gone; if a later one does,
                // a parent id points to no row, which means damage.
                return names.empty() ? ERROR_KEY_DELETED : ERROR_BADDB;
            }
            if (rc != SQLITE_ROW) return fail(rc, false);
            names.push_back(s.text(1));
            if (s.isNull(0)) {
                std::string path;
                // Names were gathered from the key up to its root, so they are joined backwards:
                // App, Software, HKEY_CURRENT_USER becomes HKEY_CURRENT_USER\Software\App.
                for (auto it = names.rbegin(); it != names.rend(); ++it) {
                    if (!path.empty()) path += '\\';
                    path += *it;
                }
                *out = std::move(path);
                return ERROR_SUCCESS;
            }
            at = s.integer(0);
        }
        m_lastError = "the registry store is damaged (key path loops)";
        return ERROR_BADDB;
    });
}

LONG RegistryStore::readTree(RegKeyRef key, std::vector<RegTreeKey>* out) {
    std::lock_guard lk(m_mutex);
    if (LONG r = ensureOpen(); r != ERROR_SUCCESS) return r;
    if (LONG r = check(key); r != ERROR_SUCCESS) return r;
    return read([&]() -> LONG {
        std::string top;
        // Joins the snapshot already open, and fails if the key is gone. Until it succeeds *out is
        // untouched; a later error leaves the keys gathered so far in it.
        if (LONG r = keyPath(key, &top); r != ERROR_SUCCESS) return r;
        out->clear();
        // Depth-first, children in enumeration order, without recursion.
        std::vector<std::pair<std::int64_t, std::string>> stack{{key.id, top}};
        std::unordered_set<std::int64_t> seen;
        while (!stack.empty()) {
            auto [id, path] = std::move(stack.back());
            stack.pop_back();
            // In an intact tree each key is reached once; in a damaged store with a cycle,
            // skipping an id already listed lets the walk end.
            if (!seen.insert(id).second) continue;
            RegTreeKey node;
            node.path = path;
            {
                Statement s(*this,
                            "SELECT name, type, data FROM reg_values WHERE key = ?1 ORDER BY id");
                if (!s.ok()) return s.error(false);
                s.bind(1, id);
                int rc;
                while ((rc = s.step()) == SQLITE_ROW)
                    node.values.push_back(
                        RegStoredValue{s.text(0), static_cast<DWORD>(s.integer(1)), s.blob(2)});
                if (rc != SQLITE_DONE) return fail(rc, false);
            }
            std::vector<std::pair<std::int64_t, std::string>> children;
            {
                Statement s(*this,
                            "SELECT id, name FROM keys WHERE parent = ?1 "
                            "ORDER BY name COLLATE REGORDER, id");
                if (!s.ok()) return s.error(false);
                s.bind(1, id);
                int rc;
                while ((rc = s.step()) == SQLITE_ROW)
                    children.emplace_back(s.integer(0), path + "\\" + s.text(1));
                if (rc != SQLITE_DONE) return fail(rc, false);
            }
            out->push_back(std::move(node));
            // The stack returns the last entry first, so children are pushed backwards: for A and
            // B, B goes on before A, and A with its whole subtree is listed before B.
            for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
        }
        return ERROR_SUCCESS;
    });
}

LONG RegistryStore::transaction(const std::function<LONG()>& body) {
    // The lock is held for the whole body, so other threads wait, while the body's own calls on
    // this store lock again from the same thread.
    std::lock_guard lk(m_mutex);
    if (LONG r = ensureOpen(); r != ERROR_SUCCESS) return r;
    return write(body);
}

}  // namespace skyglass::platform
