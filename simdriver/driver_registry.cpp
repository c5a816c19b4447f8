#include "simdriver/driver_registry.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/win32/registry.h"
#include "platform/win32/text.h"
#include "platform/win32/version.h"
#include "w32n/transport.h"
#include "w32n/w32n.h"

namespace skyglass::simdriver::driver_registry {

namespace {

using platform::WindowsVersion;

bool isNt4() {
    return platform::windowsVersion() == WindowsVersion::NT4;
}
bool isWin9x() {
    return !platform::isNtFamily();
}

// Keeps an HKEY closed on every path.
class Key {
  public:
    Key() = default;
    ~Key() {
        if (m_key) RegCloseKey(m_key);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    // Also opens a key that exists already, and makes missing parents on the way. Use one
    // successful create or open per object: a second would overwrite m_key and leave the first
    // handle open.
    bool create(const std::string& path) {
        return RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr,
                               REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &m_key,
                               nullptr) == ERROR_SUCCESS;
    }
    bool open(const std::string& path, REGSAM sam) {
        return RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, sam, &m_key) == ERROR_SUCCESS;
    }
    HKEY get() const { return m_key; }

  private:
    HKEY m_key = nullptr;
};

bool exists(HKEY key, const char* name) {
    DWORD type = 0, size = 0;
    return RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
}

bool setText(HKEY key, const char* name, const std::string& text) {
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}

// Numbers as the monitor writes them: REG_DWORD on NT 4, decimal text elsewhere.
bool setNumber(HKEY key, const char* name, std::uint32_t value) {
    if (isNt4()) {
        DWORD v = value;
        return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4) ==
               ERROR_SUCCESS;
    }
    return setText(key, name, std::to_string(value));
}

// Gives nothing for a missing value, one that is not REG_SZ, or one longer than 255 bytes, for
// which the query fails.
std::optional<std::string> readText(HKEY key, const char* name) {
    char buffer[256] = {};
    DWORD type = 0, size = sizeof(buffer) - 1;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return std::nullopt;
    // Stored strings need not end in a zero, so one is put after the bytes received; the query was
    // given one byte less than the buffer to leave room for it.
    buffer[std::min<DWORD>(size, sizeof(buffer) - 1)] = '\0';
    return std::string(buffer);
}

std::optional<std::uint32_t> readNumber(HKEY key, const char* name) {
    BYTE buffer[64] = {};
    DWORD type = 0, size = sizeof(buffer) - 1;
    if (RegQueryValueExA(key, name, nullptr, &type, buffer, &size) != ERROR_SUCCESS)
        return std::nullopt;
    // The bytes are put together lowest first: 2A 09 00 00 gives 0x092A, or 2346.
    if (type == REG_DWORD && size == 4)
        return static_cast<std::uint32_t>(buffer[0] | buffer[1] << 8 | buffer[2] << 16 |
                                          static_cast<std::uint32_t>(buffer[3]) << 24);
    if (type != REG_SZ) return std::nullopt;
    buffer[std::min<DWORD>(size, sizeof(buffer) - 1)] = 0;
    const char* text = reinterpret_cast<const char*>(buffer);
    // strtoul reads an empty string as 0 with nothing left over, so it has to be turned away
    // first.
    if (!*text) return std::nullopt;
    char* end = nullptr;
    unsigned long v = std::strtoul(text, &end, 10);
    // The whole text must be one number: "12x" stops at the x, and "-1" is refused by its sign
    // because strtoul would wrap it to a large value.
    if (*end != '\0' || text[0] == '-' || v > 0xFFFFFFFFul) return std::nullopt;
    return static_cast<std::uint32_t>(v);
}

std::optional<WepKey> parseHexKey(const std::string& text, std::size_t bytes) {
    if (text.size() != bytes * 2) return std::nullopt;
    WepKey key{};
    for (std::size_t i = 0; i < bytes; ++i) {
        const int high = platform::hexDigitValue(text[2 * i]);
        const int low = platform::hexDigitValue(text[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        key[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return key;
}

// One driver parameter ready to be written. The flag decides whether setNumber gets the value or
// setText gets the text; the description is used only for the Ndi entries of Windows 9x.
struct Value {
    std::string name;
    std::string text;  // as written
    bool number;
    std::uint32_t value;
    const char* description;
};

std::vector<Value> parameterValues(const DriverParams& p) {
    std::vector<Value> v;
    auto num = [&v](const char* name, std::uint32_t value, const char* what) {
        v.push_back(Value{name, std::to_string(value), true, value, what});
    };
    num("Operating_Mode", p.mode, "Network Mode");
    num("Channel", p.channel, "Channel");
    v.push_back(Value{"ESSID", p.ssid, false, 0, "Network Name"});
    num("Rate", p.rate, "Transmit Rate");
    num("PreambleType", p.preamble, "Preamble");
    num("Frag_Threshold", p.fragThreshold, "Fragmentation Threshold");
    num("RTS_Threshold", p.rtsThreshold, "RTS/CTS Threshold");
    // Each key goes out three times: at the length now in force, and at both fixed lengths. With
    // level 1, WEP_KEY_1 has 10 digits while WEP128_KEY_1 keeps all 26, so readParams can find the
    // long key after a change to level 2.
    for (std::size_t k = 0; k < 4; ++k) {
        std::string n = std::to_string(k + 1);
        v.push_back(Value{"WEP_KEY_" + n, hexKey(p.keys[k], p.encryptionLevel == 2 ? 13 : 5), false,
                          0, "WEP Key"});
        v.push_back(Value{"WEP64_KEY_" + n, hexKey(p.keys[k], 5), false, 0, "WEP 64-bit Key"});
        v.push_back(Value{"WEP128_KEY_" + n, hexKey(p.keys[k], 13), false, 0, "WEP 128-bit Key"});
    }
    num("WEP_KEY_INDEX", p.wepIndex, "Default Key");
    num("WEP_Mode", p.wepMode, "WEP Mode");
    num("AuthenticationType", p.authType, "Authentication");
    num("EncryptionLevel", p.encryptionLevel, "Encryption Level");
    return v;
}

}  // namespace

std::string hexKey(const WepKey& key, std::size_t bytes) {
    return platform::hexBytes(key.data(), std::min(bytes, key.size()));
}

std::string networkCardsPath() {
    return "Software\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards";
}

std::string driverKeyPath(const AdapterSetup& adapter) {
    if (isNt4()) return "System\\CurrentControlSet\\Services\\" + adapter.service + "\\Parameters";
    char number[8];
    // Index 7 gives 0007, the same number publishAdapter uses below NetworkCards, so both keys of
    // an adapter agree.
    std::snprintf(number, sizeof(number), "%04u", adapter.index);
    std::string base = w32n::netCardRegistryPath();
    return base + "\\" + (isWin9x() ? adapter.service : std::string(number));
}

std::string matchingDeviceId(const AdapterSetup& adapter) {
    if (!adapter.matchingDeviceId.empty()) return adapter.matchingDeviceId;
    switch (adapter.radioType) {
        case 2:
            return "USB\\VID_1A3D&PID_4102";
        case 1:
            return "PCMCIA\\KOVIX-11MBPS_WLAN-4102";
        default:
            return "PCI\\VEN_1A3D&DEV_4102";
    }
}

bool clearNetworkCards() {
    Key cards;
    if (!cards.open(networkCardsPath(), KEY_ALL_ACCESS)) return true;  // nothing there yet
    // The names are gathered first and deleted afterwards, because deleting during the enumeration
    // would shift the indexes and skip entries.
    std::vector<std::string> names;
    for (DWORD i = 0;; ++i) {
        char name[64];
        DWORD size = sizeof(name);
        LONG rc = RegEnumKeyExA(cards.get(), i, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        if (rc != ERROR_SUCCESS) {
            // A name too long for 64 bytes cannot be a four-digit one, so it is passed over.
            if (rc == ERROR_MORE_DATA) continue;
            return false;
        }
        names.emplace_back(name, size);
    }
    bool ok = true;
    for (const auto& n : names) {
        bool fourDigits = n.size() == 4 && n.find_first_not_of("0123456789") == std::string::npos;
        if (fourDigits && RegDeleteKeyA(cards.get(), n.c_str()) != ERROR_SUCCESS) ok = false;
    }
    return ok;
}

bool publishAdapter(const AdapterSetup& adapter, const DriverParams& params, bool overwriteParams) {
    char number[8];
    std::snprintf(number, sizeof(number), "%04u", adapter.index);
    Key card;
    if (!card.create(networkCardsPath() + "\\" + number)) return false;
    bool ok = setText(card.get(), "Description", adapter.description) &&
              setText(card.get(), "Title", adapter.title) &&
              setText(card.get(), "ServiceName", adapter.service);

    const std::string path = driverKeyPath(adapter);
    Key driver;
    if (!driver.create(path)) return false;
    // From here on the write stands before "&& ok", so one failure is remembered without skipping
    // the writes that follow.
    ok = setText(driver.get(), "DriverDesc",
                 adapter.description.empty() ? adapter.title : adapter.description) &&
         ok;
    ok = setText(driver.get(), "MatchingDeviceId", matchingDeviceId(adapter)) && ok;
    ok = setText(driver.get(), "Date", adapter.date) && ok;
    for (const Value& v : parameterValues(params)) {
        // Without the check for a present value, settings changed in the registry since the last
        // publishing would be lost.
        if (overwriteParams || !exists(driver.get(), v.name.c_str()))
            ok = (v.number ? setNumber(driver.get(), v.name.c_str(), v.value)
                           : setText(driver.get(), v.name.c_str(), v.text)) &&
                 ok;
        if (!isWin9x()) continue;
        // The installer's parameter descriptions; their default value mirrors the setting.
        Key ndi;
        std::string ndiPath = path + "\\Ndi\\params\\" + v.name;
        bool existed = ndi.open(ndiPath, KEY_ALL_ACCESS);
        if (!existed && !ndi.create(ndiPath)) {
            ok = false;
            continue;
        }
        if (!existed || overwriteParams) {
            ok = setText(ndi.get(), "", v.text) && ok;
            ok = setText(ndi.get(), "ParamDesc", v.description) && ok;
            ok = setText(ndi.get(), "type", v.number ? "int" : "edit") && ok;
        }
    }
    return ok;
}

DriverParams readParams(const AdapterSetup& adapter, const DriverParams& fallback) {
    DriverParams p = fallback;
    Key key;
    if (!key.open(driverKeyPath(adapter), KEY_READ)) return p;
    HKEY k = key.get();
    // Casts to the field's own type only after the range check, so a number out of range never
    // gets cut down to a valid one. Channel 15, for instance, leaves the fallback's channel.
    auto number = [k](const char* name, std::uint32_t min, std::uint32_t max, auto* field) {
        if (auto v = readNumber(k, name); v && *v >= min && *v <= max)
            *field = static_cast<std::remove_pointer_t<decltype(field)>>(*v);
    };
    number("Operating_Mode", 0, 1, &p.mode);
    number("Channel", 1, 14, &p.channel);
    if (auto s = readText(k, "ESSID"); s && s->size() <= 32) p.ssid = *s;
    number("Rate", 0, 4, &p.rate);
    number("PreambleType", 0, 1, &p.preamble);
    number("Frag_Threshold", 256, 2346, &p.fragThreshold);
    number("RTS_Threshold", 1, 2347, &p.rtsThreshold);
    number("WEP_KEY_INDEX", 0, 3, &p.wepIndex);
    number("WEP_Mode", 0, 255, &p.wepMode);
    number("AuthenticationType", 0, 2, &p.authType);
    // Has to be read before the keys: the loop below uses the level to choose which length is
    // acceptable.
    number("EncryptionLevel", 0, 2, &p.encryptionLevel);
    for (std::size_t n = 0; n < 4; ++n) {
        std::string suffix = std::to_string(n + 1);
        // The current key first, then the one kept for its length.
        for (const std::string& name :
             {"WEP_KEY_" + suffix, "WEP64_KEY_" + suffix, "WEP128_KEY_" + suffix}) {
            auto text = readText(k, name.c_str());
            if (!text) continue;
            std::optional<WepKey> parsed = parseHexKey(*text, 13);
            if (!parsed) parsed = parseHexKey(*text, 5);
            // Level 2 wants 26 digits and level 1 wants 10; level 0 takes the first key that
            // parses at either length. At level 2 a 10-digit WEP_KEY_1 is passed over and the 26
            // digits of WEP128_KEY_1 are used. When none of the three fits, the fallback's key
            // stays.
            bool fits =
                parsed && (p.encryptionLevel == 2 ? text->size() == 26 : text->size() == 10);
            if (fits || (p.encryptionLevel == 0 && parsed)) {
                p.keys[n] = *parsed;
                break;
            }
        }
    }
    return p;
}

}  // namespace skyglass::simdriver::driver_registry
