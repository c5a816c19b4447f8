#include "nl80211/device_facts.h"

#include <sys/stat.h>
#include <sys/utsname.h>

#include <cctype>
#include <ctime>
#include <fstream>

namespace skyglass::nl80211 {

namespace fs = std::filesystem;

namespace {

std::string firstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line)) return {};
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    return line.substr(0, 200);
}

// A printable text for the registry: control characters go.
std::string clean(std::string text) {
    std::string out;
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
    return out.substr(0, 200);
}

std::string udevValue(const fs::path& root, std::uint32_t ifindex, const std::string& key) {
    std::ifstream in(root / "run/udev/data" / ("n" + std::to_string(ifindex)));
    std::string line, prefix = "E:" + key + "=";
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0) return clean(line.substr(prefix.size()));
    return {};
}

std::string upperHex(const std::string& text, std::size_t at, std::size_t n) {
    std::string out = text.substr(at, n);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string moduleDate(const fs::path& root, const std::string& driver) {
    if (driver.empty()) return {};
    utsname u{};
    if (::uname(&u) != 0) return {};
    fs::path dir = root / "lib/modules" / u.release;
    std::ifstream dep(dir / "modules.dep");
    std::string name = driver;
    for (char& c : name)
        if (c == '-') c = '_';
    std::string line;
    while (std::getline(dep, line)) {
        std::string path = line.substr(0, line.find(':'));
        std::string base = fs::path(path).filename().string();
        base = base.substr(0, base.find('.'));
        for (char& c : base)
            if (c == '-') c = '_';
        if (base != name) continue;
        struct stat st{};
        if (::stat((dir / path).c_str(), &st) != 0) return {};
        std::tm tm{};
        gmtime_r(&st.st_mtime, &tm);
        char text[16];
        std::strftime(text, sizeof text, "%m%d%Y", &tm);
        return text;
    }
    return {};
}

}  // namespace

std::string matchingIdFromModalias(const std::string& m) {
    // pci:vVVVVVVVVdDDDDDDDD... and usb:vVVVVpPPPP...
    if (m.rfind("pci:v", 0) == 0 && m.size() >= 23 && m[13] == 'd')
        return "PCI\\VEN_" + upperHex(m, 9, 4) + "&DEV_" + upperHex(m, 18, 4);
    if (m.rfind("usb:v", 0) == 0 && m.size() >= 14 && m[9] == 'p')
        return "USB\\VID_" + upperHex(m, 5, 4) + "&PID_" + upperHex(m, 10, 4);
    if (m.rfind("sdio:c", 0) == 0) {
        auto v = m.find('v'), d = m.find('d', 6);
        if (v != std::string::npos && d != std::string::npos && d > v && m.size() >= d + 5)
            return "SDIO\\VID_" + upperHex(m, v + 1, 4) + "&PID_" + upperHex(m, d + 1, 4);
    }
    return clean(m);
}

DeviceFacts deviceFacts(const fs::path& root, const std::string& ifname, std::uint32_t ifindex,
                        const std::string& ethtoolDriver) {
    DeviceFacts f;
    fs::path device = root / "sys/class/net" / ifname / "device";
    std::error_code ec;
    fs::path driverLink = fs::read_symlink(device / "driver", ec);
    f.driver = ec ? ethtoolDriver : driverLink.filename().string();
    f.description = udevValue(root, ifindex, "ID_MODEL_FROM_DATABASE");
    f.vendor = udevValue(root, ifindex, "ID_VENDOR_FROM_DATABASE");
    if (f.description.empty()) {
        // A USB interface's product text lies on its device, one level up.
        for (const fs::path& p : {device / "product", device / ".." / "product"}) {
            f.description = clean(firstLine(p));
            if (!f.description.empty()) break;
        }
    }
    if (f.description.empty()) f.description = clean(f.driver);
    if (f.description.empty()) f.description = "Wireless interface " + clean(ifname);
    std::string modalias = firstLine(device / "modalias");
    f.matchingDeviceId = modalias.empty() ? (f.driver.empty() ? std::string("nl80211")
                                                              : "nl80211\\" + clean(f.driver))
                                          : matchingIdFromModalias(modalias);
    f.date = moduleDate(root, f.driver);
    return f;
}

}  // namespace skyglass::nl80211
