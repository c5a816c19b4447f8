#pragma once
// The layer's record of every window: its whole state, which backends only mirror.
//
// Contract:
// - A record exists from CreateWindowExA until the window is destroyed. Its fields are
//   read and changed on the window's own thread only (record->thread); other threads
//   send a message to it (SendMessageA, runOnThread) or use windowThread().
// - Whoever changes a field the backend shows calls notifyPeer() with the aspect, after
//   the change. The functions of window_functions.h do this for the fields they change;
//   control procedures do it for their class state (aspect::kContent).
// - Window classes give each window its procedure (what DefWindowProc-level behaviour
//   the control has) and its control state. The framework object that stands for a
//   window when no program object is attached is the framework's choice (window_object.h).

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/win32_types.h"
#include "platform/windowing/backend.h"
#include "platform/windowing/geometry.h"
#include "platform/windowing/window_object.h"

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

namespace skyglass::platform {

// What kind of window a class makes; backends and automation dispatch on it.
enum class WindowKind {
    Generic,    // frames, views, anything without a control behaviour
    Dialog,     // "#32770": modal, modeless and child dialogs
    Static,     // "Static" (text, picture, frame)
    Button,     // "Button": push, default push, check box, radio, group box (by style)
    Edit,       // "Edit"
    ComboBox,   // "ComboBox"
    ListView,   // "SysListView32"
    Tab,        // "SysTabControl32"
    Progress,   // "msctls_progress32"
    Slider,     // "msctls_trackbar32"
    StatusBar,  // "msctls_statusbar32"
    Other,
};
std::string_view windowKindName(WindowKind kind);

// A control's state as a person sees it: for automation, scripts and the console view.
// Each class fills what applies; -1 / empty mean "not applicable".
struct ControlDescription {
    std::string kind;  // "button", "check box", "edit", ...
    int checked = -1;  // 0, 1 (2 indeterminate)
    int selection = -1;
    std::vector<std::string> items;              // combo entries, tab texts
    std::vector<std::string> columns;            // list headings
    std::vector<std::vector<std::string>> rows;  // list rows (cells)
    std::vector<int> selectedRows;
    int position = 0, rangeMin = 0, rangeMax = 0;  // progress, slider
    bool readOnly = false;
    int limit = -1;                            // edit text limit
    bool secret = false;  // the window text is a secret: views show its length, never it
    std::map<std::string, std::string> extra;  // anything else worth showing
};

// Control state kept by a window class in the record (controls derive from it).
class ClassState {
  public:
    virtual ~ClassState() = default;
    virtual void describe(ControlDescription& out) const { (void)out; }
};

struct WindowClassInfo {
    std::string name;  // matched without regard to case
    WindowKind kind = WindowKind::Generic;
    WNDPROC proc = nullptr;  // the class's procedure; null means DefWindowProcA
    // Makes the class state of a new window (may be empty: no state).
    std::function<std::unique_ptr<ClassState>()> makeState;
};

// Adds or replaces a class. The layer registers "#32770" and the generic classes; the
// controls register theirs (registerStandardControls() in the controls' code).
void registerWindowClass(WindowClassInfo info);
const WindowClassInfo* findWindowClass(std::string_view name);

struct WindowRecord {
    HWND hwnd = nullptr;
    DWORD thread = 0;
    const WindowClassInfo* cls = nullptr;
    std::string className;  // as created
    std::string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    UINT_PTR id = 0;                 // control id of a child
    HWND parent = nullptr;           // of a child (WS_CHILD)
    HWND owner = nullptr;            // of a top-level window
    RECT rect{};                     // child: in the parent's client coordinates; top-level: screen
    std::vector<HWND> children;      // stacking order, top first (= creation order for controls)
    WindowObject* object = nullptr;  // program object attached (subclassing), if any
    std::unique_ptr<WindowObject> wrapper;  // the framework's stand-in object, made on demand
    std::unique_ptr<ClassState> state;
    std::unique_ptr<WindowPeer> peer;
    HICON bigIcon = nullptr;
    HICON smallIcon = nullptr;
    HFONT font = nullptr;
    HMENU menu = nullptr;        // menu bar of a top-level window
    HMENU systemMenu = nullptr;  // made on first GetSystemMenu
    unsigned paintSerial = 0;    // bumped by each invalidation (under the table's lock)
    bool eraseBackground = false;
    bool destroying = false;
    bool created = false;  // WM_CREATE done and peer made
    // Dialogs.
    bool isDialog = false;
    bool modal = false;        // a modal loop runs for it
    bool dialogEnded = false;  // EndDialog was called
    int dialogResult = 0;
    SIZE baseUnits{0, 0};  // dialog base units used for its template
    std::string fontFace;
    int fontPointSize = 0;
    UINT defaultId = 0;        // DM_SETDEFID value; 0 = look for a default push button, else IDOK
    HWND lastFocus = nullptr;  // focus to restore when the dialog is activated again
};

// The record of a window, or null. Use on the window's thread.
WindowRecord* windowRecord(HWND hwnd);
// The same record, read only: what backends and the automation see. They never write a
// record; they ask for changes through the window functions and person input.
const WindowRecord* readWindowRecord(HWND hwnd);
// Every window of the process, top-level windows in stacking order (topmost band first),
// each followed by its children depth first. For automation and the console view.
std::vector<HWND> allWindows();
std::vector<HWND> topLevelWindows();

// Tells the window's peer that `aspects` changed (no-op without a peer).
void notifyPeer(HWND hwnd, unsigned aspects);

// Calls the window's class procedure (what CWnd::DefWindowProc does).
LRESULT callClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// True when the window and every ancestor are visible and enabled, so a person can
// reach it.
bool reachableByPerson(HWND hwnd);

// Dialog units to pixels with the dialog's base units.
RECT dialogUnitsToPixels(const RECT& units, SIZE baseUnits);

}  // namespace skyglass::platform
