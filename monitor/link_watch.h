#pragma once
// CLinkWatch: what the monitor does with each poll tick beyond the tray icon, when asked
// to: the link log (monitor/link_log.h) and the balloons on the tray icon that say when
// the link comes up, is lost or fails, when the adapter goes, and when a firmware upgrade
// takes it. It reads nothing from the driver itself: the poll and the Site Survey page
// hand it what they read.
//
// Both are off unless the command line (--link-log FILE, --notifications) or the
// monitor's registry key (section "Settings": "LinkLog" names the file, "Notifications"
// not 0) turns them on. Off, the watch makes no call of any kind.

#include <cstdint>
#include <optional>
#include <string>

#include "adapter/bss_list_record.h"
#include "adapter/device_config_record.h"
#include "monitor/link_log.h"
#include "platform/win32/win32_types.h"

class ZAdapterRegistryInfo;

struct LinkWatchOptions {
    std::string linkLogPath;  // empty: the registry decides
    bool notifications = false;
};
// Set from the command line before the application starts.
extern LinkWatchOptions g_linkWatchOptions;

// Signal strength and link quality in percent as the Status page shows them; nullopt
// where it shows "N/A".
struct ShownPercents {
    std::optional<int> signal;
    std::optional<int> quality;
};
ShownPercents ComputeShownPercents(const DeviceConfigRecord& config, BYTE radioType, BYTE maxRssi,
                                   BYTE maxLinkQuality);

// The Status page's text of `config` as if its link state were `state`.
std::string StateTextFor(BYTE state, const DeviceConfigRecord* config);

class CLinkWatch {
  public:
    // Called by the poll once per tick, before it removes the icon on that tick.
    void OnPollTick(LinkTick::Kind kind, const ZAdapterRegistryInfo* adapter, BYTE state,
                    const DeviceConfigRecord* config);
    // A survey the Site Survey page followed to its end; `scale` is the page's signal scale.
    void OnSurveyCompleted(const BssListRecord& list, BYTE scale);

    // What the watch does this run (after its first tick).
    bool Logging() const { return m_log.IsOpen(); }
    bool Notifying() const { return m_notify; }
    // Back to a new process's state (tests run many monitors).
    void Reset();

  private:
    void StartIfNewRun();
    std::int64_t NowUnixMs() const;
    void Notify(const std::string& text);
    void NotifyFor(LinkTick::Kind kind, BYTE state, const DeviceConfigRecord* config,
                   const std::string& stateText);

    const void* m_frame = nullptr;  // the frame this run's settings were read for
    CLinkLogFile m_log;
    bool m_notify = false;
    std::int64_t m_wallAnchorMs = 0;
    std::uint64_t m_clockAnchorMs = 0;
    std::optional<BYTE> m_lastState;
    std::optional<std::uint64_t> m_lastFailure;  // state << 32 | management status
};

extern CLinkWatch g_linkWatch;
