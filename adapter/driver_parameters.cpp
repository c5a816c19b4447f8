#include "adapter/driver_parameters.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "adapter/bss_list_record.h"
#include "adapter/packed_bytes.h"
#include "platform/win32/registry.h"

bool OsKindWritesDwords(BYTE osKind) {
    return osKind == OS_KIND_NT4;
}

bool OsKindMirrorsParams(BYTE osKind) {
    return osKind == OS_KIND_WIN95 || osKind == OS_KIND_WIN98;
}

namespace {

std::string Decimal(DWORD value) {
    char text[16];
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(value));
    return text;
}

// Only these results count as trouble with the store itself. Others, such as ERROR_FILE_NOT_FOUND
// for an absent mirror subkey, are passed over without a message.
bool IsStoreFailure(LONG result) {
    return result == ERROR_BUSY || result == ERROR_BADDB || result == ERROR_CANTOPEN ||
           result == ERROR_CANTREAD || result == ERROR_CANTWRITE;
}

const char* StoreCondition(LONG result) {
    switch (result) {
        case ERROR_BUSY: return "is locked by another program";
        case ERROR_BADDB: return "is damaged";
        case ERROR_CANTOPEN: return "cannot be opened";
        case ERROR_CANTREAD: return "cannot be read";
        // Stands for ERROR_CANTWRITE, since Note records only the five results of IsStoreFailure.
        default: return "cannot be written (read-only, or the disk is full)";
    }
}

LONG SetText(HKEY key, const char* name, std::string_view text, bool terminated) {
    std::string copy(text);  // the registry call wants a terminated buffer to read from
    // The stored size counts the zero byte only on request: "6" is stored as 2 bytes terminated,
    // or as 1 byte unterminated.
    const DWORD size = static_cast<DWORD>(copy.size() + (terminated ? 1 : 0));
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(copy.c_str()), size);
}

}  // namespace

namespace {

// The mirror write; the registry's result (ERROR_FILE_NOT_FOUND: no mirror subkey).
LONG WriteMirror(const std::string& driverKeyPath, const char* name, std::string_view text) {
    // The value's name becomes a subkey here, so "Rate" is mirrored in the key Ndi\params\Rate
    // below the driver key.
    const std::string path = driverKeyPath + "\\Ndi\\params" + "\\" + name + "\\";
    HKEY key = nullptr;
    const LONG opened = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS, &key);
    if (opened != ERROR_SUCCESS) return opened;
    // A null value name writes the subkey's default value.
    const LONG written = SetText(key, nullptr, text, true);
    RegCloseKey(key);
    return written;
}

}  // namespace

std::string WepKeyValueName(BYTE level, int index) {
    return (level == ENCRYPTION_64 ? "WEP64_KEY_" : "WEP128_KEY_") + std::to_string(index + 1);
}

void WepKeyTextToBytes(std::string_view text, BYTE level, BYTE* field) {
    if (!field) return;
    const int count = WepKeyBytesForLevel(level);
    for (int i = 0; i < count; ++i) {
        int value = 0;
        for (std::size_t p = static_cast<std::size_t>(2 * i);
             p < text.size() && p < static_cast<std::size_t>(2 * i + 2) &&
             std::isxdigit(static_cast<unsigned char>(text[p]));
             ++p) {
            const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[p])));
            value = value * 16 + (c <= '9' ? c - '0' : c - 'A' + 10);
        }
        field[i] = static_cast<BYTE>(value);
    }
}

bool ReadStoredWepKey(const CDriverParameterKey& key, BYTE level, int index, std::string* text) {
    return key.ReadText(WepKeyValueName(level, index).c_str(),
                        static_cast<std::size_t>(WepKeyDigitsForLevel(level)), text);
}

bool WriteNdiDefault(BYTE osKind, const std::string& driverKeyPath, const char* name,
                     std::string_view text) {
    if (!OsKindMirrorsParams(osKind) || driverKeyPath.empty() || name == nullptr) return false;
    return WriteMirror(driverKeyPath, name, text) == ERROR_SUCCESS;
}

CDriverParameterKey::CDriverParameterKey(BYTE osKind, std::string driverKeyPath)
    : m_osKind(osKind), m_path(std::move(driverKeyPath)) {
    // An empty path would open HKEY_LOCAL_MACHINE itself; there is no key to write then.
    if (m_path.empty()) return;
    HKEY key = nullptr;
    const LONG opened = RegOpenKeyExA(HKEY_LOCAL_MACHINE, m_path.c_str(), 0, KEY_ALL_ACCESS, &key);
    if (opened == ERROR_SUCCESS) {
        m_key = key;
    } else {
        // A missing key is not a store failure, so Note does not record it and Close prints
        // nothing for it.
        Note(opened);
    }
}

CDriverParameterKey::~CDriverParameterKey() {
    Close();
}

// Can run twice, as when SaveAllToRegistry closes the key and the destructor follows: the null
// handle prevents a second RegCloseKey, and m_reported a second message.
void CDriverParameterKey::Close() {
    if (m_key != nullptr) RegCloseKey(m_key);
    m_key = nullptr;
    if (m_storeFailure != ERROR_SUCCESS && !m_reported) {
        m_reported = true;
        std::fprintf(stderr,
                     "The driver's parameters were not saved: the registry store %s (error %ld).\n",
                     StoreCondition(m_storeFailure), static_cast<long>(m_storeFailure));
    }
}

// The answer tells whether the store has failed so far, not whether this call succeeded:
// ERROR_ACCESS_DENIED still gives true if no store failure came before. Later failures do not
// replace the first.
bool CDriverParameterKey::Note(LONG result) {
    if (IsStoreFailure(result) && m_storeFailure == ERROR_SUCCESS) m_storeFailure = result;
    return m_storeFailure == ERROR_SUCCESS;
}

void CDriverParameterKey::WriteNumber(const char* name, DWORD value, bool mirror) {
    if (!Writable()) return;
    LONG written;
    // NT 4 gets a REG_DWORD, the other kinds decimal text, so a value of 2346 is stored there as
    // "2346".
    if (OsKindWritesDwords(m_osKind)) {
        BYTE data[4];
        skyglass::adapter::WriteU32(data, value);
        written = RegSetValueExA(m_key, name, 0, REG_DWORD, data, sizeof data);
    } else {
        written = SetText(m_key, name, Decimal(value), true);
    }
    // The mirror comes second and is skipped once the store has failed. An absent mirror subkey
    // leaves the main value in place.
    if (Note(written) && mirror && OsKindMirrorsParams(m_osKind))
        Note(WriteMirror(m_path, name, Decimal(value)));
}

void CDriverParameterKey::WriteText(const char* name, std::string_view text, bool mirror) {
    if (!Writable()) return;
    if (Note(SetText(m_key, name, text, true)) && mirror && OsKindMirrorsParams(m_osKind))
        Note(WriteMirror(m_path, name, text));
}

// Unlike WriteText this has no mirror, and the value is stored without a zero byte, so a reader
// must go by its size.
void CDriverParameterKey::WriteTextUnterminated(const char* name, std::string_view text) {
    if (!Writable()) return;
    Note(SetText(m_key, name, text, false));
}

bool CDriverParameterKey::ReadText(const char* name, std::size_t maxChars, std::string* out) const {
    if (!IsOpen() || out == nullptr) return false;
    DWORD type = 0;
    DWORD size = 0;
    // The first call asks only for the size, the second fetches the data. If the value grows in
    // between, the second call fails and *out stays untouched.
    if (RegQueryValueExA(m_key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
        return false;
    }
    // The extra byte keeps the buffer non-empty for a value of size 0, which then reads as an
    // empty string.
    std::vector<BYTE> data(size + 1, 0);
    if (RegQueryValueExA(m_key, name, nullptr, &type, data.data(), &size) != ERROR_SUCCESS) {
        return false;
    }
    const char* chars = reinterpret_cast<const char*>(data.data());
    *out = std::string(chars, ::strnlen(chars, std::min<std::size_t>(size, maxChars)));
    return true;
}

void SaveAllToRegistry(CDriverParameterKey& key, const DeviceConfigRecord& config,
                       const WepRecord& wep, bool configLoaded, bool wepLoaded,
                       const WepKeyTexts& wepKeys) {
    if (configLoaded) {
        key.WriteNumber("PreambleType", config.GetPreamble(), true);
        key.WriteNumber("Frag_Threshold", config.GetFragThreshold(), true);
        key.WriteNumber("RTS_Threshold", config.GetRtsThreshold(), true);
        key.WriteNumber("Operating_Mode", config.GetNetworkMode(), true);
        key.WriteNumber("Channel", config.GetChannel(), true);
        key.WriteText("ESSID", config.GetSsid(), true);
        key.WriteNumber("Rate", config.GetRate(), true);
    }
    if (wepLoaded) {
        const BYTE level = wep.GetEncryptionLevel();
        if (level == ENCRYPTION_64 || level == ENCRYPTION_128) {
            const std::size_t digits = static_cast<std::size_t>(WepKeyDigitsForLevel(level));
            for (int n = 1; n <= kWepKeyCount; ++n) {
                const std::string text = wepKeys[static_cast<std::size_t>(n - 1)].substr(0, digits);
                key.WriteText(("WEP_KEY_" + std::to_string(n)).c_str(), text, true);
                key.WriteText(WepKeyValueName(level, n - 1).c_str(), text, true);
            }
            key.WriteNumber("WEP_KEY_INDEX", wep.GetDefaultKey(), true);
            key.WriteNumber("WEP_Mode", wep.GetWepMode(), true);
        }
        key.WriteNumber("AuthenticationType", wep.GetAuthType(), true);
        key.WriteNumber("EncryptionLevel", level, true);
    }
    key.Close();
}

// Takes no loaded flag, so the caller must pass a record that has really been filled.
void SaveAdvancedToRegistry(CDriverParameterKey& key, const DeviceConfigRecord& config) {
    key.WriteNumber("PreambleType", config.GetPreamble(), true);
    key.WriteNumber("Frag_Threshold", config.GetFragThreshold(), true);
    key.WriteNumber("RTS_Threshold", config.GetRtsThreshold(), true);
}

void SaveJoinedNetwork(CDriverParameterKey& key, std::string_view ssid, BYTE bssType) {
    key.WriteTextUnterminated("ESSID", ssid);
    // BSS types and network modes are numbered differently: type 1 is stored as mode 0 and type 2
    // as mode 1. Any other type leaves Operating_Mode unchanged, though the ESSID has already been
    // written.
    if (bssType == BSS_ADHOC) {
        key.WriteNumber("Operating_Mode", NETWORK_ADHOC, true);
    } else if (bssType == BSS_INFRASTRUCTURE) {
        key.WriteNumber("Operating_Mode", NETWORK_INFRASTRUCTURE, true);
    }
}
