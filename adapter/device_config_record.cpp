/*
 * Reads and writes the SSID in its fixed 32-byte field, where a separate length byte decides how
 * many bytes count.
 */
#include "adapter/device_config_record.h"

#include <algorithm>

std::string DeviceConfigRecord::GetSsid() const {
    const std::size_t n = std::min<std::size_t>(GetSsidLength(), kSsidMax);
    return std::string(reinterpret_cast<const char*>(data() + kSsid), n);
}

std::string DeviceConfigRecord::GetSsidText() const {
    std::string ssid = GetSsid();
    ssid.resize(ssid.find('\0') == std::string::npos ? ssid.size() : ssid.find('\0'));
    return ssid;
}

void DeviceConfigRecord::SetSsid(std::string_view ssid) {
    const std::size_t n = std::min<std::size_t>(ssid.size(), kSsidMax);
    std::copy_n(ssid.begin(), n, m_bytes.begin() + kSsid);
    // Writing "lab" over "office" leaves "ice" behind it, but length 3 keeps GetSsid from
    // returning it.
    SetU8(kSsidLength, static_cast<BYTE>(n));
}
