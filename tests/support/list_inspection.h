#pragma once
// How a list view's GtkTreeView lays out its columns, for the backend's tests: the
// widths GTK gave the columns, which headings and cells GTK had to cut, and the
// horizontal scrollbar. GUI thread only; runs the GTK events that are ready first.

#include <string>
#include <vector>

#include "platform/win32/win32_types.h"

namespace skyglass::platform::gtkbackend::inspect {

struct ListLayout {
    bool exists = false;
    std::vector<int> columnWidths;      // as GTK allocated them
    std::vector<int> columnX;           // left edge of each column in the whole list
    std::vector<std::string> cutHeadings;  // headings narrower than their text needs
    std::vector<std::string> cutCells;     // "row,column text" of cells narrower than their text
    int listWidth = 0;                  // the visible width of the rows
    int contentWidth = 0;               // the width of all columns (the scroll range)
    bool hScrollbarShown = false;       // a horizontal scrollbar is mapped
    bool overlayScrolling = true;       // scrollbars drawn only on hover
    double hScroll = 0;                 // the horizontal scroll position
};

ListLayout listLayout(HWND hwnd);
// Scrolls the list across to `x` pixels, as a person dragging the scrollbar.
bool scrollListTo(HWND hwnd, double x);

}  // namespace skyglass::platform::gtkbackend::inspect
