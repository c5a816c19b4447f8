#pragma once
// The driver's parameters in the registry: what the monitor has sent successfully is
// also written under the value names the driver reads when it starts.
//
// The key is HKEY_LOCAL_MACHINE\<driver key path>, opened with full access for each
// writer and closed again. Type rule by OS kind: numbers are a REG_DWORD on kind 2
// (Windows NT 4) and decimal text (REG_SZ) on every other kind; texts are REG_SZ. On kinds
// 3 and 4 (Windows 95, 98/Me) a mirrored value is also stored as the default value of
// its subkey below "Ndi\params", when that subkey exists.
//
// No writer reports an error to its caller: a key that cannot be opened, a missing mirror
// subkey or a failed write is passed over. A failure of the registry store itself (locked
// by another program, damaged, read-only, disk full) is different: the settings reached
// the driver but will not outlast its restart. The key then writes nothing more (each
// further write would fail alike, a locked store after its whole wait), and when it closes
// it reports the failure once on the program's error output (stderr), as one line naming
// the store's condition. StoreFailure() gives the error code.

#include <array>
#include <string>
#include <string_view>

#include "adapter/device_config_record.h"
#include "adapter/wep_record.h"
#include "platform/win32/win32_types.h"

// OS kinds (the monitor's application object keeps the one of the run).
inline constexpr BYTE OS_KIND_OTHER_NT = 0;  // NT family, neither 4 nor 5
inline constexpr BYTE OS_KIND_NT5 = 1;       // Windows 2000 and later 5.x
inline constexpr BYTE OS_KIND_NT4 = 2;       // Windows NT 4
inline constexpr BYTE OS_KIND_WIN95 = 3;     // Windows 95
inline constexpr BYTE OS_KIND_WIN98 = 4;     // Windows 98 and ME

// True on the kinds that write numbers as REG_DWORD (kind 2 only).
bool OsKindWritesDwords(BYTE osKind);
// True on the kinds that keep the Ndi\params mirror (kinds 3 and 4).
bool OsKindMirrorsParams(BYTE osKind);

// The pending WEP key texts of the Security page, keys 1 to 4.
using WepKeyTexts = std::array<std::string, kWepKeyCount>;

// The value holding key `index` (0 to 3) by length: "WEP64_KEY_<index + 1>" at level 1,
// "WEP128_KEY_<index + 1>" at any other level (the callers pass 1 or 2).
std::string WepKeyValueName(BYTE level, int index);
// Fills the first WepKeyBytesForLevel(level) bytes of `field` from the digit pairs of
// `text`: a pair is read up to its first non-hexadecimal character, an empty pair is 0.
// The other bytes of `field` keep their values.
void WepKeyTextToBytes(std::string_view text, BYTE level, BYTE* field);

// The mirror: on kinds 3 and 4, sets the default value of
// HKLM\<driverKeyPath>\Ndi\params\<name>\ to `text` (REG_SZ) when that subkey opens with
// full access. Returns true when it wrote; false on other kinds or when it cannot.
bool WriteNdiDefault(BYTE osKind, const std::string& driverKeyPath, const char* name,
                     std::string_view text);

// The driver's parameter key, open for the life of the object (closed by the destructor).
class CDriverParameterKey {
  public:
    // Opens HKLM\<driverKeyPath> with KEY_ALL_ACCESS. An empty path (no key built for the
    // adapter) opens nothing.
    CDriverParameterKey(BYTE osKind, std::string driverKeyPath);
    ~CDriverParameterKey();
    CDriverParameterKey(const CDriverParameterKey&) = delete;
    CDriverParameterKey& operator=(const CDriverParameterKey&) = delete;

    bool IsOpen() const { return m_key != nullptr; }
    void Close();
    // The first failure of the registry store met (ERROR_BUSY, ERROR_BADDB, ERROR_CANTOPEN,
    // ERROR_CANTREAD, ERROR_CANTWRITE), or ERROR_SUCCESS.
    LONG StoreFailure() const { return m_storeFailure; }

    // A number by the type rule, then the mirror when `mirror` is set.
    void WriteNumber(const char* name, DWORD value, bool mirror);
    // A text (REG_SZ, stored with its terminating zero), then the mirror when `mirror`.
    void WriteText(const char* name, std::string_view text, bool mirror);
    // A text stored as its characters alone, without the terminating zero (the join).
    void WriteTextUnterminated(const char* name, std::string_view text);
    // A value's data taken as characters, whatever its type, up to its first zero and at
    // most `maxChars`. False when the key is not open or the value cannot be read.
    bool ReadText(const char* name, std::size_t maxChars, std::string* out) const;

  private:
    // Keeps `result` when it is the store's failure; false when writing must stop.
    bool Note(LONG result);
    bool Writable() const { return IsOpen() && m_storeFailure == ERROR_SUCCESS; }

    BYTE m_osKind;
    std::string m_path;
    HKEY m_key = nullptr;
    LONG m_storeFailure = ERROR_SUCCESS;
    bool m_reported = false;
};

// Key `index` (0 to 3) of `level` as the driver's parameter key stores it: the text of
// WepKeyValueName, at most WepKeyDigitsForLevel(level) characters (it may be shorter).
// False when the key is not open or the value cannot be read.
bool ReadStoredWepKey(const CDriverParameterKey& key, BYTE level, int index, std::string* text);

// What the main dialog's Apply has just sent, in the order the driver's installer
// documents: the configuration values when the Configuration page was loaded, the WEP
// values when the Security page was loaded (the key texts only at levels 1 and 2).
// `config` is the record Apply sent, `wep` the record Apply built, `wepKeys` the pending
// key texts. Closes the key at the end.
void SaveAllToRegistry(CDriverParameterKey& key, const DeviceConfigRecord& config,
                       const WepRecord& wep, bool configLoaded, bool wepLoaded,
                       const WepKeyTexts& wepKeys);
// "PreambleType", "Frag_Threshold" and "RTS_Threshold" of the Configuration page's record.
void SaveAdvancedToRegistry(CDriverParameterKey& key, const DeviceConfigRecord& config);
// After a join: "ESSID" = `ssid` (not mirrored, stored without a terminator), then
// "Operating_Mode" 0 for an ad-hoc BSS (type 1) or 1 for infrastructure (type 2); any
// other BSS type writes no mode.
void SaveJoinedNetwork(CDriverParameterKey& key, std::string_view ssid, BYTE bssType);
