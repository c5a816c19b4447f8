#pragma once
// The automation API: a person at a headless desktop, for tests and the --script runner.
//
// An Automation object drives the program's user-interface thread from the calling
// thread. Every action is handed to the layer the way a backend would hand a person's
// click or key (platform/windowing/person_input.h, tray.h, cmenu.h), then the call waits until
// the UI thread is idle again (waiting for messages with nothing due), so the effects
// can be read at once. Called on the UI thread itself, an action runs the messages it
// caused before returning (so a test may also drive a window it made on its own thread,
// as long as nothing it triggers runs a modal loop).
//
// Time: advance(ms) lets `ms` of the layer's clock pass (on the test clock at once),
// running every timer that falls due, then waits for idle. Message boxes and file
// dialogs are answered from queues filled by answerNextMessageBox /
// answerNextFileDialog (through the layer's hooks, so this also works on the GTK
// backend); an unqueued box gets its default (its first button), an unqueued file dialog
// is cancelled. A pop-up menu stays open until chooseMenu / dismissMenu.
//
// Per-control actions and reads dispatch on the control's kind (window_record.h): the
// control's class procedure interprets PersonActions and fills a ControlDescription, so
// a new control needs no change here.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/clock.h"
#include "platform/win32/state_root.h"
#include "platform/windowing/backend.h"
#include "platform/windowing/message_box.h"
#include "platform/windowing/person_input.h"
#include "platform/windowing/window_record.h"

namespace skyglass::platform::automation {

class Automation {
  public:
    // Drives `uiThread`; 0: the thread running the application (AfxWinMain), else the
    // thread that made the first top-level window, else the calling thread.
    explicit Automation(DWORD uiThread = 0);
    ~Automation();
    Automation(const Automation&) = delete;
    Automation& operator=(const Automation&) = delete;

    DWORD uiThread() const;

    // Waiting. waitIdle returns when the UI thread is idle; with busy loops taken
    // (setTakeBusyLoops), also when a loop of the thread that drains its queue
    // (PumpMessages between sleeps) has taken and handled everything posted so far, as a
    // person's input would be taken there. With a busy limit, a wait that lasts longer
    // on the program's clock gives up and marks the automation stuck().
    void waitIdle();
    void setTakeBusyLoops(bool take) { m_takeBusyLoops = take; }
    void setBusyLimit(Clock::Ms ms) { m_busyLimit = ms; }
    bool stuck() const { return m_stuck; }
    void clearStuck() { m_stuck = false; }
    void advance(Clock::Ms ms);
    Clock::Ms now() const;

    // Finding windows. A dialog counts as "active" when it is visible, top-level and the
    // highest in the stacking order (a running modal dialog above all).
    HWND activeDialog() const;
    HWND findTopLevel(const std::string& title) const;  // visible or not, exact title
    // Control `id` in the active dialog: its child dialogs (pages) first, innermost first.
    HWND control(int id) const;
    HWND control(HWND parent, int id) const;  // depth-first below parent
    HWND focus() const;

    // Acting (false when the target is unknown or out of a person's reach).
    bool act(HWND hwnd, const PersonAction& action);
    bool click(HWND hwnd);
    bool click(int id) { return click(control(id)); }
    bool doubleClick(HWND hwnd);
    bool type(HWND hwnd, const std::string& text);  // focuses it first
    bool type(const std::string& text);             // into the focus window
    bool key(UINT virtualKey);                      // to the focus window (else the active dialog)
    bool pick(HWND comboOrTab, int index);
    bool pick(HWND comboOrTab, const std::string& itemText);
    bool selectRow(HWND list, int row);
    bool doubleClickRow(HWND list, int row);
    bool drag(HWND slider, int position);
    bool release(HWND slider);
    bool setFocus(HWND hwnd);

    // Tray (icon `index` in the order they were added).
    std::vector<TrayIconView> trayIcons() const;
    bool trayClick(int index = 0);
    bool trayDoubleClick(int index = 0);
    bool trayRightClick(int index = 0);

    // Pop-up menus and system menus.
    bool menuOpen() const;
    std::vector<MenuItemView> menuItems() const;
    bool chooseMenu(UINT id);
    bool chooseMenu(const std::string& text);  // '&' ignored
    bool dismissMenu();
    bool systemCommand(HWND hwnd, UINT id);  // a pick in the window's system menu

    // Message boxes and file dialogs.
    void answerNextMessageBox(int button);
    void answerNextFileDialog(std::optional<std::string> path);  // nullopt: cancel
    std::vector<MessageBoxRecord> messageBoxes() const;
    void clearMessageBoxes();

    // The mouse cursor (what GetCursorPos returns).
    void setCursorPos(POINT point);

    // Reading (on the UI thread, consistent with its last message).
    std::string text(HWND hwnd) const;
    bool visible(HWND hwnd) const;  // the window and its ancestors
    bool enabled(HWND hwnd) const;
    bool exists(HWND hwnd) const;
    ControlDescription describe(HWND hwnd) const;
    // The console view's lines for a dialog and its fields (activeDialog() when null).
    std::vector<std::string> dialogFields(HWND dialog = nullptr) const;

    // Runs fn on the UI thread (with its result read back); for reads not covered above.
    void onUiThread(const std::function<void()>& fn) const;

  private:
    bool afterAction(bool posted);
    DWORD m_thread;
    bool m_takeBusyLoops = false;
    Clock::Ms m_busyLimit = 0;  // 0: wait as long as it takes
    bool m_stuck = false;
};

// The application run on its own thread (made with CreateThread, so it takes part in
// the test clock), for tests that drive a whole program: body() is typically
// `return AfxWinMain(argc, argv);`.
class AppThread {
  public:
    explicit AppThread(std::function<int()> body);
    ~AppThread();  // waits for the thread to end (the test must have closed the program)
    AppThread(const AppThread&) = delete;
    AppThread& operator=(const AppThread&) = delete;

    DWORD threadId() const { return m_threadId; }
    // Waits until the UI thread first goes idle, or ends (then false).
    bool waitStarted();
    // The same for any thread that already has its message queue: true once it waits for
    // messages, false when it has no queue (any more).
    static bool waitForStart(DWORD threadId);
    bool finished() const;
    // Waits for the end and returns body()'s result.
    int join();

  private:
    std::function<int()> m_body;
    HANDLE m_thread = nullptr;
    DWORD m_threadId = 0;
    int m_result = 0;
    bool m_finished = false;  // guarded by Clock::mutex()
    static DWORD entry(LPVOID self);
};

}  // namespace skyglass::platform::automation
