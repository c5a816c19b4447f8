#pragma once
// The presentation boundary of the platform layer.
//
// How a backend mirrors state: the window manager (platform/windowing) owns the whole state
// of every window, control, tray icon and menu. A backend never keeps a second copy that
// could disagree: it reads the layer's state (platform/windowing/window_record.h, tray.h) and
// shows it. The layer calls WindowPeer::update() after every change, saying which
// aspects changed; the peer re-reads those aspects and redraws. In the other direction a
// backend turns a person's actions into the layer's messages and nothing else: it posts a
// PersonAction to the control (platform/windowing/person_input.h), a key to the focus window,
// or the tray icon's callback message, and the layer's own code does the rest (checks,
// notifications, limits), exactly as for a click in a test. So one place per control
// turns a native signal into our message, and both backends behave alike.
//
// Threads: every call below comes from the thread that owns the window (or, for the
// loop calls, the thread whose queue waits), except wake(), which any thread may call.
// Exactly two implementations exist: headless (platform/backends/headless) and GTK
// (platform/backends/gtk). A program links the ones it offers and registers them before
// AfxWinMain; the choice is made once per process (chooseBackend below).

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/clock.h"
#include "platform/win32/win32_types.h"
#include "platform/windowing/backend_choice.h"

namespace skyglass::platform {

// What changed in a window, for WindowPeer::update (a bit set).
namespace aspect {
inline constexpr unsigned kText = 1u << 0;      // window text / caption
inline constexpr unsigned kVisible = 1u << 1;   // shown or hidden
inline constexpr unsigned kEnabled = 1u << 2;   // enabled or disabled
inline constexpr unsigned kGeometry = 1u << 3;  // position or size
inline constexpr unsigned kZOrder = 1u << 4;    // stacking, topmost
inline constexpr unsigned kFocus = 1u << 5;     // gained or lost the keyboard focus
inline constexpr unsigned kContent =
    1u << 6;  // control state: check, items, selection, range, position...
inline constexpr unsigned kSurface = 1u << 7;  // the window's drawing surface was painted
inline constexpr unsigned kIcon = 1u << 8;     // window icons
inline constexpr unsigned kStyle = 1u << 9;    // style bits
inline constexpr unsigned kModal = 1u << 10;   // became or stopped being a running modal dialog
inline constexpr unsigned kFont = 1u << 11;
inline constexpr unsigned kAll = 0xFFFFFFFFu;
}  // namespace aspect

// The backend's view of one window. Made by Backend::createPeer once the window exists
// with its initial state (after WM_CREATE, or after a dialog's controls were made);
// destroyed when the window is destroyed (after WM_DESTROY went to it and its children,
// children's peers first).
class WindowPeer {
  public:
    virtual ~WindowPeer() = default;
    // The layer changed `aspects` of the window; re-read them and show them. Must not
    // call back into the layer in a way that changes the window's state (post instead).
    virtual void update(unsigned aspects) = 0;
};

// A tray icon as the layer keeps it (platform/windowing/tray.h owns the record).
struct TrayIconView {
    HWND hwnd = nullptr;
    UINT id = 0;
    UINT callbackMessage = 0;  // 0 when none was given
    HICON icon = nullptr;
    std::string tip;
};
enum class TrayChange { Added, Modified, Deleted };

struct MessageBoxRequest {
    HWND owner = nullptr;
    std::string text;
    std::string caption;
    UINT type = 0;  // MB_* buttons and icon
};

// One item of a menu as shown; children are the items of a pop-up submenu.
struct MenuItemView {
    UINT id = 0;
    std::string text;  // with '&' marking the access key, as given
    bool separator = false;
    bool checked = false;
    bool grayed = false;
    std::vector<MenuItemView> children;
};
struct PopupMenuRequest {
    HWND owner = nullptr;  // receives the chosen command
    POINT at{};            // screen coordinates
    UINT flags = 0;        // TPM_* alignment
    std::vector<MenuItemView> items;
};

struct FileDialogRequest {
    HWND owner = nullptr;
    bool open = true;  // open (true) or save
    std::string title;
    // Filter pairs (description, patterns separated by ';'), from the framework's
    // "desc|pattern|...||" form.
    std::vector<std::pair<std::string, std::string>> filters;
    std::string defaultExtension;
    std::string fileName;       // initial file name
    std::string initialFolder;  // the current folder when empty
    DWORD flags = 0;            // OFN_* flags
};

// The presentation backend. See the header comment for the threading rules.
class Backend {
  public:
    virtual ~Backend() = default;
    virtual std::string_view name() const = 0;

    // The loop. Blocks the calling thread until ready() is true, the clock reaches
    // `deadline` (Clock::kForever: no deadline), or the backend handled an event of its
    // own; may return early, callers loop. `lock` holds Clock::mutex() on entry and on
    // return; ready() is evaluated with it held. The headless backend waits with
    // Clock::waitUntil; a desktop backend releases the lock while it runs its own event
    // loop (whose handlers may call into the layer) and relocks before returning.
    virtual void waitForMessages(std::unique_lock<std::mutex>& lock,
                                 const std::function<bool()>& ready, Clock::Ms deadline) = 0;
    // Runs the backend's own events that are ready now, without waiting, so that a
    // program's pump that only peeks (PeekMessage, then Sleep) keeps its windows drawn
    // and taking input. Called by PeekMessage on the peeking thread, without the lock.
    virtual void pollEvents() {}
    // Something was queued for `threadId` from another thread: make its waitForMessages
    // look at ready() again. Called after Clock::notifyAll(), without the lock.
    virtual void wake(DWORD threadId) = 0;

    // A peer for a new window (may be null: nothing to show for it).
    virtual std::unique_ptr<WindowPeer> createPeer(HWND hwnd) = 0;

    // Dialog base units (pixels per 4 horizontal and 8 vertical dialog units) of a
    // dialog font; the layer maps every template with them.
    virtual SIZE dialogBaseUnits(const std::string& face, int pointSize) = 0;

    // Tray: the layer's record changed (after Shell_NotifyIconA succeeded).
    virtual void trayChanged(TrayChange change, const TrayIconView& icon) = 0;
    // Tray: a balloon (NIF_INFO) on the icon; shown the backend's way. Default: nothing.
    virtual void trayBalloon(const TrayIconView& /*icon*/, const std::string& /*title*/,
                             const std::string& /*text*/) {}

    // Shows a message box and returns the button pressed (IDOK...). Runs the layer's
    // messages while it is open (pumpMessagesUntil), as a modal box does. Only called when
    // the layer's message box hook gave no answer.
    virtual int messageBox(const MessageBoxRequest& request) = 0;

    // Shows the file dialog; the chosen full path, or nullopt when cancelled. Runs the
    // layer's messages while open. Only called when the hook gave no answer.
    virtual std::optional<std::string> fileDialog(const FileDialogRequest& request) = 0;

    // Tracks a pop-up menu; the chosen command id, 0 when dismissed. Runs the layer's
    // messages while open, so timers keep firing.
    virtual UINT trackPopupMenu(const PopupMenuRequest& request) = 0;

    // Sounds a message beep (MB_* sound type); the layer has recorded it already.
    virtual void beep(UINT type) = 0;

    // The mouse cursor's position in screen coordinates.
    virtual POINT cursorPos() = 0;

    // The desktop's system colours (COLOR_* index and colour), which the layer takes as
    // its scheme (SetSysColors) when the backend is chosen, so what the programs paint
    // with GetSysColor matches the running theme. None: the layer's own scheme.
    virtual std::vector<std::pair<int, COLORREF>> systemColors() { return {}; }

    // Called once at the end of AfxWinMain with the program's exit code; returns the exit
    // code to use (a script runner reports a failed check here).
    virtual int finish(int exitCode) { return exitCode; }
};

}  // namespace skyglass::platform
