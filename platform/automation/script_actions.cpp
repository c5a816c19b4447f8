// The script's actions: a person's clicks, keys and answers handed to the program through
// the automation API, and the command table every part of the language reads.

#include <cstdio>
#include <functional>
#include <map>

#include "platform/automation/automation_state.h"
#include "platform/automation/script_language.h"
#include "platform/win32/script_extensions.h"
#include "platform/windowing/application_probe.h"
#include "platform/windowing/message_queue.h"
#include "platform/windowing/tray.h"
#include "platform/windowing/window_functions.h"

namespace skyglass::platform::automation::script {
namespace {

// Looked up with a lowered word, so the names here must stay lower case. Some keys have two names,
// such as "escape" and "esc".
const std::map<std::string, UINT>& keys() {
    static const std::map<std::string, UINT> k = {
        {"enter", VK_RETURN}, {"return", VK_RETURN},  {"escape", VK_ESCAPE}, {"esc", VK_ESCAPE},
        {"tab", VK_TAB},      {"space", VK_SPACE},    {"up", VK_UP},         {"down", VK_DOWN},
        {"left", VK_LEFT},    {"right", VK_RIGHT},    {"home", VK_HOME},     {"end", VK_END},
        {"back", VK_BACK},    {"backspace", VK_BACK}, {"delete", VK_DELETE}, {"f1", VK_F1},
    };
    return k;
}

// Also looked up with a lowered word: "OK" and "ok" both give IDOK.
const std::map<std::string, int>& buttons() {
    static const std::map<std::string, int> b = {
        {"ok", IDOK},         {"cancel", IDCANCEL}, {"abort", IDABORT}, {"retry", IDRETRY},
        {"ignore", IDIGNORE}, {"yes", IDYES},       {"no", IDNO}};
    return b;
}

// The command still needs an entry and a handler, or dispatch would report the line as an unknown
// command.
bool clockCommand(Step&) {
    return true;  // applied when the script was loaded
}

bool waitCommand(Step& s) {
    long long n = 0;
    // Zero is accepted; a negative time is refused before the cast to the clock's type.
    if (!s.number(s.word(1), &n) || n < 0) return s.fail("wait needs milliseconds");
    s.ui().advance(static_cast<Clock::Ms>(n));
    return true;
}

bool idleCommand(Step& s) {
    s.ui().waitIdle();
    return true;
}

// The optional number has two uses. For the clicks it is the icon's index and defaults to 0, the
// first icon added; for fail-next it is the argument of refuseTrayCalls, where a missing, zero or
// negative number becomes 1.
bool trayCommand(Step& s) {
    int index = 0;
    long long n = 0;
    if (s.count() > 2) {
        if (!s.number(s.word(2), &n)) return false;
        index = static_cast<int>(n);
    }
    const std::string& how = s.word(1);
    if (how == "fail-next") {
        s.ui().onUiThread([index] { refuseTrayCalls(index > 0 ? index : 1); });
        return true;
    }
    if (how == "panel-restart") {
        s.ui().onUiThread([] { dropTrayIcons(); });
        consoleLine("tray panel restarted: every icon dropped");
        return true;
    }
    bool ok = how == "click"          ? s.ui().trayClick(index)
              : how == "double-click" ? s.ui().trayDoubleClick(index)
              : how == "right-click"  ? s.ui().trayRightClick(index)
                                      : s.fail("tray takes click, double-click, right-click, "
                                               "fail-next or panel-restart");
    // An unknown verb has already failed inside the chain above. Testing failed() keeps that
    // message from being replaced by one about a missing icon.
    if (!ok && !s.failed()) return s.fail("no tray icon " + std::to_string(index));
    return ok;
}

bool menuCommand(Step& s) {
    if (s.word(1) == "dismiss") return s.ui().dismissMenu() ? true : s.fail("no menu is open");
    // count() includes the command word, so "menu choose" alone counts 2 and is refused here,
    // before word(2) is read.
    if (s.word(1) != "choose" || s.count() < 3) return s.fail("menu takes choose ITEM or dismiss");
    long long n = 0;
    // A word that parses as a number is an item id and any other word is the item's text: "menu
    // choose 40" picks by id.
    bool ok = toInt(s.word(2), &n) ? s.ui().chooseMenu(static_cast<UINT>(n))
                                   : s.ui().chooseMenu(plain(s.word(2)));
    return ok ? true : s.fail("no menu item \"" + plain(s.word(2)) + "\" to choose");
}

// click, double-click, focus and release: one window, one act.
bool windowAct(Step& s, bool (Automation::*act)(HWND)) {
    HWND h = nullptr;
    // target() has already recorded why it failed, so the step only passes the failure on.
    if (!s.target(s.word(1), &h)) return false;
    return (s.ui().*act)(h)
               ? true
               : s.fail(s.word(0) + ": the window cannot be reached (hidden or disabled)");
}
bool clickCommand(Step& s) {
    // The parameter type of windowAct picks the HWND overload of click, not the one that takes a
    // control id.
    return windowAct(s, &Automation::click);
}
bool doubleClickCommand(Step& s) {
    return windowAct(s, &Automation::doubleClick);
}
bool focusCommand(Step& s) {
    return windowAct(s, &Automation::setFocus);
}
bool releaseCommand(Step& s) {
    return windowAct(s, &Automation::release);
}

bool typeCommand(Step& s) {
    // With one word after the command there is no target, and the text goes to whichever window
    // has the focus. With two, the first is the target and the text is the second.
    if (s.count() == 2)
        return s.ui().type(plain(s.word(1))) ? true : s.fail("type: nothing has the focus");
    HWND h = nullptr;
    if (!s.target(s.word(1), &h)) return false;
    return s.ui().type(h, plain(s.word(2))) ? true : s.fail("type: the window cannot be reached");
}

bool keyCommand(Step& s) {
    std::string k = lowered(plain(s.word(1)));
    UINT vk = 0;
    long long n = 0;
    // Names are tried before numbers. A number is passed on as a virtual-key code, so "key 13"
    // does the same as "key enter".
    if (auto it = keys().find(k); it != keys().end()) {
        vk = it->second;
    } else if (toInt(s.word(1), &n)) {
        vk = static_cast<UINT>(n);
    } else {
        return s.fail("unknown key \"" + k + "\"");
    }
    return s.ui().key(vk) ? true : s.fail("key: no window to take it");
}

// A combo box's list opened and left open.
bool openCommand(Step& s) {
    HWND h = nullptr;
    if (!s.target(s.word(1), &h)) return false;
    PersonAction action;
    // Automation has no named method for this, so the action goes straight to act() and the
    // control's own class procedure interprets it.
    action.kind = PersonActionKind::OpenList;
    return s.ui().act(h, action) ? true : s.fail("open: the window cannot be reached");
}

// Text of an edit box selected with the mouse.
bool selectTextCommand(Step& s) {
    HWND h = nullptr;
    long long n = 0, m = 0;
    if (!s.target(s.word(1), &h)) return false;
    if (!s.number(s.word(2), &n) || !s.number(s.word(3), &m)) return false;
    PersonAction action;
    // For a Custom action the text names the operation, and index and value carry its two numbers:
    // "select-text 1001 2 5" sends "select" with index 2 and value 5. The control must know that
    // word for the step to work.
    action.kind = PersonActionKind::Custom;
    action.text = "select";
    action.index = static_cast<int>(n);
    action.value = static_cast<int>(m);
    return s.ui().act(h, action) ? true : s.fail("select-text: the window cannot be reached");
}

bool pickCommand(Step& s) {
    HWND h = nullptr;
    long long id = 0, n = 0;
    if (!s.target(s.word(1), &h)) return false;
    // Only a bare numeric target can be ambiguous in this way; a quoted text or a keyword keeps
    // the window that target() found.
    if (!isQuoted(s.word(1)) && toInt(s.word(1), &id)) {
        // A page's control may share the id of the dialog's own tab strip (the monitor's
        // Status page has a 1003 too): a pick goes to the dialog's control of that id
        // when the page's cannot take one.
        const std::string kind = s.ui().describe(h).kind;
        // This search starts at the dialog itself, while target() looked through its pages first,
        // so the two can find different controls with one id. The first find is kept if it is a
        // tab, list or combo, or if this search finds nothing.
        HWND own = s.ui().control(s.ui().activeDialog(), static_cast<int>(id));
        if (kind != "tab" && kind.find("list") == std::string::npos &&
            kind.find("combo") == std::string::npos && own)
            h = own;
    }
    // A number picks by index and other text by the entry's wording, so an entry whose text is
    // itself a number is best given in quotes.
    bool ok = toInt(s.word(2), &n) ? s.ui().pick(h, static_cast<int>(n))
                                   : s.ui().pick(h, plain(s.word(2)));
    return ok ? true : s.fail("pick: not possible on that window");
}

// select, double-click-row and drag: a window and a number.
bool rowAct(Step& s, bool (Automation::*act)(HWND, int)) {
    HWND h = nullptr;
    long long n = 0;
    if (!s.target(s.word(1), &h)) return false;
    // The number is parsed before the action runs, so a malformed row or position leaves the
    // control untouched.
    if (!s.number(s.word(2), &n)) return false;
    return (s.ui().*act)(h, static_cast<int>(n)) ? true
                                                 : s.fail(s.word(0) + ": not possible on that window");
}
bool selectCommand(Step& s) {
    return rowAct(s, &Automation::selectRow);
}
bool doubleClickRowCommand(Step& s) {
    return rowAct(s, &Automation::doubleClickRow);
}
bool dragCommand(Step& s) {
    return rowAct(s, &Automation::drag);
}

bool answerCommand(Step& s) {
    const std::string& what = s.word(1);
    std::string value = plain(s.word(2));
    if (what == "message-box") {
        long long n = 0;
        // Button names win over numbers. A number is queued as it stands, as a button id, without
        // a check that the coming box has such a button.
        if (auto it = buttons().find(lowered(value)); it != buttons().end()) {
            s.ui().answerNextMessageBox(it->second);
        } else if (toInt(s.word(2), &n)) {
            s.ui().answerNextMessageBox(static_cast<int>(n));
        } else {
            return s.fail("unknown button \"" + value + "\"");
        }
        return true;
    }
    if (what == "file") {
        // Only the bare word cancels the dialog. In quotes, "cancel" is a path like any other, so
        // a file of that name can still be chosen.
        if (!isQuoted(s.word(2)) && value == "cancel")
            s.ui().answerNextFileDialog(std::nullopt);
        else
            s.ui().answerNextFileDialog(value);
        return true;
    }
    return s.fail("answer takes message-box or file");
}

bool cursorCommand(Step& s) {
    long long n = 0, m = 0;
    // Both numbers are parsed before the cursor moves, so a bad Y does not leave it half updated.
    if (!s.number(s.word(1), &n) || !s.number(s.word(2), &m)) return false;
    s.ui().setCursorPos(POINT{static_cast<LONG>(n), static_cast<LONG>(m)});
    return true;
}

bool systemMenuCommand(Step& s) {
    long long n = 0;
    if (!s.number(s.word(1), &n)) return false;
    // The pick goes to the active dialog, not to the main window, so a dialog must be open when
    // the step runs.
    HWND dialog = s.ui().activeDialog();
    if (!dialog) return s.fail("system-menu: no dialog is open");
    return s.ui().systemCommand(dialog, static_cast<UINT>(n)) ? true
                                                              : s.fail("system-menu: no such item");
}

bool closeCommand(Step& s) {
    closeProgram(s.ui());
    // closeProgram ends by posting a message without waiting for it; this wait lets the program
    // handle it before the next step.
    s.ui().waitIdle();
    return true;
}

bool printCommand(Step& s) {
    bool found = false;
    // found separates an unknown name from a reading that ran and failed. In the second case the
    // reading's own message has to stand.
    bool ok = runSub(s, printings(), &found);
    if (!found) return s.fail(
            "print takes dialog, tray, message-boxes, menu, windows, driver-calls or pixels");
    return ok;
}

bool expectCommand(Step& s) {
    bool found = false;
    bool ok = runSub(s, checks(), &found);
    if (!found) return s.fail("unknown check \"" + s.word(1) + "\"");
    return ok;
}

bool traceCommand(Step& s) {
    const std::string how = plain(s.word(2));
    if (s.word(1) != "controls" || (how != "on" && how != "off"))
        return s.fail("trace takes controls on|off");
    // Waiting first means that work left over from earlier steps is finished under the old trace
    // setting.
    s.ui().waitIdle();
    setControlTrace(how == "on");
    return true;
}

bool helpCommand(Step&) {
    std::fputs(helpText().c_str(), stdout);
    // Commands added through the extension registry follow the built-in ones, so help covers both
    // sets that dispatch() can run.
    for (const auto& usage : scriptExtensionUsages()) std::printf("  %s\n", usage.c_str());
    std::fflush(stdout);
    return true;
}

}  // namespace

// The language, in the order `help` lists it. docs/headless-script.md describes each.
std::span<const Command> commands() {
    // The two numbers are the fewest and most words allowed after the command's name: "type" takes
    // 1 or 2. Handlers such as pickCommand read word(2) without checking count(), so the minimum
    // must cover each word read that way. The last column, where present, lists the sub-commands.
    static const Command table[] = {
    {"wait", 1, 1, "MS", waitCommand},
    {"idle", 0, 0, "", idleCommand},
    {"close", 0, 0, "", closeCommand},
    {"help", 0, 0, "", helpCommand},
    {"clock", 1, 1, "test  (first line only)", clockCommand},
    {"tray", 1, 2, "click|double-click|right-click [N] | tray fail-next [N] | tray panel-restart",
     trayCommand},
    {"menu", 1, 2, "choose \"Text\"|ID | menu dismiss", menuCommand},
    {"click", 1, 1, "TARGET", clickCommand},
    {"double-click", 1, 1, "TARGET", doubleClickCommand},
    {"focus", 1, 1, "TARGET", focusCommand},
    {"release", 1, 1, "TARGET", releaseCommand},
    {"open", 1, 1, "TARGET", openCommand},
    {"type", 1, 2, "[TARGET] \"text\"", typeCommand},
    {"key", 1, 1, "enter|escape|tab|space|up|down|left|right|home|end|back|delete|f1|N",
     keyCommand},
    {"pick", 2, 2, "TARGET N|\"entry\"", pickCommand},
    {"select", 2, 2, "TARGET ROW", selectCommand},
    {"double-click-row", 2, 2, "TARGET ROW", doubleClickRowCommand},
    {"drag", 2, 2, "TARGET POS", dragCommand},
    {"select-text", 3, 3, "TARGET START END", selectTextCommand},
    {"cursor", 2, 2, "X Y", cursorCommand},
    {"system-menu", 1, 1, "ID", systemMenuCommand},
    {"answer", 2, 2,
     "message-box ok|cancel|yes|no|abort|retry|ignore|N | answer file \"path\"|cancel",
     answerCommand},
    {"trace", 2, 2, "controls on|off", traceCommand},
    {"print", 1, 2, "", printCommand, printings()},
    {"expect", 1, 5, "", expectCommand, checks()},
    };
    return table;
}

// Turns one script word into a window. Bare keywords are tried first, then a control id, then the
// text of a control in the active dialog. *out is written only on success, so a caller's null
// handle stays null after a failure.
bool Step::target(const std::string& w, HWND* out) {
    long long id = 0;
    HWND h = nullptr;
    // Quoting turns the keywords off: dialog means the active dialog, while "dialog" in quotes
    // looks for a control showing that text.
    if (!isQuoted(w) && w == "dialog") {
        h = m_ui.activeDialog();
    } else if (!isQuoted(w) && w == "main") {
        // The main window is read on the UI thread, as the window records are below.
        m_ui.onUiThread([&] { h = applicationMainWindow(); });
    } else if (!isQuoted(w) && w == "focus") {
        h = m_ui.focus();
    } else if (toInt(w, &id)) {
        h = m_ui.control(static_cast<int>(id));
    } else {
        // A control of the active dialog (or its pages) showing this text.
        std::string want = plain(w);
        HWND dialog = m_ui.activeDialog();
        // The whole search is one call on the UI thread, so the window tree cannot change under it
        // between two reads.
        m_ui.onUiThread([&] {
            // Depth first, and the first match ends it. Only children that are dialogs are
            // entered, and a page's controls are tried before the page's own text. Both texts lose
            // their mnemonic mark, so "Save" finds a button labelled "&Save".
            std::function<void(HWND)> search = [&](HWND parent) {
                const WindowRecord* r = readWindowRecord(parent);
                if (!r || h) return;
                for (HWND c : r->children) {
                    const WindowRecord* cr = readWindowRecord(c);
                    if (!cr) continue;
                    if (cr->isDialog) search(c);
                    if (!h && stripMnemonic(cr->text) == stripMnemonic(want)) h = c;
                }
            };
            if (dialog) search(dialog);
        });
    }
    if (!h) return fail("no window " + (isQuoted(w) ? "\"" + plain(w) + "\"" : plain(w)));
    *out = h;
    return true;
}

bool Step::run() {
    // Busy loops are taken only for a step marked "during", and the setting is turned off again
    // below so that it does not carry over to the next step.
    m_ui.setTakeBusyLoops(m_cmd.during);
    // Without this, a wait that gave up in an earlier step would be blamed on this one.
    m_ui.clearStuck();
    bool ok = dispatch();
    m_ui.setTakeBusyLoops(false);
    // A stuck program fails the step even when its handler returned true, but a failure already
    // recorded keeps its more exact message.
    if (m_ui.stuck() && !failed())
        return fail("the program stayed busy for " + std::to_string(kBusyLimitMs / 1000) +
                    " s of its clock without becoming idle (a loop that never ends? \"during " +
                    word(0) + "\" acts inside a loop that pumps messages)");
    return ok;
}

bool Step::dispatch() {
    const std::string& cmd = word(0);
    // Built-in commands come first, so an extension cannot replace one by using the same name.
    if (const Command* entry = findCommand(cmd)) return entry->run(*this);
    if (auto extension = scriptExtension(cmd)) {
        std::vector<std::string> args;
        // The extension gets only the words after its name, with their quotes removed.
        for (size_t i = 1; i < count(); ++i) args.push_back(plain(word(i)));
        std::string output, error;
        bool ok = extension->run(args, &output, &error);
        // Output is printed before the result is looked at, so a failing extension still shows
        // what it wrote.
        std::fputs(output.c_str(), stdout);
        std::fflush(stdout);
        return ok ? true : fail(error);
    }
    return fail("unknown command \"" + cmd + "\"");
}

void closeProgram(Automation& ui) {
    // Closes dialogs from the top down: with B open above A, the first pass closes B, the second
    // A, and the third finds none and stops. The bound ends the loop if the program keeps opening
    // new dialogs.
    for (int i = 0; i < 16; ++i) {
        HWND dialog = ui.activeDialog();
        if (!dialog) break;
        // Posted rather than sent, so onUiThread returns at once and the dialog's own message loop
        // handles the close.
        ui.onUiThread([dialog] { PostMessageA(dialog, WM_CLOSE, 0, 0); });
        ui.waitIdle();
        // The same dialog still on top means it refused, and asking again would change nothing. A
        // different one, such as a question about saving, is handled by the next pass.
        if (ui.activeDialog() == dialog) break;  // it would not close
    }
    // This must run on the UI thread because PostQuitMessage ends the message loop of the thread
    // that calls it. It is used only when there is no main window left to close.
    ui.onUiThread([] {
        HWND main = applicationMainWindow();
        if (main && ::IsWindow(main))
            ::PostMessageA(main, WM_CLOSE, 0, 0);
        else
            ::PostQuitMessage(0);
    });
}

}  // namespace skyglass::platform::automation::script
