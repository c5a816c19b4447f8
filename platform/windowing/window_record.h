#pragma once
// The layer's record of every window: its whole state, which backends only mirror.
//
// Contract:
// - A record exists from CreateWindowExA until the window is destroyed. What the peer
//   shows (text, styles, parent, rectangle, stacking of the children, icons, font, the
//   modal flag) is read through const members and changed only through the record's
//   setters, on the window's own thread (record->thread); other threads send a message
//   to it (SendMessageA, runOnThread) or ask windowThread(). Debug and sanitizer builds
//   abort on a setter called from another thread (checkOwnerThread below).
// - A setter returns a PeerNotice: the peer re-reads the changed aspects when the notice
//   ends (at the end of the statement when it is not kept). A caller keeps it where
//   messages belong between the change and what a person sees (WM_SHOWWINDOW before the
//   window appears), or adds aspects to it. A control's own state (ClassState) is the
//   control procedure's: it tells the peer with notifyPeer(aspect::kContent).
// - The remaining public fields are the window manager's bookkeeping, which no peer shows.
// - Window classes give each window its procedure (what DefWindowProc-level behaviour
//   the control has) and its control state. The framework object that stands for a
//   window when no program object is attached is the framework's choice (window_object.h).

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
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

// A change the window's peer must show: WindowPeer::update with the aspects, sent once
// when the notice ends or at send(), whichever comes first; nothing when the window is
// gone by then or has no peer yet. Move-only. `+=` takes over another notice: of the same
// window, one update carries both; of another window, this one is sent first.
class PeerNotice {
  public:
    PeerNotice() = default;
    PeerNotice(HWND hwnd, unsigned aspects) : m_hwnd(hwnd), m_aspects(aspects) {}
    PeerNotice(PeerNotice&& other) noexcept
        : m_hwnd(other.m_hwnd), m_aspects(std::exchange(other.m_aspects, 0u)) {}
    PeerNotice& operator=(PeerNotice&& other) noexcept;
    PeerNotice(const PeerNotice&) = delete;
    PeerNotice& operator=(const PeerNotice&) = delete;
    ~PeerNotice() { send(); }

    PeerNotice& operator+=(PeerNotice&& other);
    void send();
    bool pending() const { return m_aspects != 0; }

  private:
    HWND m_hwnd = nullptr;
    unsigned m_aspects = 0;
};

class WindowRecord {
    // What the peer shows: declared first, read through the const members below.
    std::string m_text;
    DWORD m_style = 0;
    DWORD m_exStyle = 0;
    HWND m_parent = nullptr;
    RECT m_rect{};
    std::vector<HWND> m_children;
    HICON m_bigIcon = nullptr;
    HICON m_smallIcon = nullptr;
    HFONT m_font = nullptr;
    bool m_modal = false;

  public:
    WindowRecord() = default;
    WindowRecord(const WindowRecord&) = delete;  // the const members name this record's state
    WindowRecord& operator=(const WindowRecord&) = delete;

    // Bookkeeping of the window manager (no peer shows it).
    HWND hwnd = nullptr;
    DWORD thread = 0;
    const WindowClassInfo* cls = nullptr;
    std::string className;           // as created
    UINT_PTR id = 0;                 // control id of a child
    HWND owner = nullptr;            // of a top-level window
    WindowObject* object = nullptr;  // program object attached (subclassing), if any
    std::unique_ptr<WindowObject> wrapper;  // the framework's stand-in object, made on demand
    std::unique_ptr<ClassState> state;
    std::unique_ptr<WindowPeer> peer;
    HMENU menu = nullptr;        // menu bar of a top-level window
    HMENU systemMenu = nullptr;  // made on first GetSystemMenu
    unsigned paintSerial = 0;    // bumped by each invalidation (under the table's lock)
    bool eraseBackground = false;
    bool destroying = false;
    bool created = false;  // WM_CREATE done and peer made
    // Dialogs.
    bool isDialog = false;
    bool dialogEnded = false;  // EndDialog was called
    // Set while WM_INITDIALOG runs: then the last ShowWindow command of the dialog itself
    // (-1: none), so that a dialog that hid itself there is not shown for its template.
    bool inDialogInit = false;
    int initShowCommand = -1;
    int dialogResult = 0;
    SIZE baseUnits{0, 0};  // dialog base units used for its template
    std::string fontFace;
    int fontPointSize = 0;
    UINT defaultId = 0;        // DM_SETDEFID value; 0 = look for a default push button, else IDOK
    HWND lastFocus = nullptr;  // focus to restore when the dialog is activated again

    // What the peer shows, read only.
    const std::string& text = m_text;
    const DWORD& style = m_style;
    const DWORD& exStyle = m_exStyle;
    const HWND& parent = m_parent;  // of a child (WS_CHILD)
    // Child: in the parent's client coordinates; top-level: screen.
    const RECT& rect = m_rect;
    // Stacking order, top first (= creation order for controls).
    const std::vector<HWND>& children = m_children;
    const HICON& bigIcon = m_bigIcon;
    const HICON& smallIcon = m_smallIcon;
    const HFONT& font = m_font;
    const bool& modal = m_modal;  // a modal loop runs for it

    // The state a new window starts with, before it has a handle (no peer yet).
    void initShown(std::string text, DWORD style, DWORD exStyle, HWND parent, RECT rect);

    PeerNotice setText(std::string text);  // kText
    // `aspects`: what the change means to the peer (kStyle, kVisible, kEnabled, kZOrder...).
    PeerNotice setStyle(DWORD style, unsigned aspects);
    PeerNotice setExStyle(DWORD exStyle, unsigned aspects);
    PeerNotice setParent(HWND parent);         // kGeometry
    PeerNotice setRect(const RECT& rect);      // kGeometry
    PeerNotice setIcon(bool big, HICON icon);  // kIcon
    PeerNotice setFont(HFONT font);            // kFont
    PeerNotice setModal(bool modal);           // kModal

    // The child list. Its stacking is shown by the children's peers, not this one's.
    // Adding (at the bottom) and removing follow a child's creation, destruction and
    // SetParent, on the child's thread; restacking notifies the moved child (kZOrder).
    void addChild(HWND child);
    void removeChild(HWND child);
    PeerNotice restackChild(HWND child, HWND insertAfter);

    // Debug and sanitizer builds: aborts with a message when the calling thread is not
    // the window's own (a record without a handle yet belongs to its creator).
    void checkOwnerThread(const char* what) const;
};

// The record of a window, or null. Any thread may read it; its shown state changes only
// through the setters, on the window's thread.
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
