#include "platform/afx/framework_start.h"

#include <mutex>

#include "platform/controls/standard_controls.h"

namespace skyglass::platform {

void startFramework() {
    static std::once_flag once;
    std::call_once(once, registerStandardControls);
}

}  // namespace skyglass::platform
