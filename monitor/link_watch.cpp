/*
 * Turns the monitor's poll ticks and finished surveys into link log lines, and poll ticks also
 * into tray balloons. Both entry points call StartIfNewRun first, which reads the settings and
 * opens the log once for each new main frame. The last state and last failure are remembered
 * between ticks, so that a balloon marks a change and is not repeated at every poll.
 */
#include "monitor/link_watch.h"

#include <chrono>
#include <cstring>

#include "adapter/adapter_registry_info.h"
#include "adapter/driver_codes.h"
#include "monitor/globals.h"
#include "monitor/language_file.h"
#include "monitor/link_scale.h"
#include "monitor/main_dialog.h"
#include "monitor/main_frame.h"
#include "monitor/monitor_ids.h"
#include "monitor/skyglass_app.h"
#include "monitor/status_page.h"
#include "platform/win32/clock.h"
#include "platform/windowing/tray.h"

// Read only when a run starts, so it must be filled before the first tick or survey; later changes
// wait for the next run.
LinkWatchOptions g_linkWatchOptions;
CLinkWatch g_linkWatch;

namespace {

// A language file's text with its "%s" replaced by `value` (never used as a format).
std::string WithValue(const CString& text, const std::string& value) {
    std::string result = text.str();
    const std::size_t at = result.find("%s");
    // Only the first "%s" is replaced; a text without one is shown unchanged, without the value.
    if (at != std::string::npos) result.replace(at, 2, value);
    return result;
}

// At most `max` bytes, not ending inside a UTF-8 character.
std::string CutUtf8(const std::string& text, std::size_t max) {
    if (text.size() <= max) return text;
    // text[length] is the first byte dropped. While it is a continuation byte, the cut would split
    // a character and moves back: "abc" followed by C3 A9, cut at 4, steps back to 3 and leaves
    // "abc".
    std::size_t length = max;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0u) == 0x80u) --length;
    return text.substr(0, length);
}

bool IsFailureState(BYTE state) {
    return state == LINK_JOIN_BSSID_FAILED || state == LINK_MANAGEMENT_ERROR;
}

}  // namespace

ShownPercents ComputeShownPercents(const DeviceConfigRecord& config, BYTE radioType, BYTE maxRssi,
                                   BYTE maxLinkQuality) {
    ShownPercents shown;
    // Unless the link is connected and not ad hoc, the result goes back as constructed. A mode
    // that is neither ad hoc nor infrastructure gets a signal but no quality.
    if (config.GetLinkState() != LINK_CONNECTED) return shown;
    const BYTE mode = config.GetNetworkMode();
    if (mode == NETWORK_ADHOC) return shown;
    shown.signal = ScalePercent(config.GetSignal(), maxRssi);
    if (mode == NETWORK_INFRASTRUCTURE) {
        const int quality = LinkQualityShown(radioType, config.GetLinkQuality(), maxLinkQuality);
        // These radios report a percentage already: shown as read, above 100 too.
        shown.quality = IsRfmdRadio(radioType) ? quality : ScalePercent(quality, maxLinkQuality);
    }
    return shown;
}

// Puts the station state into a copy of the record, so the Status page's formatter words that
// state and not the record's own link state. Without a record a default one serves; the caller's
// record is not changed.
std::string StateTextFor(BYTE state, const DeviceConfigRecord* config) {
    DeviceConfigRecord record;
    if (config) record = *config;
    record.data()[DeviceConfigRecord::kLinkState] = state;
    CString text;
    CStatusPage::FormatLinkState(text, record);
    return text.str();
}

void CLinkWatch::Reset() {
    m_log.Close();
    // Forgetting the frame makes the next event under a main frame start a new run.
    m_frame = nullptr;
    m_notify = false;
    m_lastState.reset();
    m_lastFailure.reset();
}

void CLinkWatch::StartIfNewRun() {
    // Also returns while there is no main frame and no run has begun, as both pointers are then
    // null.
    if (m_frame == g_pMainFrame) return;
    Reset();
    // Recorded before the log is opened, so a file that cannot be opened is tried, and complained
    // about, once per run and not at every tick.
    m_frame = g_pMainFrame;
    CSkyglassApp* app = GetSkyglassApp();
    std::string path = g_linkWatchOptions.linkLogPath;
    // The option wins; the stored setting is read only when it is empty. For notifications either
    // source is enough.
    if (path.empty() && app) path = app->GetProfileString("Settings", "LinkLog", "").str();
    m_notify = g_linkWatchOptions.notifications ||
               (app && app->GetProfileInt("Settings", "Notifications", 0) != 0);
    // The two anchors are taken together. From here on times follow the platform clock, and the
    // system time is not read again during the run.
    m_wallAnchorMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    m_clockAnchorMs = skyglass::platform::Clock::instance().now();
    if (!path.empty()) m_log.Open(path);
}

std::int64_t CLinkWatch::NowUnixMs() const {
    const std::uint64_t now = skyglass::platform::Clock::instance().now();
    // With anchors of 1000000 ms wall time and 500 on the clock, a reading of 750 gives 1000250.
    return m_wallAnchorMs + static_cast<std::int64_t>(now - m_clockAnchorMs);
}

void CLinkWatch::OnPollTick(LinkTick::Kind kind, const ZAdapterRegistryInfo* adapter, BYTE state,
                            const DeviceConfigRecord* config) {
    StartIfNewRun();
    if (!m_log.IsOpen() && !m_notify) return;

    const bool stateRead = kind != LinkTick::Kind::NoAdapter && kind != LinkTick::Kind::AdapterLost;
    const std::string stateText = stateRead ? StateTextFor(state, config) : std::string();
    // Comes before the log check because balloons must work without a log file.
    if (m_notify) NotifyFor(kind, state, config, stateText);
    if (!m_log.IsOpen()) return;

    LinkTick tick;
    tick.kind = kind;
    tick.unixMs = NowUnixMs();
    tick.utcOffset = LocalUtcOffset(tick.unixMs);
    if (adapter) {
        tick.haveAdapter = true;
        tick.description = adapter->GetDisplayName();
        tick.deviceName = adapter->GetDeviceName();
    }
    tick.state = state;
    tick.stateText = stateText;
    if (kind == LinkTick::Kind::NoAdapter && g_pMainDialog)
        tick.adapterCount = g_pMainDialog->GetAdapterCount();
    if (config) {
        tick.config = *config;
        CString link;
        CStatusPage::FormatLinkState(link, *config);
        tick.linkText = link.str();
        // The Status page's own radio type once it read one, else discovery's.
        BYTE radio = g_statusPage.m_radioType;
        if (radio == 0 && adapter) radio = adapter->GetProbedRadioType();
        tick.signalPercent.reset();
        // The scales are looked up at each tick, so an edited language file takes effect without a
        // restart.
        const ShownPercents shown =
            ComputeShownPercents(*config, radio, SignalScaleFor(g_languageFile, radio),
                                 LinkQualityScaleFor(g_languageFile, radio));
        tick.signalPercent = shown.signal;
        tick.qualityPercent = shown.quality;
    }
    m_log.WriteLine(LinkTickLine(tick));
}

void CLinkWatch::NotifyFor(LinkTick::Kind kind, BYTE state, const DeviceConfigRecord* config,
                           const std::string& stateText) {
    switch (kind) {
        case LinkTick::Kind::NoAdapter:
        case LinkTick::Kind::StateOnly:
            // The remembered state stays as it is, so a connection that is still up at the next
            // full poll is not announced again.
            return;
        case LinkTick::Kind::AdapterLost:
            // The state is forgotten below, so further ticks without the adapter stay silent, as
            // does an adapter that was never read.
            if (m_lastState)
                Notify(g_languageFile
                           .GetUiText("NotifyAdapterRemoved", "The wireless adapter was removed.")
                           .str());
            m_lastState.reset();
            m_lastFailure.reset();
            return;
        case LinkTick::Kind::Released:
            // An empty last state compares unequal, so an upgrade already running at the first
            // tick is told as well.
            if (state == LINK_UPGRADING_FIRMWARE && m_lastState != state)
                Notify(g_languageFile
                           .GetUiText("NotifyFirmwareUpgrade",
                                      "A firmware upgrade is using the wireless adapter.")
                           .str());
            // Replaces a remembered connected state, so the next full poll reports no lost
            // connection, but does announce a connection that is up again.
            m_lastState = state;
            m_lastFailure.reset();
            return;
        case LinkTick::Kind::Polled:
            break;
    }
    // False before the first poll too, so a link that is already up when the monitor starts is
    // announced.
    const bool wasConnected = m_lastState == LINK_CONNECTED;
    // A state the Status page has no words for is named by its code.
    const std::string named = stateText.empty() ? std::to_string(state) : stateText;
    if (state == LINK_CONNECTED) {
        if (!wasConnected)
            Notify(WithValue(g_languageFile.GetUiText("NotifyConnected", "Connected to %s"),
                             config ? config->GetSsidText() : std::string()));
        m_lastFailure.reset();
    } else if (IsFailureState(state)) {
        // The state sits above the low 32 bits, which hold the management status, so a change in
        // either makes a new failure. Status 5, 5, 6 in the same state gives two balloons.
        const std::uint64_t failure =
            (std::uint64_t{state} << 32) | (config ? config->GetManagementStatus() : 0u);
        if (m_lastFailure != failure)
            Notify(WithValue(g_languageFile.GetUiText("NotifyLinkFailed", "Connection failed: %s"),
                             named));
        m_lastFailure = failure;
    } else {
        // Only leaving the connected state is told; moves between other states stay silent. A drop
        // straight into a failure state is told by the branch above instead.
        if (wasConnected)
            Notify(WithValue(g_languageFile.GetUiText("NotifyLinkLost", "Connection lost: %s"),
                             named));
        // After any state that is no failure, the same failure counts as new and is told again.
        m_lastFailure.reset();
    }
    m_lastState = state;
}

void CLinkWatch::Notify(const std::string& text) {
    if (!g_pMainFrame) return;
    NOTIFYICONDATA data{};
    data.cbSize = sizeof(NOTIFYICONDATA);
    data.hWnd = g_pMainFrame->m_hWnd;
    data.uID = kTrayIconId;
    // Only the balloon fields are marked as valid, so the icon and its tip keep what they have.
    data.uFlags = NIF_INFO;
    data.dwInfoFlags = NIIF_INFO;
    // Cut to one byte less than each field, so the zeroed structure leaves a terminator after the
    // copied bytes.
    const std::string title =
        CutUtf8(g_languageFile.GetUiText("NotifyTitle", "Wireless LAN Monitor").str(),
                sizeof data.szInfoTitle - 1);
    const std::string body = CutUtf8(text, sizeof data.szInfo - 1);
    std::memcpy(data.szInfoTitle, title.data(), title.size());
    std::memcpy(data.szInfo, body.data(), body.size());
    // Refused when no icon is shown: then there is nothing to hang the balloon on.
    (void)Shell_NotifyIcon(NIM_MODIFY, &data);
}

void CLinkWatch::OnSurveyCompleted(const BssListRecord& list, BYTE scale) {
    StartIfNewRun();
    // The dialog is needed because the current adapter is taken from it.
    if (!m_log.IsOpen() || !g_pMainDialog) return;
    const ZAdapterRegistryInfo* adapter = g_pMainDialog->m_pCurAdapter;
    std::vector<SurveyNetwork> networks;
    for (int i = 0; i < list.GetCount(); ++i) {
        const BssEntry entry = list.GetEntry(i);
        SurveyNetwork network;
        network.ssid = entry.GetSsid();
        network.bssid = FormatMacAddress(entry.GetBssid());
        network.channel = entry.GetChannel();
        network.signalPercent = ScalePercent(entry.GetSignal(), scale);
        network.wep = entry.UsesEncryption();
        network.bssType = entry.GetBssType();
        networks.push_back(std::move(network));
    }
    // One reading serves both the time and its zone offset, so the two belong to the same instant.
    const std::int64_t now = NowUnixMs();
    m_log.WriteLine(SurveyLine(now, LocalUtcOffset(now), adapter ? adapter->GetDisplayName() : "",
                               adapter ? adapter->GetDeviceName() : "", networks));
}
