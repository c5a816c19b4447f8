#pragma once
// Dialog templates: what a dialog resource holds. Positions and sizes are in dialog
// units, mapped to pixels with the base units of the dialog's font when the dialog is
// made (4 horizontal units = one average character width, 8 vertical = one line).
//
// Item states are the platform's style bits: WS_VISIBLE (else hidden), WS_DISABLED,
// WS_GROUP, WS_TABSTOP, WS_BORDER, BS_DEFPUSHBUTTON, ES_READONLY and the rest of
// window_styles.h. Class names are the platform's: "Button", "Edit", "Static",
// "ComboBox", "SysListView32", "SysTabControl32", "msctls_progress32",
// "msctls_trackbar32" (and any class registered with registerWindowClass).

#include <string>
#include <utility>
#include <vector>

#include "platform/win32/win32_types.h"

namespace skyglass::platform {

struct DialogItemTemplate {
    int id = -1;  // IDC_STATIC (-1) for none
    std::string className;
    std::string text;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    DWORD style = 0;                   // WS_CHILD is implied
    DWORD exStyle = 0;
};

// One control of a template on one line, as a resource script writes it.
inline DialogItemTemplate dialogItem(int id, std::string className, std::string text, int x, int y,
                                     int cx, int cy, DWORD style, DWORD exStyle = 0) {
    return DialogItemTemplate{id,     std::move(className), std::move(text), x, y, cx, cy, style,
                              exStyle};
}

struct DialogTemplate {
    DWORD style = 0;  // WS_POPUP | WS_CAPTION | DS_MODALFRAME ... or WS_CHILD for a page
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    std::string caption;
    std::string fontFace = "MS Sans Serif";
    int fontPointSize = 8;
    std::vector<DialogItemTemplate> items;  // in tab order
};

}  // namespace skyglass::platform
