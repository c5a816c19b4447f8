#include "platform/windowing/text_attributes.h"

#include <map>
#include <mutex>

namespace {

std::mutex g_mutex;
std::map<HDC, skyglass::platform::TextAttributes>& attributes() {
    static auto* map = new std::map<HDC, skyglass::platform::TextAttributes>();
    return *map;
}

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
