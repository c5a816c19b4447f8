/*
 * Simulates one wireless adapter as a function of the time passed into each call: no thread or
 * timer runs here. Requests enter through query() and set(), which first call settle() to apply a
 * timed upgrade that has ended and to count traffic up to now. restartLink() decides the outcome
 * of a join at once, and linkState() later works out the visible phase from the time elapsed.
 * Parameters, link, survey and upgrade state are shared by these paths, so a change of parameters
 * has to be followed by restartLink(). Replies are byte records with fixed offsets and
 * little-endian numbers.
 */
#include "simdriver/sim_adapter.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "simdriver/oids.h"
#include "w32n/status.h"

namespace skyglass::simdriver {

namespace {

using namespace skyglass::w32n;

// Builds a reply that carries no data. `needed` tells the caller the smallest length that would
// do, and is given along with kBufferTooShort.
Reply fail(std::uint32_t status, std::uint32_t needed = 0) {
    Reply r;
    r.status = status;
    r.bytesNeeded = needed;
    return r;
}

// Leaves the status at Reply's default and reports how many bytes were handled. For a set that is
// the input consumed.
Reply readAll(std::uint32_t bytes) {
    Reply r;
    r.bytesDone = bytes;
    return r;
}

// Low byte first. The vector must already reach at + 2, since nothing here grows it.
void put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v) {
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
// The callers check the request length first; this reads two bytes unconditionally.
std::uint16_t get16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t get32(const std::uint8_t* p) {
    // Each byte is widened before the shift, because a top byte of 0x80 or more shifted by 24
    // would not fit a signed int.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// "FWVER=a.b.c.d" inside an image names the version it carries.
std::optional<Version4> imageVersion(const std::vector<std::uint8_t>& image) {
    // The view has an explicit length, so zero bytes in a binary image do not end the search.
    std::string_view text(reinterpret_cast<const char*>(image.data()), image.size());
    std::size_t at = text.find("FWVER=");
    if (at == std::string_view::npos) return std::nullopt;
    at += 6;
    Version4 v{};
    for (std::size_t part = 0; part < 4; ++part) {
        std::uint32_t n = 0;
        std::size_t digits = 0;
        // Five digits keep n at 99999 or less, so it cannot overflow before the range check below.
        // A sixth digit in one of the first three parts then fails the test for a dot.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 5) {
            n = n * 10 + static_cast<std::uint32_t>(text[at] - '0');
            ++at;
            ++digits;
        }
        if (digits == 0 || n > 65535) return std::nullopt;
        v[part] = static_cast<std::uint16_t>(n);
        if (part < 3) {
            if (at >= text.size() || text[at] != '.') return std::nullopt;
            ++at;
        }
    }
    return v;
}

}  // namespace

// m_params copies from m_setup because the argument has been moved from by then; this relies on
// m_setup being declared before m_params. The radio is used through the stored pointer without a
// null check, so it must be valid and outlive the adapter.
SimAdapter::SimAdapter(AdapterSetup setup, RadioEnvironment* radio)
    : m_setup(std::move(setup)), m_radio(radio), m_params(m_setup.params) {
    plugged = m_setup.plugged;
}

// Full scale of the raw signal and quality values: 100 for radio types 12 and 21, and 40 for the
// rest.
int SimAdapter::rawScale() const {
    return (m_setup.radioType == 12 || m_setup.radioType == 21) ? 100 : 40;
}

// Old state is closed first: an upgrade that has ended is applied and traffic is counted under the
// old link. Only then are the parameters replaced, and restartLink() comes last because it reads
// them. The traffic counters and the firmware version carry on across a restart.
void SimAdapter::start(const DriverParams& params, std::uint64_t now) {
    abandonUpgrade(now);
    accrue(now);
    m_accruedTo = now;  // the clock may have been switched (a test's clock starts anew)
    m_params = params;
    m_surveyStarted = false;
    m_surveyCancelledAt.reset();
    m_survey.clear();
    m_listShown.reset();
    m_usbStarted = false;
    restartLink(now, std::nullopt);
}

// Link, parameters and survey stay as they are; an unfinished upgrade is what gets dropped.
void SimAdapter::stop(std::uint64_t now) {
    abandonUpgrade(now);
}

void SimAdapter::abandonUpgrade(std::uint64_t now) {
    // An upgrade that finished before this moment keeps its firmware; one still running
    // is cut off and leaves the firmware as it was.
    if (now >= m_accruedTo) settle(now);
    // After settle() this flag is still set just for an upgrade that has not reached its end.
    // Clearing m_usbStarted as well makes usbStatus() report failure instead of progress that goes
    // on with the clock.
    if (m_usbActive) {
        m_usbActive = false;
        m_usbStarted = false;
    }
    // The stepwise upgrade changes the firmware version in its reset step, so dropping it here has
    // no effect on the version even when the program step was done.
    m_dfu = Dfu::kIdle;
    m_image.clear();
}

// With m_usbStarted cleared, usbStatus() answers failed at 0 percent. settle() goes first so that
// an earlier upgrade that has ended still gets its firmware applied.
void SimAdapter::upgradeRefused(std::uint64_t now) {
    settle(now);
    if (usbRunning(now)) return;  // a running upgrade still answers for itself
    m_usbStarted = false;
}

// Picks the network and fixes the outcome for the whole attempt, starting at `now`. With a BSSID
// that network alone is tried, whatever its name or mode; otherwise the configured mode and SSID
// select among the networks in range.
void SimAdapter::restartLink(std::uint64_t now, std::optional<Mac> specificBssid) {
    // Seconds up to now must be counted while m_link still describes the old link, as accrue()
    // judges them through linkState().
    accrue(now);
    Link link;
    link.start = now;
    link.specific = specificBssid.has_value();
    const std::uint8_t level = m_params.encryptionLevel;
    auto inRange = [&](std::size_t i) {
        return m_radio->signalAt(i, now) > 0 &&
               channelAllowed(m_setup.regDomain, m_radio->network(i).channel);
    };
    auto wepAgrees = [&](std::size_t i) { return m_radio->network(i).wep == (level > 0); };

    std::optional<std::size_t> target;
    if (specificBssid) {
        // The requested address is kept even if no such network is in range, so the config record
        // names it once the scan is over.
        link.bssid = *specificBssid;
        link.channel = m_params.channel;
        if (auto i = m_radio->findBssid(*specificBssid); i && inRange(*i)) target = i;
    } else {
        const bool adhoc = m_params.mode == 0;
        // With encryption off, a WEP network at 90 is first taken, then replaced by an open one at
        // 40, because agreement outranks strength. An open one at 60 would replace that in turn.
        // On equal terms the earlier network stays.
        std::optional<std::size_t> best;
        bool bestAgrees = false;
        for (std::size_t i = 0; i < m_radio->size(); ++i) {
            const NetworkSetup& n = m_radio->network(i);
            if (!inRange(i) || n.adhoc != adhoc) continue;
            if (!m_params.ssid.empty() && n.ssid != m_params.ssid) continue;
            // An ad hoc station without a name joins nothing and, further down, starts nothing
            // either, so it ends in kFailJoin.
            if (adhoc && m_params.ssid.empty()) continue;
            // "Any network" prefers one whose encryption agrees, then the strongest.
            bool agrees = wepAgrees(i);
            if (!best || (agrees && !bestAgrees) ||
                (agrees == bestAgrees &&
                 m_radio->signalAt(i, now) > m_radio->signalAt(*best, now))) {
                best = i;
                bestAgrees = agrees;
            }
        }
        target = best;
        link.channel = m_params.channel;
        if (!target && adhoc && !m_params.ssid.empty() &&
            channelAllowed(m_setup.regDomain, m_params.channel)) {
            // Nobody to join: start an ad hoc network of our own.
            link.outcome = Outcome::kOwnIbss;
            // The first byte 0x02 marks a locally administered unicast address; the other five
            // come from the adapter's own MAC, so the address is the same each time.
            link.bssid = Mac{0x02,           m_setup.mac[1], m_setup.mac[2],
                             m_setup.mac[3], m_setup.mac[4], m_setup.mac[5]};
            m_link = link;
            return;
        }
    }
    if (!target) {
        link.outcome = Outcome::kFailJoin;
        m_link = link;
        return;
    }
    const NetworkSetup& n = m_radio->network(*target);
    link.target = target;
    link.bssid = n.bssid;
    link.channel = n.channel;
    link.outcome = Outcome::kConnect;
    // The order counts: a refusing network gives its own status code even when the encryption
    // would not match either. A mismatch of encryption is settled next, and keys are compared
    // last.
    if (n.refuseStatus) {
        link.outcome = Outcome::kMgmtError;
        link.mgmtStatus = *n.refuseStatus;
    } else if (n.wep && level == 0) {
        link.outcome = Outcome::kMgmtError;
        link.mgmtStatus = 160;
    } else if (!n.wep && level > 0) {
        link.outcome = Outcome::kMgmtError;
        link.mgmtStatus = 161;
    } else if (n.wep && !n.key.empty()) {
        // Level 1 compares 5 bytes and level 2 compares 13, so a 13-byte network key fails at
        // level 1 on length alone. The length test runs first and keeps the comparison within the
        // 13-byte slot. The mask holds the index to the four slots, since starting parameters do
        // not pass through setWep().
        std::size_t keyLength = level == 1 ? 5 : 13;
        const WepKey& key = m_params.keys[m_params.wepIndex & 3];
        if (n.key.size() != keyLength || !std::equal(n.key.begin(), n.key.end(), key.begin())) {
            link.outcome = Outcome::kMgmtError;
            link.mgmtStatus = 15;  // challenge failure
        }
    }
    m_link = link;
}

// Counted from m_link.start, not from the start of the clock.
std::uint64_t SimAdapter::scanEnd() const {
    return kConfigChangeMs + (m_link.specific ? kSpecificScanMs : kScanMs);
}

// Turns elapsed time into a phase: configuration change, scan, then joining, authenticating and
// associating for kJoinStepMs each. A running upgrade hides all of these.
std::uint8_t SimAdapter::linkState(std::uint64_t now) const {
    if (upgrading(now)) return LINK_UPGRADING_FIRMWARE;
    // A time before the link start counts as zero; the unsigned difference would otherwise wrap
    // and look like a link long since up.
    std::uint64_t e = now >= m_link.start ? now - m_link.start : 0;
    if (e < kConfigChangeMs) return LINK_CHANGING_CONFIG;
    std::uint64_t scan = scanEnd();
    if (e < scan) return m_link.specific ? LINK_JOINING_BSSID : LINK_SCANNING;
    // These two outcomes have no target network, so they must return before the last lines, which
    // dereference m_link.target. They also skip the join steps.
    if (m_link.outcome == Outcome::kFailJoin) return LINK_JOIN_BSSID_FAILED;
    if (m_link.outcome == Outcome::kOwnIbss) return LINK_CONNECTED;
    if (e < scan + kJoinStepMs) return LINK_JOINING;
    if (e < scan + 2 * kJoinStepMs) return LINK_AUTHENTICATING;
    if (m_link.outcome == Outcome::kMgmtError) return LINK_MANAGEMENT_ERROR;
    if (e < scan + 3 * kJoinStepMs) return LINK_ASSOCIATING;
    // Range is looked up anew on each call, so a link that lost its network reads as connected
    // again when the signal returns, without a new scan.
    int signal = signalOverride ? *signalOverride : m_radio->signalAt(*m_link.target, now);
    return signal > 0 ? LINK_CONNECTED : LINK_OUT_OF_RANGE;
}

// A forced state wins over everything, even an upgrade, yet settle() still runs so that
// time-driven changes underneath are not held up.
std::uint8_t SimAdapter::stationState(std::uint64_t now) {
    settle(now);
    return forcedState ? *forcedState : linkState(now);
}

// 70 percent on the 40 scale is 28 before the drift is added. The lower limit of 1 keeps a weak
// network from reading as no signal.
std::uint8_t SimAdapter::rawSignal(int percent, std::uint64_t now) const {
    int scale = rawScale();
    int v = percent * scale / 100 +
            RadioEnvironment::drift(m_setup.index * 7 + 1, now / 1000, scale / 20);
    return static_cast<std::uint8_t>(std::clamp(v, 1, scale));
}

// 80 percent without drift is 80 on the 100 scale, but on the 40 scale it is 32 and gets reported
// as 40 - 32 = 8, where 0 is the best value.
std::uint8_t SimAdapter::rawQuality(int percent, std::uint64_t now) const {
    int scale = rawScale();
    int q = std::clamp(percent * scale / 100 +
                           RadioEnvironment::drift(m_setup.index * 7 + 2, now / 1000, scale / 20),
                       0, scale);
    // Radios on the 100 scale report quality as is; the others count down from full scale.
    return static_cast<std::uint8_t>(scale == 100 ? q : scale - q);
}

// Builds the record that setConfig() reads back, with the live link state added to the parameters.
std::vector<std::uint8_t> SimAdapter::configRecord(std::uint64_t now) const {
    // The zero fill matters: signal, quality and management status are written just in the states
    // they belong to. A quality of 0 outside the connected state must not be taken for a perfect
    // link on the 40 scale.
    std::vector<std::uint8_t> r(oid::kConfigSize, 0);
    std::uint8_t state = linkState(now);
    // Other forced states show up in stationState() but not here, where the simulated state is
    // reported instead.
    if (forcedState && (*forcedState <= LINK_RESETTING_2 || *forcedState == LINK_MANAGEMENT_ERROR))
        state = *forcedState;
    std::uint64_t e = now >= m_link.start ? now - m_link.start : 0;
    // Until the scan ends, and during an upgrade, the record shows the configured channel and a
    // zero BSSID; after it, what the link settled on.
    bool pastScan = e >= scanEnd() && !upgrading(now);
    r[0] = m_params.mode;
    r[1] = pastScan && m_link.channel ? m_link.channel : m_params.channel;
    // The name fills bytes 2 to 33 without a terminator, so byte 34 has to carry its length.
    std::size_t n = std::min<std::size_t>(m_params.ssid.size(), 32);
    std::memcpy(&r[2], m_params.ssid.data(), n);
    r[34] = static_cast<std::uint8_t>(n);
    r[35] = m_params.rate;
    r[36] = m_params.powerMode;
    r[37] = m_params.preamble;
    put16(r, 38, m_params.fragThreshold);
    put16(r, 40, m_params.rtsThreshold);
    if (pastScan) std::memcpy(&r[42], m_link.bssid.data(), 6);
    r[kConfigLinkStateOffset] = state;
    if (state == LINK_CONNECTED) {
        int signal = 0, quality = 0;
        // An ad hoc network of the adapter's own has no target and reports 100 percent for both
        // values, unless the signal is overridden.
        if (m_link.target) {
            signal = signalOverride ? *signalOverride : m_radio->signalAt(*m_link.target, now);
            quality = m_radio->network(*m_link.target).quality;
        } else {
            signal = signalOverride ? *signalOverride : 100;
            quality = 100;
        }
        r[kConfigSignalOffset] = rawSignal(signal, now);
        r[kConfigLinkQualityOffset] = rawQuality(quality, now);
    }
    if (state == LINK_MANAGEMENT_ERROR) {
        const bool forcedError = forcedState && *forcedState == LINK_MANAGEMENT_ERROR;
        put32(r, kConfigManagementStatusOffset,
              forcedError && forcedStatus ? *forcedStatus : m_link.mgmtStatus);
    }
    return r;
}

// Adds traffic for each whole second in the interval after m_accruedTo up to now. From 2500 to
// 5200 that is seconds 3, 4 and 5, and the next call begins at 6, so no second counts twice
// however the calls are spaced.
void SimAdapter::accrue(std::uint64_t now) {
    if (now <= m_accruedTo) return;
    std::uint64_t from = m_accruedTo / 1000 + 1, to = now / 1000;
    // After a very long gap just the latest seconds are counted and the earlier ones are given up.
    if (to >= from && to - from > 1000000) from = to - 1000000;  // bound the work
    for (std::uint64_t s = from; s <= to && to >= from; ++s) {
        // The link state is judged at the second itself, but a forced state is judged as it stands
        // now and blanks the whole interval.
        if (forcedState || linkState(s * 1000) != 5) continue;
        // The amounts derive from the adapter index and the second. An h of 1000 adds 8 + 0 sent
        // and 12 + 4 received.
        auto h =
            static_cast<std::uint32_t>(RadioEnvironment::drift(m_setup.index + 99, s, 1000) + 1000);
        m_counters[0] += 8 + h % 8;              // data sent
        m_counters[1] += (h % 23 == 0) ? 1 : 0;  // data not sent
        m_counters[2] += 1;                      // management sent
        m_counters[4] += 12 + h % 12;            // data received
        m_counters[5] += (h % 17 == 0) ? 1 : 0;
        m_counters[6] += 10;  // beacons
        m_counters[7] += (h % 31 == 0) ? 1 : 0;
        m_counters[8] += (h % 41 == 0) ? 1 : 0;
        m_counters[10] += (h % 43 == 0) ? 1 : 0;
    }
    m_accruedTo = now;
}

std::array<std::uint32_t, 12> SimAdapter::statistics(std::uint64_t now) {
    settle(now);
    return m_counters;
}

// Applies a timed upgrade at the moment it ended, not at the moment somebody asks. If it ended at
// 60 s and the next request comes at 90 s, the link has been restarting since 60 s and its traffic
// up to 90 s is counted.
void SimAdapter::settle(std::uint64_t now) {
    if (m_usbActive && now >= m_usbStart + usbEnd()) {
        std::uint64_t end = m_usbStart + usbEnd();
        // Has to come before m_usbActive is cleared, or the seconds spent upgrading would be
        // judged by the old link and counted as traffic.
        accrue(end);
        m_usbActive = false;
        if (!m_usbFails) finishUpgrade(m_image);
        m_image.clear();
        restartLink(end, std::nullopt);
    }
    accrue(now);
}

// --- site survey ---------------------------------------------------------------------

std::uint8_t SimAdapter::surveyState(std::uint64_t now) const {
    // A cancelled survey reads the same as one that was never started, although visibleEntries()
    // still returns what it had found.
    if (!m_surveyStarted || m_surveyCancelledAt) return 0;
    return now < m_surveyStart + kSurveyMs ? SURVEY_RUNNING : SURVEY_FINISHED;
}

// The pointers lead into m_survey and hold until that vector changes.
std::vector<const SimAdapter::SurveyEntry*> SimAdapter::visibleEntries(std::uint64_t now) const {
    std::vector<const SurveyEntry*> out;
    // A cancel freezes the list: entries due after it are never revealed.
    std::uint64_t until = m_surveyCancelledAt ? std::min(now, *m_surveyCancelledAt) : now;
    for (const auto& e : m_survey)
        if (e.revealAt <= until) out.push_back(&e);
    return out;
}

// Writes one fixed-size entry per revealed network in survey order. The position in this list is
// the index that setSelectBss() takes.
std::vector<std::uint8_t> SimAdapter::bssList(std::uint64_t now) const {
    std::vector<std::uint8_t> out;
    for (const SurveyEntry* e : visibleEntries(now)) {
        const NetworkSetup& n = m_radio->network(e->network);
        std::uint8_t entry[oid::kBssEntrySize] = {};
        entry[0] = n.channel;
        std::size_t len = std::min<std::size_t>(n.ssid.size(), 32);
        std::memcpy(entry + 1, n.ssid.data(), len);
        entry[33] = static_cast<std::uint8_t>(len);
        std::memcpy(entry + 34, n.bssid.data(), 6);
        // This is the signal stored when the survey began, whereas name, channel and address are
        // read from the radio environment now.
        entry[40] = e->signalRaw;
        entry[41] = n.wep ? 1 : 0;
        // Without an explicit type, 1 stands for ad hoc and 2 for infrastructure; setSelectBss()
        // maps them back to modes 0 and 1.
        entry[45] = n.bssType.value_or(n.adhoc ? 1 : 2);
        out.insert(out.end(), entry, entry + sizeof(entry));
    }
    return out;
}

// Reverses bssList() for the fields a selection needs. A partial entry at the end is ignored, and
// the name length is capped at its 32-byte field because the bytes may come from elsewhere.
std::vector<SimAdapter::ListRow> SimAdapter::rowsOf(const std::vector<std::uint8_t>& list) {
    std::vector<ListRow> rows;
    for (std::size_t at = 0; at + oid::kBssEntrySize <= list.size(); at += oid::kBssEntrySize) {
        const std::uint8_t* entry = list.data() + at;
        ListRow row;
        row.channel = entry[0];
        row.ssid.assign(reinterpret_cast<const char*>(entry + 1),
                        std::min<std::size_t>(entry[33], 32));
        std::memcpy(row.bssid.data(), entry + 34, 6);
        row.bssType = entry[45];
        rows.push_back(std::move(row));
    }
    return rows;
}

// Keeps the rows as shown, so that a later selection by index means the row the program displayed.
// The next survey or start() discards them.
void SimAdapter::noteBssListShown(const std::vector<std::uint8_t>& reply) {
    m_listShown = rowsOf(reply);
}

// --- firmware upgrade ----------------------------------------------------------------

bool SimAdapter::upgrading(std::uint64_t now) const {
    // A stepwise upgrade counts from its start step until the reset step or start() or stop(),
    // with no time limit; the other kind ends by the clock.
    return m_dfu != Dfu::kIdle || usbRunning(now);
}

// Length of the timed upgrade from m_usbStart. An empty image ends after the entering phase,
// another failure part way through writing, and success after the reset phase.
std::uint64_t SimAdapter::usbEnd() const {
    if (!m_usbFails) return kUsbEnterMs + kUsbWriteMs + kUsbResetMs;
    if (m_usbEmptyImage) return kUsbEnterMs;
    return kUsbEnterMs + kUsbWriteMs * kUsbFailPercent / 100;
}

bool SimAdapter::usbRunning(std::uint64_t now) const {
    // m_usbActive stays set until settle() runs, so the time has to be tested too.
    return m_usbActive && now < m_usbStart + usbEnd();
}

// Derives phase and percentage from the elapsed time. m_usbStarted outlives the upgrade itself,
// which lets a program still poll the final result afterwards.
std::array<std::uint8_t, 2> SimAdapter::usbStatus(std::uint64_t now) const {
    if (!m_usbStarted) return {UPGRADE_STATE_FAILED, 0};
    std::uint64_t e = now - m_usbStart;
    if (e < kUsbEnterMs) return {UPGRADE_STATE_ENTERING, 0};
    if (m_usbFails && m_usbEmptyImage) return {UPGRADE_STATE_FAILED, 0};
    std::uint64_t written = e - kUsbEnterMs;
    if (m_usbFails) {
        // A failing upgrade climbs at the same rate as a good one and then stays at
        // kUsbFailPercent.
        std::uint64_t failAt = kUsbWriteMs * kUsbFailPercent / 100;
        if (written < failAt)
            return {UPGRADE_STATE_UPGRADING,
                    static_cast<std::uint8_t>(written * 100 / kUsbWriteMs)};
        return {UPGRADE_STATE_FAILED, static_cast<std::uint8_t>(kUsbFailPercent)};
    }
    if (written < kUsbWriteMs)
        return {UPGRADE_STATE_UPGRADING, static_cast<std::uint8_t>(written * 100 / kUsbWriteMs)};
    if (written < kUsbWriteMs + kUsbResetMs) return {UPGRADE_STATE_RESETTING, 100};
    return {UPGRADE_STATE_DONE, 100};
}

void SimAdapter::finishUpgrade(const std::vector<std::uint8_t>& image) {
    if (auto v = imageVersion(image)) {
        m_setup.firmwareVersion = *v;
    } else {
        m_setup.firmwareVersion[3] = static_cast<std::uint16_t>(m_setup.firmwareVersion[3] + 1);
    }
}

// Returns success as soon as the image is taken; a failure shows up later through usbStatus(). The
// caller must have run settle(), or an upgrade that has ended but was not yet applied would be
// overwritten.
Reply SimAdapter::usbUpgrade(const std::uint8_t* data, std::uint32_t length, std::uint64_t now) {
    if (usbRunning(now)) return fail(kBusy);
    m_image.assign(data, data + length);
    m_usbStarted = true;
    m_usbActive = true;
    m_usbStart = now;
    // An empty image cannot be written: the upgrade ends in failure after entering DFU.
    m_usbEmptyImage = length == 0;
    m_usbFails = m_setup.upgradeFails || m_usbEmptyImage;
    m_survey.clear();
    m_surveyStarted = false;
    return readAll(length);
}

// Steps run in a fixed order: start, detect, erase, blank check, program, reset. Start, erase and
// program are sets, the others queries. A step out of turn gets kBusy and leaves the state
// unchanged. Queries pass a null `data`, so isSet is checked before any byte is read.
Reply SimAdapter::dfuStep(std::uint32_t which, bool isSet, const std::uint8_t* data,
                          std::uint32_t length, std::uint64_t now) {
    switch (which) {
        case oid::kDfuStart:
            if (!isSet) return fail(kNotSupported);
            // Starting again is allowed at any step: it is how a new attempt begins.
            m_image.assign(data, data + length);
            m_dfu = Dfu::kStarted;
            m_survey.clear();
            m_surveyStarted = false;
            return readAll(length);
        case oid::kDfuDetectFlash: {
            if (isSet) return fail(kNotSupported);
            if (length < 2) return fail(kBufferTooShort, 2);
            if (m_dfu != Dfu::kStarted) return fail(kBusy);
            m_dfu = Dfu::kDetected;
            Reply r = readAll(2);
            r.data.assign(kFlashId.begin(), kFlashId.end());
            return r;
        }
        case oid::kDfuEraseFlash:
            if (!isSet) return fail(kNotSupported);
            if (length < 2) return fail(kBufferTooShort, 2);
            if (m_dfu != Dfu::kDetected) return fail(kBusy);
            // The caller must send back the flash id that the detect step returned.
            if (data[0] != kFlashId[0] || data[1] != kFlashId[1]) return fail(kInvalidParameter);
            m_dfu = Dfu::kErasing;
            m_eraseAt = now;
            return readAll(2);
        case oid::kDfuBlankCheck:
            if (isSet) return fail(kNotSupported);
            // Meant to be repeated: it answers kBusy until kEraseMs have passed since the erase
            // step.
            if (m_dfu != Dfu::kErasing || now < m_eraseAt + kEraseMs) return fail(kBusy);
            m_dfu = Dfu::kBlankChecked;
            return readAll(0);
        case oid::kFwUpgrade:  // the program step on a PCMCIA adapter
            if (!isSet) return fail(kNotSupported);
            if (length < 2) return fail(kBufferTooShort, 2);
            if (m_dfu != Dfu::kBlankChecked) return fail(kBusy);
            // The program step carries no image, just the 16-bit size of the one sent with the
            // start step, and the two must match.
            if (get16(data) != m_image.size()) return fail(kInvalidParameter);
            // The state stays at kBlankChecked, so a reset after this failure leaves the firmware
            // version alone.
            if (m_setup.upgradeFails) return fail(kGeneralFailure);
            m_dfu = Dfu::kProgrammed;
            return readAll(2);
        case oid::kDfuReset:
            if (isSet) return fail(kNotSupported);
            // Without an upgrade in progress a reset succeeds and does not disturb the link.
            if (m_dfu == Dfu::kIdle) return readAll(0);
            // The new version takes effect here, and only if the program step was reached; a reset
            // at an earlier step just abandons the attempt.
            if (m_dfu == Dfu::kProgrammed) finishUpgrade(m_image);
            m_dfu = Dfu::kIdle;
            m_image.clear();
            restartLink(now, std::nullopt);
            return readAll(0);
        default:
            return fail(kNotSupported);
    }
}

// --- requests ------------------------------------------------------------------------

Reply SimAdapter::query(std::uint32_t which, std::uint32_t length, std::uint64_t now) {
    // Brings upgrade, link and counters up to date before anything is read. Some queries also act:
    // they start or cancel a survey, clear the counters or advance an upgrade.
    settle(now);
    Reply r;
    // Sends the full record whatever `length` says.
    auto record = [&r](std::vector<std::uint8_t> bytes) {
        r.bytesDone = static_cast<std::uint32_t>(bytes.size());
        r.data = std::move(bytes);
        return r;
    };
    const bool isPcmcia = m_setup.radioType == 1;
    switch (which) {
        case oid::kConfig:
            return record(configRecord(now));
        case oid::kStationState:
            return record({stationState(now)});
        case oid::kWep: {
            std::vector<std::uint8_t> w(oid::kWepSize, 0);
            w[0] = m_params.wepIndex;
            w[1] = m_params.wepMode;
            put16(w, 2, m_params.authType);
            w[4] = m_params.encryptionLevel;
            // The four 13-byte keys lie at offsets 5, 18, 31 and 44.
            for (std::size_t k = 0; k < 4; ++k)
                std::memcpy(&w[5 + 13 * k], m_params.keys[k].data(), 13);
            return record(std::move(w));
        }
        case oid::kRadioType:
            return record({m_setup.radioType});
        case oid::kSurveyStart:
            if (upgrading(now)) return fail(kBusy);
            m_surveyStarted = true;
            m_surveyStart = now;
            m_surveyCancelledAt.reset();
            m_survey.clear();
            // A new survey makes the remembered rows stale, so selection goes back to the driver's
            // own list.
            m_listShown.reset();
            {
                // What the survey will find is settled here at its start. The first sort picks the
                // strongest; the second orders them by channel, which is also the order of their
                // reveal times. The list therefore grows at its end and an index already shown
                // keeps its row. Within a channel the stronger one stays first.
                std::vector<std::size_t> heard;
                for (std::size_t i = 0; i < m_radio->size(); ++i)
                    if (m_radio->signalAt(i, now) > 0 &&
                        channelAllowed(m_setup.regDomain, m_radio->network(i).channel))
                        heard.push_back(i);
                // At most 12 entries: the strongest, then in the order they are heard.
                std::stable_sort(heard.begin(), heard.end(), [&](std::size_t a, std::size_t b) {
                    return m_radio->signalAt(a, now) > m_radio->signalAt(b, now);
                });
                if (heard.size() > oid::kMaxBssEntries) heard.resize(oid::kMaxBssEntries);
                std::stable_sort(heard.begin(), heard.end(), [&](std::size_t a, std::size_t b) {
                    return m_radio->network(a).channel < m_radio->network(b).channel;
                });
                for (std::size_t i : heard)
                    m_survey.push_back(
                        SurveyEntry{i, now + kSurveyChannelMs * m_radio->network(i).channel,
                                    m_radio->network(i).surveySignal.value_or(
                                        rawSignal(m_radio->signalAt(i, now), now))});
            }
            return readAll(0);
        case oid::kBssList:
            return record(bssList(now));
        case oid::kSurveyState:
            return record({surveyState(now)});
        case oid::kSurveyCancel:
            // A finished survey is left alone, so its state goes on reading as finished.
            if (surveyState(now) == SURVEY_RUNNING) m_surveyCancelledAt = now;
            return readAll(0);
        case oid::kVersion: {
            std::vector<std::uint8_t> v(oid::kVersionSize, 0);
            v[0] = static_cast<std::uint8_t>(m_setup.driverVersion[0]);
            v[1] = static_cast<std::uint8_t>(m_setup.driverVersion[1]);
            v[2] = static_cast<std::uint8_t>(m_setup.driverVersion[2]);
            put16(v, 3, m_setup.driverVersion[3]);
            for (std::size_t i = 0; i < 4; ++i) put16(v, 5 + 2 * i, m_setup.firmwareVersion[i]);
            return record(std::move(v));
        }
        case oid::kStatistics: {
            std::vector<std::uint8_t> s(oid::kStatisticsSize, 0);
            for (std::size_t i = 0; i < 12; ++i) put32(s, 4 * i, m_counters[i]);
            return record(std::move(s));
        }
        case oid::kResetStatistics:
            // m_accruedTo stays, so seconds already counted do not come back after the reset.
            m_counters.fill(0);
            return readAll(0);
        case oid::kRegDomain:
            return record({m_setup.regDomain});
        case oid::kCurrentAddress:
            return record(std::vector<std::uint8_t>(m_setup.mac.begin(), m_setup.mac.end()));
        case oid::kFwUpgradeStatus: {
            if (isPcmcia) return fail(kNotSupported);
            auto st = usbStatus(now);
            return record({st[0], st[1]});
        }
        case oid::kDfuDetectFlash:
        case oid::kDfuBlankCheck:
        case oid::kDfuReset:
            if (!isPcmcia) return fail(kNotSupported);
            return dfuStep(which, false, nullptr, length, now);
        case oid::kSelectBss:
        case oid::kDfuStart:
        case oid::kDfuEraseFlash:
        case oid::kFwUpgrade:
            return fail(kNotSupported);
        default:
            return fail(kNotSupported);
    }
}

Reply SimAdapter::set(std::uint32_t which, const std::uint8_t* data, std::uint32_t length,
                      std::uint64_t now) {
    // usbUpgrade() depends on this: an earlier upgrade that has ended must be applied before its
    // image is replaced.
    settle(now);
    const bool isPcmcia = m_setup.radioType == 1;
    switch (which) {
        case oid::kConfig:
            return setConfig(data, length, now);
        case oid::kWep:
            return setWep(data, length, now);
        case oid::kSelectBss:
            return setSelectBss(data, length, now);
        case oid::kDfuStart:
        case oid::kDfuEraseFlash:
            if (!isPcmcia) return fail(kNotSupported);
            return dfuStep(which, true, data, length, now);
        case oid::kFwUpgrade:
            // The same request means two things: for radio type 1 a two-byte program step, for the
            // others the whole image.
            if (isPcmcia) return dfuStep(which, true, data, length, now);
            return usbUpgrade(data, length, now);
        default:
            return fail(kNotSupported);
    }
}

// Checks everything before it changes anything, so a rejected record leaves parameters and link
// untouched. The state, signal and BSSID fields of the record are ignored. An accepted one
// restarts the link even if no value differs.
Reply SimAdapter::setConfig(const std::uint8_t* r, std::uint32_t length, std::uint64_t now) {
    if (length < oid::kConfigSize) return fail(kBufferTooShort, oid::kConfigSize);
    if (upgrading(now)) return fail(kBusy);
    std::uint16_t frag = get16(r + 38), rts = get16(r + 40);
    if (r[0] > 1 || r[1] < 1 || r[1] > 14 || r[34] > 32 || r[35] > 4 || r[37] > 1 || frag < 256 ||
        frag > 2346 || rts < 1 || rts > 2347)
        return fail(kInvalidParameter);
    m_params.mode = r[0];
    m_params.channel = r[1];
    m_params.ssid.assign(reinterpret_cast<const char*>(r + 2), r[34]);
    m_params.rate = r[35];
    m_params.powerMode = r[36];
    m_params.preamble = r[37];
    m_params.fragThreshold = frag;
    m_params.rtsThreshold = rts;
    restartLink(now, std::nullopt);
    return readAll(oid::kConfigSize);
}

// Like setConfig(), it validates first and then restarts the link, since the encryption level and
// keys decide whether a join succeeds.
Reply SimAdapter::setWep(const std::uint8_t* w, std::uint32_t length, std::uint64_t now) {
    if (length < oid::kWepSize) return fail(kBufferTooShort, oid::kWepSize);
    if (upgrading(now)) return fail(kBusy);
    std::uint16_t auth = get16(w + 2);
    // Radio type 1 has 40/64-bit keys only.
    if (w[0] > 3 || auth > 2 || w[4] > 2 || (w[4] == 2 && m_setup.radioType == 1))
        return fail(kInvalidParameter);
    m_params.wepIndex = w[0];
    m_params.wepMode = w[1];
    m_params.authType = auth;
    m_params.encryptionLevel = w[4];
    for (std::size_t k = 0; k < 4; ++k) std::memcpy(m_params.keys[k].data(), w + 5 + 13 * k, 13);
    restartLink(now, std::nullopt);
    return readAll(oid::kWepSize);
}

// Copies the chosen row into the parameters, then joins exactly that BSSID. Later restarts without
// a BSSID search by the name stored here.
Reply SimAdapter::setSelectBss(const std::uint8_t* data, std::uint32_t length, std::uint64_t now) {
    if (length < 4) return fail(kBufferTooShort, 4);
    if (upgrading(now)) return fail(kBusy);
    std::uint32_t index = get32(data);
    // The row the program shows, even when its list was not the driver's own.
    const std::vector<ListRow> rows = m_listShown ? *m_listShown : rowsOf(bssList(now));
    if (index >= rows.size()) return fail(kInvalidParameter);
    const ListRow& row = rows[index];
    m_params.ssid = row.ssid;
    // A type other than 1 or 2, or a channel outside 1 to 14, leaves the current setting in place.
    if (row.bssType == 1) m_params.mode = 0;
    if (row.bssType == 2) m_params.mode = 1;
    if (row.channel >= 1 && row.channel <= 14) m_params.channel = row.channel;
    // Must follow the changes above, because restartLink() reads the channel from the parameters.
    restartLink(now, row.bssid);
    return readAll(4);
}

}  // namespace skyglass::simdriver
