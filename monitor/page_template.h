#pragma once
// What every page's dialog template shares: a visible, transparent child of the main
// dialog, placed over the tab strip's display area.

#include "platform/windowing/dialog_template.h"
#include "platform/windowing/window_styles.h"

inline skyglass::platform::DialogTemplate PageTemplate(int x, int y, int cx, int cy) {
    skyglass::platform::DialogTemplate d;
    d.style = WS_CHILD | WS_VISIBLE;
    d.exStyle = WS_EX_TRANSPARENT;
    d.x = x;
    d.y = y;
    d.cx = cx;
    d.cy = cy;
    return d;
}
