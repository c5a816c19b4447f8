#include "platform/gdi/colors.h"

#include <array>
#include <mutex>

#include "platform/gdi/gdi_object_table.h"

namespace skyglass::platform::gdi {
namespace {

constexpr int kColorCount = COLOR_INFOBK + 1;

// A classic grey scheme.
constexpr std::array<COLORREF, kColorCount> kDefaultScheme = {
    RGB(212, 208, 200),  // scroll bar
    RGB(58, 110, 165),   // desktop
    RGB(10, 36, 106),    // active caption
    RGB(128, 128, 128),  // inactive caption
    RGB(212, 208, 200),  // menu
    RGB(255, 255, 255),  // window
    RGB(0, 0, 0),        // window frame
    RGB(0, 0, 0),        // menu text
    RGB(0, 0, 0),        // window text
    RGB(255, 255, 255),  // caption text
    RGB(212, 208, 200),  // active border
    RGB(212, 208, 200),  // inactive border
    RGB(128, 128, 128),  // application workspace
    RGB(10, 36, 106),    // highlight
    RGB(255, 255, 255),  // highlight text
    RGB(212, 208, 200),  // button face
    RGB(128, 128, 128),  // button shadow
    RGB(128, 128, 128),  // grey text
    RGB(0, 0, 0),        // button text
    RGB(212, 208, 200),  // inactive caption text
    RGB(255, 255, 255),  // button highlight
    RGB(64, 64, 64),     // 3-D dark shadow
    RGB(212, 208, 200),  // 3-D light
    RGB(0, 0, 0),        // tooltip text
    RGB(255, 255, 225),  // tooltip background
};

// Lock order: brushMutex before the object table's; `mutex` is taken last of all (brushes
// read the scheme while the table is locked).
struct Scheme {
    std::mutex mutex;
    std::mutex brushMutex;
    std::array<COLORREF, kColorCount> colors = kDefaultScheme;
    std::array<HBRUSH, kColorCount> brushes{};
};

Scheme& scheme() {
    static Scheme* s = new Scheme();  // never destroyed: brushes may be used at exit
    return *s;
}

}  // namespace

bool systemColor(int index, COLORREF* color) {
    if (index < 0 || index >= kColorCount) return false;
    auto& s = scheme();
    std::lock_guard lk(s.mutex);
    *color = s.colors[static_cast<std::size_t>(index)];
    return true;
}

void resetSystemColors() {
    auto& s = scheme();
    std::lock_guard lk(s.mutex);
    s.colors = kDefaultScheme;
}

}  // namespace skyglass::platform::gdi

using namespace skyglass::platform::gdi;

DWORD GetSysColor(int index) {
    COLORREF color = 0;
    return systemColor(index, &color) ? color : 0;
}

HBRUSH GetSysColorBrush(int index) {
    if (index < 0 || index >= kColorCount) return nullptr;
    auto& s = scheme();
    std::lock_guard lk(s.brushMutex);
    auto& brush = s.brushes[static_cast<std::size_t>(index)];
    if (!brush) brush = makeSystemBrush(index);
    return brush;
}

BOOL SetSysColors(int count, const INT* indexes, const COLORREF* colors) {
    if (count < 0 || (count > 0 && (!indexes || !colors))) return FALSE;
    for (int i = 0; i < count; ++i)
        if (indexes[i] < 0 || indexes[i] >= kColorCount) return FALSE;
    auto& s = scheme();
    std::lock_guard lk(s.mutex);
    for (int i = 0; i < count; ++i) s.colors[static_cast<std::size_t>(indexes[i])] = colors[i];
    return TRUE;
}
