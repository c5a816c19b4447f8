#pragma once
// Tray icons owned by a window go with it.

#include "platform/win32/win32_types.h"

namespace skyglass::platform {
void forgetTrayIconsOf(HWND hwnd);
}
