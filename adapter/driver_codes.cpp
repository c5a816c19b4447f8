#include "adapter/driver_codes.h"

#include <algorithm>
#include <cstdio>

bool IsKnownManagementStatus(DWORD status) {
    switch (status) {
        case MGMT_UNSPECIFIED_FAILURE:
        case MGMT_CAPABILITIES_UNSUPPORTED:
        case MGMT_REASSOCIATION_DENIED:
        case MGMT_ASSOCIATION_DENIED:
        case MGMT_AUTH_ALGORITHM_UNSUPPORTED:
        case MGMT_AUTH_SEQUENCE_OUT_OF_ORDER:
        case MGMT_CHALLENGE_FAILURE:
        case MGMT_AUTH_TIMEOUT:
        case MGMT_AP_FULL:
        case MGMT_BASIC_RATES_UNSUPPORTED:
        case MGMT_NETWORK_NEEDS_ENCRYPTION:
        case MGMT_NETWORK_REFUSES_ENCRYPTION:
            return true;
        default:
            return false;
    }
}

bool IsAcceptedRadioType(BYTE code) {
    switch (code) {
        case 1:
        case 2:
        case 3:
        case 11:
        case 12:
        case 13:
        case 21:
        case 22:
            return true;
        default:
            return false;
    }
}

bool IsUpgradableRadioType(BYTE code) {
    return code == RADIO_PCMCIA || code == RADIO_USB;
}

bool IsRfmdRadio(BYTE code) {
    return code == 12 || code == 21;
}

bool RadioOffers128BitKeys(BYTE code) {
    // A code that discovery would reject, such as 5, also gives false.
    return code != RADIO_PCMCIA && IsAcceptedRadioType(code);
}

int ClampToScale(int value, int fullScale) {
    return std::min(value, fullScale);
}

int ScalePercent(int value, int fullScale) {
    if (fullScale <= 0) return 0;
    return ClampToScale(value, fullScale) * 100 / fullScale;
}

int LinkQualityShown(BYTE radioType, int raw, int fullScale) {
    if (IsRfmdRadio(radioType)) return raw;
    return fullScale - ClampToScale(raw, fullScale);
}

namespace {
// Both channel bounds are inclusive, so MKK covers channel 14 alone.
const std::array<RegDomainInfo, 7> kRegDomains = {{
    {REG_DOMAIN_FCC, "FCC", 1, 11},
    {REG_DOMAIN_DOC, "DOC", 1, 11},
    {REG_DOMAIN_ETSI, "ETSI", 1, 13},
    {REG_DOMAIN_SPAIN, "SPAIN", 10, 11},
    {REG_DOMAIN_FRANCE, "FRANCE", 10, 13},
    {REG_DOMAIN_MKK, "MKK", 14, 14},
    {REG_DOMAIN_MKK1, "MKK1", 1, 14},
}};
}  // namespace

const std::array<RegDomainInfo, 7>& RegDomains() {
    return kRegDomains;
}

std::optional<RegDomainInfo> FindRegDomain(BYTE code) {
    for (const auto& d : kRegDomains) {
        if (d.code == code) return d;
    }
    return std::nullopt;
}

std::vector<int> ChannelsOfDomain(BYTE regDomain) {
    int first = 1;
    int last = 14;
    if (auto domain = FindRegDomain(regDomain)) {
        first = domain->firstChannel;
        last = domain->lastChannel;
    }
    std::vector<int> channels;
    for (int c = first; c <= last; ++c) channels.push_back(c);
    return channels;
}

BYTE RegDomainFromReply(bool ok, DWORD written, BYTE value) {
    return IsExactReply(ok, written, kRegDomainSize) ? value : REG_DOMAIN_FALLBACK;
}

std::string FormatMacAddress(const BYTE* mac) {
    // Six pairs of digits and five dashes make 17 characters, plus the terminator.
    char text[18];
    std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", mac[0], mac[1], mac[2],
                  mac[3], mac[4], mac[5]);
    return text;
}
