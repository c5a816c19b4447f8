/*
 * Runs a tab strip as a window procedure over one TabState per window. tabProc looks the state up
 * for each message and answers from it; messages that alter tabs, selection or focus end in
 * `changed`, which tells the peer and asks for a repaint. Code and person take separate paths:
 * TCM_SETCURSEL writes the selection directly, while keys and person actions go through
 * personPick, which asks the parent first. Because the parent's handlers run in the middle of that
 * path, state is looked up again after a notification before it is used.
 */
#include "platform/controls/tab_control.h"

#include <algorithm>

#include "platform/windowing/person_input.h"

namespace skyglass::platform {
namespace {

int tabCount(const TabState* s) {
    return static_cast<int>(s->tabs.size());
}

void changed(HWND hwnd) {
    notifyPeer(hwnd, aspect::kContent);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// An index past the end appends: with 3 tabs, index 9 becomes 3. The caller gets the index
// actually used, not the one it asked for.
int insertTab(HWND hwnd, TabState* s, int index, const TCITEMA* item) {
    if (!item || index < 0) return -1;
    int at = std::min(index, tabCount(s));
    TabEntry tab;
    if ((item->mask & TCIF_TEXT) && item->pszText) tab.text = item->pszText;
    if (item->mask & TCIF_IMAGE) tab.image = item->iImage;
    if (item->mask & TCIF_PARAM) tab.data = item->lParam;
    s->tabs.insert(s->tabs.begin() + at, std::move(tab));
    // The count is read after the insertion, so 1 means the strip was empty.
    if (tabCount(s) == 1) {
        s->current = 0;
        s->focus = 0;
    } else {
        // Keeps both indexes on the same tabs: with tab 1 selected, inserting at 1 or 0 moves the
        // selection to 2, inserting at 2 leaves it. A value of -1 is below any `at`, so a strip
        // with tabs but no selection stays unselected.
        if (s->current >= at) ++s->current;
        if (s->focus >= at) ++s->focus;
    }
    changed(hwnd);
    return at;
}

// Adds up the widths of the tabs before `index`, so the caller must have checked the range. With
// an average width of 6, a first tab "Ab" is 2 * 6 + 12 = 24 wide and spans 2 to 26; the next
// starts at 26.
RECT tabRect(HWND hwnd, const TabState* s, int index) {
    int cw = averageCharWidth(hwnd);
    int x = kTabMargin / 2;
    for (int i = 0; i < index; ++i)
        x += static_cast<int>(s->tabs[static_cast<size_t>(i)].text.size()) * cw + kTabPadding;
    int w = static_cast<int>(s->tabs[static_cast<size_t>(index)].text.size()) * cw + kTabPadding;
    return RECT{x, 0, x + w, kTabRowHeight};
}

// A person picks tab `index`: TCN_SELCHANGING (may refuse), then TCN_SELCHANGE.
void personPick(HWND hwnd, int index) {
    // Focus moves before the early returns, so picking the selected tab still focuses the strip.
    // The state is fetched only afterwards.
    focusOnClick(hwnd);
    TabState* s = controlStateOf<TabState>(hwnd);
    if (!s || index < 0 || index >= tabCount(s) || index == s->current) return;
    NMHDR changing{};
    changing.code = TCN_SELCHANGING;
    if (notifyParent(hwnd, changing) != 0) return;
    // The TCN_SELCHANGING handler may have destroyed the window or deleted tabs, so the old
    // pointer and the earlier range check no longer count.
    s = controlStateOf<TabState>(hwnd);
    if (!s || index >= tabCount(s)) return;
    s->current = index;
    s->focus = index;
    // The new selection is stored before TCN_SELCHANGE goes out, so a handler that asks for
    // TCM_GETCURSEL gets the new tab.
    changed(hwnd);
    NMHDR change{};
    change.code = TCN_SELCHANGE;
    notifyParent(hwnd, change);
}

}  // namespace

void TabState::describe(ControlDescription& out) const {
    out.kind = "tab";
    for (const auto& t : tabs) out.items.push_back(t.text);
    out.selection = current;
}

const TabState* tabState(HWND hwnd) {
    return controlStateOf<TabState>(hwnd);
}

LRESULT tabProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    TabState* s = controlStateOf<TabState>(hwnd);
    if (!s) return DefWindowProcA(hwnd, message, wParam, lParam);
    // Most messages here carry a tab index in wParam. The signed conversion keeps a caller's -1
    // negative, so the range checks reject it.
    int index = static_cast<int>(static_cast<std::intptr_t>(wParam));
    switch (message) {
        case TCM_INSERTITEMA:
            return insertTab(hwnd, s, index, reinterpret_cast<const TCITEMA*>(lParam));
        case TCM_GETITEMCOUNT:
            return tabCount(s);
        case TCM_GETITEMA: {
            auto* item = reinterpret_cast<TCITEMA*>(lParam);
            if (!item || index < 0 || index >= tabCount(s)) return FALSE;
            const TabEntry& t = s->tabs[static_cast<size_t>(index)];
            if (item->mask & TCIF_TEXT) copyToBuffer(t.text, item->pszText, item->cchTextMax);
            if (item->mask & TCIF_IMAGE) item->iImage = t.image;
            if (item->mask & TCIF_PARAM) item->lParam = t.data;
            return TRUE;
        }
        case TCM_SETITEMA: {
            auto* item = reinterpret_cast<const TCITEMA*>(lParam);
            if (!item || index < 0 || index >= tabCount(s)) return FALSE;
            TabEntry& t = s->tabs[static_cast<size_t>(index)];
            // A null text pointer leaves the old text in place, even with TCIF_TEXT set.
            if ((item->mask & TCIF_TEXT) && item->pszText) t.text = item->pszText;
            if (item->mask & TCIF_IMAGE) t.image = item->iImage;
            if (item->mask & TCIF_PARAM) t.data = item->lParam;
            changed(hwnd);
            return TRUE;
        }
        case TCM_DELETEITEM:
            if (index < 0 || index >= tabCount(s)) return FALSE;
            s->tabs.erase(s->tabs.begin() + index);
            // Both indexes are compared with the position the tab had. With tab 2 selected,
            // deleting tab 0 makes it 1, deleting tab 2 makes it -1, and deleting tab 3 changes
            // nothing.
            if (s->current == index)
                s->current = -1;
            else if (s->current > index)
                --s->current;
            if (s->focus == index)
                s->focus = -1;
            else if (s->focus > index)
                --s->focus;
            changed(hwnd);
            return TRUE;
        case TCM_DELETEALLITEMS:
            s->tabs.clear();
            s->current = -1;
            s->focus = -1;
            changed(hwnd);
            return TRUE;
        case TCM_GETCURSEL:
            return s->current;
        case TCM_SETCURSEL: {
            if (index < 0 || index >= tabCount(s)) return -1;
            int old = s->current;
            s->current = index;
            s->focus = index;
            changed(hwnd);
            return old;
        }
        case TCM_GETCURFOCUS:
            return s->focus;
        case TCM_SETCURFOCUS:
            if (index >= 0 && index < tabCount(s)) {
                // Moves the focus index alone; the selected tab stays and the parent hears
                // nothing.
                s->focus = index;
                changed(hwnd);
            }
            return 0;
        case TCM_GETITEMRECT: {
            auto* rect = reinterpret_cast<RECT*>(lParam);
            if (!rect || index < 0 || index >= tabCount(s)) return FALSE;
            *rect = tabRect(hwnd, s, index);
            return TRUE;
        }
        case TCM_ADJUSTRECT: {
            auto* rect = reinterpret_cast<RECT*>(lParam);
            if (!rect) return 0;
            // The two branches are exact inverses. A window rectangle of (0, 0, 200, 100) gives
            // the display area (4, 24, 196, 96), and converting that back restores it.
            if (wParam) {  // display area -> window rectangle
                rect->left -= kTabMargin;
                rect->right += kTabMargin;
                rect->top -= kTabRowHeight + kTabMargin;
                rect->bottom += kTabMargin;
            } else {  // window rectangle -> display area
                rect->left += kTabMargin;
                rect->right -= kTabMargin;
                rect->top += kTabRowHeight + kTabMargin;
                rect->bottom -= kTabMargin;
            }
            return 0;
        }
        case WM_GETDLGCODE:
            // Asks a dialog to leave the arrow keys to the strip instead of using them to move
            // between controls.
            return DLGC_WANTARROWS;
        case WM_KEYDOWN: {
            NMHDR key{};
            key.code = TCN_KEYDOWN;
            notifyParent(hwnd, key);
            TabState* now = controlStateOf<TabState>(hwnd);
            if (!now) return 0;
            // With no selection (-1) Left does nothing and Right picks tab 0 if there is one.
            // wParam matches at most one of the two keys, so `now` is not read again after a pick
            // that may have ended it.
            if (wParam == VK_LEFT && now->current > 0) personPick(hwnd, now->current - 1);
            if (wParam == VK_RIGHT && now->current + 1 < tabCount(now))
                personPick(hwnd, now->current + 1);
            return 0;
        }
        case kWmPersonAction: {
            const PersonAction* action = personAction(wParam);
            if (!action) return 0;
            // A Click carries the current index into personPick, which stops there as the tab is
            // already selected; its only effect is the focus.
            if (action->kind == PersonActionKind::Pick || action->kind == PersonActionKind::Click)
                personPick(hwnd,
                           action->kind == PersonActionKind::Pick ? action->index : s->current);
            else if (action->kind == PersonActionKind::Focus)
                focusOnClick(hwnd);
            return 0;
        }
        default:
            return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace skyglass::platform
