#pragma once
// One control of a dialog template, written on one line (the templates' helper).

#include "platform/windowing/dialog_template.h"

inline skyglass::platform::DialogItemTemplate DialogItem(int id, const char* className,
                                                         const char* text, int x, int y, int cx,
                                                         int cy, DWORD style, DWORD exStyle = 0) {
    skyglass::platform::DialogItemTemplate t;
    t.id = id;
    t.className = className;
    t.text = text;
    t.x = x;
    t.y = y;
    t.cx = cx;
    t.cy = cy;
    t.style = style;
    t.exStyle = exStyle;
    return t;
}
