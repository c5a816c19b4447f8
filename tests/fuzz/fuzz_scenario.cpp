// The scenario file parser: any text must parse or be refused with a line-numbered
// message, and what it accepts must keep the scenario's rules.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "simdriver/scenario.h"

using namespace skyglass::simdriver;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Scenario s;
    std::string error;
    if (!parseScenario(text, &s, &error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    std::string again;
    if (!validateScenario(s, &again)) std::abort();
    for (const auto& n : s.networks)
        if (n.ssid.size() > 32 || n.channel < 1 || n.channel > 14 || n.signal < 0 ||
            n.signal > 100 || (!n.key.empty() && n.key.size() != 5 && n.key.size() != 13))
            std::abort();
    for (const auto& a : s.adapters)
        if (a.index > 9999 || a.service.empty() || a.params.ssid.size() > 32 ||
            a.params.encryptionLevel > 2 || a.params.wepIndex > 3)
            std::abort();
    return 0;
}
