#pragma once
// What the window manager and the automation may ask about the running application,
// answered by the application layer above (platform/afx fills it in when its application
// object is made), so that the lower layers need not know the framework.

#include <functional>

#include "platform/win32/win32_types.h"

namespace skyglass::platform {

struct ApplicationProbe {
    std::function<DWORD()> uiThread;   // the application's thread, 0 when none runs
    std::function<HWND()> mainWindow;  // the application's main window, else null
};

void setApplicationProbe(ApplicationProbe probe);
// 0 / null when no application filled the probe in.
DWORD applicationThread();
HWND applicationMainWindow();

}  // namespace skyglass::platform
