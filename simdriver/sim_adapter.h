#pragma once
// One simulated adapter and the part of its driver that answers for it: records, link
// state machine, site survey, statistics, firmware upgrade. Passive: every answer is
// computed from the time passed in (the layer's clock), and nothing runs in between.
// Not thread-safe: SimDriver serialises every call under its lock.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "simdriver/radio_environment.h"
#include "simdriver/scenario.h"

namespace skyglass::simdriver {

// What the driver answers to one request. `data` holds the bytes written for a query (at
// most the caller's length); bytesDone may differ from data.size() only under a fault.
struct Reply {
    std::uint32_t status = 0;
    std::uint32_t bytesDone = 0;
    std::uint32_t bytesNeeded = 0;
    std::vector<std::uint8_t> data;
    bool dropConnection = false;
};

// Link timing, milliseconds after a configuration change.
inline constexpr std::uint64_t kConfigChangeMs = 500;
inline constexpr std::uint64_t kScanMs = 2000;
inline constexpr std::uint64_t kSpecificScanMs = 1000;
inline constexpr std::uint64_t kJoinStepMs = 500;  // joining, authenticating, associating each
// Site survey: channel c is heard kSurveyChannelMs * c after the start; done after kSurveyMs.
inline constexpr std::uint64_t kSurveyChannelMs = 200;
inline constexpr std::uint64_t kSurveyMs = 3000;
// Firmware upgrade over USB: entering DFU, writing (0 to 100 %), resetting.
inline constexpr std::uint64_t kUsbEnterMs = 2000;
inline constexpr std::uint64_t kUsbWriteMs = 10000;
inline constexpr std::uint64_t kUsbResetMs = 2000;
inline constexpr int kUsbFailPercent = 60;
// PCMCIA flash erase: the blank check is refused before it has finished.
inline constexpr std::uint64_t kEraseMs = 10000;
inline constexpr std::array<std::uint8_t, 2> kFlashId{0xBF, 0xD5};

class SimAdapter {
  public:
    SimAdapter(AdapterSetup setup, RadioEnvironment* radio);

    const AdapterSetup& setup() const { return m_setup; }
    AdapterSetup& setup() { return m_setup; }
    const DriverParams& params() const { return m_params; }

    // The adapter (re)starts with these parameters: survey and upgrade end, link restarts.
    // An upgrade that had not finished ends without new firmware, and the upgrade status
    // reads 0, 0 again (the driver that starts knows of no upgrade).
    void start(const DriverParams& params, std::uint64_t now);
    // The adapter goes (unplugged): an unfinished upgrade ends without new firmware.
    void stop(std::uint64_t now);
    // An upgrade set was refused before it reached the adapter's upgrade (an injected
    // failure or a dropped connection): unless an upgrade still runs, the status answers
    // for this failed attempt (0, 0), not for an earlier one.
    void upgradeRefused(std::uint64_t now);

    Reply query(std::uint32_t oid, std::uint32_t length, std::uint64_t now);
    Reply set(std::uint32_t oid, const std::uint8_t* data, std::uint32_t length, std::uint64_t now);

    // Control.
    std::optional<std::uint8_t> forcedState;
    // The management status (bytes 51 to 54) read while the forced state is 241; none:
    // the link's own.
    std::optional<std::uint32_t> forcedStatus;
    std::optional<int> signalOverride;  // percent of scale for the joined network
    bool plugged = true;

    // What the programs would see, for tests and `wlansim state`.
    std::uint8_t stationState(std::uint64_t now);
    std::uint8_t linkState(std::uint64_t now) const;
    std::vector<std::uint8_t> configRecord(std::uint64_t now) const;
    std::array<std::uint32_t, 12> statistics(std::uint64_t now);
    bool upgrading(std::uint64_t now) const;
    // Full scale of the raw signal and link quality bytes: 100 for radio types 12 and 21,
    // 40 for every other type.
    int rawScale() const;

  private:
    enum class Outcome { kConnect, kFailJoin, kMgmtError, kOwnIbss };
    struct Link {
        std::uint64_t start = 0;
        bool specific = false;
        std::optional<std::size_t> target;
        Outcome outcome = Outcome::kFailJoin;
        std::uint32_t mgmtStatus = 0;
        Mac bssid{};
        std::uint8_t channel = 0;
    };
    struct SurveyEntry {
        std::size_t network;
        std::uint64_t revealAt;
        std::uint8_t signalRaw;
    };
    enum class Dfu { kIdle, kStarted, kDetected, kErasing, kBlankChecked, kProgrammed };

    void settle(std::uint64_t now);
    void restartLink(std::uint64_t now, std::optional<Mac> specificBssid);
    void accrue(std::uint64_t now);
    std::uint64_t scanEnd() const;
    std::vector<std::uint8_t> bssList(std::uint64_t now) const;
    std::vector<const SurveyEntry*> visibleEntries(std::uint64_t now) const;
    std::uint8_t surveyState(std::uint64_t now) const;
    std::array<std::uint8_t, 2> usbStatus(std::uint64_t now) const;
    std::uint64_t usbEnd() const;
    bool usbRunning(std::uint64_t now) const;
    void finishUpgrade(const std::vector<std::uint8_t>& image);
    void abandonUpgrade(std::uint64_t now);
    std::uint8_t rawSignal(int percent, std::uint64_t now) const;
    std::uint8_t rawQuality(int percent, std::uint64_t now) const;

    Reply setConfig(const std::uint8_t* data, std::uint32_t length, std::uint64_t now);
    Reply setWep(const std::uint8_t* data, std::uint32_t length, std::uint64_t now);
    Reply setSelectBss(const std::uint8_t* data, std::uint32_t length, std::uint64_t now);
    Reply dfuStep(std::uint32_t oid, bool isSet, const std::uint8_t* data, std::uint32_t length,
                  std::uint64_t now);
    Reply usbUpgrade(const std::uint8_t* data, std::uint32_t length, std::uint64_t now);

    AdapterSetup m_setup;
    RadioEnvironment* m_radio;
    DriverParams m_params;
    Link m_link;

    bool m_surveyStarted = false;
    std::uint64_t m_surveyStart = 0;
    std::optional<std::uint64_t> m_surveyCancelledAt;
    std::vector<SurveyEntry> m_survey;

    std::array<std::uint32_t, 12> m_counters{};
    std::uint64_t m_accruedTo = 0;

    Dfu m_dfu = Dfu::kIdle;
    std::vector<std::uint8_t> m_image;
    std::uint64_t m_eraseAt = 0;

    bool m_usbStarted = false;
    bool m_usbActive = false;
    bool m_usbFails = false;
    bool m_usbEmptyImage = false;  // kept apart from m_image, which the end clears
    std::uint64_t m_usbStart = 0;
};

}  // namespace skyglass::simdriver
