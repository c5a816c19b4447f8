/*
 * Turns scenario text into plain Scenario data and checks it. A file is read into memory by
 * loadScenarioFile and handed to parseScenario, which cuts the text into lines and feeds them in
 * order to one LineParser; that splits each line with tokenize and appends networks and adapters
 * to a local result. Lines must go through the same parser because it carries the default domain
 * code and the next adapter index from one to the next. After the last line validateScenario
 * checks what a single line cannot show, such as two adapters sharing an index, and only then is
 * the caller's Scenario overwritten.
 */
#include "simdriver/scenario.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

namespace skyglass::simdriver {

namespace {

// Adjacent literals are joined, and only "\n" ends a scenario line. Where a literal ends in a
// blank instead, as after "quality=60 ", the next literal continues the same line, so dropping
// that blank would fuse two fields.
constexpr std::string_view kBuiltIn =
    "# The built-in radio environment of wlansim.\n"
    "network ssid=\"Kovix Office\" bssid=00:90:4B:10:20:01 channel=6 signal=78 quality=85\n"
    "network ssid=\"Harbour Lab\" bssid=00:90:4B:10:20:02 channel=11 signal=45 quality=60 "
    "wep=on key=1A2B3C4D5E\n"
    "network ssid=\"Kovix Guest\" bssid=00:90:4B:10:20:03 channel=1 signal=22 quality=35\n"
    "network ssid=\"Workshop\" bssid=02:90:4B:10:20:04 channel=3 signal=55 quality=70 "
    "mode=adhoc\n"
    "adapter index=0 name=\"Kovix 11Mbps Wireless LAN\" service=KVXW0 radio=1 "
    "mac=00:A0:C5:4E:11:01 regdomain=0x10 ssid=\"Kovix Office\" mode=infra\n";

// Limits in bytes for one line, without its newline, and for a whole text.
constexpr std::size_t kMaxLine = 4096;
constexpr std::size_t kMaxText = 1024 * 1024;
constexpr std::size_t kMaxNetworks = 256;
constexpr std::size_t kMaxAdapters = 64;

// One key=value pair of a line. tokenize has already lower-cased the key and removed the quotes
// and escapes from the value.
struct Attr {
    std::string key;
    std::string value;
};

// Splits `keyword key=value key="quoted value" ...`; "#" starts a comment outside quotes.
bool tokenize(std::string_view line, std::string* keyword, std::vector<Attr>* attrs,
              std::string* error) {
    std::size_t i = 0;
    auto skipBlanks = [&] {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    };
    skipBlanks();
    // The keyword keeps its case while keys are lower-cased below, so "SSID=x" is accepted but a
    // line starting with "Network" is refused later. On a blank or comment line it stays empty.
    while (i < line.size() && std::isalnum(static_cast<unsigned char>(line[i])))
        keyword->push_back(line[i++]);
    for (;;) {
        skipBlanks();
        if (i >= line.size() || line[i] == '#') return true;
        Attr a;
        while (i < line.size() && (std::isalnum(static_cast<unsigned char>(line[i])) ||
                                   line[i] == '_' || line[i] == '-'))
            a.key.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(line[i++]))));
        // Reached when the next character cannot start a key, for example the "=" in a line that
        // begins "ssid=x", where "ssid" was already taken as the keyword.
        if (a.key.empty()) {
            *error = std::string("unexpected character '") + line[i] + "'";
            return false;
        }
        // Blanks are not skipped before the "=", so "channel =6" ends here with the message that a
        // value is needed.
        if (i >= line.size() || line[i] != '=') {
            *error = "'" + a.key + "' needs a value (" + a.key + "=...)";
            return false;
        }
        ++i;
        if (i < line.size() && line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                // An escaped quote never gets to this test as c: the branch below consumes it
                // together with its backslash. So "a\"b" yields a"b, and in "a\\" the two
                // backslashes form one pair and the quote after them closes the value.
                if (c == '"') {
                    closed = true;
                    break;
                }
                // Only a quote and a backslash are escaped; other backslashes (device
                // ids, paths) stay as written.
                if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\'))
                    c = line[i++];
                a.value.push_back(c);
            }
            if (!closed) {
                *error = "the quoted value of '" + a.key + "' is not closed";
                return false;
            }
        } else {
            // A bare value ends at a blank or "#", so an SSID holding either must be quoted. It
            // may be empty: "ssid=" passes here with an empty string, and it is the field's own
            // check that accepts or refuses that.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
                   line[i] != '#')
                a.value.push_back(line[i++]);
        }
        attrs->push_back(std::move(a));
    }
}

// Reads a decimal or 0x number no larger than max, and writes *out only on success. Signs, blanks
// and empty text are refused. Twenty characters are enough for the largest 64-bit decimal number.
bool parseUnsigned(const std::string& text, std::uint64_t max, std::uint64_t* out) {
    if (text.empty() || text.size() > 20) return false;
    std::uint64_t v = 0;
    std::size_t i = 0;
    int base = 10;
    // A bare "0x" has only two characters, so it is read as decimal and refused at the "x".
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        i = 2;
    }
    for (; i < text.size(); ++i) {
        int d;
        char c = text[i];
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        const auto b = static_cast<std::uint64_t>(base), digit = static_cast<std::uint64_t>(d);
        // Testing before multiplying keeps v from wrapping even when max is the largest 64-bit
        // value. With max 255, "256" reaches v = 25, which passes since 255 / 10 is 25; v becomes
        // 250 and the digit 6 exceeds the 5 that are left. "2550" fails here already, as 255 is
        // more than 25.
        if (v > max / b) return false;
        v *= b;
        if (digit > max - v) return false;  // never past `max`, whatever the digit
        v += digit;
    }
    *out = v;
    return true;
}

// Empty text succeeds with no bytes, so callers check the length they need. On failure out may
// hold the bytes read so far.
bool parseHexBytes(const std::string& text, std::vector<std::uint8_t>* out) {
    if (text.size() % 2 != 0 || text.size() > 64) return false;
    out->clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        std::uint64_t v = 0;
        // The "0x" prefix makes parseUnsigned read the pair as hexadecimal; a character that is no
        // hexadecimal digit makes it fail.
        if (!parseUnsigned("0x" + text.substr(i, 2), 255, &v)) return false;
        out->push_back(static_cast<std::uint8_t>(v));
    }
    return true;
}

// Needs exactly four numbers of up to 65535 each, and leaves *out alone on failure. An empty part,
// as in "1..2.3", is refused by parseUnsigned.
bool parseVersion(const std::string& text, Version4* out) {
    std::istringstream in(text);
    std::string part;
    std::size_t n = 0;
    Version4 v{};
    while (std::getline(in, part, '.')) {
        std::uint64_t x = 0;
        // The count is tested first, so a fifth part is refused before v[n++] could write past the
        // array.
        if (n >= 4 || !parseUnsigned(part, 65535, &x)) return false;
        v[n++] = static_cast<std::uint16_t>(x);
    }
    if (n != 4) return false;
    *out = v;
    return true;
}

// Besides the two words of the field, the common pairs yes/no, on/off and 1/0 are accepted. The
// comparison is case-sensitive.
bool parseBool(const std::string& text, const char* yes, const char* no, bool* out) {
    if (text == yes || text == "yes" || text == "on" || text == "1")
        *out = true;
    else if (text == no || text == "no" || text == "off" || text == "0")
        *out = false;
    else
        return false;
    return true;
}

// Parses one line at a time into the Scenario it was given and keeps what later lines depend on:
// the default domain code, the adapters that set their own, and the next free index. The Scenario
// must outlive the parser and stay in place. After a failed line it may be partly filled, which is
// why parseScenario gives it a local one.
class LineParser {
  public:
    LineParser(Scenario* out) : m_out(out) {}

    bool line(std::string_view text, std::string* error) {
        std::string keyword;
        std::vector<Attr> attrs;
        std::size_t first = text.find_first_not_of(" \t");
        // regdomain is picked out before tokenizing because its code stands alone, without "key=",
        // and tokenize would refuse "0x30" for lacking a value. The character after the word is
        // checked so that a longer word starting the same way is not taken for it.
        if (first != std::string_view::npos && text.substr(first, 9) == "regdomain" &&
            (text.size() == first + 9 || text[first + 9] == ' ' || text[first + 9] == '\t'))
            return regdomain(text.substr(first + 9), error);
        if (!tokenize(text, &keyword, &attrs, error)) return false;
        if (keyword.empty()) {
            // No keyword and no fields means a blank or comment line. Fields without a keyword are
            // possible because a key may start with "_" or "-", which a keyword cannot contain.
            if (attrs.empty()) return true;
            *error = "a line must start with 'network', 'adapter' or 'regdomain'";
            return false;
        }
        // Keys are already in lower case here, so "SSID=a ssid=b" counts as given twice.
        std::set<std::string> seen;
        for (const auto& a : attrs)
            if (!seen.insert(a.key).second) {
                *error = "'" + a.key + "' is given twice";
                return false;
            }
        if (keyword == "network") return network(attrs, error);
        if (keyword == "adapter") return adapter(attrs, error);
        *error = "unknown line kind '" + keyword + "' (network, adapter or regdomain)";
        return false;
    }

  private:
    bool number(const Attr& a, std::uint64_t min, std::uint64_t max, std::uint64_t* v,
                std::string* error) {
        // parseUnsigned enforces the upper bound and this test the lower one. The order matters,
        // since *v is set only when parsing succeeded. For channel, 15 fails in the first half and
        // 0 in the second.
        if (!parseUnsigned(a.value, max, v) || *v < min) {
            *error = "'" + a.key + "' must be a number from " + std::to_string(min) + " to " +
                     std::to_string(max) + ", not '" + a.value + "'";
            return false;
        }
        return true;
    }
    // Returns false in every case, so a field check can report and leave with one "return
    // bad(...)".
    bool bad(const Attr& a, const std::string& want, std::string* error) {
        *error = "'" + a.key + "' must be " + want + ", not '" + a.value + "'";
        return false;
    }

    bool regdomain(std::string_view rest, std::string* error) {
        // "regdomain 0x30": one code for every adapter without its own.
        std::string t(rest.substr(0, rest.find('#')));
        std::istringstream in(t);
        std::string value, more;
        in >> value;
        std::uint64_t code = 0;
        // The second read must find nothing, so "regdomain 0x30 0x10" is refused. A carriage
        // return at the end of the line counts as white space and does no harm.
        if (value.empty() || (in >> more) || !parseUnsigned(value, 255, &code)) {
            *error = "regdomain takes one code from 0 to 255, such as 'regdomain 0x30'";
            return false;
        }
        // The code is kept for adapters still to come, and the loop updates those already read.
        // The line therefore works from any place in the file, and if there are several the last
        // one wins for every adapter without its own code.
        m_regDomain = static_cast<std::uint8_t>(code);
        for (auto& a : m_out->adapters)
            if (!m_explicitDomain.count(a.index)) a.regDomain = m_regDomain;
        return true;
    }

    bool network(const std::vector<Attr>& attrs, std::string* error) {
        if (m_out->networks.size() >= kMaxNetworks) {
            *error = "more than " + std::to_string(kMaxNetworks) + " networks";
            return false;
        }
        NetworkSetup n;
        bool haveBssid = false;
        for (const auto& a : attrs) {
            std::uint64_t v = 0;
            if (a.key == "ssid") {
                // 32 bytes is the 802.11 limit for an SSID. Bytes are counted, not characters, so
                // accented letters in UTF-8 use up more than one each.
                if (a.value.size() > 32) return bad(a, "at most 32 bytes", error);
                n.ssid = a.value;
            } else if (a.key == "bssid") {
                auto mac = parseMac(a.value);
                if (!mac) return bad(a, "six hexadecimal pairs such as 00:90:4B:10:20:01", error);
                n.bssid = *mac;
                haveBssid = true;
            } else if (a.key == "channel") {
                if (!number(a, 1, 14, &v, error)) return false;
                n.channel = static_cast<std::uint8_t>(v);
            } else if (a.key == "signal") {
                if (!number(a, 0, 100, &v, error)) return false;
                n.signal = static_cast<int>(v);
            } else if (a.key == "quality") {
                if (!number(a, 0, 100, &v, error)) return false;
                n.quality = static_cast<int>(v);
            } else if (a.key == "wep") {
                if (!parseBool(a.value, "on", "off", &n.wep)) return bad(a, "on or off", error);
            } else if (a.key == "key") {
                if (!parseHexBytes(a.value, &n.key) || (n.key.size() != 5 && n.key.size() != 13))
                    return bad(a, "10 or 26 hexadecimal digits", error);
            } else if (a.key == "mode") {
                if (a.value == "adhoc")
                    n.adhoc = true;
                else if (a.value == "infra")
                    n.adhoc = false;
                else
                    return bad(a, "infra or adhoc", error);
            } else if (a.key == "rawsignal") {
                if (!number(a, 0, 255, &v, error)) return false;
                n.surveySignal = static_cast<std::uint8_t>(v);
            } else if (a.key == "bsstype") {
                if (!number(a, 0, 255, &v, error)) return false;
                n.bssType = static_cast<std::uint8_t>(v);
            } else if (a.key == "fade") {
                // The bound of 2^40 milliseconds is roughly 34 years, far below what 64 bits can
                // hold.
                if (!number(a, 0, 1ull << 40, &v, error)) return false;
                n.fadeAtMs = v;
            } else if (a.key == "back") {
                if (!number(a, 0, 1ull << 40, &v, error)) return false;
                n.backAtMs = v;
            } else if (a.key == "refuse") {
                if (!number(a, 0, 0xFFFFFFFFull, &v, error)) return false;
                // Writing the field at all sets the optional, so "refuse=0" is not the same as
                // leaving it out.
                n.refuseStatus = static_cast<std::uint32_t>(v);
            } else {
                *error = "unknown network field '" + a.key +
                         "' (ssid, bssid, channel, signal, quality, wep, key, mode, rawsignal, "
                         "bsstype, fade, back, refuse)";
                return false;
            }
        }
        if (!haveBssid) {
            *error = "a network needs a bssid";
            return false;
        }
        // A key implies encryption, even against "wep=off" on the same line. This and the next
        // check run after the loop so that the order of the fields does not matter.
        if (!n.key.empty()) n.wep = true;
        // "back" alone is refused, and so are equal times: fade=5000 back=5000 would leave no time
        // out of range.
        if (n.backAtMs && (!n.fadeAtMs || *n.backAtMs <= *n.fadeAtMs)) {
            *error = "'back' must come after 'fade'";
            return false;
        }
        m_out->networks.push_back(std::move(n));
        return true;
    }

    bool key(const Attr& a, WepKey* out, std::string* error) {
        std::vector<std::uint8_t> bytes;
        if (!parseHexBytes(a.value, &bytes) || (bytes.size() != 5 && bytes.size() != 13))
            return bad(a, "10 or 26 hexadecimal digits", error);
        // The array always has 13 bytes, so a 5-byte key is followed by eight zeros. Its length is
        // not stored with it.
        out->fill(0);
        std::copy(bytes.begin(), bytes.end(), out->begin());
        return true;
    }

    bool adapter(const std::vector<Attr>& attrs, std::string* error) {
        if (m_out->adapters.size() >= kMaxAdapters) {
            *error = "more than " + std::to_string(kMaxAdapters) + " adapters";
            return false;
        }
        // Without an index field the adapter takes the number after the previous adapter line's,
        // or 0 on the first one.
        std::uint32_t index = m_nextIndex;
        // A first pass looks only for the index, because make() derives the service name and MAC
        // from it and the field may stand anywhere in the line. "adapter service=X index=3" must
        // start from the defaults for 3 before service is applied over them.
        for (const auto& a : attrs)
            if (a.key == "index") {
                std::uint64_t v = 0;
                if (!number(a, 0, 9999, &v, error)) return false;
                index = static_cast<std::uint32_t>(v);
            }
        AdapterSetup s = AdapterSetup::make(index, "");
        // Replaces the default from make() with the code of the last regdomain line read so far; a
        // regdomain field of the adapter's own overrides it below.
        s.regDomain = m_regDomain;
        bool explicitDomain = false;
        for (const auto& a : attrs) {
            std::uint64_t v = 0;
            DriverParams& p = s.params;
            if (a.key == "index") {
                continue;
            } else if (a.key == "name") {
                if (a.value.size() > 259) return bad(a, "at most 259 characters", error);
                s.description = a.value;
            } else if (a.key == "title") {
                if (a.value.size() > 259) return bad(a, "at most 259 characters", error);
                s.title = a.value;
            } else if (a.key == "service") {
                // The name is appended to "\Device\" to open the adapter, so slashes in it are
                // refused.
                if (a.value.empty() || a.value.size() > 64 ||
                    a.value.find_first_of("\\/ ") != std::string::npos)
                    return bad(a, "1 to 64 characters without blanks or slashes", error);
                s.service = a.value;
            } else if (a.key == "radio") {
                if (!number(a, 0, 255, &v, error)) return false;
                s.radioType = static_cast<std::uint8_t>(v);
            } else if (a.key == "mac") {
                auto mac = parseMac(a.value);
                if (!mac) return bad(a, "six hexadecimal pairs such as 00:A0:C5:4E:11:01", error);
                s.mac = *mac;
            } else if (a.key == "regdomain") {
                if (!number(a, 0, 255, &v, error)) return false;
                s.regDomain = static_cast<std::uint8_t>(v);
                explicitDomain = true;
            } else if (a.key == "driver") {
                if (!parseVersion(a.value, &s.driverVersion) || s.driverVersion[0] > 255 ||
                    s.driverVersion[1] > 255 || s.driverVersion[2] > 255)
                    return bad(a, "a version a.b.c.d (a, b, c up to 255)", error);
            } else if (a.key == "firmware") {
                if (!parseVersion(a.value, &s.firmwareVersion))
                    return bad(a, "a version a.b.c.d", error);
            } else if (a.key == "deviceid") {
                if (a.value.size() > 200) return bad(a, "at most 200 characters", error);
                s.matchingDeviceId = a.value;
            } else if (a.key == "rev") {
                // Writes the same member as "deviceid", so if a line has both, the one further
                // right wins.
                if (a.value != "A" && a.value != "B") return bad(a, "A or B", error);
                s.matchingDeviceId =
                    std::string("PCMCIA\\KOVIX-11MBPS_WLAN-") + (a.value == "A" ? "4100" : "4102");
            } else if (a.key == "date") {
                if (a.value.size() > 32) return bad(a, "at most 32 characters", error);
                s.date = a.value;
            } else if (a.key == "open") {
                // The text says whether the operation succeeds but the member says whether it
                // fails, hence the negation: "open=fail" gives ok = false and openFails = true.
                // "upgrade" works the same way.
                bool ok = true;
                if (!parseBool(a.value, "ok", "fail", &ok)) return bad(a, "ok or fail", error);
                s.openFails = !ok;
            } else if (a.key == "plugged") {
                if (!parseBool(a.value, "yes", "no", &s.plugged)) return bad(a, "yes or no", error);
            } else if (a.key == "upgrade") {
                bool ok = true;
                if (!parseBool(a.value, "ok", "fail", &ok)) return bad(a, "ok or fail", error);
                s.upgradeFails = !ok;
            } else if (a.key == "mode") {
                if (a.value == "adhoc")
                    p.mode = 0;
                else if (a.value == "infra")
                    p.mode = 1;
                else
                    return bad(a, "infra or adhoc", error);
            } else if (a.key == "channel") {
                if (!number(a, 1, 14, &v, error)) return false;
                p.channel = static_cast<std::uint8_t>(v);
            } else if (a.key == "ssid") {
                if (a.value.size() > 32) return bad(a, "at most 32 bytes", error);
                p.ssid = a.value;
            } else if (a.key == "rate") {
                if (!number(a, 0, 4, &v, error)) return false;
                p.rate = static_cast<std::uint8_t>(v);
            } else if (a.key == "preamble") {
                if (a.value == "long")
                    p.preamble = 0;
                else if (a.value == "short")
                    p.preamble = 1;
                else
                    return bad(a, "long or short", error);
            } else if (a.key == "frag") {
                if (!number(a, 256, 2346, &v, error)) return false;
                p.fragThreshold = static_cast<std::uint16_t>(v);
            } else if (a.key == "rts") {
                // Reaches one past the upper bound of "frag", which lets a file state 2347, the
                // default in DriverParams.
                if (!number(a, 1, 2347, &v, error)) return false;
                p.rtsThreshold = static_cast<std::uint16_t>(v);
            } else if (a.key == "power") {
                if (!number(a, 0, 255, &v, error)) return false;
                p.powerMode = static_cast<std::uint8_t>(v);
            } else if (a.key == "wep") {
                if (a.value == "off")
                    p.encryptionLevel = 0;
                else if (a.value == "64")
                    p.encryptionLevel = 1;
                else if (a.value == "128")
                    p.encryptionLevel = 2;
                else
                    return bad(a, "off, 64 or 128", error);
            } else if (a.key == "key1" || a.key == "key2" || a.key == "key3" || a.key == "key4") {
                // The comparison above admits just key1 to key4, so the fourth character minus '1'
                // is an index from 0 to 3: "key3" fills keys[2].
                if (!key(a, &p.keys[static_cast<std::size_t>(a.key[3] - '1')], error)) return false;
            } else if (a.key == "keyindex") {
                if (!number(a, 1, 4, &v, error)) return false;
                // Files count keys from 1 and the driver parameters from 0, so keyindex=1 selects
                // the key given as key1.
                p.wepIndex = static_cast<std::uint8_t>(v - 1);
            } else if (a.key == "auth") {
                if (a.value == "open")
                    p.authType = 0;
                else if (a.value == "shared")
                    p.authType = 1;
                else if (a.value == "auto")
                    p.authType = 2;
                else
                    return bad(a, "open, shared or auto", error);
            } else if (a.key == "wepmode") {
                if (!number(a, 0, 255, &v, error)) return false;
                p.wepMode = static_cast<std::uint8_t>(v);
            } else {
                *error = "unknown adapter field '" + a.key + "' (see docs/driver.md)";
                return false;
            }
        }
        // Recorded once the whole line is known to be good, so that a later regdomain line leaves
        // this adapter alone.
        if (explicitDomain) m_explicitDomain.insert(index);
        // Numbering continues from this line, not from the highest index seen: after index=5 and
        // then index=2, the next adapter without an index gets 3. After 9999 it would get 10000,
        // which validateScenario refuses.
        m_nextIndex = index + 1;
        m_out->adapters.push_back(std::move(s));
        return true;
    }

    Scenario* m_out;
    std::uint8_t m_regDomain = 0x10;
    // Indices of the adapters that gave their own regdomain field.
    std::set<std::uint32_t> m_explicitDomain;
    std::uint32_t m_nextIndex = 0;
};

}  // namespace

// Fills in what must differ between adapters from the index: 300 is 0x012C and gives service
// KVXW300 and a MAC ending in 01:2C. Two bytes cover each index up to the allowed 9999, so
// different valid indices get different default addresses. The other members keep the defaults of
// the struct.
AdapterSetup AdapterSetup::make(std::uint32_t index, std::string description,
                                std::uint8_t radioType) {
    AdapterSetup s;
    s.index = index;
    s.description = std::move(description);
    s.radioType = radioType;
    s.service = "KVXW" + std::to_string(index);
    s.mac = Mac{0x00,
                0xA0,
                0xC5,
                0x4E,
                static_cast<std::uint8_t>(index >> 8),
                static_cast<std::uint8_t>(index & 0xFF)};
    return s;
}

std::string_view Scenario::builtInText() {
    return kBuiltIn;
}

Scenario Scenario::builtIn() {
    Scenario s;
    std::string error;
    // The result is not checked: if the text did not parse, s would simply stay empty, as
    // parseScenario writes it only on success.
    parseScenario(kBuiltIn, &s, &error);  // a fixed text; its test keeps it valid
    return s;
}

std::string formatMac(const Mac& mac) {
    // Seventeen characters and the terminating zero.
    char text[18];
    std::snprintf(text, sizeof(text), "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2],
                  mac[3], mac[4], mac[5]);
    return text;
}

std::optional<Mac> parseMac(std::string_view text) {
    // With the length fixed at 17, the positions used below are all within the text.
    if (text.size() != 17) return std::nullopt;
    Mac mac{};
    for (std::size_t i = 0; i < 6; ++i) {
        // The digit pairs start at 0, 3, 6 and so on up to 15, which puts the separators at 2, 5,
        // 8, 11 and 14. Each may be a colon or a hyphen.
        if (i > 0 && text[i * 3 - 1] != ':' && text[i * 3 - 1] != '-') return std::nullopt;
        std::uint64_t v = 0;
        if (!parseUnsigned("0x" + std::string(text.substr(i * 3, 2)), 255, &v)) return std::nullopt;
        mac[i] = static_cast<std::uint8_t>(v);
    }
    return mac;
}

// Repeats limits that LineParser already applies, because a Scenario can also be built in code. It
// stops at the first problem and writes it to error, which must not be null.
bool validateScenario(const Scenario& scenario, std::string* error) {
    std::set<std::uint32_t> indices;
    std::set<std::string> services;
    for (const auto& a : scenario.adapters) {
        if (a.index > 9999) {
            *error = "adapter index " + std::to_string(a.index) + " is over 9999";
            return false;
        }
        if (!indices.insert(a.index).second) {
            *error = "two adapters have index " + std::to_string(a.index);
            return false;
        }
        // Windows service names ignore case, so they are compared in lower case and "KVXW0"
        // clashes with "kvxw0".
        std::string lower;
        for (char c : a.service)
            lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        // A clash can also come from a default name: an adapter with service=KVXW1 collides with
        // one at index 1 that gives no service.
        if (a.service.empty() || !services.insert(lower).second) {
            *error = "adapter " + std::to_string(a.index) + " needs a service name of its own";
            return false;
        }
        if (a.params.ssid.size() > 32 || a.description.size() > 259 || a.title.size() > 259) {
            *error = "adapter " + std::to_string(a.index) + " has a text that is too long";
            return false;
        }
    }
    for (const auto& n : scenario.networks)
        if (n.ssid.size() > 32 || n.channel < 1 || n.channel > 14) {
            *error = "network " + formatMac(n.bssid) + " has a bad SSID or channel";
            return false;
        }
    return true;
}

bool parseScenario(std::string_view text, Scenario* out, std::string* error) {
    std::string ignored;
    // Lets callers pass null for error, so the code below and validateScenario can write to it
    // without checking.
    if (!error) error = &ignored;
    if (text.size() > kMaxText) {
        *error = "scenario is larger than " + std::to_string(kMaxText) + " bytes";
        return false;
    }
    // Parsing goes into a local Scenario, so *out keeps its old content on any failure.
    Scenario result;
    LineParser parser(&result);
    std::size_t lineNo = 0, at = 0;
    // The "<=" gives an empty text one empty line and also visits the empty piece after a final
    // newline; both are accepted as blank. Since at becomes end + 1, the loop ends after the piece
    // that reaches the end of the text.
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        ++lineNo;
        if (line.size() > kMaxLine) {
            *error = "line " + std::to_string(lineNo) + ": longer than " +
                     std::to_string(kMaxLine) + " characters";
            return false;
        }
        if (line.find('\0') != std::string_view::npos) {
            *error = "line " + std::to_string(lineNo) + ": contains a zero byte";
            return false;
        }
        std::string why;
        if (!parser.line(line, &why)) {
            *error = "line " + std::to_string(lineNo) + ": " + why;
            return false;
        }
        at = end + 1;
    }
    // These messages name an adapter or a network and carry no line number, since the conflict may
    // lie between two lines.
    if (!validateScenario(result, error)) return false;
    *out = std::move(result);
    return true;
}

bool loadScenarioFile(const std::filesystem::path& path, Scenario* out, std::string* error) {
    // Binary mode keeps the bytes as they are; the carriage returns of Windows line ends are
    // skipped as blanks by tokenize.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot open " + path.string();
        return false;
    }
    std::string text;
    char chunk[65536];
    // The last, partly filled read reports failure but still has a count above zero, so its bytes
    // are appended. The read after it delivers nothing and ends the loop.
    while (in.read(chunk, sizeof(chunk)) || in.gcount() > 0) {
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
        // Checked after every chunk so that a huge file is given up early instead of being read
        // whole; at most one chunk beyond the limit is ever held.
        if (text.size() > kMaxText) {
            *error = path.string() + " is larger than " + std::to_string(kMaxText) + " bytes";
            return false;
        }
    }
    std::string why;
    if (!parseScenario(text, out, &why)) {
        *error = path.string() + ": " + why;
        return false;
    }
    return true;
}

}  // namespace skyglass::simdriver
