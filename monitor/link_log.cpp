/*
 * Formats poll ticks and survey results as JSON lines, and appends finished lines to a file that
 * is rotated by size. The builders return a line without its newline; WriteLine adds that, and
 * writes only while a file is open. The two halves share no state, so a line can be built without
 * any file.
 */
#include "monitor/link_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "adapter/driver_codes.h"
#include "monitor/json_writer.h"

namespace {

// The index is the record's rate value, so the order matters: rate 2 reads as "5.5 Mbps".
constexpr const char* kRateNames[] = {"1 Mbps", "2 Mbps", "5.5 Mbps", "11 Mbps", "Auto"};

// Normally a single write, but write() may take only part of the text, so the loop goes on from
// the first byte not yet taken. An interrupted call is simply repeated.
bool WriteAll(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// The key is written even without a value, so a reader finds null rather than a missing member.
void OptionalInt(CJsonWriter& json, const char* key, const std::optional<int>& value) {
    json.Key(key);
    if (value)
        json.Int(*value);
    else
        json.Null();
}

// Leaves the object open: the caller adds its own members and must end it.
void Head(CJsonWriter& json, const char* event, std::int64_t unixMs, int utcOffset) {
    json.BeginObject();
    json.Key("time").String(FormatIsoTime(unixMs, utcOffset));
    json.Key("event").String(event);
}

void Adapter(CJsonWriter& json, bool have, const std::string& description,
             const std::string& deviceName) {
    json.Key("adapter");
    if (!have) {
        json.Null();
        return;
    }
    json.BeginObject();
    json.Key("description").String(description);
    json.Key("device").String(deviceName);
    json.EndObject();
}

}  // namespace

CLinkLogFile::CLinkLogFile(std::uint64_t rotateBytes) : m_rotateBytes(rotateBytes) {}

CLinkLogFile::~CLinkLogFile() {
    Close();
}

bool CLinkLogFile::Open(const std::string& path) {
    Close();
    // Kept because a rotation opens the same path again.
    m_path = path;
    if (OpenFile()) return true;
    std::fprintf(stderr, "skyglass: cannot open the link log %s: %s\n", path.c_str(),
                 std::strerror(errno));
    return false;
}

bool CLinkLogFile::OpenFile() {
    m_fd = ::open(m_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0) return false;
    // A file that existed keeps its mode on open: the log's rule is the owner's eyes only.
    (void)::fchmod(m_fd, 0600);
    struct stat info {};
    // What an existing file already holds counts towards the limit. If the size cannot be read,
    // counting starts at 0.
    m_size = ::fstat(m_fd, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    return true;
}

bool CLinkLogFile::WriteLine(const std::string& line) {
    if (m_fd < 0) return false;
    const std::string whole = line + "\n";
    // The newline is counted too. With a limit of 100 and 90 bytes in the file, a line of 10 bytes
    // still fits and one of 11 rotates. An empty file is not rotated, so a line longer than the
    // limit still gets written, alone at the start of its file.
    if (m_size > 0 && m_size + whole.size() > m_rotateBytes) {
        ::close(m_fd);
        m_fd = -1;
        // If the rename fails, OpenFile reopens the same file with its old size; the line is still
        // appended, and the next one tries to rotate again.
        const std::string older = m_path + ".1";
        (void)::rename(m_path.c_str(), older.c_str());
        if (!OpenFile()) return false;
    }
    if (!WriteAll(m_fd, whole)) return false;
    m_size += whole.size();
    return true;
}

void CLinkLogFile::Close() {
    if (m_fd >= 0) ::close(m_fd);
    // Marks the file as closed, so a second Close, or the destructor after a Close, does not close
    // the descriptor again.
    m_fd = -1;
}

std::string FormatIsoTime(std::int64_t unixMs, int offsetSeconds) {
    // Shifting the instant first lets gmtime_r yield the local fields without consulting the
    // process's own time zone.
    const std::int64_t localMs = unixMs + static_cast<std::int64_t>(offsetSeconds) * 1000;
    std::int64_t seconds = localMs / 1000;
    std::int64_t millis = localMs % 1000;
    // Division truncates towards zero, so times before 1970 need a borrow: -1 ms gives 0 s and -1
    // ms, which becomes -1 s and 999 ms, shown as 23:59:59.999 at offset 0.
    if (millis < 0) {
        millis += 1000;
        --seconds;
    }
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&t, &parts);
    // The sign is printed separately, so the magnitude is split here: -12600 s is 210 minutes,
    // shown as -03:30.
    const int offsetMinutes = (offsetSeconds < 0 ? -offsetSeconds : offsetSeconds) / 60;
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02d:%02d",
                  parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                  parts.tm_min, parts.tm_sec, static_cast<int>(millis),
                  offsetSeconds < 0 ? '-' : '+', offsetMinutes / 60, offsetMinutes % 60);
    return buffer;
}

int LocalUtcOffset(std::int64_t unixMs) {
    const std::time_t t = static_cast<std::time_t>(unixMs / 1000);
    std::tm parts{};
    localtime_r(&t, &parts);
    // The offset in force at that instant, daylight saving included, so it can differ between two
    // lines of one log.
    return static_cast<int>(parts.tm_gmtoff);
}

const char* LinkTickKindName(LinkTick::Kind kind) {
    switch (kind) {
        case LinkTick::Kind::NoAdapter:
            return "no-adapter";
        case LinkTick::Kind::AdapterLost:
            return "adapter-lost";
        case LinkTick::Kind::StateOnly:
            return "state-only";
        case LinkTick::Kind::Released:
            return "released";
        case LinkTick::Kind::Polled:
            return "polled";
    }
    // Reached only for a value outside the enumerators.
    return "polled";
}

std::string LinkTickLine(const LinkTick& tick) {
    CJsonWriter json;
    Head(json, "poll", tick.unixMs, tick.utcOffset);
    json.Key("tick").String(LinkTickKindName(tick.kind));
    Adapter(json, tick.haveAdapter, tick.description, tick.deviceName);
    if (tick.kind == LinkTick::Kind::NoAdapter) {
        OptionalInt(json, "adapters_found", tick.adapterCount);
    }
    // For the other two kinds the state field holds no reading; null keeps its number from being
    // taken for one.
    const bool stateRead =
        tick.kind != LinkTick::Kind::NoAdapter && tick.kind != LinkTick::Kind::AdapterLost;
    json.Key("state");
    if (stateRead)
        json.Int(tick.state);
    else
        json.Null();
    json.Key("state_text");
    if (stateRead)
        json.String(tick.stateText);
    else
        json.Null();

    json.Key("config");
    // Without a record the line ends here with "config" as null, and the record's members are left
    // out altogether.
    if (!tick.config) {
        json.Null();
        json.EndObject();
        return json.Text();
    }
    const DeviceConfigRecord& config = *tick.config;
    json.BeginObject();
    json.Key("ssid").String(config.GetSsidText());
    json.Key("bssid").String(FormatMacAddress(config.GetBssid()));
    json.Key("channel").Int(config.GetChannel());
    json.Key("mode").Int(config.GetNetworkMode());
    json.Key("mode_text");
    // The number above is kept for any mode; only the two known ones get words, and others get
    // null.
    if (config.GetNetworkMode() == 0)
        json.String("Ad-Hoc");
    else if (config.GetNetworkMode() == 1)
        json.String("Infrastructure");
    else
        json.Null();
    json.Key("rate").Int(config.GetRate());
    json.Key("rate_text");
    // Guards the table index: rate 4 is "Auto", while 5 and above give null.
    if (config.GetRate() < std::size(kRateNames))
        json.String(kRateNames[config.GetRate()]);
    else
        json.Null();
    json.Key("link_state").Int(config.GetLinkState());
    json.Key("link_text").String(tick.linkText);
    OptionalInt(json, "signal_percent", tick.signalPercent);
    OptionalInt(json, "link_quality_percent", tick.qualityPercent);
    // The raw readings are written even when the percentages above are null.
    json.Key("signal_raw").Int(config.GetSignal());
    json.Key("link_quality_raw").Int(config.GetLinkQuality());
    json.Key("management_status");
    // The status is written only for this link state; otherwise the line says null instead of
    // passing on the record's number.
    if (config.GetLinkState() == LINK_MANAGEMENT_ERROR)
        json.Int(static_cast<long long>(config.GetManagementStatus()));
    else
        json.Null();
    json.EndObject();
    json.EndObject();
    return json.Text();
}

std::string SurveyLine(std::int64_t unixMs, int utcOffset, const std::string& description,
                       const std::string& deviceName, const std::vector<SurveyNetwork>& networks) {
    CJsonWriter json;
    Head(json, "survey", unixMs, utcOffset);
    // Always written as present, so unknown names appear as empty strings and not as a null
    // adapter.
    Adapter(json, true, description, deviceName);
    // A survey that found nothing still gives a line, with an empty array.
    json.Key("networks").BeginArray();
    for (const SurveyNetwork& network : networks) {
        json.BeginObject();
        json.Key("ssid").String(network.ssid);
        json.Key("bssid").String(network.bssid);
        json.Key("channel").Int(network.channel);
        json.Key("signal_percent").Int(network.signalPercent);
        json.Key("wep").Bool(network.wep);
        json.Key("bss_type").Int(network.bssType);
        json.Key("mode_text");
        if (network.bssType == BSS_ADHOC)
            json.String("Ad-Hoc");
        else if (network.bssType == BSS_INFRASTRUCTURE)
            json.String("Infrastructure");
        else
            json.Null();
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
    return json.Text();
}
