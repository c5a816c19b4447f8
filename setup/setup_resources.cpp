#include "setup/setup_resources.h"

#include <cstdint>
#include <span>

#include "platform/afx/resources.h"
#include "resources/resources.h"

void RegisterSetupResources() {
    using skyglass::platform::ResourceTable;
    using skyglass::platform::VersionInfo;
    ResourceTable& table = ResourceTable::instance();
    auto icon =
        skyglass::resources::find(skyglass::resources::Program::Setup,
                                  skyglass::resources::Kind::Icon, static_cast<int>(kSetupIconId));
    table.addIcon(kSetupIconId,
                  std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(icon.data()),
                                                icon.size()));

    VersionInfo version;
    for (int i = 0; i < 4; ++i) {
        version.fileVersion[i] = kSetupVersion[i];
        version.productVersion[i] = kSetupVersion[i];
    }
    version.strings = {
        {"FileDescription", "Setup"}, {"FileVersion", "1, 0, 0, 1"},
        {"InternalName", "Setup"},    {"OriginalFilename", "Setup.exe"},
        {"ProductName", "Setup"},     {"ProductVersion", "1, 0, 0, 1"},
    };
    table.setVersion(std::move(version));
}
