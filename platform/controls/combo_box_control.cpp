/*
 * Keeps a combo box's entries, selection and dropped flag in its ComboState and changes them as
 * messages reach comboProc. A move to another entry goes through select and syncText, so the
 * window text follows; an insert or delete that only shifts the selected index leaves the text
 * alone. Selecting from code sends no CBN_SELCHANGE, while keys and a person's pick do. A
 * notification runs the parent's handler, which may refill the list or destroy the box, so the
 * state is looked up again before any use that follows one.
 */
#include "platform/controls/combo_box_control.h"

#include <algorithm>
#include <cstring>

#include "platform/windowing/person_input.h"

namespace skyglass::platform {
namespace {

// The type is a value in the low two style bits, not a flag. CBS_DROPDOWNLIST has both bits set,
// so a bare & test would also accept the other combo types.
bool isDropDownList(DWORD style) {
    return (style & 0x0003) == CBS_DROPDOWNLIST;
}

int count(const ComboState* s) {
    return static_cast<int>(s->entries.size());
}

// The window text of a drop-down list follows the selection.
void syncText(HWND hwnd, ComboState* s) {
    WindowRecord* r = windowRecord(hwnd);
    if (!r) return;
    // The notice from setText is joined to this one, so text and content go out in a single send,
    // after the record holds the new text.
    PeerNotice shown(hwnd, aspect::kText | aspect::kContent);
    // A drop-down list with no selection gets an empty text. Another combo type keeps the text it
    // has, since that need not come from an entry.
    if (isDropDownList(r->style) || s->current >= 0)
        shown +=
            r->setText(s->current >= 0 ? s->entries[static_cast<size_t>(s->current)].text : "");
    shown.send();
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Any index outside the list becomes -1, so current is either a valid index or -1 when syncText
// uses it to read the entries. Sends the parent nothing; callers acting for a person add
// CBN_SELCHANGE themselves.
void select(HWND hwnd, ComboState* s, int index) {
    s->current = (index >= 0 && index < count(s)) ? index : -1;
    syncText(hwnd, s);
}

// Searches in a circle from the entry after startAfter and ends with startAfter itself. With 3
// entries and startAfter 1 the order is 2, 0, 1; -1 searches from the top. With exact false, an
// entry matches when it begins with the text, in any case.
int find(const ComboState* s, int startAfter, const std::string& text, bool exact) {
    int n = count(s);
    if (n == 0) return CB_ERR;
    // An out-of-range start falls back to 0. The last index is allowed: with 3 entries, 2 gives
    // first = 3, which the modulo below wraps to 0.
    int first = (startAfter < -1 || startAfter >= n) ? 0 : startAfter + 1;
    for (int k = 0; k < n; ++k) {
        int i = (first + k) % n;
        const std::string& e = s->entries[static_cast<size_t>(i)].text;
        if (exact ? compareNoCase(e, text) == 0
                  : (e.size() >= text.size() && compareNoCase(e.substr(0, text.size()), text) == 0))
            return i;
    }
    return CB_ERR;
}

// Does not look at CBS_SORT: CB_ADDSTRING works out the sorted position first, and CB_INSERTSTRING
// passes the caller's index as it is. An index equal to the count appends; a larger one is
// refused.
int insert(HWND hwnd, ComboState* s, int index, std::string text) {
    int n = count(s);
    if (index < 0) index = n;
    if (index > n) return CB_ERR;
    s->entries.insert(s->entries.begin() + index, ComboEntry{std::move(text), 0});
    // Keeps the same entry selected: with current 2, an insert at 1 or at 2 makes it 3. With no
    // selection, -1 is below every index and stays.
    if (s->current >= index) ++s->current;
    notifyPeer(hwnd, aspect::kContent);
    return index;
}

// Opens the list (CBN_DROPDOWN); false when the box went away meanwhile.
bool openList(HWND hwnd) {
    ComboState* s = controlStateOf<ComboState>(hwnd);
    // An already open list counts as success and sends no second CBN_DROPDOWN.
    if (!s || s->dropped) return s != nullptr;
    s->dropped = true;
    notifyPeer(hwnd, aspect::kContent);
    notifyParentCommand(hwnd, CBN_DROPDOWN);
    return controlStateOf<ComboState>(hwnd) != nullptr;
}

// The parent hears how the choice ended while the list still counts as dropped; only then is the
// flag cleared and CBN_CLOSEUP sent. If the first handler closed the list itself, the second step
// does nothing, so CBN_CLOSEUP is not repeated.
void closeList(HWND hwnd, bool chosen) {
    ComboState* s = controlStateOf<ComboState>(hwnd);
    if (!s) return;
    notifyParentCommand(hwnd, chosen ? CBN_SELENDOK : CBN_SELENDCANCEL);
    s = controlStateOf<ComboState>(hwnd);
    if (!s) return;
    if (s->dropped) {
        s->dropped = false;
        notifyPeer(hwnd, aspect::kContent);
        notifyParentCommand(hwnd, CBN_CLOSEUP);
    }
}

// A person picks entry `index` in the open list.
void personPick(HWND hwnd, int index) {
    focusOnClick(hwnd);
    if (!openList(hwnd)) return;
    ComboState* s = controlStateOf<ComboState>(hwnd);
    if (!s) return;
    // Checked only now because the CBN_DROPDOWN handler may have refilled the list. A pick that no
    // longer exists ends as a cancel and leaves the selection as it is.
    if (index < 0 || index >= count(s)) {
        closeList(hwnd, false);
        return;
    }
    // Must be read before select overwrites current. A handler that refilled the list through
    // CB_RESETCONTENT left current at -1, so picking the same index again counts as a change.
    bool changed = s->current != index;
    select(hwnd, s, index);
    closeList(hwnd, true);
    // The notifications in closeList may have destroyed the box, hence the window test. The parent
    // gets CBN_SELCHANGE last, with the list already closed.
    if (changed && IsWindow(hwnd)) notifyParentCommand(hwnd, CBN_SELCHANGE);
}

// A person moves the selection of the closed box with a key.
void personStep(HWND hwnd, ComboState* s, int index) {
    // An empty list must leave here: the clamp below would get an upper bound of -1, under its
    // lower bound, which std::clamp does not allow.
    if (count(s) == 0) return;
    index = std::clamp(index, 0, count(s) - 1);
    // Down on the last entry or Up on the first clamps back to the current index, so the parent is
    // not told of a change.
    if (index == s->current) return;
    select(hwnd, s, index);
    notifyParentCommand(hwnd, CBN_SELCHANGE);
}

}  // namespace

// Gives the entries in list order, so the selection is an index into the items; -1 means none is
// selected.
void ComboState::describe(ControlDescription& out) const {
    out.kind = isDropDownList(style()) ? "drop-down list" : "combo box";
    for (const auto& e : entries) out.items.push_back(e.text);
    out.selection = current;
    if (dropped) out.extra["dropped"] = "yes";
}

const ComboState* comboState(HWND hwnd) {
    return controlStateOf<ComboState>(hwnd);
}

LRESULT comboProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ComboState* s = controlStateOf<ComboState>(hwnd);
    if (!s) return DefWindowProcA(hwnd, message, wParam, lParam);
    // The detour through a signed type of pointer width brings a -1 passed in wParam back as -1.
    // Only messages that take an index in wParam use this value.
    int index = static_cast<int>(static_cast<std::intptr_t>(wParam));
    switch (message) {
        case WM_CREATE:
            // A drop-down list shows its selection, not a template text.
            if (isDropDownList(s->style())) syncText(hwnd, s);
            return 0;
        case WM_SETTEXT: {
            if (!isDropDownList(s->style())) return DefWindowProcA(hwnd, message, wParam, lParam);
            // Starts at the top, so of several equal texts the first is selected. A text with no
            // match changes neither the selection nor the window text.
            int found = find(s, -1, messageText(lParam), true);
            if (found == CB_ERR) return CB_ERR;
            select(hwnd, s, found);
            return TRUE;
        }
        case CB_ADDSTRING: {
            std::string text = messageText(lParam);
            int at = count(s);
            // Walks past entries that compare less or equal, so a new text lands after its equals.
            // Adding "b" to "a", "B", "c" gives index 2. The result is in order only if the
            // entries already are.
            if (s->style() & CBS_SORT) {
                at = 0;
                while (at < count(s) &&
                       compareNoCase(s->entries[static_cast<size_t>(at)].text, text) <= 0)
                    ++at;
            }
            return insert(hwnd, s, at, std::move(text));
        }
        case CB_INSERTSTRING:
            return insert(hwnd, s, index, messageText(lParam));
        case CB_DELETESTRING: {
            if (index < 0 || index >= count(s)) return CB_ERR;
            s->entries.erase(s->entries.begin() + index);
            // The entry is already erased here. Deleting index 1 with current 3 makes current 2,
            // the same entry, so its text needs no update; only losing the selected entry goes
            // through select, which updates the text.
            if (s->current == index)
                select(hwnd, s, -1);
            else if (s->current > index)
                --s->current;
            notifyPeer(hwnd, aspect::kContent);
            return count(s);
        }
        case CB_RESETCONTENT:
            s->entries.clear();
            select(hwnd, s, -1);
            return CB_OKAY;
        case CB_GETCOUNT:
            return count(s);
        case CB_GETCURSEL:
            return s->current;
        case CB_SETCURSEL:
            select(hwnd, s, index);
            return s->current >= 0 ? s->current : CB_ERR;
        // The caller's buffer must hold the whole text and its terminating zero, as no size is
        // passed. With a null buffer only the length comes back; the length leaves out the
        // terminator.
        case CB_GETLBTEXT: {
            if (index < 0 || index >= count(s)) return CB_ERR;
            const std::string& text = s->entries[static_cast<size_t>(index)].text;
            if (auto* buffer = reinterpret_cast<LPSTR>(lParam)) {
                std::memcpy(buffer, text.c_str(), text.size() + 1);
            }
            return static_cast<LRESULT>(text.size());
        }
        // Answers in bytes without the terminator, so a buffer for CB_GETLBTEXT needs one more.
        case CB_GETLBTEXTLEN:
            if (index < 0 || index >= count(s)) return CB_ERR;
            return static_cast<LRESULT>(s->entries[static_cast<size_t>(index)].text.size());
        case CB_FINDSTRING:
        case CB_FINDSTRINGEXACT:
            return find(s, index, messageText(lParam), message == CB_FINDSTRINGEXACT);
        // Matches by prefix, starting after the index in wParam. A miss returns CB_ERR and leaves
        // the selection alone.
        case CB_SELECTSTRING: {
            int found = find(s, index, messageText(lParam), false);
            if (found != CB_ERR) select(hwnd, s, found);
            return found;
        }
        case CB_GETITEMDATA:
            if (index < 0 || index >= count(s)) return CB_ERR;
            return static_cast<LRESULT>(s->entries[static_cast<size_t>(index)].data);
        case CB_SETITEMDATA:
            if (index < 0 || index >= count(s)) return CB_ERR;
            s->entries[static_cast<size_t>(index)].data = static_cast<DWORD_PTR>(lParam);
            return CB_OKAY;
        // Opening an open list or closing a closed one sends nothing. A close from code counts as
        // a cancel and keeps the selection.
        case CB_SHOWDROPDOWN:
            if (wParam)
                openList(hwnd);
            else if (s->dropped)
                closeList(hwnd, false);
            return TRUE;
        case CB_GETDROPPEDSTATE:
            return s->dropped ? TRUE : FALSE;
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_SETFOCUS:
            DefWindowProcA(hwnd, message, wParam, lParam);
            notifyParentCommand(hwnd, CBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            DefWindowProcA(hwnd, message, wParam, lParam);
            notifyParentCommand(hwnd, CBN_KILLFOCUS);
            return 0;
        case WM_KEYDOWN:
            switch (wParam) {
                case VK_DOWN:
                    personStep(hwnd, s, s->current + 1);
                    break;
                case VK_UP:
                    // With nothing selected Up goes to the first entry, as Down does through -1 +
                    // 1 = 0.
                    personStep(hwnd, s, s->current < 0 ? 0 : s->current - 1);
                    break;
                case VK_HOME:
                    personStep(hwnd, s, 0);
                    break;
                case VK_END:
                    personStep(hwnd, s, count(s) - 1);
                    break;
                default:
                    break;
            }
            return 0;
        case kWmPersonAction: {
            const PersonAction* action = personAction(wParam);
            if (!action) return 0;
            switch (action->kind) {
                case PersonActionKind::Click:
                case PersonActionKind::OpenList:
                    focusOnClick(hwnd);
                    // A click without a pick opens the list and leaves it again within this one
                    // action, so the selection stays. The close is skipped when the CBN_DROPDOWN
                    // handler destroyed the box.
                    if (openList(hwnd)) closeList(hwnd, false);
                    break;
                case PersonActionKind::Pick:
                    personPick(hwnd, action->index);
                    break;
                case PersonActionKind::Focus:
                    focusOnClick(hwnd);
                    break;
                default:
                    break;
            }
            return 0;
        }
        default:
            return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace skyglass::platform
