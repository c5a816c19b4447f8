#pragma once
// What the accessibility tree (ATK, which AT-SPI hands a screen reader) says of a window's
// control on the GTK backend, for the backend's tests. GUI thread only; runs the GTK
// events that are ready first.

#include <string>
#include <vector>

#include "platform/win32/win32_types.h"

namespace skyglass::platform::gtkbackend::inspect {

struct Accessible {
    bool exists = false;
    std::string name;
    std::string role;                     // the role's name: "push button", "radio button"...
    std::vector<std::string> labelledBy;  // the names of what labels it
};
Accessible accessible(HWND hwnd);

}  // namespace skyglass::platform::gtkbackend::inspect
