#include "platform/win32/registry.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/win32/registry_store.h"
#include "platform/win32/text.h"

using skyglass::platform::RegistryStore;
using skyglass::platform::RegKeyRef;
using skyglass::platform::RegStoredValue;

namespace {

// Applies to each name between backslashes, not to the whole path: 255 characters pass, 256 are
// refused.
constexpr std::size_t kMaxKeyNameLength = 255;
constexpr std::size_t kMaxValueNameLength = 16383;
constexpr REGSAM kDeleteRight = 0x10000;  // DELETE

// An open HKEY: which key of which store, and the rights it was opened with.
struct OpenKey {
    RegKeyRef ref;
    // Kept exactly as the caller asked and tested bit by bit when the handle is used.
    REGSAM sam = 0;
};

// Guards both the table and the next number. It is held only for the table access itself, never
// during a store call, so a slow store does not block other threads' handle lookups.
std::mutex g_handlesMutex;
// The key is the numeric value of the HKEY. An HKEY points at no object and must never be
// dereferenced.
std::unordered_map<std::uintptr_t, OpenKey> g_handles;
// Handle numbers are never reused, so a second close or a stale copy is always caught.
std::uintptr_t g_nextHandle = 0x1000;

struct Predefined {
    HKEY handle;
    const char* name;
};
const Predefined kPredefined[] = {
    {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT"},
    {HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},
    {HKEY_USERS, "HKEY_USERS"},
};

// Null means the handle is not a root and has to be looked up in the table. The returned text is a
// literal, so it stays valid for good.
const char* predefinedName(HKEY key) {
    for (const Predefined& p : kPredefined)
        if (p.handle == key) return p.name;
    return nullptr;
}

// Roots are recognised first, without the lock, and get full rights. For other handles the entry
// is copied out, so a RegCloseKey on another thread cannot pull it away from a call already under
// way.
LONG resolve(HKEY key, OpenKey* out) {
    if (const char* root = predefinedName(key)) {
        RegistryStore::rootRef(root, &out->ref);
        out->sam = KEY_ALL_ACCESS;
        return ERROR_SUCCESS;
    }
    std::lock_guard lk(g_handlesMutex);
    auto it = g_handles.find(reinterpret_cast<std::uintptr_t>(key));
    if (it == g_handles.end()) return ERROR_INVALID_HANDLE;
    *out = it->second;
    return ERROR_SUCCESS;
}

HKEY insertHandle(const OpenKey& open) {
    std::lock_guard lk(g_handlesMutex);
    const std::uintptr_t value = g_nextHandle;
    // The first handle is 0x1000, the next 0x1004. Starting above zero keeps a valid handle
    // distinct from the null that a failed open leaves behind.
    g_nextHandle += 4;
    g_handles.emplace(value, open);
    return reinterpret_cast<HKEY>(value);
}

// "a\\b\\c" into its names; a leading, trailing or doubled '\' is ignored.
LONG splitSubKey(LPCSTR subKey, std::vector<std::string>* names) {
    names->clear();
    // A null path gives the same empty list as "", which stands for the key itself.
    if (!subKey) return ERROR_SUCCESS;
    std::string current;
    for (const char* p = subKey;; ++p) {
        if (*p == '\\' || *p == '\0') {
            if (!current.empty()) names->push_back(std::move(current));
            current.clear();
            if (*p == '\0') break;
        } else {
            current += *p;
            // Tested as the name grows, so the 256th character ends the scan. The list may then
            // hold the earlier names and must not be used.
            if (current.size() > kMaxKeyNameLength) return ERROR_INVALID_PARAMETER;
        }
    }
    return ERROR_SUCCESS;
}

LONG checkValueName(LPCSTR name) {
    if (name && std::strlen(name) > kMaxValueNameLength) return ERROR_INVALID_PARAMETER;
    return ERROR_SUCCESS;
}

// Hands a stored value to the caller the way RegQueryValueExA does.
LONG copyValueData(const RegStoredValue& value, LPDWORD type, LPBYTE data, LPDWORD size) {
    const bool terminated = value.type == REG_SZ;
    // A REG_SZ is stored without its zero, so "abc" holds 3 bytes and needs 4, and an empty string
    // needs 1. Other types, REG_EXPAND_SZ included, are handed back byte for byte with no zero
    // added.
    const std::size_t needed64 = value.data.size() + (terminated ? 1 : 0);
    // Compared at full width before the cast, which would otherwise wrap a huge length to a small
    // DWORD and let the copy overrun the buffer.
    if (needed64 > 0xFFFFFFFFu) return ERROR_NOT_ENOUGH_MEMORY;
    const DWORD needed = static_cast<DWORD>(needed64);
    // Set before the size checks, so the caller learns the type from a pure size query and also
    // when the buffer turns out too small.
    if (type) *type = value.type;
    if (!data) {
        if (size) *size = needed;
        return ERROR_SUCCESS;
    }
    if (!size) return ERROR_INVALID_PARAMETER;
    if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!value.data.empty()) std::memcpy(data, value.data.data(), value.data.size());
    if (terminated) data[needed - 1] = 0;
    *size = needed;
    return ERROR_SUCCESS;
}

// Copies a name into a caller's buffer of *size characters (zero included).
LONG copyName(const std::string& name, LPSTR buffer, LPDWORD size) {
    // The size going in counts the zero and the size coming out does not: "abc" needs at least 4
    // and reports 3. When the buffer is too small, *size is left alone, unlike in copyValueData.
    if (name.size() + 1 > *size) return ERROR_MORE_DATA;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *size = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

}  // namespace

// The result is nulled before anything else can fail, and a handle is entered in the table only
// once the store has found the key, so a failed open leaves nothing to close.
LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD /*options*/, REGSAM sam, HKEY* result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    OpenKey base;
    if (LONG r = resolve(key, &base); r != ERROR_SUCCESS) return r;
    std::vector<std::string> names;
    if (LONG r = splitSubKey(subKey, &names); r != ERROR_SUCCESS) return r;
    OpenKey opened;
    opened.sam = sam;
    // The rights of the new handle are those asked for; the parent's do not limit them.
    if (LONG r = RegistryStore::instance().openKey(base.ref, names, &opened.ref);
        r != ERROR_SUCCESS)
        return r;
    *result = insertHandle(opened);
    return ERROR_SUCCESS;
}

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD /*reserved*/, LPSTR /*cls*/, DWORD /*options*/,
                     REGSAM sam, LPSECURITY_ATTRIBUTES /*security*/, HKEY* result,
                     LPDWORD disposition) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    OpenKey base;
    if (LONG r = resolve(key, &base); r != ERROR_SUCCESS) return r;
    std::vector<std::string> names;
    if (LONG r = splitSubKey(subKey, &names); r != ERROR_SUCCESS) return r;
    OpenKey opened;
    opened.sam = sam;
    bool created = false;
    // As on the platform, the parent handle's rights do not limit what is created through
    // it (the platform checks the parent key's own security, which ours does not keep).
    if (LONG r = RegistryStore::instance().createKey(base.ref, names, &opened.ref, &created);
        r != ERROR_SUCCESS)
        return r;
    *result = insertHandle(opened);
    // Written only on success; on failure the caller's variable keeps its old value.
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD /*reserved*/, LPDWORD type, LPBYTE data,
                      LPDWORD size) {
    OpenKey open;
    if (LONG r = resolve(key, &open); r != ERROR_SUCCESS) return r;
    if (!(open.sam & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    if (LONG r = checkValueName(name); r != ERROR_SUCCESS) return r;
    // Both may be null together: the call then just tests that the value exists and reports its
    // type if asked.
    if (data && !size) return ERROR_INVALID_PARAMETER;
    RegStoredValue value;
    if (LONG r = RegistryStore::instance().queryValue(open.ref, name ? name : "", &value);
        r != ERROR_SUCCESS)
        return r;
    return copyValueData(value, type, data, size);
}

LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD /*reserved*/, DWORD type, const BYTE* data,
                    DWORD size) {
    OpenKey open;
    if (LONG r = resolve(key, &open); r != ERROR_SUCCESS) return r;
    if (!(open.sam & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    if (LONG r = checkValueName(name); r != ERROR_SUCCESS) return r;
    if (!data && size != 0) return ERROR_INVALID_PARAMETER;
    std::size_t length = size;
    if (type == REG_SZ) {
        // Kept up to the first zero, so that every read hands back one terminated string
        // whether or not the writer counted the zero.
        const void* zero = data ? std::memchr(data, 0, size) : nullptr;
        // "ab" with its zero (size 3) and "ab" without it (size 2) both give length 2; the bytes
        // a, 0, b give length 1, and the rest is dropped.
        if (zero) length = static_cast<std::size_t>(static_cast<const BYTE*>(zero) - data);
    } else if (type == REG_DWORD && size != sizeof(DWORD)) {
        return ERROR_INVALID_PARAMETER;
    }
    return RegistryStore::instance().setValue(open.ref, name ? name : "", type, data, length);
}

LONG RegDeleteValueA(HKEY key, LPCSTR name) {
    OpenKey open;
    if (LONG r = resolve(key, &open); r != ERROR_SUCCESS) return r;
    if (!(open.sam & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    if (LONG r = checkValueName(name); r != ERROR_SUCCESS) return r;
    return RegistryStore::instance().deleteValue(open.ref, name ? name : "");
}

LONG RegDeleteKeyA(HKEY key, LPCSTR subKey) {
    // Null is refused here, although splitSubKey would accept it, because an empty path means
    // deleting the handle's own key and has to be asked for with "".
    if (!subKey) return ERROR_INVALID_PARAMETER;
    OpenKey open;
    if (LONG r = resolve(key, &open); r != ERROR_SUCCESS) return r;
    // A read-only handle changes nothing, deletions included.
    if (!(open.sam & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY | kDeleteRight)))
        return ERROR_ACCESS_DENIED;
    std::vector<std::string> names;
    if (LONG r = splitSubKey(subKey, &names); r != ERROR_SUCCESS) return r;
    RegKeyRef target;
    if (LONG r = RegistryStore::instance().openKey(open.ref, names, &target); r != ERROR_SUCCESS)
        return r;
    // Handles still open on the deleted key stay in the table, so their owners must close them as
    // usual.
    return RegistryStore::instance().deleteKey(target, /*recursive=*/false);
}

LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD /*reserved*/,
                   LPSTR cls, LPDWORD clsSize, PFILETIME /*lastWrite*/) {
    OpenKey open;
    if (LONG r = resolve(key, &open); r != ERROR_SUCCESS) return r;
    if (!(open.sam & KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
    if (!name || !nameSize) return ERROR_INVALID_PARAMETER;
    std::string found;
    if (LONG r = RegistryStore::instance().enumSubkey(open.ref, index, &found); r != ERROR_SUCCESS)
        return r;
    // Returning here on a short name buffer leaves the class outputs untouched.
    if (LONG r = copyName(found, name, nameSize); r != ERROR_SUCCESS) return r;
    // Keys have no class here.
    if (cls && clsSize && *clsSize > 0) cls[0] = '\0';
    if (clsSize) *clsSize = 0;
    return ERROR_SUCCESS;
}

LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD /*reserved*/,
                   LPDWORD type, LPBYTE data, LPDWORD dataSize) {
    OpenKey open;
    if (LONG r = resolve(key, &open); r != ERROR_SUCCESS) return r;
    if (!(open.sam & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    if (!name || !nameSize) return ERROR_INVALID_PARAMETER;
    if (data && !dataSize) return ERROR_INVALID_PARAMETER;
    RegStoredValue value;
    if (LONG r = RegistryStore::instance().enumValue(open.ref, index, &value); r != ERROR_SUCCESS)
        return r;
    if (LONG r = copyName(value.name, name, nameSize); r != ERROR_SUCCESS) return r;
    // By now the name is written and *nameSize holds its length, even if the data buffer proves
    // too small. A retry must set *nameSize again: after a 64-character buffer received "abc" it
    // reads 3, and passing 3 back fails because 4 are needed.
    return copyValueData(value, type, data, dataSize);
}

LONG RegCloseKey(HKEY key) {
    if (predefinedName(key)) return ERROR_SUCCESS;
    std::lock_guard lk(g_handlesMutex);
    // Erase returns how many entries it removed, so closing the same handle twice gives
    // ERROR_INVALID_HANDLE the second time.
    return g_handles.erase(reinterpret_cast<std::uintptr_t>(key)) ? ERROR_SUCCESS
                                                                  : ERROR_INVALID_HANDLE;
}

namespace skyglass::platform::registry {

namespace {

// Closes the key when the helper is done with it.
class KeyCloser {
  public:
    explicit KeyCloser(HKEY key) : m_key(key) {}
    ~KeyCloser() {
        if (m_key) RegCloseKey(m_key);
    }
    // A copy would close the same handle a second time.
    KeyCloser(const KeyCloser&) = delete;
    KeyCloser& operator=(const KeyCloser&) = delete;

  private:
    HKEY m_key;
};

// On success the caller owns the handle and must close it. With `create` set, missing keys on the
// path are made; without it, they are an error. A path with an unknown root returns before *key is
// written, so callers start it at null.
LONG openPath(const std::string& path, REGSAM sam, bool create, HKEY* key) {
    HKEY root = nullptr;
    std::string sub;
    if (!splitRootPath(path, &root, &sub)) return ERROR_BADKEY;
    return create ? RegCreateKeyExA(root, sub.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, sam,
                                    nullptr, key, nullptr)
                  : RegOpenKeyExA(root, sub.c_str(), 0, sam, key);
}

// Asks for the size first, then reads into a buffer of that size. A REG_SZ comes back with its
// terminating zero counted in `data`.
LONG readRaw(const std::string& path, const std::string& name, DWORD* type,
             std::vector<BYTE>* data) {
    HKEY key = nullptr;
    if (LONG r = openPath(path, KEY_QUERY_VALUE, false, &key); r != ERROR_SUCCESS) return r;
    KeyCloser closer(key);
    // The value may grow between the size query and the read; ask again then.
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD size = 0;
        if (LONG r = RegQueryValueExA(key, name.c_str(), nullptr, type, nullptr, &size);
            r != ERROR_SUCCESS)
            return r;
        data->resize(size);
        LONG r = RegQueryValueExA(key, name.c_str(), nullptr, type, data->data(), &size);
        if (r == ERROR_MORE_DATA) continue;
        // The value may also have shrunk since the size query: if 10 bytes were announced and 6
        // arrived, the 4 left over are cut off.
        if (r == ERROR_SUCCESS) data->resize(size);
        return r;
    }
    // Reached only when the buffer was too small on each of the four attempts.
    return ERROR_MORE_DATA;
}

}  // namespace

bool splitRootPath(const std::string& path, HKEY* root, std::string* subKey) {
    static const struct {
        const char* name;
        const char* shortName;
        HKEY handle;
    } kNames[] = {
        {"HKEY_CLASSES_ROOT", "HKCR", HKEY_CLASSES_ROOT},
        {"HKEY_CURRENT_USER", "HKCU", HKEY_CURRENT_USER},
        {"HKEY_LOCAL_MACHINE", "HKLM", HKEY_LOCAL_MACHINE},
        {"HKEY_USERS", "HKU", HKEY_USERS},
    };
    const std::size_t cut = path.find('\\');
    const std::string_view first = std::string_view(path).substr(0, cut);
    for (const auto& entry : kNames) {
        if (equalsNoCase(first, entry.name) || equalsNoCase(first, entry.shortName)) {
            *root = entry.handle;
            std::size_t rest = cut == std::string::npos ? path.size() : cut;
            while (rest < path.size() && path[rest] == '\\') ++rest;
            *subKey = path.substr(rest);
            return true;
        }
    }
    return false;
}

std::string rootName(HKEY root) {
    const char* name = predefinedName(root);
    return name ? name : "";
}

LONG readString(const std::string& path, const std::string& name, std::string* out) {
    DWORD type = 0;
    std::vector<BYTE> data;
    if (LONG r = readRaw(path, name, &type, &data); r != ERROR_SUCCESS) return r;
    // Any other type is refused rather than having its bytes passed off as text.
    if (type != REG_SZ && type != REG_EXPAND_SZ) return ERROR_INVALID_DATA;
    // Stops at the first zero or at the end of the data, since a REG_EXPAND_SZ is kept as raw
    // bytes and need not end in a zero.
    std::size_t length = 0;
    while (length < data.size() && data[length] != 0) ++length;
    out->assign(reinterpret_cast<const char*>(data.data()), length);
    return ERROR_SUCCESS;
}

LONG readDword(const std::string& path, const std::string& name, DWORD* out) {
    DWORD type = 0;
    std::vector<BYTE> data;
    if (LONG r = readRaw(path, name, &type, &data); r != ERROR_SUCCESS) return r;
    // The size test matters as much as the type, because the copy below reads exactly four bytes.
    if (type != REG_DWORD || data.size() != sizeof(DWORD)) return ERROR_INVALID_DATA;
    std::memcpy(out, data.data(), sizeof(DWORD));
    return ERROR_SUCCESS;
}

// Creates the key when it is missing. The size passed includes the zero, which RegSetValueExA
// strips again; a zero inside `value` ends the stored text there.
LONG writeString(const std::string& path, const std::string& name, const std::string& value) {
    HKEY key = nullptr;
    if (LONG r = openPath(path, KEY_WRITE, true, &key); r != ERROR_SUCCESS) return r;
    KeyCloser closer(key);
    return RegSetValueExA(key, name.c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1));
}

LONG writeDword(const std::string& path, const std::string& name, DWORD value) {
    HKEY key = nullptr;
    // KEY_WRITE contains the KEY_SET_VALUE bit that RegSetValueExA tests on the handle.
    if (LONG r = openPath(path, KEY_WRITE, true, &key); r != ERROR_SUCCESS) return r;
    KeyCloser closer(key);
    return RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                          sizeof(value));
}

// Codes without a text of their own fall through to their number, so a message is never empty.
std::string errorText(LONG code) {
    switch (code) {
        case ERROR_SUCCESS:
            return "the operation completed";
        case ERROR_FILE_NOT_FOUND:
            return "the key or value does not exist";
        case ERROR_ACCESS_DENIED:
            return "access denied";
        case ERROR_INVALID_HANDLE:
            return "the key handle is not open";
        case ERROR_NOT_ENOUGH_MEMORY:
            return "not enough memory";
        // This is the code readString and readDword return for a value of the wrong type or size.
        case ERROR_INVALID_DATA:
            return "the value has another type";
        case ERROR_INVALID_PARAMETER:
            return "invalid parameter";
        case ERROR_BUSY:
            return "the registry store is locked by another process";
        case ERROR_MORE_DATA:
            return "the buffer is too small";
        case ERROR_NO_MORE_ITEMS:
            return "no more items";
        case ERROR_BADDB:
            return "the registry store is damaged or not a registry store";
        case ERROR_BADKEY:
            return "not a registry key path";
        case ERROR_CANTOPEN:
            return "the registry store cannot be opened";
        case ERROR_CANTREAD:
            return "the registry store cannot be read";
        case ERROR_CANTWRITE:
            return "the registry store cannot be written";
        case ERROR_KEY_DELETED:
            return "the key has been deleted";
        default:
            return "error " + std::to_string(code);
    }
}

}  // namespace skyglass::platform::registry
