#include "nl80211/privileges.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace skyglass::nl80211 {

namespace fs = std::filesystem;

bool hasNetAdmin(const fs::path& root) {
    std::ifstream in(root / "proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("CapEff:", 0) != 0) continue;
        unsigned long long caps = std::stoull(line.substr(7), nullptr, 16);
        return (caps >> 12) & 1;  // CAP_NET_ADMIN
    }
    return false;
}

std::optional<std::string> otherManager(const std::string& ifname, const fs::path& root) {
    std::error_code ec;
    for (fs::directory_iterator it(root / "proc", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string pid = it->path().filename().string();
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string comm;
        std::getline(std::ifstream(it->path() / "comm"), comm);
        if (comm == "NetworkManager" || comm == "iwd") return comm;
        if (comm != "wpa_supplicant") continue;
        std::ifstream cmd(it->path() / "cmdline", std::ios::binary);
        std::vector<std::string> args;
        for (std::string arg; std::getline(cmd, arg, '\0');) args.push_back(arg);
        bool namesAny = false;
        for (std::size_t i = 0; i < args.size(); ++i) {
            std::string name;
            if (args[i] == "-i" && i + 1 < args.size())
                name = args[i + 1];
            else if (args[i].rfind("-i", 0) == 0 && args[i].size() > 2)
                name = args[i].substr(2);
            else
                continue;
            namesAny = true;
            if (name == ifname) return comm;
        }
        if (!namesAny) return comm;
    }
    return std::nullopt;
}

}  // namespace skyglass::nl80211
