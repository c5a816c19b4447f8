/*
 * Stores text colour, background colour and background mode per HDC in one map under g_mutex.
 * Setters create an entry on first use and return the previous value; getters read a copy through
 * textAttributes, which falls back to the defaults. A hook set during static initialisation erases
 * a DC's entry when the DC is deleted.
 */
#include "platform/windowing/text_attributes.h"

#include <map>
#include <mutex>

#include "platform/gdi/device_context.h"

namespace {

std::mutex g_mutex;
std::map<HDC, skyglass::platform::TextAttributes>& attributes() {
    // Allocated on first use and never freed, so it works for calls made while other statics are
    // being built or torn down.
    static auto* map = new std::map<HDC, skyglass::platform::TextAttributes>();
    return *map;
}

// A deleted DC's attributes go with it: handles are not reused, so the map would otherwise
// keep one entry for every DC a long run ever painted with.
const bool g_dropsWithTheDc = [] {
    skyglass::platform::gdi::setDcDeletedHook(
        [](HDC hdc) { skyglass::platform::dropTextAttributes(hdc); });
    return true;
}();

}  // namespace

namespace skyglass::platform {

TextAttributes textAttributes(HDC hdc) {
    std::lock_guard lk(g_mutex);
    auto it = attributes().find(hdc);
    return it == attributes().end() ? TextAttributes{} : it->second;
}

void dropTextAttributes(HDC hdc) {
    std::lock_guard lk(g_mutex);
    attributes().erase(hdc);
}

}  // namespace skyglass::platform

COLORREF SetTextColor(HDC hdc, COLORREF color) {
    std::lock_guard lk(g_mutex);
    auto& a = attributes()[hdc];
    COLORREF old = a.textColor;
    a.textColor = color;
    return old;
}

COLORREF GetTextColor(HDC hdc) {
    return skyglass::platform::textAttributes(hdc).textColor;
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
    std::lock_guard lk(g_mutex);
    auto& a = attributes()[hdc];
    COLORREF old = a.backColor;
    a.backColor = color;
    return old;
}

COLORREF GetBkColor(HDC hdc) {
    return skyglass::platform::textAttributes(hdc).backColor;
}

int SetBkMode(HDC hdc, int mode) {
    // Rejected before an entry is made; 0 can't be mistaken for a previous mode, as those are 1 or
    // 2.
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    std::lock_guard lk(g_mutex);
    auto& a = attributes()[hdc];
    int old = a.backMode;
    a.backMode = mode;
    return old;
}

int GetBkMode(HDC hdc) {
    return skyglass::platform::textAttributes(hdc).backMode;
}
