// The script's checks (`expect WHAT ...`) and readings (`print WHAT`): each reads the
// program through the automation API and, for a check, fails with what it found.

#include <cstdio>
#include <cstdlib>

#include "platform/automation/script_language.h"
#include "platform/gdi/icons.h"
#include "platform/gdi/surfaces.h"
#include "platform/win32/beep.h"
#include "platform/win32/call_log.h"
#include "platform/controls/edit_control.h"
#include "platform/windowing/tray.h"
#include "platform/windowing/window_functions.h"

namespace skyglass::platform::automation::script {
namespace {

// The same layout as the stamps in the console view, for a time recorded earlier: 61250 gives "[
// 61.250] ".
std::string stampOf(Clock::Ms at) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "[%9.3f] ", static_cast<double>(at) / 1000.0);
    return buf;
}

// Upper-case digits without padding: 255 becomes "0xFF" and 7 becomes "0x7". Scripts compare
// against this text, so changing the format would break their checks.
std::string hexText(unsigned long value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%lX", value);
    return buf;
}

// What the program put in the tray record of an icon's last call.
struct TrayFields {
    // A question mark stays in place when no recorded call matches the icon.
    std::string size = "?", flags = "?", callback = "?";
};
TrayFields trayFields(const TrayIconView& icon) {
    TrayFields f;
    // There is no break, so each later match overwrites the earlier one and the last call wins.
    // Delete calls are skipped, leaving the values of the last call that described the icon.
    for (const auto& call : recordedTrayCalls())
        if (call.hwnd == icon.hwnd && call.id == icon.id && call.message != NIM_DELETE) {
            f.size = std::to_string(call.size);
            f.flags = hexText(call.flags);
        }
    // Taken from the icon's current view, not from the recorded calls.
    f.callback = hexText(icon.callbackMessage);
    return f;
}

// Reads the window record directly, so callers run it on the UI thread, as printWindows does. A
// handle without a record gives empty text.
std::string windowText(HWND h) {
    WindowRecord* r = windowRecord(h);
    return r ? r->text : std::string();
}

// --- print ---------------------------------------------------------------------------

bool printLines(const std::vector<std::string>& lines) {
    for (const auto& l : lines) std::printf("%s\n", l.c_str());
    // Flushed so that a reading appears at its place among the console lines, which are flushed as
    // they are written.
    std::fflush(stdout);
    return true;
}

bool printDialog(Step& s) {
    std::vector<std::string> lines = s.ui().dialogFields();
    if (lines.empty()) lines.push_back("no dialog is open");
    return printLines(lines);
}

bool printTray(Step& s) {
    std::vector<std::string> lines;
    auto icons = s.ui().trayIcons();
    if (icons.empty()) lines.push_back("tray: empty");
    for (const auto& icon : icons) {
        // Joins two sources: the icon as the tray now shows it, and the raw fields of the
        // program's last call for it.
        TrayFields f = trayFields(icon);
        lines.push_back("tray icon " + std::to_string(icon.id) + " picture " +
                        gdi::iconName(icon.icon) + " tip \"" + icon.tip + "\" size=" + f.size +
                        " flags=" + f.flags + " callback=" + f.callback);
    }
    return printLines(lines);
}

bool printWindows(Step& s) {
    std::vector<std::string> lines;
    // Titles, visibility and styles are gathered in one call on the UI thread, so the list shows a
    // single moment. Printing waits until that call has returned.
    s.ui().onUiThread([&] {
        for (HWND h : topLevelWindows()) {
            LONG ex = GetWindowLongA(h, GWL_EXSTYLE);
            lines.push_back("window \"" + windowText(h) + "\" " +
                            (IsWindowVisible(h) ? "visible" : "hidden") +
                            ((ex & WS_EX_TOPMOST) ? " topmost" : ""));
        }
    });
    if (lines.empty()) lines.push_back("no windows");
    return printLines(lines);
}

bool printDriverCalls(Step& s) {
    // The option may be left out, in which case arg(2) is empty; any other word is refused on the
    // next line rather than ignored.
    const bool blocks = plain(s.arg(2)) == "--blocks";
    if (!s.arg(2).empty() && !blocks) return s.fail("print driver-calls takes --blocks");
    std::vector<std::string> lines;
    for (const auto& call : driverCalls()) {
        lines.push_back(stampOf(call.at) + call.text);
        // The data blocks go on a line of their own, indented under the call they belong to, and
        // calls without any add no line.
        if (blocks && !call.blocks.empty()) lines.push_back("            " + call.blocks);
    }
    return printLines(lines);
}

// A window's drawn pixels in one line: size and a checksum (FNV-1a over the 0xAARRGGBB
// values, row by row), so the frames of an animation can be told apart and followed.
bool printPixels(Step& s) {
    HWND h = nullptr;
    if (s.arg(2).empty()) return s.fail("print pixels needs a TARGET");
    if (!s.target(s.word(2), &h)) return false;
    gdi::Pixels pixels;
    // Only the copy is made on the UI thread; the checksum is worked out afterwards on the calling
    // thread, so hashing does not hold up the program.
    s.ui().onUiThread([&] { pixels = gdi::windowPixels(h); });
    std::uint32_t hash = 2166136261u;
    // The stride is in bytes and a pixel takes four. A row may be longer than the picture is wide:
    // with width 3 and stride 16, perRow is 4 and the fourth value is skipped, so padding does not
    // affect the checksum.
    const int perRow = pixels.stride / 4;
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x) {
            std::uint32_t v = pixels.argb[static_cast<size_t>(y * perRow + x)];
            // Bytes are taken from the lowest up, so 0xAARRGGBB goes in as BB, GG, RR, AA whatever
            // the machine's byte order. Changing this order would change the checksums that
            // scripts compare.
            for (int b = 0; b < 4; ++b) {
                hash ^= (v >> (8 * b)) & 0xFF;
                hash *= 16777619u;
            }
        }
    char line[96];
    std::snprintf(line, sizeof line, "pixels %s: %dx%d checksum 0x%08X", plain(s.word(2)).c_str(),
                  pixels.width, pixels.height, static_cast<unsigned>(hash));
    return printLines({line});
}

bool printMessageBoxes(Step& s) {
    std::vector<std::string> lines;
    for (const auto& box : s.ui().messageBoxes())
        lines.push_back("message box \"" + box.caption + "\": \"" + box.text + "\" -> " +
                        std::to_string(box.answer));
    return printLines(lines);
}

bool printMenu(Step& s) {
    // Mnemonic marks are removed, so the names read as a person sees them. A ticked item is shown
    // as "[x] Name" and a separator as "-".
    std::vector<std::string> lines;
    for (const auto& item : s.ui().menuItems())
        lines.push_back(item.separator ? "-"
                                       : std::string(item.checked ? "[x] " : "") +
                                             stripMnemonic(item.text));
    return printLines(lines);
}

// Each entry is a name, its usage text and its handler. printCommand's error message repeats the
// names, so a new reading must be added there too.
const SubCommand kPrintings[] = {
    {"dialog", "", printDialog},
    {"tray", "", printTray},
    {"message-boxes", "", printMessageBoxes},
    {"menu", "", printMenu},
    {"windows", "", printWindows},
    {"driver-calls", "[--blocks]", printDriverCalls},
    {"pixels", "TARGET", printPixels},
};

// --- expect --------------------------------------------------------------------------

bool expectText(Step& s) {
    HWND h = nullptr;
    // A word count below four skips the target lookup and gives the usage message. If the lookup
    // ran and failed, its own message is kept.
    if (s.count() < 4 || !s.target(s.word(2), &h))
        return s.failed() ? false : s.fail("expect text TARGET TEXT");
    std::string got = s.ui().text(h);
    const std::string want = plain(s.word(3));
    // The real text is compared, so a check on a secret box still works; only the failure message
    // uses the viewable form.
    if (got == want) return true;
    // A secret box's text (a key) never reaches the output; the script's own word is
    // the writer's and may be shown.
    std::string shown;
    s.ui().onUiThread([&] { shown = viewableText(h, got); });
    if (shown != got) return s.fail("text is " + shown + ", expected \"" + want + "\"");
    return s.fail("text is \"" + got + "\", expected \"" + want + "\"");
}

// visible, hidden, enabled, disabled, checked, unchecked: one state of a window.
bool expectState(Step& s) {
    HWND h = nullptr;
    const std::string& what = s.word(1);
    if (!s.target(s.arg(2), &h)) return false;
    // Six names share three reads, and want below holds the expected answer. "expect hidden"
    // passes when visible() is false, which includes a window whose ancestor is hidden. Only a
    // checked value of 1 counts as checked; any other value counts as unchecked.
    bool got = what == "visible" || what == "hidden"     ? s.ui().visible(h)
               : what == "enabled" || what == "disabled" ? s.ui().enabled(h)
                                                         : s.ui().describe(h).checked == 1;
    bool want = what == "visible" || what == "enabled" || what == "checked";
    return got == want ? true : s.fail("the window is not " + what);
}

// selection, position, items: a number of a control's description.
bool expectCount(Step& s) {
    HWND h = nullptr;
    long long n = 0;
    const std::string& what = s.word(1);
    if (!s.target(s.arg(2), &h) || !s.number(s.arg(3), &n)) return false;
    ControlDescription d = s.ui().describe(h);
    // For "items", rows are counted only when the control lists no items: 0 items and 5 rows give
    // 5, while 3 items give 3 whatever the rows.
    long long got = what == "selection" ? d.selection
                    : what == "position"
                        ? d.position
                        : static_cast<long long>(d.items.empty() ? d.rows.size() : d.items.size());
    return got == n ? true
                    : s.fail(what + " is " + std::to_string(got) + ", expected " +
                             std::to_string(n));
}

// expect cell LIST ROW COLUMN "text"
bool expectCell(Step& s) {
    HWND h = nullptr;
    long long n = 0, column = 0;
    if (!s.target(s.arg(2), &h) || !s.number(s.arg(3), &n) || !s.number(s.arg(4), &column))
        return false;
    ControlDescription d = s.ui().describe(h);
    // Rows and columns count from 0. The row has to be checked before d.rows[n] is read for the
    // column test, since each row has its own length.
    if (n < 0 || static_cast<size_t>(n) >= d.rows.size() || column < 0 ||
        static_cast<size_t>(column) >= d.rows[static_cast<size_t>(n)].size())
        return s.fail("no cell " + std::to_string(n) + "," + std::to_string(column));
    const std::string& got = d.rows[static_cast<size_t>(n)][static_cast<size_t>(column)];
    return got == plain(s.arg(5))
               ? true
               : s.fail("the cell is \"" + got + "\", expected \"" + plain(s.arg(5)) + "\"");
}

// expect field TARGET NAME "value": a detail of the control's description.
bool expectField(Step& s) {
    HWND h = nullptr;
    if (!s.target(s.arg(2), &h)) return false;
    ControlDescription d = s.ui().describe(h);
    // The three fixed names are tried first, so an entry in extra with one of those names is not
    // reached. Numbers and flags become text because the comparison below is between strings:
    // read-only gives "yes" or "no".
    std::string name = plain(s.arg(3)), got;
    if (name == "kind")
        got = d.kind;
    else if (name == "limit")
        got = std::to_string(d.limit);
    else if (name == "read-only")
        got = d.readOnly ? "yes" : "no";
    else if (auto it = d.extra.find(name); it != d.extra.end())
        got = it->second;
    return got == plain(s.arg(4))
               ? true
               : s.fail(name + " is \"" + got + "\", expected \"" + plain(s.arg(4)) + "\"");
}

bool expectDialog(Step& s) {
    // Only the active dialog is compared, with its exact title; a dialog lying beneath it does not
    // satisfy the check.
    HWND dialog = s.ui().activeDialog();
    if (!dialog) return s.fail("no dialog is open");
    std::string title = s.ui().text(dialog);
    return title == plain(s.arg(2)) ? true : s.fail("the dialog is \"" + title + "\"");
}

bool expectNoDialog(Step& s) {
    HWND dialog = s.ui().activeDialog();
    return dialog ? s.fail("dialog \"" + s.ui().text(dialog) + "\" is open") : true;
}

bool expectTray(Step& s) {
    long long n = 0;
    if (!s.number(s.arg(2), &n)) return false;
    auto icons = s.ui().trayIcons();
    // The size is cast to a signed type, so a negative N simply fails to match instead of turning
    // into a huge unsigned number.
    return static_cast<long long>(icons.size()) == n
               ? true
               : s.fail(std::to_string(icons.size()) + " tray icons, expected " +
                        std::to_string(n));
}

bool expectTrayTip(Step& s) {
    auto icons = s.ui().trayIcons();
    // Checked before front() is called, which has no defined result on an empty list. With several
    // icons, only the first one added is compared.
    if (icons.empty()) return s.fail("no tray icon");
    return icons.front().tip == plain(s.arg(2))
               ? true
               : s.fail("the tip is \"" + icons.front().tip + "\"");
}

bool expectTrayIcon(Step& s) {
    auto icons = s.ui().trayIcons();
    if (icons.empty()) return s.fail("no tray icon");
    // The picture is compared by the name gdi::iconName gives it, the same name "print tray"
    // shows.
    const std::string name = gdi::iconName(icons.front().icon);
    return name == plain(s.arg(2)) ? true : s.fail("the tray icon is \"" + name + "\"");
}

// expect tray-field size|flags|callback VALUE: of the first icon's last call.
bool expectTrayField(Step& s) {
    auto icons = s.ui().trayIcons();
    if (icons.empty()) return s.fail("no tray icon");
    TrayFields f = trayFields(icons.front());
    std::string name = plain(s.arg(2)), got;
    if (name == "size")
        got = f.size;
    else if (name == "flags")
        got = f.flags;
    else if (name == "callback")
        got = f.callback;
    else
        return s.fail("tray-field takes size, flags or callback");
    long long want = 0;
    // The value matches as text or as a number. Base 0 lets strtoll read the "0x" prefix, so flags
    // stored as "0x7" match both "0x7" and "7".
    bool same = got == plain(s.arg(3)) ||
                (toInt(plain(s.arg(3)), &want) && std::strtoll(got.c_str(), nullptr, 0) == want);
    return same ? true : s.fail("the tray icon's " + name + " is " + got);
}

bool expectTopmost(Step& s) {
    HWND h = nullptr;
    if (!s.target(s.arg(2), &h)) return false;
    LONG ex = 0;
    // The style is read on the UI thread, after any change the program made while handling its
    // last message.
    s.ui().onUiThread([&] { ex = GetWindowLongA(h, GWL_EXSTYLE); });
    bool topmost = (ex & WS_EX_TOPMOST) != 0;
    // One handler serves both names: the state found must equal whether the script asked for
    // "topmost".
    return topmost == (s.word(1) == "topmost")
               ? true
               : s.fail(topmost ? "the window is topmost" : "the window is not topmost");
}

bool expectMessageBox(Step& s) {
    auto boxes = s.ui().messageBoxes();
    // Only the latest box is compared, so a step that raises two boxes can check just the second
    // one's text here.
    if (boxes.empty()) return s.fail("no message box was shown");
    return boxes.back().text == plain(s.arg(2))
               ? true
               : s.fail("the last message box said \"" + boxes.back().text + "\"");
}

bool expectMessageBoxes(Step& s) {
    long long n = 0;
    if (!s.number(s.arg(2), &n)) return false;
    auto boxes = s.ui().messageBoxes();
    // The count covers the whole list that messageBoxes() returns, not only the boxes raised by
    // the previous step.
    return static_cast<long long>(boxes.size()) == n
               ? true
               : s.fail(std::to_string(boxes.size()) + " message boxes were shown");
}

bool expectMenu(Step& s) {
    // Both texts lose their mnemonic mark, so "Exit" matches an item labelled "E&xit". With no
    // menu open there is nothing to match and the check fails.
    for (const auto& item : s.ui().menuItems())
        if (!item.separator && stripMnemonic(item.text) == stripMnemonic(plain(s.arg(2))))
            return true;
    return s.fail("no open menu has \"" + plain(s.arg(2)) + "\"");
}

bool expectMenuCheck(Step& s) {
    const bool wantChecked = s.word(1) == "menu-checked";
    // The first item with that text decides. A missing item fails both forms, so "menu-unchecked"
    // does not pass merely because the menu is closed.
    for (const auto& item : s.ui().menuItems())
        if (!item.separator && stripMnemonic(item.text) == stripMnemonic(plain(s.arg(2))))
            return item.checked == wantChecked
                       ? true
                       : s.fail("\"" + plain(s.arg(2)) + "\" is " +
                                (item.checked ? "checked" : "not checked"));
    return s.fail("no open menu has \"" + plain(s.arg(2)) + "\"");
}

bool expectBeep(Step& s) {
    long long n = 0;
    if (!s.number(s.arg(2), &n)) return false;
    auto beeps = recordedBeeps();
    // Only the latest beep is compared, and the empty test must come first because back() needs an
    // element.
    return !beeps.empty() && beeps.back() == static_cast<UINT>(n) ? true : s.fail("no such beep");
}

// Several names share a handler that tells them apart by word(1). expectState treats a name it
// does not list as a checked test, and expectCount treats one as an item count, so a new name here
// needs its own branch there.
const SubCommand kChecks[] = {
    {"text", "TARGET \"text\"", expectText},
    {"visible", "TARGET", expectState},
    {"hidden", "TARGET", expectState},
    {"enabled", "TARGET", expectState},
    {"disabled", "TARGET", expectState},
    {"checked", "TARGET", expectState},
    {"unchecked", "TARGET", expectState},
    {"topmost", "TARGET", expectTopmost},
    {"not-topmost", "TARGET", expectTopmost},
    {"selection", "TARGET N", expectCount},
    {"position", "TARGET N", expectCount},
    {"items", "TARGET N", expectCount},
    {"cell", "TARGET ROW COLUMN \"text\"", expectCell},
    {"field", "TARGET NAME \"value\"", expectField},
    {"dialog", "\"Title\"", expectDialog},
    {"no-dialog", "", expectNoDialog},
    {"tray", "N", expectTray},
    {"tray-tip", "\"text\"", expectTrayTip},
    {"tray-icon", "NAME", expectTrayIcon},
    {"tray-field", "size|flags|callback VALUE", expectTrayField},
    {"message-box", "\"text\"", expectMessageBox},
    {"message-boxes", "N", expectMessageBoxes},
    {"menu", "\"Text\"", expectMenu},
    {"menu-checked", "\"Text\"", expectMenuCheck},
    {"menu-unchecked", "\"Text\"", expectMenuCheck},
    {"beep", "N", expectBeep},
};

}  // namespace

// The span points into a static table, so it stays valid for the whole run and the command table
// can keep it.
std::span<const SubCommand> checks() {
    return kChecks;
}

std::span<const SubCommand> printings() {
    return kPrintings;
}

}  // namespace skyglass::platform::automation::script
