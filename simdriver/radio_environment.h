#pragma once
// The networks in range and how strong each is at a given moment. Nothing moves on its
// own: every answer is computed from the time asked about, so a test clock gives the same
// answers on every run.

#include <cstdint>
#include <optional>
#include <vector>

#include "simdriver/scenario.h"

namespace skyglass::simdriver {

class RadioEnvironment {
  public:
    RadioEnvironment() = default;
    RadioEnvironment(std::vector<NetworkSetup> networks, std::uint64_t startMs);

    std::size_t size() const { return m_networks.size(); }
    const NetworkSetup& network(std::size_t i) const { return m_networks[i].setup; }
    // Percentage of full scale at `nowMs`; 0 when the network is out of range.
    int signalAt(std::size_t i, std::uint64_t nowMs) const;
    std::optional<std::size_t> findBssid(const Mac& bssid) const;
    // Fade and return times count from here (the driver's start).
    void setStart(std::uint64_t startMs) { m_start = startMs; }
    // Overrides the strength of one network (nullopt: back to the scenario's).
    void setSignal(std::size_t i, std::optional<int> percent);

    // A small deterministic wobble in [-span, span] for a seed and a whole second.
    static int drift(std::uint64_t seed, std::uint64_t second, int span);

  private:
    struct Entry {
        NetworkSetup setup;
        std::optional<int> override;
    };
    std::vector<Entry> m_networks;
    std::uint64_t m_start = 0;
};

// Channels a regulatory domain allows (unknown codes allow 1 to 14).
bool channelAllowed(std::uint8_t regDomain, std::uint8_t channel);

}  // namespace skyglass::simdriver
