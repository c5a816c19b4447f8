/*
 * Parses a line-based command language and plays it against the program's user interface through
 * Automation, on a thread of its own. load checks the whole script and may switch the clock, start
 * creates the thread, and run turns each parsed command into a Step. A script stops at its first
 * failing step, while the interactive mode reads standard input, reports errors and carries on.
 * Both modes end by closing the program and then setting m_done under the clock's mutex. The order
 * needed is load, start, join, then destruction.
 */
#include "platform/automation/script_runner.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "platform/automation/automation.h"
#include "platform/automation/automation_state.h"
#include "platform/windowing/edit_control.h"
#include "platform/gdi/icons.h"
#include "platform/win32/beep.h"
#include "platform/win32/call_log.h"
#include "platform/win32/script_extensions.h"
#include "platform/win32/sync.h"
#include "platform/windowing/application_probe.h"
#include "platform/windowing/message_queue.h"
#include "platform/windowing/thread_queue.h"
#include "platform/windowing/tray.h"
#include "platform/windowing/window_functions.h"

namespace skyglass::platform::automation {
namespace {

// Command word -> the smallest and largest number of arguments.
const std::map<std::string, std::pair<int, int>>& grammar() {
    // parseScript checks these counts, so Step may read the required words without testing. Where
    // the two numbers differ, the command checks count() or reads through arg itself: "tray click"
    // and "tray click 1" are both accepted. A new word here also needs a branch in Step::run.
    static const std::map<std::string, std::pair<int, int>> g = {
        {"clock", {1, 1}},
        {"wait", {1, 1}},
        {"idle", {0, 0}},
        {"tray", {1, 2}},
        {"menu", {1, 2}},
        {"click", {1, 1}},
        {"double-click", {1, 1}},
        {"focus", {1, 1}},
        {"type", {1, 2}},
        {"key", {1, 1}},
        {"pick", {2, 2}},
        {"select", {2, 2}},
        {"double-click-row", {2, 2}},
        {"drag", {2, 2}},
        {"release", {1, 1}},
        {"open", {1, 1}},
        {"select-text", {3, 3}},
        {"answer", {2, 2}},
        {"cursor", {2, 2}},
        {"system-menu", {1, 1}},
        {"close", {0, 0}},
        {"print", {1, 1}},
        {"expect", {1, 5}},
        {"help", {0, 0}},
    };
    return g;
}

// The command list `help` prints (the console's reminder; docs/headless-script.md has
// the whole language).
const char kHelp[] =
    "commands (one a line; \"...\" quotes a word; TARGET: an id, \"text\", dialog, main, focus):\n"
    "  wait MS | idle | close | help\n"
    "  tray click|double-click|right-click [N]\n"
    "  menu choose \"Text\"|ID | menu dismiss\n"
    "  click|double-click|focus|release|open TARGET\n"
    "  type [TARGET] \"text\" | key "
    "enter|escape|tab|space|up|down|left|right|home|end|back|delete|f1|N\n"
    "  pick TARGET N|\"entry\" | select|double-click-row TARGET ROW | drag TARGET POS\n"
    "  select-text TARGET START END | cursor X Y | system-menu ID\n"
    "  answer message-box ok|cancel|yes|no|abort|retry|ignore|N | answer file \"path\"|cancel\n"
    "  print dialog|tray|message-boxes|menu|windows|driver-calls\n"
    "  expect text|visible|hidden|enabled|disabled|checked|unchecked|selection|position|items|\n"
    "         cell|field|dialog|no-dialog|tray|tray-tip|tray-icon|tray-field|topmost|\n"
    "         not-topmost|message-box|message-boxes|menu|menu-checked|menu-unchecked|beep ...\n";

// Same layout as the console view's stamps, but for a time recorded earlier: 1500 becomes "[
// 1.500] ".
std::string stampOf(Clock::Ms at) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "[%9.3f] ", static_cast<double>(at) / 1000.0);
    return buf;
}

// Upper-case digits without padding: 1025 becomes "0x401".
std::string hexText(unsigned long value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%lX", value);
    return buf;
}

// Splits a line at white space and appends to words; quoted words get a leading \x01 mark so later
// code can tell "5" from 5. The line: type 5 "a b" # note gives the words type, 5 and a marked a
// b. An empty pair of quotes still yields a word, the mark alone, so it counts as an argument.
// error must not be null.
bool tokenize(const std::string& line, std::vector<std::string>& words, std::string* error) {
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        // A comment starts only where a word could start; a#b stays one word.
        if (c == '#') break;
        std::string word;
        if (c == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '\\' && i < line.size()) {
                    char e = line[i++];
                    word += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                } else if (d == '"') {
                    closed = true;
                    break;
                } else {
                    word += d;
                }
            }
            // The line ended inside the quotes. Quoted text cannot run over to the next line,
            // since parseScript hands over one line at a time.
            if (!closed) {
                *error = "a quote is not closed";
                return false;
            }
            words.push_back("\x01" + word);  // marks a quoted word
            continue;
        }
        // Quotes and # inside an unquoted word are ordinary characters; only white space ends it.
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
            word += line[i++];
        words.push_back(word);
    }
    return true;
}

bool isQuoted(const std::string& w) {
    return !w.empty() && w[0] == '\x01';
}
// Drops the mark that tokenize put on quoted words. Text must pass through here before it is
// compared, typed or shown, or the \x01 would go with it.
std::string plain(const std::string& w) {
    return isQuoted(w) ? w.substr(1) : w;
}

// Refuses quoted words, so a quoted number is treated as text. Base 0 lets scripts write 0x10 for
// 16, and a leading zero means octal: 010 is 8. *out is written only on success.
bool toInt(const std::string& w, long long* out) {
    if (isQuoted(w) || w.empty()) return false;
    char* end = nullptr;
    long long v = std::strtoll(w.c_str(), &end, 0);
    // Something after the digits, as in 12ms, makes the word not a number.
    if (!end || *end) return false;
    *out = v;
    return true;
}

// Reduces a label to what a person reads: "&Open\tCtrl+O" becomes "Open". Every ampersand goes,
// doubled ones too, so a comparison has to strip both sides.
std::string strip(std::string text) {
    std::erase(text, '&');
    auto tab = text.find('\t');
    if (tab != std::string::npos) text.resize(tab);
    return text;
}

// The names are lower case; Step::run lowers the script's word before looking here.
const std::map<std::string, UINT>& keys() {
    static const std::map<std::string, UINT> k = {
        {"enter", VK_RETURN}, {"return", VK_RETURN},  {"escape", VK_ESCAPE}, {"esc", VK_ESCAPE},
        {"tab", VK_TAB},      {"space", VK_SPACE},    {"up", VK_UP},         {"down", VK_DOWN},
        {"left", VK_LEFT},    {"right", VK_RIGHT},    {"home", VK_HOME},     {"end", VK_END},
        {"back", VK_BACK},    {"backspace", VK_BACK}, {"delete", VK_DELETE}, {"f1", VK_F1},
    };
    return k;
}

const std::map<std::string, int>& buttons() {
    static const std::map<std::string, int> b = {
        {"ok", IDOK},         {"cancel", IDCANCEL}, {"abort", IDABORT}, {"retry", IDRETRY},
        {"ignore", IDIGNORE}, {"yes", IDYES},       {"no", IDNO}};
    return b;
}

// Closes the program as a person would: open dialogs first (each as its close box
// does), then the main window.
void closeProgram(Automation& ui) {
    // The bound keeps a program that opens a new dialog for each one closed from holding the
    // script here for good.
    for (int i = 0; i < 16; ++i) {
        HWND dialog = ui.activeDialog();
        if (!dialog) break;
        // Posted rather than sent, so the call does not wait for the dialog to handle it; waitIdle
        // then gives it time to close before the next look.
        ui.onUiThread([dialog] { PostMessageA(dialog, WM_CLOSE, 0, 0); });
        ui.waitIdle();
        if (ui.activeDialog() == dialog) break;  // it would not close
    }
    // Must run on the UI thread, because PostQuitMessage ends the message loop of the thread that
    // calls it. That path is taken when there is no main window left to ask.
    ui.onUiThread([] {
        HWND main = applicationMainWindow();
        if (main && ::IsWindow(main))
            ::PostMessageA(main, WM_CLOSE, 0, 0);
        else
            ::PostQuitMessage(0);
    });
}

// What the program put in the tray record of an icon's last call.
struct TrayFields {
    // A question mark stays where no recorded call matches the icon.
    std::string size = "?", flags = "?", callback = "?";
};
// Walks all recorded calls without stopping, so the last match wins. Deletions are skipped, as
// they would hide the values of the last add or change. The callback is taken from the icon
// itself, not from the record.
TrayFields trayFields(const TrayIconView& icon) {
    TrayFields f;
    for (const auto& call : recordedTrayCalls())
        if (call.hwnd == icon.hwnd && call.id == icon.id && call.message != NIM_DELETE) {
            f.size = std::to_string(call.size);
            f.flags = hexText(call.flags);
        }
    f.callback = hexText(icon.callbackMessage);
    return f;
}

// Reads the window record directly, so call it on the UI thread as print does. A handle without a
// record gives an empty text.
std::string windowText(HWND h) {
    WindowRecord* r = windowRecord(h);
    return r ? r->text : std::string();
}

// Executes one parsed command. It keeps references only, so the Automation and the command must
// outlive it. Make a new Step for each command: m_error has to start empty, because some branches
// test it to tell a bad argument from an action that failed.
class Step {
  public:
    Step(Automation& ui, const ScriptCommand& cmd) : m_ui(ui), m_cmd(cmd) {}

    // Runs the command; false with a message in m_error.
    bool run();
    const std::string& error() const { return m_error; }

  private:
    // at() throws when the index is past the end, so read only words that the grammar guarantees
    // or that count() has confirmed; expect uses arg for the rest.
    const std::string& word(size_t i) const { return m_cmd.words.at(i); }
    size_t count() const { return m_cmd.words.size(); }
    // Returns false so that callers can write return fail(...) and leave in one statement.
    bool fail(const std::string& message) {
        m_error = message;
        return false;
    }
    bool target(const std::string& w, HWND* out);
    // Sets a general message on failure; a caller may replace it with its own, as wait does.
    bool number(const std::string& w, long long* out) {
        if (!toInt(w, out)) return fail("\"" + plain(w) + "\" is not a number");
        return true;
    }
    bool expect();
    bool print();

    Automation& m_ui;
    const ScriptCommand& m_cmd;
    std::string m_error;
};

// Turns a TARGET word into a window. The bare words dialog, main and focus come first, then a
// number as a control id, then a text search. Quoting skips the first two steps: click "dialog"
// looks for a control labelled dialog, and click "12" for one labelled 12. On failure *out is
// untouched and m_error is set.
bool Step::target(const std::string& w, HWND* out) {
    long long id = 0;
    HWND h = nullptr;
    if (!isQuoted(w) && w == "dialog") {
        h = m_ui.activeDialog();
    } else if (!isQuoted(w) && w == "main") {
        // h is captured by reference and read right afterwards, which relies on onUiThread
        // returning only once the function has run.
        m_ui.onUiThread([&] { h = applicationMainWindow(); });
    } else if (!isQuoted(w) && w == "focus") {
        h = m_ui.focus();
    } else if (toInt(w, &id)) {
        h = m_ui.control(static_cast<int>(id));
    } else {
        // A control of the active dialog (or its pages) showing this text.
        std::string want = plain(w);
        HWND dialog = m_ui.activeDialog();
        m_ui.onUiThread([&] {
            // A std::function because the search calls itself by name. It goes depth first in
            // child order and the first match wins; h being set ends the rest. Only children that
            // are dialogs are entered, and their contents are tried before their own caption.
            std::function<void(HWND)> search = [&](HWND parent) {
                const WindowRecord* r = readWindowRecord(parent);
                if (!r || h) return;
                for (HWND c : r->children) {
                    const WindowRecord* cr = readWindowRecord(c);
                    // A child without a record is passed over; the search goes on with the next
                    // one.
                    if (!cr) continue;
                    if (cr->isDialog) search(c);
                    if (!h && strip(cr->text) == strip(want)) h = c;
                }
            };
            if (dialog) search(dialog);
        });
    }
    if (!h) return fail("no window " + (isQuoted(w) ? "\"" + plain(w) + "\"" : plain(w)));
    *out = h;
    return true;
}

// Tries the command words one after another. Every branch returns, and a false result carries its
// reason in m_error. Built-in words come before extensions, so an extension cannot replace one.
bool Step::run() {
    const std::string& cmd = word(0);
    HWND h = nullptr;
    long long n = 0, m = 0;
    if (cmd == "clock") return true;  // applied when the script was loaded
    if (cmd == "wait") {
        // A negative number parses, so the second test refuses it; both cases get the same
        // message.
        if (!number(word(1), &n) || n < 0) return fail("wait needs milliseconds");
        m_ui.advance(static_cast<Clock::Ms>(n));
        return true;
    }
    if (cmd == "idle") {
        m_ui.waitIdle();
        return true;
    }
    if (cmd == "tray") {
        // Without a third word the first icon is meant, index 0.
        int index = 0;
        if (count() > 2) {
            if (!number(word(2), &n)) return false;
            index = static_cast<int>(n);
        }
        // The last arm uses the comma operator: it stores the message and yields false. The test
        // below then keeps that message instead of reporting a missing icon.
        bool ok = word(1) == "click"          ? m_ui.trayClick(index)
                  : word(1) == "double-click" ? m_ui.trayDoubleClick(index)
                  : word(1) == "right-click"
                      ? m_ui.trayRightClick(index)
                      : (m_error = "tray takes click, double-click or right-click", false);
        if (!ok && m_error.empty()) return fail("no tray icon " + std::to_string(index));
        return ok;
    }
    if (cmd == "menu") {
        if (word(1) == "dismiss") return m_ui.dismissMenu() ? true : fail("no menu is open");
        if (word(1) != "choose" || count() < 3) return fail("menu takes choose ITEM or dismiss");
        // A bare number chooses by command id and everything else by text, so an item whose label
        // is a number has to be quoted.
        bool ok = toInt(word(2), &n) ? m_ui.chooseMenu(static_cast<UINT>(n))
                                     : m_ui.chooseMenu(plain(word(2)));
        return ok ? true : fail("no menu item \"" + plain(word(2)) + "\" to choose");
    }
    if (cmd == "click" || cmd == "double-click" || cmd == "focus" || cmd == "release") {
        // target has already set the message, so it must not be overwritten here.
        if (!target(word(1), &h)) return false;
        bool ok = cmd == "click"          ? m_ui.click(h)
                  : cmd == "double-click" ? m_ui.doubleClick(h)
                  : cmd == "focus"        ? m_ui.setFocus(h)
                                          : m_ui.release(h);
        return ok ? true : fail(cmd + ": the window cannot be reached (hidden or disabled)");
    }
    if (cmd == "type") {
        // A single argument is always the text, even when it looks like a target: type 1003 types
        // those four digits into the focused window.
        if (count() == 2)
            return m_ui.type(plain(word(1))) ? true : fail("type: nothing has the focus");
        if (!target(word(1), &h)) return false;
        return m_ui.type(h, plain(word(2))) ? true : fail("type: the window cannot be reached");
    }
    if (cmd == "key") {
        std::string k = plain(word(1));
        // Lowered so that Enter and ENTER match the table. The cast to unsigned char is needed
        // because tolower is undefined for negative values.
        for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        UINT vk = 0;
        if (auto it = keys().find(k); it != keys().end()) {
            // Names win over numbers. A number is a virtual key code, not a character: key 13 is
            // Enter, the same as VK_RETURN.
            vk = it->second;
        } else if (toInt(word(1), &n)) {
            vk = static_cast<UINT>(n);
        } else {
            return fail("unknown key \"" + k + "\"");
        }
        return m_ui.key(vk) ? true : fail("key: no window to take it");
    }
    if (cmd == "open" || cmd == "select-text") {
        // A combo box's list opened and left; text of an edit box selected with the mouse.
        if (!target(word(1), &h)) return false;
        PersonAction action;
        action.kind = cmd == "open" ? PersonActionKind::OpenList : PersonActionKind::Custom;
        // The selection travels as a custom action named "select", with its start in index and its
        // end in value: select-text 5 0 4 sends index 0 and value 4.
        if (cmd == "select-text") {
            if (!number(word(2), &n) || !number(word(3), &m)) return false;
            action.text = "select";
            action.index = static_cast<int>(n);
            action.value = static_cast<int>(m);
        }
        return m_ui.act(h, action) ? true : fail(cmd + ": the window cannot be reached");
    }
    if (cmd == "pick" || cmd == "select" || cmd == "double-click-row" || cmd == "drag") {
        if (!target(word(1), &h)) return false;
        long long id = 0;
        if (cmd == "pick" && !isQuoted(word(1)) && toInt(word(1), &id)) {
            // A page's control may share the id of the dialog's own tab strip (the monitor's
            // Status page has a 1003 too): a pick goes to the dialog's control of that id
            // when the page's cannot take one.
            const std::string kind = m_ui.describe(h).kind;
            // This looks up the same id in the active dialog itself, while target used the
            // overload that takes the id alone.
            HWND own = m_ui.control(m_ui.activeDialog(), static_cast<int>(id));
            // The kind is tested by substring for list and combo, so any kind containing one of
            // these words keeps the pick. When the dialog has no control of that id, h stays as it
            // was.
            if (kind != "tab" && kind.find("list") == std::string::npos &&
                kind.find("combo") == std::string::npos && own)
                h = own;
        }
        bool ok;
        // Only pick accepts text: pick 5 "2" chooses the entry reading 2, while pick 5 2 passes
        // the number 2. For the other commands a word that is not a number fails below.
        if (cmd == "pick" && !toInt(word(2), &n)) {
            ok = m_ui.pick(h, plain(word(2)));
        } else {
            // For pick this parses the same word a second time; for select, drag and
            // double-click-row it is the first time.
            if (!number(word(2), &n)) return false;
            int v = static_cast<int>(n);
            ok = cmd == "pick"     ? m_ui.pick(h, v)
                 : cmd == "select" ? m_ui.selectRow(h, v)
                 : cmd == "drag"   ? m_ui.drag(h, v)
                                   : m_ui.doubleClickRow(h, v);
        }
        return ok ? true : fail(cmd + ": not possible on that window");
    }
    if (cmd == "answer") {
        std::string what = word(1);
        std::string value = plain(word(2));
        if (what == "message-box") {
            std::string lower = value;
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // Known names come first, in any case; a bare number is passed on as the button's
            // value, for boxes with other buttons.
            if (auto it = buttons().find(lower); it != buttons().end()) {
                m_ui.answerNextMessageBox(it->second);
            } else if (toInt(word(2), &n)) {
                m_ui.answerNextMessageBox(static_cast<int>(n));
            } else {
                return fail("unknown button \"" + value + "\"");
            }
            return true;
        }
        if (what == "file") {
            // Only the bare word cancels. Quoted, "cancel" is taken as a file path.
            if (!isQuoted(word(2)) && value == "cancel")
                m_ui.answerNextFileDialog(std::nullopt);
            else
                m_ui.answerNextFileDialog(value);
            return true;
        }
        return fail("answer takes message-box or file");
    }
    if (cmd == "cursor") {
        if (!number(word(1), &n) || !number(word(2), &m)) return false;
        m_ui.setCursorPos(POINT{static_cast<LONG>(n), static_cast<LONG>(m)});
        return true;
    }
    if (cmd == "system-menu") {
        if (!number(word(1), &n)) return false;
        // Goes to the active dialog only; the command has no target word to name another window.
        HWND dialog = m_ui.activeDialog();
        if (!dialog) return fail("system-menu: no dialog is open");
        return m_ui.systemCommand(dialog, static_cast<UINT>(n)) ? true
                                                                : fail("system-menu: no such item");
    }
    if (cmd == "close") {
        // Does not end a script: commands after it still run, and run closes the program again at
        // the end. The interactive loop does stop after this command.
        closeProgram(m_ui);
        m_ui.waitIdle();
        return true;
    }
    if (cmd == "print") return print();
    if (cmd == "expect") return expect();
    if (cmd == "help") {
        std::fputs(kHelp, stdout);
        for (const auto& usage : scriptExtensionUsages()) std::printf("  %s\n", usage.c_str());
        std::fflush(stdout);
        return true;
    }
    // Extensions get the words without their quote marks, so they cannot tell "5" from 5, and they
    // have to check the number of arguments themselves because parseScript does not.
    if (auto extension = scriptExtension(cmd)) {
        std::vector<std::string> args;
        for (size_t i = 1; i < count(); ++i) args.push_back(plain(word(i)));
        std::string output, error;
        bool ok = extension->run(args, &output, &error);
        // Printed before the result is looked at, so the output of a failed extension is shown
        // too.
        std::fputs(output.c_str(), stdout);
        std::fflush(stdout);
        return ok ? true : fail(error);
    }
    // parseScript already refuses unknown words, so this is for a command that was accepted there
    // but has neither a branch above nor an extension now.
    return fail("unknown command \"" + cmd + "\"");
}

// Collects the lines first and writes them at the end, so nothing is written to stdout from the UI
// thread. An empty dialog, tray or window list gets a line saying so; the other lists print
// nothing when empty.
bool Step::print() {
    std::vector<std::string> lines;
    const std::string& what = word(1);
    if (what == "dialog") {
        lines = m_ui.dialogFields();
        if (lines.empty()) lines.push_back("no dialog is open");
    } else if (what == "tray") {
        auto icons = m_ui.trayIcons();
        if (icons.empty()) lines.push_back("tray: empty");
        for (const auto& icon : icons) {
            // Size and flags come from the icon's last recorded call, so they can be question
            // marks while the picture and tip are known.
            TrayFields f = trayFields(icon);
            lines.push_back("tray icon " + std::to_string(icon.id) + " picture " +
                            gdi::iconName(icon.icon) + " tip \"" + icon.tip + "\" size=" + f.size +
                            " flags=" + f.flags + " callback=" + f.callback);
        }
    } else if (what == "windows") {
        // The window list and styles are read in one visit to the UI thread, so the windows cannot
        // change between two lines through that thread's own work.
        m_ui.onUiThread([&] {
            for (HWND h : topLevelWindows()) {
                LONG ex = GetWindowLongA(h, GWL_EXSTYLE);
                lines.push_back("window \"" + windowText(h) + "\" " +
                                (IsWindowVisible(h) ? "visible" : "hidden") +
                                ((ex & WS_EX_TOPMOST) ? " topmost" : ""));
            }
        });
        if (lines.empty()) lines.push_back("no windows");
    } else if (what == "driver-calls") {
        for (const auto& call : driverCalls()) lines.push_back(stampOf(call.at) + call.text);
    } else if (what == "message-boxes") {
        for (const auto& box : m_ui.messageBoxes())
            lines.push_back("message box \"" + box.caption + "\": \"" + box.text + "\" -> " +
                            std::to_string(box.answer));
    } else if (what == "menu") {
        for (const auto& item : m_ui.menuItems())
            lines.push_back(
                item.separator ? "-" : std::string(item.checked ? "[x] " : "") + strip(item.text));
    } else {
        return fail("print takes dialog, tray, message-boxes, menu, windows or driver-calls");
    }
    for (const auto& l : lines) std::printf("%s\n", l.c_str());
    std::fflush(stdout);
    return true;
}

// Compares one fact with the script's words. A check looks once and does not retry here, so a
// script should let the program settle with idle or wait first. Text comparisons are exact unless
// strip is used.
bool Step::expect() {
    const std::string& what = word(1);
    HWND h = nullptr;
    long long n = 0;
    // Stands in an empty word for one left out, where word would throw. So expect dialog without a
    // title checks for an empty title, and a missing number fails as not a number. The static
    // string is there because a reference is returned.
    auto arg = [&](size_t i) -> const std::string& {
        static const std::string empty;
        return i < count() ? word(i) : empty;
    };
    if (what == "text") {
        // The count is tested first, so with too few words target is not called and m_error is
        // still empty; that tells the usage error from a target that was not found.
        if (count() < 4 || !target(word(2), &h))
            return m_error.empty() ? fail("expect text TARGET TEXT") : false;
        std::string got = m_ui.text(h);
        if (got == plain(word(3))) return true;
        // A secret box's text (a key) never reaches the output; the script's own word is
        // the writer's and may be shown.
        std::string shown;
        m_ui.onUiThread([&] { shown = viewableText(h, got); });
        // A difference means viewableText replaced the real text, so only the replacement may go
        // into the message.
        if (shown != got) return fail("text is " + shown + ", expected \"" + plain(word(3)) + "\"");
        return fail("text is \"" + got + "\", expected \"" + plain(word(3)) + "\"");
    }
    if (what == "visible" || what == "hidden" || what == "enabled" || what == "disabled" ||
        what == "checked" || what == "unchecked") {
        if (!target(arg(2), &h)) return false;
        // Three pairs share one comparison: got is the state of the window, want is whether the
        // positive word was used. For expect hidden on an invisible window both are false and the
        // check passes. A checked value other than 1 counts as unchecked.
        bool got = what == "visible" || what == "hidden"     ? m_ui.visible(h)
                   : what == "enabled" || what == "disabled" ? m_ui.enabled(h)
                                                             : m_ui.describe(h).checked == 1;
        bool want = what == "visible" || what == "enabled" || what == "checked";
        return got == want ? true : fail("the window is not " + what);
    }
    if (what == "selection" || what == "position" || what == "items") {
        if (!target(arg(2), &h) || !number(arg(3), &n)) return false;
        ControlDescription d = m_ui.describe(h);
        // For items, the rows are counted when the description has no items, so the same check
        // serves both plain lists and lists with columns.
        long long got =
            what == "selection" ? d.selection
            : what == "position"
                ? d.position
                : static_cast<long long>(d.items.empty() ? d.rows.size() : d.items.size());
        return got == n
                   ? true
                   : fail(what + " is " + std::to_string(got) + ", expected " + std::to_string(n));
    }
    if (what == "cell") {
        // expect cell LIST ROW COLUMN "text"
        long long column = 0;
        if (!target(arg(2), &h) || !number(arg(3), &n) || !number(arg(4), &column)) return false;
        ControlDescription d = m_ui.describe(h);
        // The order matters: the negative tests must come before the casts, which would turn -1
        // into a huge index, and the row must be known to exist before its cells are counted. Rows
        // and columns count from 0, so column 2 needs a row of at least three cells.
        if (n < 0 || static_cast<size_t>(n) >= d.rows.size() || column < 0 ||
            static_cast<size_t>(column) >= d.rows[static_cast<size_t>(n)].size())
            return fail("no cell " + std::to_string(n) + "," + std::to_string(column));
        const std::string& got = d.rows[static_cast<size_t>(n)][static_cast<size_t>(column)];
        return got == plain(arg(5))
                   ? true
                   : fail("the cell is \"" + got + "\", expected \"" + plain(arg(5)) + "\"");
    }
    if (what == "field") {
        // expect field TARGET NAME "value": a detail of the control's description.
        if (!target(arg(2), &h)) return false;
        ControlDescription d = m_ui.describe(h);
        // got stays empty for a name that is neither one of the three below nor a key in extra.
        // Comparing with "" therefore also passes when the control has no such detail.
        std::string name = plain(arg(3)), got;
        if (name == "kind")
            got = d.kind;
        else if (name == "limit")
            got = std::to_string(d.limit);
        else if (name == "read-only")
            got = d.readOnly ? "yes" : "no";
        else if (auto it = d.extra.find(name); it != d.extra.end())
            got = it->second;
        return got == plain(arg(4))
                   ? true
                   : fail(name + " is \"" + got + "\", expected \"" + plain(arg(4)) + "\"");
    }
    if (what == "dialog") {
        HWND dialog = m_ui.activeDialog();
        if (!dialog) return fail("no dialog is open");
        std::string title = m_ui.text(dialog);
        return title == plain(arg(2)) ? true : fail("the dialog is \"" + title + "\"");
    }
    if (what == "no-dialog") {
        HWND dialog = m_ui.activeDialog();
        // The two arms both give a bool: fail returns false after storing the title of the dialog
        // in the way.
        return dialog ? fail("dialog \"" + m_ui.text(dialog) + "\" is open") : true;
    }
    if (what == "tray") {
        if (!number(arg(2), &n)) return false;
        auto icons = m_ui.trayIcons();
        return static_cast<long long>(icons.size()) == n
                   ? true
                   : fail(std::to_string(icons.size()) + " tray icons, expected " +
                          std::to_string(n));
    }
    if (what == "tray-tip") {
        auto icons = m_ui.trayIcons();
        if (icons.empty()) return fail("no tray icon");
        // Only the first icon is looked at, as in the tray-icon and tray-field checks; the number
        // of icons has its own check.
        return icons.front().tip == plain(arg(2))
                   ? true
                   : fail("the tip is \"" + icons.front().tip + "\"");
    }
    if (what == "tray-icon") {
        auto icons = m_ui.trayIcons();
        if (icons.empty()) return fail("no tray icon");
        const std::string name = gdi::iconName(icons.front().icon);
        return name == plain(arg(2)) ? true : fail("the tray icon is \"" + name + "\"");
    }
    if (what == "message-box") {
        auto boxes = m_ui.messageBoxes();
        if (boxes.empty()) return fail("no message box was shown");
        // Only the last recorded box counts; earlier ones can be seen with print message-boxes.
        return boxes.back().text == plain(arg(2))
                   ? true
                   : fail("the last message box said \"" + boxes.back().text + "\"");
    }
    if (what == "message-boxes") {
        if (!number(arg(2), &n)) return false;
        auto boxes = m_ui.messageBoxes();
        return static_cast<long long>(boxes.size()) == n
                   ? true
                   : fail(std::to_string(boxes.size()) + " message boxes were shown");
    }
    if (what == "menu") {
        // Both sides are stripped, so the script may give the label with or without its ampersand
        // and shortcut. Separators are skipped so that an empty text cannot match one.
        for (const auto& item : m_ui.menuItems())
            if (!item.separator && strip(item.text) == strip(plain(arg(2)))) return true;
        return fail("no open menu has \"" + plain(arg(2)) + "\"");
    }
    if (what == "topmost" || what == "not-topmost") {
        if (!target(arg(2), &h)) return false;
        LONG ex = 0;
        m_ui.onUiThread([&] { ex = GetWindowLongA(h, GWL_EXSTYLE); });
        bool topmost = (ex & WS_EX_TOPMOST) != 0;
        // Comparing two booleans serves both words: not-topmost passes when the style bit is
        // clear.
        return topmost == (what == "topmost")
                   ? true
                   : fail(topmost ? "the window is topmost" : "the window is not topmost");
    }
    if (what == "tray-field") {
        // expect tray-field size|flags|callback VALUE: of the first icon's last call.
        auto icons = m_ui.trayIcons();
        if (icons.empty()) return fail("no tray icon");
        TrayFields f = trayFields(icons.front());
        std::string name = plain(arg(2)), got;
        if (name == "size")
            got = f.size;
        else if (name == "flags")
            got = f.flags;
        else if (name == "callback")
            got = f.callback;
        else
            return fail("tray-field takes size, flags or callback");
        long long want = 0;
        // The fields are kept as text, flags and callback in hexadecimal, so equal text passes and
        // so does an equal number: a callback of 0x401 matches both 0x401 and 1025. The word is
        // passed through plain first, so a quoted number works here too.
        bool same = got == plain(arg(3)) ||
                    (toInt(plain(arg(3)), &want) && std::strtoll(got.c_str(), nullptr, 0) == want);
        return same ? true : fail("the tray icon's " + name + " is " + got);
    }
    if (what == "menu-checked" || what == "menu-unchecked") {
        // The first item with that label decides; a later one of the same name is not looked at.
        for (const auto& item : m_ui.menuItems())
            if (!item.separator && strip(item.text) == strip(plain(arg(2))))
                return item.checked == (what == "menu-checked")
                           ? true
                           : fail("\"" + plain(arg(2)) + "\" is " +
                                  (item.checked ? "checked" : "not checked"));
        return fail("no open menu has \"" + plain(arg(2)) + "\"");
    }
    if (what == "beep") {
        if (!number(arg(2), &n)) return false;
        auto beeps = recordedBeeps();
        // Only the latest beep is compared, and the empty test keeps back() from being called on
        // an empty list.
        return !beeps.empty() && beeps.back() == static_cast<UINT>(n) ? true : fail("no such beep");
    }
    // Found only when the step runs: parseScript counts the arguments of expect but does not look
    // at the name of the check.
    return fail("unknown check \"" + what + "\"");
}

}  // namespace

// Checks everything that can be known without running: quoting, command words, argument counts and
// the place of clock. It stops at the first problem, leaving the commands read so far in out, so
// use out only after true. error may be null; when given, it starts with the line number, as in
// "12: a quote is not closed".
bool parseScript(const std::string& text, std::vector<ScriptCommand>& out, std::string* error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before blank lines are skipped, so the numbers agree with an editor's.
        ++number;
        ScriptCommand cmd;
        cmd.line = number;
        std::string problem;
        // tokenize writes its message without testing the pointer, so it gets a local string
        // rather than error.
        if (!tokenize(line, cmd.words, &problem)) {
            if (error) *error = std::to_string(number) + ": " + problem;
            return false;
        }
        if (cmd.words.empty()) continue;
        auto it = grammar().find(cmd.words[0]);
        // Extensions are accepted with any number of arguments. A word in the grammar keeps its
        // built-in meaning even if an extension has the same name.
        if (!isQuoted(cmd.words[0]) && it == grammar().end() && scriptExtension(cmd.words[0])) {
            out.push_back(std::move(cmd));
            continue;
        }
        if (isQuoted(cmd.words[0]) || it == grammar().end()) {
            if (error)
                *error =
                    std::to_string(number) + ": unknown command \"" + plain(cmd.words[0]) + "\"";
            return false;
        }
        // The command word itself is not an argument: wait 5 6 has three words, thus two
        // arguments, one more than allowed.
        int args = static_cast<int>(cmd.words.size()) - 1;
        if (args < it->second.first || args > it->second.second) {
            if (error)
                *error = std::to_string(number) + ": wrong number of arguments for \"" +
                         cmd.words[0] + "\"";
            return false;
        }
        // load looks at the first command only, so a later clock line would have no effect; it is
        // refused instead. In interactive mode each line is parsed as its own script and passes
        // this test, so runInteractive refuses it separately.
        if (cmd.words[0] == "clock" && (plain(cmd.words[1]) != "test" || !out.empty())) {
            if (error)
                *error = std::to_string(number) + ": \"clock test\" must be the first command";
            return false;
        }
        out.push_back(std::move(cmd));
    }
    return true;
}

ScriptRunner::ScriptRunner(std::string file, DWORD uiThread, bool interactive)
    : m_file(std::move(file)), m_uiThread(uiThread), m_interactive(interactive) {}

// Closes the handle but does not wait for the thread, which still uses this object; call join
// first.
ScriptRunner::~ScriptRunner() {
    if (m_thread) CloseHandle(m_thread);
}

bool ScriptRunner::load() {
    std::ifstream in(m_file);
    if (!in) {
        std::fprintf(stderr, "script %s: cannot be read\n", m_file.c_str());
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    if (!parseScript(text.str(), m_commands, &error)) {
        // No space after the second colon, since the error text begins with the line number:
        // script FILE:12: message.
        std::fprintf(stderr, "script %s:%s\n", m_file.c_str(), error.c_str());
        return false;
    }
    // The clock is switched here, before start creates the thread; Step::run later passes over the
    // command. front() needs the test for an empty list.
    if (!m_commands.empty() && m_commands.front().words[0] == "clock")
        Clock::instance().useTestClock(0);
    return true;
}

// Has to be called on the UI thread, because both steps before CreateThread act for the calling
// thread.
void ScriptRunner::start() {
    currentQueue();  // the UI thread (this one) has its queue before the script looks for it
    {
        // And it takes part in the test clock from now on, so time waits for it.
        std::unique_lock lk(Clock::instance().mutex());
        // The predicate holds from the start, so no waiting is intended; the call is made for its
        // effect on the clock.
        Clock::instance().waitUntil(
            lk, [] { return true; }, Clock::kForever);
    }
    // The thread gets a bare pointer to this object, so the runner must stay alive and in place
    // until join returns.
    m_thread = CreateThread(nullptr, 0, &ScriptRunner::entry, this, 0, nullptr);
}

// CreateThread takes a plain function, so this static one turns its argument back into the runner.
DWORD ScriptRunner::entry(LPVOID self) {
    static_cast<ScriptRunner*>(self)->run();
    return 0;
}

// Treats each line of standard input as a script of its own and reports errors on stdout without
// stopping. The close command ends it at once; the end of input closes the program first.
void ScriptRunner::runInteractive() {
    Automation ui(m_uiThread);
    AppThread::waitForStart(m_uiThread);
    std::printf(
        "console: type commands, one a line ('help' lists them; end of input closes "
        "the program)\n");
    std::fflush(stdout);
    std::string line;
    int number = 0;
    while (std::getline(std::cin, line)) {
        ++number;
        std::vector<ScriptCommand> commands;
        std::string error;
        if (!parseScript(line, commands, &error)) {
            // The prefix would be "1: " for every line typed, so the text up to and including the
            // first colon and space is cut off. The error 1: a quote is not closed is shown as a
            // quote is not closed.
            auto colon = error.find(": ");
            std::printf("error: %s\n",
                        colon == std::string::npos ? error.c_str() : error.c_str() + colon + 2);
            std::fflush(stdout);
            continue;
        }
        for (const auto& cmd : commands) {
            if (cmd.words[0] == "clock") {
                std::printf("error: the test clock is chosen in a script's first line only\n");
                continue;
            }
            Step step(ui, cmd);
            if (!step.run()) std::printf("error: %s\n", step.error().c_str());
            std::fflush(stdout);
            // Leaves without the closeProgram below, since the step has just done the same.
            if (cmd.words[0] == "close") return;
        }
    }
    closeProgram(ui);
}

// Body of the script thread. In both modes m_done is set last, under the clock's mutex and
// followed by notifyAll, so a thread that tests it under that mutex cannot miss the change between
// its test and its wait.
void ScriptRunner::run() {
    if (m_interactive) {
        runInteractive();
        std::lock_guard lk(Clock::instance().mutex());
        m_done = true;
        Clock::instance().notifyAll();
        return;
    }
    {
        // Lives in an inner block so that it is destroyed before m_done is set; whoever sees
        // m_done knows this Automation is gone.
        Automation ui(m_uiThread);
        // No step may act before the UI thread has started.
        AppThread::waitForStart(m_uiThread);
        for (const auto& cmd : m_commands) {
            Step step(ui, cmd);
            if (!step.run()) {
                // Reported twice: on stderr with the file name, and in the console view, where the
                // failure stands in time order among the recorded lines.
                std::fprintf(stderr, "script %s:%d: %s\n", m_file.c_str(), cmd.line,
                             step.error().c_str());
                consoleLine("script failed at line " + std::to_string(cmd.line) + ": " +
                            step.error());
                // Set before m_done, so a thread that sees m_done under the mutex also sees this
                // value.
                m_failed = true;
                break;
            }
        }
        // The script is over: the program closes as if a person closed it.
        closeProgram(ui);
    }
    {
        std::lock_guard lk(Clock::instance().mutex());
        m_done = true;
    }
    Clock::instance().notifyAll();
}

// Returns at once when start was not called. The script thread needs the UI thread for its
// onUiThread calls until m_done is set, so the UI thread must not block here before that.
void ScriptRunner::join() {
    if (m_thread) WaitForSingleObject(m_thread, INFINITE);
}

}  // namespace skyglass::platform::automation
