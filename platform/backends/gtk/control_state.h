#pragma once
// Reading a control's state from the layer for the peers: the class's description of
// itself (check, items, selection, range, position...), the same that automation and
// the console view read, so a peer needs nothing from a control's own headers.

#include "platform/windowing/window_record.h"

namespace skyglass::platform::gtkbackend {

inline ControlDescription describeControl(HWND hwnd) {
    ControlDescription d;
    if (const WindowRecord* r = readWindowRecord(hwnd); r && r->state) r->state->describe(d);
    return d;
}

// Whether the program itself paints the window (its object's message map handles
// WM_PAINT), so that what the window shows is its drawing surface.
bool programPaints(HWND hwnd);

}  // namespace skyglass::platform::gtkbackend
