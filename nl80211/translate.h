#pragma once
// From nl80211 messages to the driver's records: parsing the kernel's attributes into
// plain facts, and building the records and one-byte answers of the driver interface
// (w32n/driver_interface.h) from them. No sockets here: everything takes a message the
// caller received (or a test built) and returns values.
//
// Every parser takes a whole netlink message (header included) and its length as
// received; a message that is truncated, of another layout or whose attributes break
// their bounds yields false and nothing the caller would use.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct nlmsghdr;

namespace skyglass::nl80211 {

using Mac = std::array<std::uint8_t, 6>;
using Bytes = std::vector<std::uint8_t>;

// --- facts, as the kernel reports them ---

struct InterfaceInfo {
    std::uint32_t ifindex = 0;
    std::string name;
    std::uint32_t wiphy = 0;
    std::uint32_t iftype = 0;  // enum nl80211_iftype; 2 station, 1 ad hoc
    std::optional<Mac> mac;
    Bytes ssid;  // empty while not connected
    std::optional<std::uint32_t> frequency;  // MHz of the operating channel
};

struct StationInfo {
    Mac mac{};
    std::optional<int> signalDbm;
    std::optional<int> signalAvgDbm;
    std::optional<std::uint32_t> txBitrate;  // 100 kbit/s
    std::uint64_t rxPackets = 0, txPackets = 0, txRetries = 0, txFailed = 0;
    std::uint64_t beaconRx = 0, beaconLoss = 0, rxDropMisc = 0;
    bool shortPreamble = false;
};

struct BssInfo {
    Mac bssid{};
    std::uint32_t frequency = 0;
    std::optional<int> signalDbm;           // from the signal in mBm
    std::optional<int> signalPercentUnspec; // when the driver gives only 0..100
    std::uint16_t capability = 0;
    Bytes ssid;        // from the SSID element, at most 32 bytes
    bool rsnOrWpa = false;
    std::optional<std::uint32_t> status;  // enum nl80211_bss_status while joined
};

struct WiphyInfo {
    std::uint32_t index = 0;
    std::optional<std::uint32_t> fragThreshold;  // 0xFFFFFFFF: off
    std::optional<std::uint32_t> rtsThreshold;   // 0xFFFFFFFF: off
};

struct SurveyInfo {
    std::uint32_t frequency = 0;
    std::optional<int> noiseDbm;
    bool inUse = false;
};

// What an event of the mlme, scan or config group tells about one interface.
struct Event {
    std::uint8_t cmd = 0;
    std::uint32_t ifindex = 0;
    std::optional<std::uint16_t> statusCode;  // connect result
    std::optional<std::uint16_t> reasonCode;  // disconnect reason
    bool timedOut = false;
    bool beaconLoss = false;
};

bool parseInterface(const nlmsghdr* msg, std::size_t length, InterfaceInfo* out);
bool parseStation(const nlmsghdr* msg, std::size_t length, StationInfo* out);
bool parseBss(const nlmsghdr* msg, std::size_t length, BssInfo* out);
// Wiphy dumps come split over several messages: fills only what this one carries.
bool parseWiphy(const nlmsghdr* msg, std::size_t length, WiphyInfo* out);
bool parseRegDomain(const nlmsghdr* msg, std::size_t length, std::string* alpha2);
bool parsePowerSave(const nlmsghdr* msg, std::size_t length, bool* enabled);
bool parseSurvey(const nlmsghdr* msg, std::size_t length, SurveyInfo* out);
bool parseEvent(const nlmsghdr* msg, std::size_t length, Event* out);

// --- mappings ---

// dBm to the 0..100 scale: -100 dBm and below 0, -40 dBm and above 100, linear between.
int percentFromDbm(int dbm);
// IEEE channel number of a frequency (2.4, 4.9/5 and 6 GHz); 0 when none fits a byte.
std::uint8_t channelFromFrequency(std::uint32_t mhz);
// 2.4 GHz frequency of channel 1..14; 0 otherwise.
std::uint32_t frequencyFromChannel(std::uint8_t channel);
// Transmit rate code: 0 1 Mbit/s, 1 2, 2 5.5, 3 11, 4 anything else (automatic).
std::uint8_t rateCode(std::optional<std::uint32_t> bitrate100k);
// Regulatory domain code of a kernel country ("US", "00", ...); 0x41 for the rest.
std::uint8_t regDomainFromCountry(std::string_view alpha2);
// "5.10.0-rc1" -> 5, 10, 0, 0: up to four numbers, 0 where one is missing.
std::array<std::uint32_t, 4> parseVersionNumbers(std::string_view text);

// The raw signal and quality bytes use the 100-step scale of this radio type, and the
// firmware utility refuses it: a real device is never flashed.
inline constexpr std::uint8_t kRadioType = 21;

// --- records ---

// Everything the configuration record shows.
struct LinkView {
    bool adhoc = false;
    std::optional<std::uint32_t> frequency;
    Bytes ssid;
    std::optional<std::uint32_t> txBitrate;
    bool powerSave = false;
    bool shortPreamble = false;
    std::optional<std::uint32_t> fragThreshold;
    std::optional<std::uint32_t> rtsThreshold;
    Mac bssid{};
    std::uint8_t linkState = 0;
    std::optional<int> signalDbm;
    std::optional<int> qualityDbm;  // averaged signal, for the link quality byte
    std::uint32_t managementStatus = 0;
};
Bytes configRecord(const LinkView& view);

// The twelve counters (which counter fills which field: docs/real-adapters.md), each
// less `baseline`'s (the reset point), cut to 32 bits.
std::array<std::uint32_t, 12> statisticsCounters(const StationInfo& station);
Bytes statisticsRecord(const std::array<std::uint32_t, 12>& counters,
                       const std::array<std::uint32_t, 12>& baseline);

Bytes versionRecord(std::string_view driverVersion, std::string_view firmwareVersion);

// At most 12 entries, strongest first (ties: lower frequency, then BSSID).
std::vector<BssInfo> strongestFirst(std::vector<BssInfo> list);
Bytes bssListRecord(const std::vector<BssInfo>& sorted);

// --- what the sets send ---

// A configuration record as a set carries it.
struct ConfigRequest {
    std::uint8_t mode = 1;  // 0 ad hoc, 1 infrastructure
    std::uint8_t channel = 0;
    Bytes ssid;
    std::uint8_t rate = 4;
    std::uint8_t powerMode = 0;
    std::uint8_t preamble = 0;
    std::uint16_t fragThreshold = 2346;
    std::uint16_t rtsThreshold = 2347;
};
// False for a record of another size or a field out of its range.
bool parseConfigRequest(const std::uint8_t* data, std::size_t length, ConfigRequest* out);

struct WepSettings {
    std::uint8_t defaultKey = 0;
    std::uint8_t mode = 0;
    std::uint16_t authType = 0;  // 0 open, 1 shared key, 2 automatic
    std::uint8_t level = 0;      // 0 off, 1 40/64-bit, 2 128-bit
    std::array<std::array<std::uint8_t, 13>, 4> keys{};
    bool operator==(const WepSettings&) const = default;
};
bool parseWepRecord(const std::uint8_t* data, std::size_t length, WepSettings* out);
Bytes wepRecord(const WepSettings& wep);

// Legacy rates (500 kbit/s units) of a rate code's bitrate mask; empty: every rate.
std::vector<std::uint8_t> legacyRatesOf(std::uint8_t rateCode);
// Threshold as the wiphy takes it: off (2346 / 2347) is 0xFFFFFFFF.
std::uint32_t fragThresholdToKernel(std::uint16_t value);
std::uint32_t rtsThresholdToKernel(std::uint16_t value);

}  // namespace skyglass::nl80211
