/*
 * Computes each network's strength from the time passed in, so no timer or stored progress is
 * involved. The only state that changes is the start time and the per-network override.
 */
#include "simdriver/radio_environment.h"

namespace skyglass::simdriver {

RadioEnvironment::RadioEnvironment(std::vector<NetworkSetup> networks, std::uint64_t startMs)
    : m_start(startMs) {
    for (auto& n : networks) m_networks.push_back(Entry{std::move(n), std::nullopt});
}

int RadioEnvironment::signalAt(std::size_t i, std::uint64_t nowMs) const {
    if (i >= m_networks.size()) return 0;
    const Entry& e = m_networks[i];
    // An override wins over the fade times, so a faded network can be forced back into range.
    if (e.override) return *e.override;
    std::uint64_t since = nowMs >= m_start ? nowMs - m_start : 0;
    // The gap includes its start and excludes its end: fade 5000 and back 8000 give 0 from 5000 to
    // 7999 ms and the normal signal from 8000.
    if (e.setup.fadeAtMs && since >= *e.setup.fadeAtMs &&
        (!e.setup.backAtMs || since < *e.setup.backAtMs))
        return 0;
    return e.setup.signal;
}

std::optional<std::size_t> RadioEnvironment::findBssid(const Mac& bssid) const {
    for (std::size_t i = 0; i < m_networks.size(); ++i)
        if (m_networks[i].setup.bssid == bssid) return i;
    return std::nullopt;
}

void RadioEnvironment::setSignal(std::size_t i, std::optional<int> percent) {
    if (i < m_networks.size()) m_networks[i].override = percent;
}

int RadioEnvironment::drift(std::uint64_t seed, std::uint64_t second, int span) {
    if (span <= 0) return 0;
    std::uint64_t h = seed * 0x9E3779B97F4A7C15ull ^ (second + 0x632BE59BD9B4E019ull);
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    // With span 3 the remainder of 7 is 0 to 6, and subtracting 3 gives -3 to 3.
    return static_cast<int>(h % static_cast<std::uint64_t>(2 * span + 1)) - span;
}

bool channelAllowed(std::uint8_t regDomain, std::uint8_t channel) {
    switch (regDomain) {
        case 0x10:
        case 0x20:
            return channel >= 1 && channel <= 11;
        case 0x30:
            return channel >= 1 && channel <= 13;
        case 0x31:
            return channel >= 10 && channel <= 11;
        case 0x32:
            return channel >= 10 && channel <= 13;
        case 0x40:
            return channel == 14;
        default:
            return channel >= 1 && channel <= 14;
    }
}

}  // namespace skyglass::simdriver
