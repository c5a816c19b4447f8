#include "simdriver/control_commands.h"

#include <cstdio>
#include <sstream>

#include "platform/win32/clock.h"
#include "simdriver/oids.h"

namespace skyglass::simdriver {

namespace {

// One command being run: the driver, its words (args[0] the command) and its name.
struct Call {
    SimDriver& driver;
    const std::vector<std::string>& args;
    const std::string& cmd;
    // The adapter named by args[at]; a usage error or refusal when there is none.
    std::optional<ControlResult> adapter(std::size_t at, std::uint32_t* index);
};

struct Command {
    const char* name;
    const char* usage;
    const char* help;
    ControlResult (*run)(Call&);
};

const Command* find(const std::string& name);
ControlResult usage(const std::string& command, const std::string& why) {
    const Command* c = find(command);
    return {2, "wlansim " + command + ": " + why + "\nusage: " + (c ? c->usage : "wlansim help") +
                   "\n"};
}

// Code 1 is for a well-formed command that cannot be carried out, such as one naming an adapter
// that does not exist. No usage line is added, since the syntax was not the problem.
ControlResult refused(const std::string& why) {
    return {1, why + "\n"};
}

// Base 0 lets the prefix choose the base: "16" is 16, "0x10" is 16 and "010" is 8, while "08"
// fails because 8 is no octal digit. On failure out is left untouched, so a caller's default
// survives.
bool parseNumber(const std::string& text, unsigned long max, unsigned long* out) {
    // A sign is refused here because strtoul accepts "-1" and wraps it to a huge value instead of
    // failing.
    if (text.empty() || text.size() > 12 || text[0] == '-' || text[0] == '+') return false;
    char* end = nullptr;
    unsigned long v = std::strtoul(text.c_str(), &end, 0);
    if (*end != '\0' || v > max) return false;
    *out = v;
    return true;
}

// Reads two digits per byte, so "0528" gives 05 and 28. An odd number of digits or more than 4096
// bytes is refused, and an empty text gives no bytes. After a failure out may hold the pairs read
// so far.
bool parseHex(const std::string& text, std::vector<std::uint8_t>* out) {
    if (text.size() % 2 != 0 || text.size() > 2 * 4096) return false;
    out->clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        unsigned long v = 0;
        if (!parseNumber("0x" + text.substr(i, 2), 255, &v)) return false;
        out->push_back(static_cast<std::uint8_t>(v));
    }
    return true;
}

std::string describe(const AdapterStatus& s) {
    std::ostringstream out;
    char line[160];
    std::snprintf(line, sizeof(line), "adapter %04u  %s  service %s  radio type %u  %s\n",
                  s.setup.index, s.setup.description.c_str(), s.setup.service.c_str(),
                  s.setup.radioType, s.plugged ? "plugged" : "unplugged");
    out << line;
    std::snprintf(line, sizeof(line),
                  "  station state %u%s  link state %u  MAC %s  regulatory domain 0x%02X\n",
                  s.stationState, s.forcedState ? " (forced)" : "", s.linkState,
                  formatMac(s.setup.mac).c_str(), s.setup.regDomain);
    out << line;
    const auto& c = s.config;
    // Byte 34 holds the length of the name that starts at byte 2. It is capped at 32, so a record
    // claiming 200 still reads no further than byte 33, just before the length itself.
    std::string ssid(c.begin() + 2, c.begin() + 2 + std::min<int>(c[34], 32));
    Mac bssid{c[42], c[43], c[44], c[45], c[46], c[47]};
    // The status is stored low byte first in bytes 51 and 52: 0x12 followed by 0x01 prints as
    // 0x0112, that is 274.
    std::snprintf(
        line, sizeof(line),
        "  mode %s  channel %u  SSID \"%s\"  BSSID %s  signal %u  quality %u  status %u\n",
        c[0] == 0 ? "ad hoc" : "infrastructure", c[1], ssid.c_str(), formatMac(bssid).c_str(),
        c[49], c[50], c[51] | c[52] << 8);
    out << line;
    const auto& v = s.setup.firmwareVersion;
    const auto& d = s.setup.driverVersion;
    // The key index is stored from 0 but shown from 1, so wepIndex 0 prints as "key 1".
    std::snprintf(line, sizeof(line),
                  "  driver %u.%u.%u.%u  firmware %u.%u.%u.%u  encryption level %u  key %u\n", d[0],
                  d[1], d[2], d[3], v[0], v[1], v[2], v[3], s.params.encryptionLevel,
                  s.params.wepIndex + 1);
    out << line;
    std::snprintf(line, sizeof(line),
                  "  frames sent %u  received %u  open handles %zu  faults %zu\n", s.statistics[0],
                  s.statistics[4], s.openHandles, s.faults);
    out << line;
    return out.str();
}

std::optional<ControlResult> Call::adapter(std::size_t at, std::uint32_t* index) {
    if (args.size() <= at) return usage(cmd, "which adapter?");
    auto found = driver.resolveAdapter(args[at]);
    if (!found) return refused("wlansim " + cmd + ": no adapter '" + args[at] + "'");
    *index = *found;
    return std::nullopt;
}

ControlResult listCommand(Call& c) {
    SimDriver& driver = c.driver;
    const std::vector<std::string>& args = c.args;
    const std::string& cmd = c.cmd;
    if (args.size() != 1) return usage(cmd, "no arguments expected");
    std::string text;
    for (std::uint32_t i : driver.adapterIndices())
        if (auto s = driver.status(i)) text += describe(*s);
    return {0, text.empty() ? "no adapters\n" : text};
}

ControlResult plugCommand(Call& c) {
    SimDriver& driver = c.driver;
    const std::vector<std::string>& args = c.args;
    const std::string& cmd = c.cmd;
    std::uint32_t index = 0;
    if (args.size() != 2) return usage(cmd, "one adapter expected");
    if (auto r = c.adapter(1, &index)) return *r;
    cmd == "plug" ? driver.plug(index) : driver.unplug(index);
    return {0, ""};
}

ControlResult stateCommand(Call& c) {
    SimDriver& driver = c.driver;
    const std::vector<std::string>& args = c.args;
    const std::string& cmd = c.cmd;
    std::uint32_t index = 0;
    if (args.size() < 2 || args.size() > 4)
        return usage(cmd, "an adapter, a code and, with 241, a status code");
    if (auto r = c.adapter(1, &index)) return *r;
    if (args.size() == 2) return {0, describe(*driver.status(index))};
    if (args[2] == "clear") {
        if (args.size() == 4) return usage(cmd, "'clear' takes no status code");
        driver.forceStationState(index, std::nullopt);
        return {0, ""};
    }
    unsigned long code = 0;
    if (!parseNumber(args[2], 255, &code))
        return usage(cmd, "CODE must be 0 to 255 or 'clear'");
    std::optional<std::uint32_t> status;
    if (args.size() == 4) {
        unsigned long number = 0;
        if (code != 241 || !parseNumber(args[3], 0xFFFFFFFFul, &number))
            return usage(cmd, "a STATUS (0 to 4294967295) goes only with CODE 241");
        status = static_cast<std::uint32_t>(number);
    }
    driver.forceStationState(index, static_cast<std::uint8_t>(code), status);
    return {0, ""};
}

ControlResult signalCommand(Call& c) {
    SimDriver& driver = c.driver;
    const std::vector<std::string>& args = c.args;
    const std::string& cmd = c.cmd;
    std::uint32_t index = 0;
    if (args.size() != 3 && args.size() != 4) return usage(cmd, "wrong number of arguments");
    std::optional<int> percent;
    const std::string& value = args.back();
    if (value != "clear") {
        unsigned long p = 0;
        if (!parseNumber(value, 100, &p))
            return usage(cmd, "PERCENT must be 0 to 100 or 'clear'");
        percent = static_cast<int>(p);
    }
    if (args[1] == "--bssid") {
        if (args.size() != 4) return usage(cmd, "--bssid needs a BSSID and a value");
        auto mac = parseMac(args[2]);
        if (!mac) return usage(cmd, "BSSID must be six hexadecimal pairs");
        if (!driver.setNetworkSignal(*mac, percent))
            return refused("wlansim signal: no network " + args[2]);
        return {0, ""};
    }
    if (args.size() != 3) return usage(cmd, "an adapter and a value");
    if (auto r = c.adapter(1, &index)) return *r;
    driver.setSignal(index, percent);
    return {0, ""};
}

ControlResult faultCommand(Call& c) {
    SimDriver& driver = c.driver;
    const std::vector<std::string>& args = c.args;
    const std::string& cmd = c.cmd;
    std::uint32_t index = 0;
    if (auto r = c.adapter(1, &index)) return *r;
    if (args.size() == 3 && args[2] == "clear") {
        driver.clearFaults(index);
        return {0, ""};
    }
    if (args.size() == 4 && (args[2] == "open-fails" || args[2] == "upgrade-fails")) {
        if (args[3] != "on" && args[3] != "off") return usage(cmd, "on or off");
        bool on = args[3] == "on";
        args[2] == "open-fails" ? driver.setOpenFails(index, on)
                                : driver.setUpgradeFails(index, on);
        return {0, ""};
    }
    std::vector<std::string> rest(args.begin() + 2, args.end());
    Fault f;
    for (std::size_t i = 0; i < rest.size(); ++i)
        if (rest[i] == "--times") {
            unsigned long n = 0;
            if (i + 1 >= rest.size() || !parseNumber(rest[i + 1], 1000000, &n) || n == 0)
                return usage(cmd, "--times needs a count from 1");
            f.remaining = static_cast<int>(n);
            rest.erase(rest.begin() + static_cast<long>(i),
                       rest.begin() + static_cast<long>(i) + 2);
            break;
        }
    if (rest.size() < 2 || rest.size() > 3) return usage(cmd, "an OID and a fault kind");
    if (rest[0] == "any") {
        f.oid = 0;
    } else if (auto o = oid::parse(rest[0]); o && *o != 0) {
        f.oid = *o;
    } else {
        return usage(cmd, "unknown OID '" + rest[0] + "'");
    }
    auto kind = parseFaultKind(rest[1]);
    if (!kind) return usage(cmd, "unknown fault kind '" + rest[1] + "'");
    f.kind = *kind;
    if (rest.size() == 3) {
        if (f.kind == Fault::Kind::kValue) {
            if (!parseHex(rest[2], &f.bytes))
                return usage(cmd, "value needs hexadecimal bytes");
        } else if (f.kind == Fault::Kind::kFail || f.kind == Fault::Kind::kDrop) {
            return usage(cmd, faultKindName(f.kind) + " takes no argument");
        } else {
            unsigned long n = 0;
            unsigned long max = f.kind == Fault::Kind::kDelay   ? kMaxDelayMs
                                : f.kind == Fault::Kind::kLevel ? 255
                                                                : 0xFFFFFFFF;
            if (f.kind == Fault::Kind::kDelay && parseNumber(rest[2], 0xFFFFFFFF, &n) &&
                n > max)
                return usage(cmd, "a delay is at most " + std::to_string(max) +
                                      " ms (the programs stop waiting after 30 s)");
            if (!parseNumber(rest[2], max, &n))
                return usage(cmd, "bad number '" + rest[2] + "'");
            f.count = static_cast<std::uint32_t>(n);
        }
    } else if (f.kind == Fault::Kind::kValue || f.kind == Fault::Kind::kDelay) {
        return usage(cmd, faultKindName(f.kind) + " needs an argument");
    }
    driver.addFault(index, f);
    return {0, ""};
}

ControlResult restartCommand(Call& c) {
    SimDriver& driver = c.driver;
    const std::vector<std::string>& args = c.args;
    const std::string& cmd = c.cmd;
    if (args.size() != 1) return usage(cmd, "no arguments expected");
    driver.restart();
    return {0, ""};
}

ControlResult logCommand(Call& c) {
    SimDriver& driver = c.driver;
    const std::vector<std::string>& args = c.args;
    const std::string& cmd = c.cmd;
    std::size_t last = SimDriver::kMaxLog;
    bool bytes = false, keys = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--clear") {
            driver.clearLog();
            return {0, ""};
        }
        if (args[i] == "--bytes" || args[i] == "--keys") {
            (args[i] == "--bytes" ? bytes : keys) = true;
            continue;
        }
        unsigned long n = 0;
        if (args[i] == "--last" && i + 1 < args.size() &&
            parseNumber(args[i + 1], 1000000, &n)) {
            last = n;
            ++i;
            continue;
        }
        return usage(cmd, "unknown argument '" + args[i] + "'");
    }
    if (keys && !bytes) return usage(cmd, "--keys goes with --bytes");
    if (keys && !(driver.logKeepsKeys() && platform::Clock::instance().isTest()))
        return refused(
            "wlansim log: key bytes are shown only by a program's own driver on the test clock");
    auto log = driver.log();
    std::string text;
    std::size_t from = log.size() > last ? log.size() - last : 0;
    for (std::size_t i = from; i < log.size(); ++i)
        text += formatLogEntry(log[i], bytes, keys) + "\n";
    return {0, text};
}

ControlResult scenarioCommand(Call& c) {
    SimDriver& driver = c.driver;
    const std::vector<std::string>& args = c.args;
    const std::string& cmd = c.cmd;
    if (args.size() == 2 && args[1] == "--show")
        return {0, std::string(Scenario::builtInText())};
    Scenario s;
    std::string error;
    if (args.size() == 2 && args[1] == "--default") {
        s = Scenario::builtIn();
    } else if (args.size() == 3 && args[1] == "--text") {
        // The command line reads the file and sends its text.
        if (!parseScenario(args[2], &s, &error)) return refused("wlansim scenario: " + error);
    } else if (args.size() == 2 && args[1].rfind("--", 0) != 0) {
        if (!loadScenarioFile(args[1], &s, &error))
            return refused("wlansim scenario: " + error);
    } else {
        return usage(cmd, "a file, --default or --show");
    }
    if (!driver.loadScenario(s, &error)) return refused("wlansim scenario: " + error);
    return {0, ""};
}

// The commands in the order `wlansim help` lists them: name, usage, help, handler.
const Command kCommands[] = {
    {"list", "wlansim list",
     "Lists the adapters: subkey, service, radio type, plugged, station state.",
     listCommand},
    {"plug", "wlansim plug ADAPTER",
     "Plugs the adapter in again: it reads its driver parameters and its link starts over.\n"
     "ADAPTER is a subkey number (0, 0003) or a service name (KVXW0).",
     plugCommand},
    {"unplug", "wlansim unplug ADAPTER",
     "Unplugs the adapter: opening it fails and every request on an open handle fails.",
     plugCommand},
    {"state", "wlansim state ADAPTER [CODE [STATUS]|clear]",
     "Without CODE: prints the adapter's state (station state, link, configuration, counters).\n"
     "With CODE (0-255, e.g. 12, 16, 18, 240): the station state reads CODE until 'clear'.\n"
     "With CODE 241 and STATUS: the configuration record's management status reads STATUS.",
     stateCommand},
    {"signal",
     "wlansim signal ADAPTER PERCENT|clear\n       wlansim signal --bssid BSSID PERCENT|clear",
     "Sets the signal of the network the adapter has joined (or of one network, by BSSID)\n"
     "to PERCENT of the radio's scale (0-100); 0 puts it out of range. 'clear' restores it.",
     signalCommand},
    {"fault",
     "wlansim fault ADAPTER OID KIND [ARG] [--times N]\n"
     "       wlansim fault ADAPTER clear\n"
     "       wlansim fault ADAPTER open-fails|upgrade-fails on|off",
     "Injects a fault into the answers for OID (a name such as config, wep, bss-list, or a\n"
     "number such as 0xFF000002; 'any' for every OID). KIND and ARG:\n"
     "  fail            the request fails\n"
     "  short [N]       the reply counts N bytes (default: record size - 1)\n"
     "  long [N]        the reply counts N bytes (default: record size + 1)\n"
     "  level [N]       a WEP record reports encryption level N (default 3)\n"
     "  value HEX       the reply is these bytes (e.g. 0528)\n"
     "  delay MS        the request completes MS milliseconds later (MS at most 25000)\n"
     "  drop            the connection drops without an answer\n"
     "  fail-filled [S]  the request fails with status S (default 31), yet the buffer and\n"
     "                  the count are filled as for a success\n"
     "--times N limits the fault to the next N requests of that OID.",
     faultCommand},
    {"restart", "wlansim restart",
     "Restarts the driver: every handle closes, each adapter reads its parameters from the\n"
     "registry again and its link starts over.",
     restartCommand},
    {"log", "wlansim log [--last N] [--bytes [--keys]] [--clear]",
     "Prints the requests received (the last N), or clears the log. --bytes adds each\n"
     "request's buffer as hex (a WEP record's key bytes as **); --keys shows them too, only\n"
     "on a program's own in-process driver running a script on the test clock.",
     logCommand},
    {"scenario", "wlansim scenario FILE | --default | --show",
     "Loads a scenario file (see docs/driver.md): the adapters and networks are replaced, the\n"
     "registry rewritten and every handle closed. --default loads the built-in scenario;\n"
     "--show prints the built-in scenario's text.",
     scenarioCommand},
};

const Command* find(const std::string& name) {
    for (const auto& c : kCommands)
        if (name == c.name) return &c;
    return nullptr;
}

}  // namespace

// Built from the table on the first call and kept until the process ends, so callers may hold on
// to the reference.
const std::vector<std::string>& controlCommandNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& c : kCommands) n.push_back(c.name);
        return n;
    }();
    return names;
}

// An unknown command gives an empty string, which is how a caller can tell that there is no help
// for it.
std::string controlHelp(const std::string& command) {
    const Command* c = find(command);
    if (!c) return "";
    return std::string("usage: ") + c->usage + "\n\n" + c->help + "\n";
}

ControlResult runControlCommand(SimDriver& driver, const std::vector<std::string>& args) {
    if (args.empty()) return {2, "wlansim: no command\n"};
    const std::string& cmd = args[0];
    const Command* command = find(cmd);
    if (!command) return {2, "wlansim: unknown command '" + cmd + "' (try wlansim help)\n"};
    for (const auto& a : args)
        if (a == "--help" || a == "-h") return {0, controlHelp(cmd)};
    Call call{driver, args, cmd};
    return command->run(call);
}

}  // namespace skyglass::simdriver
