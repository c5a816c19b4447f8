#pragma once
// The link log: one JSON object per line, appended to a file the user names (--link-log
// FILE, or the value "LinkLog" in section "Settings" of the monitor's registry key).
// Format and choices: docs/link-log.md.
//
// Contract:
// - CLinkLogFile writes each line with one write() of the whole line and its newline, on
//   a file opened for appending, so a crash loses at most the line being written. The
//   file is made readable by its owner only (0600, also when it existed). Before a line
//   would take the file past its limit, the file is renamed FILE.1 (replacing an older
//   FILE.1) and a new FILE is started.
// - The line builders only format what they are given; they read nothing from the driver.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "adapter/bss_list_record.h"
#include "adapter/device_config_record.h"
#include "platform/win32/win32_types.h"

// Where a log file is rotated (see docs/link-log.md).
inline constexpr std::uint64_t kLinkLogRotateBytes = 64u * 1024u * 1024u;

class CLinkLogFile {
  public:
    explicit CLinkLogFile(std::uint64_t rotateBytes = kLinkLogRotateBytes);
    ~CLinkLogFile();
    CLinkLogFile(const CLinkLogFile&) = delete;
    CLinkLogFile& operator=(const CLinkLogFile&) = delete;

    // Opens (creating) `path` for appending; false when it cannot (said once on stderr).
    bool Open(const std::string& path);
    bool IsOpen() const { return m_fd >= 0; }
    // Appends `line` and a newline; rotates first when the line would pass the limit.
    bool WriteLine(const std::string& line);
    void Close();
    const std::string& Path() const { return m_path; }

  private:
    bool OpenFile();
    std::string m_path;
    std::uint64_t m_rotateBytes;
    std::uint64_t m_size = 0;
    int m_fd = -1;
};

// "2027-01-02T14:05:09.250+01:00": `unixMs` in the zone `offsetSeconds` east of UTC.
std::string FormatIsoTime(std::int64_t unixMs, int offsetSeconds);
// The local zone's offset at `unixMs` (seconds east of UTC).
int LocalUtcOffset(std::int64_t unixMs);

// What one poll tick learned, as the poll read it.
struct LinkTick {
    enum class Kind {
        NoAdapter,    // no adapter known: the tick rebuilt the list
        AdapterLost,  // the station state could not be read
        StateOnly,    // state read, configuration record not
        Released,     // state 12, 16 or 18: the monitor let go of the adapter
        Polled,       // state and configuration record read
    };
    Kind kind = Kind::NoAdapter;
    std::int64_t unixMs = 0;
    int utcOffset = 0;
    bool haveAdapter = false;
    std::string description;  // display name of the adapter
    std::string deviceName;
    BYTE state = 0;         // station state (not for NoAdapter / AdapterLost)
    std::string stateText;  // as the Status page words it
    std::optional<DeviceConfigRecord> config;
    std::string linkText;  // the Status page's text of the record's link state
    std::optional<int> signalPercent;
    std::optional<int> qualityPercent;
    std::optional<int> adapterCount;  // NoAdapter: what the rebuild found
};

struct SurveyNetwork {
    std::string ssid;
    std::string bssid;
    int channel = 0;
    int signalPercent = 0;
    bool wep = false;
    int bssType = 0;
};

const char* LinkTickKindName(LinkTick::Kind kind);
std::string LinkTickLine(const LinkTick& tick);
std::string SurveyLine(std::int64_t unixMs, int utcOffset, const std::string& description,
                       const std::string& deviceName, const std::vector<SurveyNetwork>& networks);
