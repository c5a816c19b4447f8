/*
 * Runs a single-line text field. The text lives in the window's record, while EditState holds the
 * caret, selection, scroll position, limit and a partly typed character; positions and lengths are
 * byte offsets into the text. Typing, deleting and EM_REPLACESEL build a new text and hand it to
 * commit, which stores it, places the caret, scrolls, shows the change and then notifies the
 * parent. WM_SETTEXT resets the state itself and ends in the same showChange and notifyChange. The
 * parent's handlers may set the text again or destroy the box, so the notification comes last.
 */
#include "platform/controls/edit_control.h"

#include <algorithm>
#include <cctype>

#include "platform/gdi/gdi.h"
#include "platform/win32/char_set.h"
#include "platform/windowing/person_input.h"

namespace skyglass::platform {
namespace {

int textLength(HWND hwnd) {
    WindowRecord* r = windowRecord(hwnd);
    return r ? static_cast<int>(r->text.size()) : 0;
}

// Estimates from the average character width how many characters fit between the margins. The
// result is at least 1, even for a box narrower than its margins, and the inner max prevents a
// division by zero.
int visibleChars(HWND hwnd) {
    return std::max(1, (clientWidth(hwnd) - 2 * kEditMargin) / std::max(1, averageCharWidth(hwnd)));
}

// The view points into the record's own text, so it is valid only until that text changes or the
// window goes; use it at once and do not store it.
std::string_view textOf(HWND hwnd) {
    WindowRecord* r = windowRecord(hwnd);
    return r ? std::string_view(r->text) : std::string_view();
}

// Callers must clamp the offset to the text first, since a negative value would turn into a huge
// size_t.
int snapDown(HWND hwnd, int at) {
    return static_cast<int>(charset::boundaryBefore(textOf(hwnd), static_cast<size_t>(at)));
}

int snapUp(HWND hwnd, int at) {
    return static_cast<int>(charset::boundaryAfter(textOf(hwnd), static_cast<size_t>(at)));
}

// Moves the first visible position just far enough to bring the caret into view. With room for 10,
// a caret at 25 and a start of 0 give a new start of 15; a caret then moved to 3 gives 3. A text
// that fits entirely is shown from 0. The last step keeps the start inside the text and off the
// middle of a character.
void scrollCaret(HWND hwnd, EditState* s) {
    int length = textLength(hwnd);
    int shown = visibleChars(hwnd);
    if (s->caret < s->firstVisible) s->firstVisible = s->caret;
    if (s->caret > s->firstVisible + shown) s->firstVisible = s->caret - shown;
    if (length <= shown) s->firstVisible = 0;
    s->firstVisible = snapDown(hwnd, std::clamp(s->firstVisible, 0, std::max(0, length)));
}

// EN_UPDATE, then EN_CHANGE, unless too many changes are already nested.
void notifyChange(HWND hwnd) {
    EditState* s = controlStateOf<EditState>(hwnd);
    // A handler that changes the text in answer to EN_CHANGE comes back here one level deeper. At
    // the limit the new text stays but no more notifications go out, which ends an endless
    // exchange.
    if (!s || s->notifyDepth >= kMaxNestedChanges) return;
    ++s->notifyDepth;
    notifyParentCommand(hwnd, EN_UPDATE);
    if (IsWindow(hwnd)) notifyParentCommand(hwnd, EN_CHANGE);
    // The handlers may have destroyed the box.
    if (EditState* again = controlStateOf<EditState>(hwnd)) --again->notifyDepth;
}

// `changed`: the notice of a text change, sent with this one.
void showChange(HWND hwnd, PeerNotice changed = {}) {
    // Joins the notice of the text change, if there is one, to the box's own, so both go out in
    // one send.
    PeerNotice shown(hwnd, aspect::kText | aspect::kContent);
    shown += std::move(changed);
    shown.send();
    InvalidateRect(hwnd, nullptr, TRUE);
}

// A change of the text by the box itself (typing, EM_REPLACESEL): caret after it.
void commit(HWND hwnd, EditState* s, std::string text, int caret, bool typed) {
    // The caller passes a caret that already fits the new text, at a character boundary; it is not
    // clamped here.
    WindowRecord* r = windowRecord(hwnd);
    if (!r) return;
    PeerNotice changed = r->setText(std::move(text));
    // The positions must be set before scrollCaret and the notices, which would otherwise work
    // with offsets into the old text.
    s->selStart = s->selEnd = s->caret = caret;
    if (typed) s->modified = true;
    scrollCaret(hwnd, s);
    showChange(hwnd, std::move(changed));
    // Last on purpose: the handlers may destroy the box, and s with it, so neither this function
    // nor its callers may use s after this.
    notifyChange(hwnd);
}

// Serves Backspace and Delete. A selection is removed whole, whatever the direction; otherwise the
// character before or after the caret goes. The erasing is done on a copy, which commit then
// stores.
void removeSelectionOrChar(HWND hwnd, EditState* s, bool forward) {
    WindowRecord* r = windowRecord(hwnd);
    if (!r || (r->style & ES_READONLY)) return;
    std::string text = r->text;
    if (s->selStart != s->selEnd) {
        text.erase(static_cast<size_t>(s->selStart), static_cast<size_t>(s->selEnd - s->selStart));
        commit(hwnd, s, std::move(text), s->selStart, true);
        return;
    }
    // One whole character, of however many bytes.
    auto caret = static_cast<size_t>(s->caret);
    size_t from = forward ? caret : charset::previousChar(text, caret);
    size_t to = forward ? charset::nextChar(text, caret) : caret;
    // Backspace at the start and Delete at the end find nothing to remove, so no change is made or
    // notified.
    if (to <= from) return;
    text.erase(from, to - from);
    commit(hwnd, s, std::move(text), static_cast<int>(from), true);
}

// Gathers a typed character's bytes; true with the whole character in `out` once it is
// complete.
bool gatherChar(EditState* s, char ch, std::string* out) {
    // Text arrives one byte at a time in UTF-8. For the bytes C3 A9, C3 is kept in pendingChar and
    // returns false; A9 completes the two bytes and returns true. If "a" follows C3 instead, C3 is
    // dropped and "a" is typed as usual.
    auto uc = static_cast<unsigned char>(ch);
    if (!s->pendingChar.empty()) {
        // Bytes of the form 10xxxxxx only continue a character; the mask picks out those two top
        // bits.
        if ((uc & 0xC0) == 0x80) {
            s->pendingChar += ch;
            size_t need = charset::sequenceLength(static_cast<unsigned char>(s->pendingChar[0]));
            if (s->pendingChar.size() < need) return false;
            *out = std::move(s->pendingChar);
            // A moved-from string has no guaranteed content, and the next byte is judged by
            // whether pendingChar is empty.
            s->pendingChar.clear();
            // Bytes that make no character (an overlong form, a surrogate) are not typed.
            return charset::charBytes(*out, 0) == out->size();
        }
        s->pendingChar.clear();  // cut short: the started character is dropped
    }
    if (uc < 0x80) {
        *out = std::string(1, ch);
        return true;
    }
    if (charset::sequenceLength(uc) > 1) s->pendingChar = std::string(1, ch);
    return false;  // a lead byte waits for the rest; any other byte starts no character
}

void typeChar(HWND hwnd, EditState* s, char ch) {
    WindowRecord* r = windowRecord(hwnd);
    if (!r || (r->style & ES_READONLY)) return;
    // Backspace is handled before the control character test, which would discard it. A partly
    // gathered character is dropped as well.
    if (ch == '\b') {
        s->pendingChar.clear();
        removeSelectionOrChar(hwnd, s, false);
        return;
    }
    // Where char is signed, a byte from 0x80 up is negative and would pass for a control character
    // below; the unsigned value avoids that.
    auto uc = static_cast<unsigned char>(ch);
    if (uc < 0x20) {  // Enter, Tab, Escape and control characters are not text
        s->pendingChar.clear();
        return;
    }
    std::string typed;
    if (!gatherChar(s, ch, &typed)) return;
    auto first = static_cast<unsigned char>(typed[0]);
    // Tested on the whole character, so a number box refuses multi-byte characters too.
    if ((r->style & ES_NUMBER) && !(typed.size() == 1 && std::isdigit(first))) return;
    // Case is changed for one-byte characters only; toupper and tolower work on single bytes, so
    // longer characters stay as typed.
    if (typed.size() == 1 && (r->style & ES_UPPERCASE)) typed[0] = static_cast<char>(std::toupper(first));
    if (typed.size() == 1 && (r->style & ES_LOWERCASE)) typed[0] = static_cast<char>(std::tolower(first));
    std::string text = r->text;
    int length = static_cast<int>(text.size());
    int size = static_cast<int>(typed.size());
    // The typed character replaces the selection, so the selected bytes do not count. A full box
    // with limit 10 and 3 bytes selected comes to 10 - 3 + 1 = 8 and accepts the key; with nothing
    // selected it comes to 11, and the parent gets EN_MAXTEXT instead of a change.
    int newLength = length - (s->selEnd - s->selStart) + size;
    if (newLength > s->limit) {
        notifyParentCommand(hwnd, EN_MAXTEXT);
        return;
    }
    text.replace(static_cast<size_t>(s->selStart), static_cast<size_t>(s->selEnd - s->selStart),
                 typed);
    commit(hwnd, s, std::move(text), s->selStart + size, true);
}

void deleteForward(HWND hwnd, EditState* s) {
    removeSelectionOrChar(hwnd, s, true);
}

// Drops any selection and accepts an offset beyond either end of the text, so callers need not
// check for the edges.
void moveCaret(HWND hwnd, EditState* s, int caret) {
    s->caret = snapDown(hwnd, std::clamp(caret, 0, textLength(hwnd)));
    s->selStart = s->selEnd = s->caret;
    scrollCaret(hwnd, s);
    notifyPeer(hwnd, aspect::kContent);
}

// A start of -1 drops the selection at the caret, and a negative end means the end of the text, so
// 0 and -1 select everything. The caret goes to the end given, even when that is the lower one: 5
// and 2 select 2 to 5 with the caret at 2. Does not scroll; a caller that wants the caret in view
// calls scrollCaret afterwards.
void setSelection(HWND hwnd, EditState* s, int start, int end) {
    int length = textLength(hwnd);
    if (start == -1) {
        s->selStart = s->selEnd = s->caret;
    } else {
        if (end < 0) end = length;
        start = std::clamp(start, 0, length);
        end = std::clamp(end, 0, length);
        // A selection takes in every character it touches; the caret stays at its end.
        if (start == end) {
            start = end = snapDown(hwnd, start);
        } else if (start < end) {
            start = snapDown(hwnd, start);
            end = snapUp(hwnd, end);
        } else {
            start = snapUp(hwnd, start);
            end = snapDown(hwnd, end);
        }
        s->caret = end;
        // Stored in order, so that selEnd - selStart is never negative in the erase, replace and
        // length sums elsewhere.
        s->selStart = std::min(start, end);
        s->selEnd = std::max(start, end);
    }
    notifyPeer(hwnd, aspect::kContent);
}

// A person's click in the box (after its last character): the focus, the caret at the
// end.
void personFocus(HWND hwnd, EditState* s) {
    if (!isFocus(hwnd)) SetFocus(hwnd);
    // SetFocus runs focus handlers that may destroy the box, so the caret moves only if the window
    // still has the same state object.
    if (EditState* again = controlStateOf<EditState>(hwnd); again == s)
        moveCaret(hwnd, s, textLength(hwnd));
}

LRESULT personAct(HWND hwnd, EditState* s, const PersonAction& action) {
    switch (action.kind) {
        case PersonActionKind::Click:
        case PersonActionKind::Focus:
            personFocus(hwnd, s);
            break;
        case PersonActionKind::DoubleClick:
            personFocus(hwnd, s);
            // Needs the same check, as personFocus may have ended the box and left s dangling.
            if (controlStateOf<EditState>(hwnd) == s) setSelection(hwnd, s, 0, -1);
            break;
        case PersonActionKind::Type:
            personFocus(hwnd, s);
            for (char ch : action.text) {
                // Each character can run the parent's EN_UPDATE and EN_CHANGE handlers, so the
                // state is looked up for every byte and typing stops once the box is gone. Going
                // through typeChar applies the limit and the style rules as for real keys.
                EditState* now = controlStateOf<EditState>(hwnd);
                if (!now) break;
                typeChar(hwnd, now, ch);
            }
            break;
        case PersonActionKind::Custom:
            // A person selecting text with the mouse: "select" from index to value.
            if (action.text == "select") {
                personFocus(hwnd, s);
                if (EditState* now = controlStateOf<EditState>(hwnd)) {
                    // The focus step put the caret at the end, so the selection is set after it
                    // and then scrolled into view.
                    setSelection(hwnd, now, action.index, action.value);
                    scrollCaret(hwnd, now);
                }
            }
            break;
        default:
            break;
    }
    return 0;
}

void paint(HWND hwnd, EditState* s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc) {
        DWORD style = s->style();
        // A read-only or disabled box asks its parent for colours as a static control does.
        UINT msg = (style & (ES_READONLY | WS_DISABLED)) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
        askParentColors(hwnd, dc, msg);
        // Read after the parent was asked, so a text colour the parent set on the DC is the one
        // kept.
        s->textColor = textAttributes(dc).textColor;
    }
    // Stands outside the test for a DC, so that every BeginPaint is paired with its EndPaint.
    EndPaint(hwnd, &ps);
}

}  // namespace

void EditState::describe(ControlDescription& out) const {
    out.kind = "edit";
    out.readOnly = (style() & ES_READONLY) != 0;
    out.limit = limit;
    if (selStart != selEnd)
        out.extra["selection"] = std::to_string(selStart) + "-" + std::to_string(selEnd);
    out.extra["caret"] = std::to_string(caret);
    if (firstVisible > 0) out.extra["first-visible"] = std::to_string(firstVisible);
    if (modified) out.extra["modified"] = "yes";
    out.secret = secret;
}

// Returns false when the window has no edit state. The mark changes what describe and viewableText
// report, not how the box edits its text.
bool markSecretText(HWND hwnd, bool secret) {
    EditState* s = controlStateOf<EditState>(hwnd);
    if (!s) return false;
    s->secret = secret;
    return true;
}

// For a marked box the text is replaced by a note of its length: "abcd" becomes "<secret: 4
// characters>". An unmarked box, or a window that is no edit box, gives the text back unchanged.
std::string viewableText(HWND hwnd, const std::string& text) {
    const EditState* s = controlStateOf<EditState>(hwnd);
    if (!s || !s->secret) return text;
    return "<secret: " + std::to_string(text.size()) + " characters>";
}

const EditState* editState(HWND hwnd) {
    return controlStateOf<EditState>(hwnd);
}

LRESULT editProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    EditState* s = controlStateOf<EditState>(hwnd);
    if (!s) return DefWindowProcA(hwnd, message, wParam, lParam);
    switch (message) {
        case WM_SETTEXT: {
            WindowRecord* r = windowRecord(hwnd);
            std::string text = messageText(lParam);
            // The text it already has, set from inside its own notification: no change.
            if (s->notifyDepth > 0 && r->text == text) return TRUE;
            DefWindowProcA(hwnd, message, wParam, lParam);
            // The old offsets may lie beyond the new text, so they go back to 0 before anything is
            // shown or notified. The limit is not applied to a text set this way.
            s->selStart = s->selEnd = s->caret = 0;
            s->firstVisible = 0;
            s->pendingChar.clear();
            s->modified = false;
            showChange(hwnd);
            notifyChange(hwnd);
            return TRUE;
        }
        case WM_CHAR:
            typeChar(hwnd, s, static_cast<char>(wParam));
            return 0;
        case WM_KEYDOWN:
            switch (wParam) {
                case VK_DELETE:
                    deleteForward(hwnd, s);
                    break;
                case VK_BACK:
                    // The layer makes no WM_CHAR from keys: Backspace arrives as a key.
                    typeChar(hwnd, s, '\b');
                    break;
                case VK_LEFT:
                    // Steps from the caret by a whole character, and moveCaret then drops any
                    // selection.
                    moveCaret(hwnd, s,
                              static_cast<int>(charset::previousChar(
                                  textOf(hwnd), static_cast<size_t>(s->caret))));
                    break;
                case VK_RIGHT:
                    moveCaret(hwnd, s,
                              static_cast<int>(charset::nextChar(textOf(hwnd),
                                                                 static_cast<size_t>(s->caret))));
                    break;
                case VK_HOME:
                    moveCaret(hwnd, s, 0);
                    break;
                case VK_END:
                    moveCaret(hwnd, s, textLength(hwnd));
                    break;
                default:
                    break;
            }
            return 0;
        case EM_GETSEL: {
            // Both pointers are optional. The packed result has only 16 bits for each end, so an
            // offset of 70000 reads as 65535 there, while the pointers receive the full values.
            if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(s->selStart);
            if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(s->selEnd);
            return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(std::min(s->selStart, 0xFFFF)),
                                                 static_cast<WORD>(std::min(s->selEnd, 0xFFFF))));
        }
        case EM_SETSEL:
            setSelection(hwnd, s, static_cast<int>(static_cast<std::intptr_t>(wParam)),
                         static_cast<int>(lParam));
            return 0;
        case EM_SCROLLCARET:
            scrollCaret(hwnd, s);
            notifyPeer(hwnd, aspect::kContent);
            return TRUE;
        case EM_GETFIRSTVISIBLELINE:
            // With a single line, the answer is the offset of the first visible character, not a
            // line number.
            return s->firstVisible;
        case EM_GETLINECOUNT:
            return 1;
        case EM_GETMODIFY:
            return s->modified ? TRUE : FALSE;
        case EM_SETMODIFY:
            s->modified = wParam != 0;
            return 0;
        case EM_REPLACESEL: {
            WindowRecord* r = windowRecord(hwnd);
            std::string insert = messageText(lParam);
            int length = static_cast<int>(r->text.size());
            // Room is the limit less the text that stays: limit 10, length 8 and 3 selected leave
            // 10 - 5 = 5 bytes, and a longer insert is cut to fit. A limit below the present
            // length would make it negative, hence the max.
            int room = std::max(0, s->limit - (length - (s->selEnd - s->selStart)));
            if (static_cast<int>(insert.size()) > room)
                insert.resize(charset::fitBytes(insert, static_cast<size_t>(room)));
            std::string text = r->text;
            text.replace(static_cast<size_t>(s->selStart),
                         static_cast<size_t>(s->selEnd - s->selStart), insert);
            // Passing false leaves the modified flag as it was, since this change comes from code.
            // ES_READONLY is not tested on this path, so code can also change a read-only box.
            commit(hwnd, s, std::move(text), s->selStart + static_cast<int>(insert.size()), false);
            return 0;
        }
        case EM_LIMITTEXT: {
            // Compared as unsigned, so a -1 passed as the limit is a huge value and gives the
            // maximum, as 0 does. Text already longer than a new limit is not cut.
            auto n = static_cast<std::uintptr_t>(wParam);
            s->limit = (n == 0 || n > static_cast<std::uintptr_t>(kMaxEditLimit))
                           ? kMaxEditLimit
                           : static_cast<int>(n);
            notifyPeer(hwnd, aspect::kContent);
            return 0;
        }
        case EM_GETLIMITTEXT:
            return s->limit;
        case EM_SETREADONLY: {
            WindowRecord* r = windowRecord(hwnd);
            r->setStyle(wParam ? r->style | ES_READONLY : r->style & ~ES_READONLY,
                        aspect::kStyle | aspect::kContent);
            // A repaint is needed because paint chooses its colour message by ES_READONLY.
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        }
        case WM_GETDLGCODE:
            return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        case WM_SETFOCUS:
            DefWindowProcA(hwnd, message, wParam, lParam);
            notifyParentCommand(hwnd, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            DefWindowProcA(hwnd, message, wParam, lParam);
            notifyParentCommand(hwnd, EN_KILLFOCUS);
            return 0;
        case WM_PAINT:
            paint(hwnd, s);
            return 0;
        case kWmPersonAction: {
            const PersonAction* action = personAction(wParam);
            // The state may already be gone when personAct returns, so nothing here uses s
            // afterwards.
            return action ? personAct(hwnd, s, *action) : 0;
        }
        default:
            return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace skyglass::platform
