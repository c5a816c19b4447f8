#include "platform/backends/headless/headless_backend.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <mutex>

#include "platform/automation/automation_state.h"
#include "platform/backends/headless/control_trace.h"
#include "platform/automation/script_runner.h"
#include "platform/gdi/icons.h"
#include "platform/win32/sync.h"
#include "platform/windowing/file_dialog_hook.h"
#include "platform/windowing/menus.h"
#include "platform/windowing/message_box.h"
#include "platform/windowing/message_queue.h"
#include "platform/windowing/window_record.h"
#include "platform/windowing/window_styles.h"

namespace skyglass::platform::headless {
namespace {

std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

std::string handleText(const void* h) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", h);
    return buf;
}

// The icon by the name it was loaded under (its resource id or file), else its handle.
std::string iconText(HICON icon) {
    std::string name = gdi::iconName(icon);
    return name.empty() ? handleText(icon) : name;
}

// Joins the items on one line: a checked &Top, a separator and a grayed E&xit followed by a tab
// and Alt+F4 give "[x] Top | - | Exit (grayed)". The access marks and the shortcut after the tab
// are cut.
std::string menuText(const std::vector<MenuItemView>& items) {
    std::string out;
    for (const auto& item : items) {
        if (!out.empty()) out += " | ";
        if (item.separator) {
            out += "-";
            continue;
        }
        std::string text = item.text;
        std::erase(text, '&');
        auto tab = text.find('\t');
        if (tab != std::string::npos) text.resize(tab);
        out += (item.checked ? "[x] " : "") + text + (item.grayed ? " (grayed)" : "");
    }
    return out;
}

// A window as the console view names it.
std::string describeWindow(const WindowRecord& r) {
    // A dialog that is a child window is a page inside another one, so its line reads page
    // "General", not dialog "General".
    std::string what = r.isDialog ? ((r.style & WS_CHILD) ? "page" : "dialog") : "window";
    return what + " " + quoted(r.text);
}

class HeadlessPeer final : public WindowPeer {
  public:
    explicit HeadlessPeer(HWND hwnd) : m_hwnd(hwnd) {
        if (const WindowRecord* r = readWindowRecord(hwnd)) {
            m_shown = reachableShown(*r);
            m_watch = r->isDialog || !(r->style & WS_CHILD);
            if (m_watch && m_shown) automation::consoleLine("open " + describeWindow(*r));
            m_control = !m_watch;
            if (m_control) m_last = snapshotOf(*r);
        }
    }
    ~HeadlessPeer() override {
        if (!m_watch || !m_shown) return;
        if (const WindowRecord* r = readWindowRecord(m_hwnd))
            automation::consoleLine("close " + describeWindow(*r));
    }
    void update(unsigned aspects) override {
        if (m_control) {
            traceControl(aspects);
            return;
        }
        if (!m_watch) return;
        const WindowRecord* r = readWindowRecord(m_hwnd);
        if (!r) return;
        if (aspects & (aspect::kVisible | aspect::kStyle)) {
            bool shown = reachableShown(*r);
            if (shown != m_shown) {
                m_shown = shown;
                automation::consoleLine((shown ? "open " : "close ") + describeWindow(*r));
            }
        }
    }

  private:
    // The record's own fields are followed always (cheap), the class's (check, position,
    // selection) only while tracing, so a poll without the trace pays no description.
    void traceControl(unsigned aspects) {
        constexpr unsigned kOwn = aspect::kText | aspect::kVisible | aspect::kEnabled | aspect::kStyle;
        const WindowRecord* r = readWindowRecord(m_hwnd);
        if (!r || !(aspects & (kOwn | aspect::kContent))) return;
        if (!automation::controlTrace()) {
            if (aspects & kOwn) m_last = snapshotOf(*r, false, std::move(m_last));
            return;
        }
        ControlSnapshot now = snapshotOf(*r);
        for (const auto& line : traceLines(r->id, m_last, now)) automation::consoleLine(line);
        m_last = std::move(now);
    }

    static bool reachableShown(const WindowRecord& r) {
        if (!(r.style & WS_VISIBLE)) return false;
        if (!(r.style & WS_CHILD)) return true;
        const WindowRecord* p = readWindowRecord(r.parent);
        return p && reachableShown(*p);
    }
    HWND m_hwnd;
    bool m_shown = false;
    bool m_watch = false;
    bool m_control = false;  // a child control: traced when the trace is on
    ControlSnapshot m_last;
};

class HeadlessBackend final : public Backend {
  public:
    explicit HeadlessBackend(const BackendOptions& options) : m_uiThread(GetCurrentThreadId()) {
        if (options.console) automation::setConsoleOutput(stdout);
        if (options.traceControls) automation::setControlTrace(true);
        if (!options.scriptFile.empty()) {
            m_script = std::make_unique<automation::ScriptRunner>(options.scriptFile, m_uiThread);
            if (!m_script->load()) {
                m_scriptBroken = true;
                m_script.reset();
            } else {
                m_script->start();
            }
        } else if (options.console && ::isatty(0)) {
            // A person at a terminal: the same commands, typed line by line.
            m_script = std::make_unique<automation::ScriptRunner>(std::string(), m_uiThread, true);
            m_script->start();
            m_person = true;
        }
    }

    ~HeadlessBackend() override = default;

    // False when the script asked for cannot be read or parsed (said on stderr).
    bool ready() const { return !m_scriptBroken; }

    std::string_view name() const override { return "headless"; }

    void waitForMessages(std::unique_lock<std::mutex>& lock, const std::function<bool()>& ready,
                         Clock::Ms deadline) override {
        Clock::instance().waitUntil(lock, ready, deadline);
    }

    void wake(DWORD) override {}

    std::unique_ptr<WindowPeer> createPeer(HWND hwnd) override {
        return std::make_unique<HeadlessPeer>(hwnd);
    }

    SIZE dialogBaseUnits(const std::string&, int pointSize) override {
        // The classic 8-point dialog font: 6 by 13 pixels per character cell at 96 dpi.
        if (pointSize <= 0) pointSize = 8;
        // Scales the cell from 8 points and rounds halves up: 10 points give 7.5 and 16.25, so 8
        // by 16.
        return SIZE{static_cast<LONG>(std::lround(6.0 * pointSize / 8.0)),
                    static_cast<LONG>(std::lround(13.0 * pointSize / 8.0))};
    }

    void trayChanged(TrayChange change, const TrayIconView& icon) override {
        const char* what = change == TrayChange::Added      ? "add"
                           : change == TrayChange::Modified ? "modify"
                                                            : "delete";
        std::string line = std::string("tray ") + what + " id=" + std::to_string(icon.id);
        if (change != TrayChange::Deleted) {
            line += " icon=" + iconText(icon.icon);
            // A person at the terminal reads what the picture means beside its name.
            if (m_person)
                if (std::string label = gdi::iconLabel(icon.icon); !label.empty())
                    line += " (" + label + ")";
            line += " tip=" + quoted(icon.tip);
        }
        automation::consoleLine(line);
    }

    void trayBalloon(const TrayIconView& icon, const std::string& title,
                     const std::string& text) override {
        automation::consoleLine("tray balloon id=" + std::to_string(icon.id) +
                                " title=" + quoted(title) + " text=" + quoted(text));
    }

    int messageBox(const MessageBoxRequest& request) override {
        // Nobody is asked here: the answer follows from the box's type and the call returns
        // without waiting.
        int answer = defaultMessageBoxAnswer(request.type);
        std::string icon = messageBoxIconName(request.type);
        automation::consoleLine("message box " + quoted(request.caption) +
                                (icon.empty() ? "" : " (" + icon + ")") + ": " +
                                quoted(request.text) + " -> " + std::to_string(answer));
        return answer;
    }

    std::optional<std::string> fileDialog(const FileDialogRequest& request) override {
        automation::consoleLine(automation::fileDialogText(request) +
                                ": cancelled (no answer given)");
        return std::nullopt;
    }

    UINT trackPopupMenu(const PopupMenuRequest& request) override {
        automation::consoleLine("menu at " + std::to_string(request.at.x) + "," +
                                std::to_string(request.at.y) + ": " + menuText(request.items));
        DWORD thread = GetCurrentThreadId();
        // Without a driver nothing would make a choice and the wait below would not end, so the
        // menu is dismissed at once with 0.
        if (!automation::driven()) {
            automation::consoleLine("menu dismissed");
            return 0;
        }
        // Messages keep running during the wait, so the program goes on working while its menu is
        // open. A choice of 0 afterwards means dismissed.
        pumpMessagesUntil([thread] { return trackedMenuDone(thread); });
        UINT choice = trackedMenuChoice(thread);
        automation::consoleLine(choice ? "menu chose " + std::to_string(choice)
                                       : std::string("menu dismissed"));
        return choice;
    }

    void beep(UINT type) override { automation::consoleLine("beep " + std::to_string(type)); }

    POINT cursorPos() override { return automation::cursor(); }

    int finish(int exitCode) override {
        if (!m_script) return exitCode;
        if (m_script->interactive()) {
            // The console's reader may sit in a read of the terminal until the process
            // ends: it is left to the end of the process, not waited for.
            static automation::ScriptRunner* s_reader = nullptr;
            s_reader = m_script.release();
            (void)s_reader;
            return exitCode;
        }
        automation::ScriptRunner* script = m_script.get();
        // Sent messages are served until the script is done, because a script waiting for this
        // thread to answer one would never end if we went straight to join().
        serveSentMessagesUntil([script] { return script->doneLocked(); });
        m_script->join();
        // A failed script replaces the program's own code: 0 or 3 both become 1.
        return m_script->failed() ? 1 : exitCode;
    }

  private:
    bool m_person = false;  // commands typed at a terminal
    DWORD m_uiThread;
    std::unique_ptr<automation::ScriptRunner> m_script;
    bool m_scriptBroken = false;
};

}  // namespace

}  // namespace skyglass::platform::headless

namespace skyglass::platform {

void registerHeadlessBackend() {
    registerBackend("headless", [](const BackendOptions& options) -> std::unique_ptr<Backend> {
        // Comes before the constructor, which may start the script at once.
        automation::installAnswerHooks();
        auto made = std::make_unique<headless::HeadlessBackend>(options);
        // A program asked to follow a script it cannot read does not start undriven.
        if (!made->ready()) return nullptr;
        return made;
    });
}

}  // namespace skyglass::platform
