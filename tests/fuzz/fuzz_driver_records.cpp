// Driver replies are outside input: every reader must take or refuse any byte run
// without reading past it, and whatever it takes must read back consistently.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "adapter/driver_records.h"

namespace {

// Aborts by itself rather than through assert, so the checks also hold in builds with NDEBUG
// defined.
void Check(bool condition) {
    if (!condition) std::abort();
}

// The 0x5C fill is a marker: a refused reply must leave the first byte as it was, and acceptance
// must agree with what IsAccepted says for the size alone.
template <typename Record>
void FeedFixed(const std::uint8_t* data, DWORD size) {
    Record rec;
    rec.Fill(0x5C);
    const bool taken = rec.AcceptReply(true, data, size);
    Check(taken == Record::IsAccepted(true, size));
    Check(taken || rec.bytes()[0] == 0x5C);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The limit bounds the work per input and also keeps the cast to DWORD lossless.
    if (size > 4096) return 0;
    const DWORD n = static_cast<DWORD>(size);

    DeviceConfigRecord config;
    if (config.AcceptReply(true, data, n)) {
        Check(config.GetSsid().size() <= 32);
        Check(config.GetSsidText().size() <= config.GetSsid().size());
        // Six pairs of hex digits and five separators make 17 characters.
        Check(FormatMacAddress(config.GetBssid()).size() == 17);
        (void)config.GetManagementStatus();
        (void)IsKnownManagementStatus(config.GetManagementStatus());
        (void)ScalePercent(config.GetSignal(), 40);
        (void)LinkQualityShown(config.GetLinkQuality(), config.GetLinkQuality(), 100);
        // Writing the SSID back through the setter must read the same again. It is done on a copy,
        // so the record that was read stays untouched.
        DeviceConfigRecord copy = config;
        copy.SetSsid(config.GetSsid());
        Check(copy.GetSsid() == config.GetSsid());
    }

    WepRecord wep;
    wep.Fill(0x33);
    const bool wepTaken = wep.AcceptReply(true, data, n);
    // The size is compared first, so the level byte is read only when the input is long enough to
    // have one.
    Check(wepTaken == (n == WepRecord::kSize && data[WepRecord::kLevel] <= 2));
    if (wepTaken) Check(wep.HasValidLevel());

    BssListRecord list;
    const bool listTaken = list.AcceptReply(true, data, n);
    Check(listTaken == (n <= BssListRecord::kSize));
    if (listTaken) {
        // Only whole entries of 46 bytes count: an accepted reply of 100 bytes gives 2, and the 8
        // bytes left over are ignored.
        Check(list.GetCount() == static_cast<int>(n / 46) && list.GetCount() <= 12);
        for (const BssEntry& e : list.Entries()) {
            Check(e.GetSsid().size() <= 32);
            Check(e.GetSignal() != 0);
            (void)FormatMacAddress(e.GetBssid());
        }
    }

    FeedFixed<StatisticsRecord>(data, n);
    FeedFixed<VersionRecord>(data, n);
    VersionRecord version;
    if (version.AcceptReply(true, data, n)) {
        Check(!version.FormatDriverVersion().empty());
        Check(!version.FormatFirmwareVersion().empty());
    }

    if (n >= 1) {
        const BYTE domain = RegDomainFromReply(true, n, data[0]);
        // Only a reply of exactly one byte supplies the domain; a longer one gives the fallback
        // whatever its first byte is.
        Check(n == 1 ? domain == data[0] : domain == REG_DOMAIN_FALLBACK);
        (void)FindRegDomain(data[0]);
        (void)IsAcceptedRadioType(data[0]);
    }
    return 0;
}
