#pragma once
// The radio environment and the adapters of a simulation run, and the text file that
// describes them (format in docs/driver.md). A scenario is plain data: tests build one in
// code, wlansim reads one from a file, and the built-in default is itself a text.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skyglass::simdriver {

using Mac = std::array<std::uint8_t, 6>;
using Version4 = std::array<std::uint16_t, 4>;
using WepKey = std::array<std::uint8_t, 13>;

// A BSS in range. Signal and quality are percentages of the receiving radio's scale;
// times are milliseconds after the scenario started.
struct NetworkSetup {
    std::string ssid;
    Mac bssid{};
    std::uint8_t channel = 6;
    int signal = 70;
    int quality = 80;
    bool wep = false;
    std::vector<std::uint8_t> key;  // 5 or 13 bytes; empty: any key is accepted
    bool adhoc = false;
    std::optional<std::uint64_t> fadeAtMs;  // out of range from then on ...
    std::optional<std::uint64_t> backAtMs;  // ... until then
    // Every join ends in link state 241 with this 802.11 status code (the network turns
    // the station away), whatever the station's encryption.
    std::optional<std::uint32_t> refuseStatus;
};

// The driver parameters an adapter starts with when the registry holds none.
struct DriverParams {
    std::uint8_t mode = 1;  // 0 ad hoc, 1 infrastructure
    std::uint8_t channel = 6;
    std::string ssid;  // empty: any network
    std::uint8_t rate = 4;
    std::uint8_t powerMode = 0;
    std::uint8_t preamble = 0;
    std::uint16_t fragThreshold = 2346;
    std::uint16_t rtsThreshold = 2347;
    std::uint8_t wepIndex = 0;
    std::uint8_t wepMode = 0;
    std::uint16_t authType = 0;
    std::uint8_t encryptionLevel = 0;  // 0 off, 1 40/64-bit, 2 128-bit
    std::array<WepKey, 4> keys{};
};

struct AdapterSetup {
    std::uint32_t index = 0;  // the four-digit network-card subkey number
    std::string description;  // first display name
    std::string title;        // second display name
    std::string service;      // service name; "\Device\" + it opens the adapter on NT
    std::uint8_t radioType = 1;
    Mac mac{};
    std::uint8_t regDomain = 0x10;
    Version4 driverVersion{2, 1, 0, 17};
    Version4 firmwareVersion{1, 0, 8, 3};
    std::string matchingDeviceId;  // empty: a PCMCIA/USB id ending in 4102
    std::string date = "06152001";
    bool openFails = false;
    bool plugged = true;
    bool upgradeFails = false;
    DriverParams params;

    // An adapter with the usual values for subkey `index`.
    static AdapterSetup make(std::uint32_t index, std::string description,
                             std::uint8_t radioType = 1);
};

struct Scenario {
    std::vector<NetworkSetup> networks;
    std::vector<AdapterSetup> adapters;

    // One "Kovix 11Mbps Wireless LAN" PCMCIA adapter (radio type 1) configured for the
    // open infrastructure network "Kovix Office", and four networks in range.
    static Scenario builtIn();
    static std::string_view builtInText();
};

// Parses a scenario text. False with "line N: what is wrong" in `error`.
bool parseScenario(std::string_view text, Scenario* out, std::string* error);
bool loadScenarioFile(const std::filesystem::path& path, Scenario* out, std::string* error);
// Checks the cross-field rules (unique subkeys and services, lengths); parseScenario runs it.
bool validateScenario(const Scenario& scenario, std::string* error);

std::string formatMac(const Mac& mac);
std::optional<Mac> parseMac(std::string_view text);

}  // namespace skyglass::simdriver
