#pragma once
// What the GTK widgets of a window show, and a person's acts on them as GTK delivers
// them, for the backend's own tests (no GTK type appears here). GUI thread only; each
// call runs the GTK events that are ready first.

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/win32/win32_types.h"

namespace skyglass::platform::gtkbackend::inspect {

struct Shown {
    bool exists = false;   // the window has a GTK peer with a widget
    std::string widget;    // GTK type of the widget that shows the window's content
    bool visible = false;  // the peer's widget is set visible
    bool sensitive = false;
    std::string text;                     // title, label, button or frame label, entry text
    std::string textColor;                // a label's own text colour "r,g,b", or "" (theme)
    int checked = -1;                     // check boxes, radio buttons: 0, 1, 2 (indeterminate)
    int selection = -1;                   // combo entry, tab page, first selected list row
    std::vector<std::string> items;       // combo entries, tab labels, list rows' first cells
    std::vector<std::string> columns;     // list headings
    double fraction = -1;                 // progress bar
    double value = 0, low = 0, high = 0;  // slider
    bool editable = false;                // entry
    int caret = -1;                       // entry cursor
    bool selectionShown = false;          // entry: a selected range is drawn
    bool showsSurface = false;            // a drawing area shows the window's surface
    bool modal = false;                   // top-level
    int x = 0, y = 0;                     // position in the containing area (children)
    int width = -1, height = -1;          // size asked of GTK
};

Shown shown(HWND hwnd);

// A person's acts, through the widget's own signals (so through the peer's handlers).
bool click(HWND hwnd);                                        // button, check box, radio
bool pick(HWND hwnd, int index);                              // combo entry, tab
bool type(HWND hwnd, int position, const std::string& text);  // edit box
bool erase(HWND hwnd, int start, int end);                    // edit box
bool moveCaret(HWND hwnd, int position);                      // edit box
bool selectRow(HWND hwnd, int row);                           // list
bool activateRow(HWND hwnd, int row);                         // list (double-click, Enter)
bool slide(HWND hwnd, double value);                          // slider: drag and let go
bool closeWindow(HWND hwnd);                                  // the window manager's close
bool pressKey(HWND hwnd, unsigned keyval);                    // a key to the top-level window

// The message boxes and file choosers open now, topmost last.
struct OpenDialog {
    std::string kind;  // "message" or "file"
    std::string title;
    std::string text;                  // a box's text
    std::string icon;                  // a box's: "error", "warning", "question", "info" or ""
    std::vector<std::string> buttons;  // a box's, in order
    int defaultButton = 0;             // the id of the default button (IDOK...)
    bool modal = false;
    bool keepAbove = false;            // a box asked to stay above others
    std::string folder;                // a file chooser's current folder
    std::vector<std::string> filters;  // a file chooser's filter names
    std::string filter;                // the filter chosen
    bool save = false;
    int width = 0;       // the window's width as GTK sized it
    int titleWidth = 0;  // a box's title in bold, as measured for its width
};
std::vector<OpenDialog> openDialogs();
// Answers the topmost one: a box with a button id (IDOK...), or its close button (0); a
// file chooser with `path` (empty: cancel).
bool answerBox(int button);
bool answerFileChooser(const std::string& path);

// The items of the pop-up menu open now ("[x]" before a checked one, "(grayed)" after
// an insensitive one, "-" for a separator), and a person's pick of the item with `label`.
std::vector<std::string> openMenu();
bool chooseMenuItem(const std::string& label);
bool dismissMenu();  // Escape or a click elsewhere

// Writes what the top-level window shows on the screen to a PNG file (for people to look
// at); false when it is not mapped or the file cannot be written.
bool snapshot(HWND hwnd, const std::string& pngPath);

// How the text of a control fits the room its template gives it, as GTK laid it out.
struct TextFit {
    bool hasText = false;    // a label or entry with a text
    std::string text;        // as shown
    int needed = 0;          // pixels the text needs on one line
    int available = 0;       // pixels of its line
    int lines = 0;           // lines it is laid out in
    int roomLines = 0;       // lines the control's height holds
    bool ellipsized = false; // ends in an ellipsis
    bool overflows = false;  // the widget was given more than the control's size
    std::string tooltip;     // the widget's tooltip text
    int width = 0, height = 0;          // GTK's allocation of the widget
    int roomWidth = 0, roomHeight = 0;  // the control's size
    bool fits() const {
        return !ellipsized && !overflows && lines <= std::max(1, roomLines) &&
               (lines > 1 || needed <= available);
    }
};
TextFit textFit(HWND hwnd);

// Widgets made for windows and not yet freed.
std::size_t liveWindowWidgets();

// Runs the GTK events that are ready.
void runPending();

}  // namespace skyglass::platform::gtkbackend::inspect
