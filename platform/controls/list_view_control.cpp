/*
 * Keeps a report list's columns, rows and selection in a ListState and answers the window messages
 * that read or change them. listProc fetches that state for each message and hands the longer work
 * to helpers, which change the state first and then call changed to tell the peer and request a
 * repaint. Selection has two paths: setState serves code and is silent, while personSelect serves
 * clicks and keys and reports to the parent. A parent's handler may change the rows or destroy the
 * window, so the person path works from copies and fetches the state again after notifying.
 */
#include "platform/controls/list_view_control.h"

#include <algorithm>

#include "platform/windowing/person_input.h"

namespace skyglass::platform {
namespace {

// The state bits that code or a person can change here; setState drops other bits from the
// caller's mask.
constexpr UINT kSelectionBits = LVIS_SELECTED | LVIS_FOCUSED;

int rowCount(const ListState* s) {
    return static_cast<int>(s->rows.size());
}

bool validRow(const ListState* s, int row) {
    return row >= 0 && row < rowCount(s);
}

// At least 1 even with no columns, because cell 0 is the row's own text and must exist before the
// first column is inserted.
size_t cellCount(const ListState* s) {
    return std::max<size_t>(1, s->columns.size());
}

// Gives "" for a bad row, a negative column or a row with fewer cells than there are columns, so
// readers need no checks of their own.
std::string cell(const ListState* s, int row, int column) {
    if (!validRow(s, row) || column < 0) return {};
    const auto& cells = s->rows[static_cast<size_t>(row)].cells;
    return static_cast<size_t>(column) < cells.size() ? cells[static_cast<size_t>(column)] : "";
}

// Counts bytes, not characters on screen: 10 bytes at an average width of 6 give 60 pixels.
int textWidth(HWND hwnd, const std::string& text) {
    return static_cast<int>(text.size()) * averageCharWidth(hwnd);
}

// Starts from the padding, so a column without rows or with empty cells still gets
// kListCellPadding. With cells of 4 and 10 bytes and an average width of 6, the result is max(24 +
// 12, 60 + 12) = 72.
int fitCells(HWND hwnd, const ListState* s, size_t column) {
    int width = kListCellPadding;
    for (const auto& row : s->rows)
        if (column < row.cells.size())
            width = std::max(width, textWidth(hwnd, row.cells[column]) + kListCellPadding);
    return width;
}

int fitHeading(HWND hwnd, const ListState* s, size_t column) {
    return textWidth(hwnd, s->columns[column].heading) + kListHeaderPadding;
}

// Called after the state is updated, so that the peer and the next paint find the new content. It
// sends nothing to the parent.
void changed(HWND hwnd) {
    notifyPeer(hwnd, aspect::kContent);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Turns an automatic width into pixels once, from the cells and heading present now; rows added
// later do not widen the column by themselves. A successful call raises widthSerial even when the
// width comes out the same, so it counts settings, not differences.
BOOL setColumnWidth(HWND hwnd, ListState* s, int column, int width) {
    if (column < 0 || static_cast<size_t>(column) >= s->columns.size()) return FALSE;
    auto c = static_cast<size_t>(column);
    // The rule has to be stored before `width` is overwritten with the measured pixels, otherwise
    // a backend could not tell an automatic width from a fixed one.
    s->columns[c].sizing = width < 0 ? width : 0;
    if (width == LVSCW_AUTOSIZE) {
        width = fitCells(hwnd, s, c);
    } else if (width == LVSCW_AUTOSIZE_USEHEADER) {
        width = std::max(fitCells(hwnd, s, c), fitHeading(hwnd, s, c));
        if (c + 1 == s->columns.size()) {
            // The last column takes at least the rest of the width, as the platform does.
            int others = 0;
            // Only the columns before the last one count. With a client width of 300 and others of
            // 100 and 80, the last column gets at least 120; when the others already exceed the
            // client width the difference is negative and the measured width wins.
            for (size_t i = 0; i < c; ++i) others += s->columns[i].width;
            width = std::max(width, clientWidth(hwnd) - others);
        }
    } else if (width < 0) {
        s->columns[c].sizing = 0;
        return FALSE;
    }
    s->columns[c].width = width;
    ++s->widthSerial;
    changed(hwnd);
    return TRUE;
}

// Returns the index really used, which can differ from the one asked for: index 99 in a list of 3
// columns appends and returns 3. A missing `info` or a negative index gives -1 and changes
// nothing.
int insertColumn(HWND hwnd, ListState* s, int index, const LVCOLUMNA* info) {
    if (!info || index < 0) return -1;
    size_t at = std::min(static_cast<size_t>(index), s->columns.size());
    ListColumn column;
    if ((info->mask & LVCF_TEXT) && info->pszText) column.heading = info->pszText;
    if (info->mask & LVCF_FMT) column.format = info->fmt;
    // Must be read before the insertion below. Rows added while there were no columns already hold
    // one cell, and the first column takes that cell over; inserting another would push the row's
    // text into a second column.
    bool hadCells = !s->columns.empty();
    s->columns.insert(s->columns.begin() + static_cast<std::ptrdiff_t>(at), column);
    // The rows keep a cell per column (the first column's cell is the row's own text).
    if (hadCells)
        for (auto& row : s->rows)
            if (at <= row.cells.size())
                row.cells.insert(row.cells.begin() + static_cast<std::ptrdiff_t>(at), "");
    // A missing or negative width falls back to the heading's size and is marked kListFitHeading,
    // so it can be told from a width given in pixels.
    if ((info->mask & LVCF_WIDTH) && info->cx >= 0) {
        s->columns[at].width = info->cx;
    } else {
        s->columns[at].width = textWidth(hwnd, column.heading) + kListHeaderPadding;
        s->columns[at].sizing = kListFitHeading;
    }
    ++s->widthSerial;
    changed(hwnd);
    return static_cast<int>(at);
}

// Sets the selection bits of rows from code: one focused row; one selected row with
// LVS_SINGLESEL. No notification.
void setState(HWND hwnd, ListState* s, int row, UINT state, UINT mask) {
    // `row` must be valid or -1 for every row; the callers check this. Bits outside the mask keep
    // their value.
    mask &= kSelectionBits;
    auto apply = [&](int i) {
        UINT& st = s->rows[static_cast<size_t>(i)].state;
        // Clears the masked bits, then sets those asked for. A focused row (1) with state 2 and
        // mask 2 becomes (1 & ~2) | 2 = 3, focused and selected.
        st = (st & ~mask) | (state & mask);
    };
    if (row == -1) {
        for (int i = 0; i < rowCount(s); ++i) apply(i);
    } else {
        apply(row);
        for (int i = 0; i < rowCount(s); ++i) {
            if (i == row) continue;
            UINT& st = s->rows[static_cast<size_t>(i)].state;
            // Other rows lose a bit only when this call sets it, so clearing the focus or
            // selection of one row leaves the others alone. Testing `state & mask` matters: a bit
            // in `state` that the mask leaves out is not being set.
            if ((state & mask & LVIS_FOCUSED)) st &= ~LVIS_FOCUSED;
            if ((state & mask & LVIS_SELECTED) && (s->style() & LVS_SINGLESEL))
                st &= ~LVIS_SELECTED;
        }
    }
    changed(hwnd);
}

// The search begins after `start`, so -1 begins at row 0 and passing the last result back walks
// through the matches. When both flags are given a row must be selected and focused; with neither,
// the next row is returned.
int nextItem(const ListState* s, int start, int flags) {
    for (int i = std::max(0, start + 1); i < rowCount(s); ++i) {
        UINT st = s->rows[static_cast<size_t>(i)].state;
        if ((flags & LVNI_SELECTED) && !(st & LVIS_SELECTED)) continue;
        if ((flags & LVNI_FOCUSED) && !(st & LVIS_FOCUSED)) continue;
        return i;
    }
    return -1;
}

// A person's selection of `row` (-1: none, as a click outside the rows):
// LVN_ITEMCHANGED for each row whose state changed. False when the list went away.
bool personSelect(HWND hwnd, int row) {
    ListState* s = controlStateOf<ListState>(hwnd);
    if (!s) return false;
    // An index past the end counts as a click outside the rows.
    if (!validRow(s, row)) row = -1;
    // A copy of what each notification needs. Handlers run while the list of changes is being
    // walked and may insert or delete rows, so the loop must not go back to `s->rows`.
    struct Change {
        int row;
        UINT before, after;
        LPARAM data;
    };
    std::vector<Change> changes;
    for (int i = 0; i < rowCount(s); ++i) {
        UINT before = s->rows[static_cast<size_t>(i)].state;
        UINT after = before;
        // A click outside the rows removes the selection but keeps the focused bit, so the arrow
        // keys can go on from that row. The selection mark stays too.
        if (row < 0)
            after &= ~LVIS_SELECTED;
        else
            after = i == row ? (after | kSelectionBits) : (after & ~kSelectionBits);
        // Unchanged rows are left out, so selecting the row that is already the only selected and
        // focused one sends no LVN_ITEMCHANGED.
        if (after != before) {
            s->rows[static_cast<size_t>(i)].state = after;
            changes.push_back({i, before, after, s->rows[static_cast<size_t>(i)].data});
        }
    }
    if (row >= 0) s->selectionMark = row;
    // Rows losing the selection are reported before the row gaining it.
    std::stable_partition(changes.begin(), changes.end(),
                          [](const Change& c) { return !(c.after & LVIS_SELECTED); });
    // All row states are final before the first notification, so a handler that asks for the
    // selection sees the finished result.
    changed(hwnd);
    for (const auto& c : changes) {
        NMLISTVIEW info{};
        info.hdr.code = LVN_ITEMCHANGED;
        info.iItem = c.row;
        info.uNewState = c.after;
        info.uOldState = c.before;
        info.uChanged = LVIF_STATE;
        info.ptAction = POINT{-1, -1};
        info.lParam = c.data;
        notifyParent(hwnd, info.hdr);
        // The handler may have closed the dialog. Stopping here keeps further notifications from
        // being sent for a window that is gone, and the false result makes the callers stop too.
        if (!IsWindow(hwnd)) return false;
    }
    return true;
}

void notifyActivate(HWND hwnd, UINT code, int row) {
    NMITEMACTIVATE info{};
    info.hdr.code = code;
    info.iItem = row;
    info.iSubItem = 0;
    info.ptAction = POINT{0, 0};
    notifyParent(hwnd, info.hdr);
}

// A person's click on `row` (or outside the rows): focus, selection, NM_CLICK.
bool personClick(HWND hwnd, int row) {
    // Moving the focus can run handlers, so the window is checked before the selection is touched.
    focusOnClick(hwnd);
    if (!IsWindow(hwnd)) return false;
    if (!personSelect(hwnd, row)) return false;
    // The state is fetched only after the selection handlers ran. They may also have deleted rows,
    // so `row` is checked again and reported as -1 when it no longer exists.
    ListState* s = controlStateOf<ListState>(hwnd);
    if (!s) return false;
    notifyActivate(hwnd, NM_CLICK, validRow(s, row) ? row : -1);
    return IsWindow(hwnd) != FALSE;
}

// Moves from the focused row, not from the selected one, and then selects as a click does but
// without NM_CLICK. With no focused row, Up and Down both choose row 0. At either end the row
// stays the same, so the call sends nothing if it is already the sole selected row.
void personKey(HWND hwnd, ListState* s, UINT key) {
    if (rowCount(s) == 0) return;
    int focused = nextItem(s, -1, LVNI_FOCUSED);
    int row = focused;
    switch (key) {
        case VK_DOWN:
            row = focused < 0 ? 0 : std::min(focused + 1, rowCount(s) - 1);
            break;
        case VK_UP:
            row = focused < 0 ? 0 : std::max(focused - 1, 0);
            break;
        case VK_HOME:
            row = 0;
            break;
        case VK_END:
            row = rowCount(s) - 1;
            break;
        default:
            // Leaves before personSelect, so other keys do not disturb the selection.
            return;
    }
    personSelect(hwnd, row);
}

}  // namespace

void ListState::describe(ControlDescription& out) const {
    out.kind = "list";
    std::string widths, sizing;
    for (const auto& c : columns) {
        out.columns.push_back(c.heading);
        // Both strings grow together, so entry n of each belongs to column n, as in "120,80" with
        // "pixels,heading".
        if (!widths.empty()) widths += ',', sizing += ',';
        widths += std::to_string(c.width);
        sizing += c.sizing == LVSCW_AUTOSIZE            ? "cells"
                  : c.sizing == LVSCW_AUTOSIZE_USEHEADER ? "cells+heading"
                  : c.sizing == kListFitHeading          ? "heading"
                                                         : "pixels";
    }
    size_t n = cellCount(this);
    for (size_t i = 0; i < rows.size(); ++i) {
        std::vector<std::string> cells = rows[i].cells;
        // Works on a copy: the description gets rows of equal length, padded with "" or cut to the
        // column count, while the stored row keeps its cells.
        cells.resize(n);
        out.rows.push_back(std::move(cells));
        if (rows[i].state & LVIS_SELECTED) {
            out.selectedRows.push_back(static_cast<int>(i));
            // Keeps the first selected row as the single selection; selectedRows holds the whole
            // set.
            if (out.selection < 0) out.selection = static_cast<int>(i);
        }
        if (rows[i].state & LVIS_FOCUSED) out.extra["focused-row"] = std::to_string(i);
    }
    if (!widths.empty()) {
        out.extra["widths"] = widths;
        out.extra["sizing"] = sizing;
        out.extra["width-serial"] = std::to_string(widthSerial);
    }
}

const ListState* listState(HWND hwnd) {
    return controlStateOf<ListState>(hwnd);
}

LRESULT listProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ListState* s = controlStateOf<ListState>(hwnd);
    // Without a ListState, messages get the default handling, since the cases below use `s`
    // unchecked.
    if (!s) return DefWindowProcA(hwnd, message, wParam, lParam);
    // The signed conversion keeps -1 intact, which means "from the first row" for LVM_GETNEXTITEM
    // and "every row" for LVM_SETITEMSTATE.
    int index = static_cast<int>(static_cast<std::intptr_t>(wParam));
    switch (message) {
        case LVM_INSERTCOLUMNA:
            return insertColumn(hwnd, s, index, reinterpret_cast<const LVCOLUMNA*>(lParam));
        case LVM_DELETECOLUMN: {
            if (index < 0 || static_cast<size_t>(index) >= s->columns.size()) return FALSE;
            s->columns.erase(s->columns.begin() + index);
            // The last remaining cell of a row is kept even when its column goes, so the row's own
            // text survives the removal of the only column.
            for (auto& row : s->rows)
                if (static_cast<size_t>(index) < row.cells.size() && row.cells.size() > 1)
                    row.cells.erase(row.cells.begin() + index);
            changed(hwnd);
            return TRUE;
        }
        // The width is the low word read as signed, so 0xFFFF arrives as -1 (LVSCW_AUTOSIZE) and
        // 0xFFFE as -2 (LVSCW_AUTOSIZE_USEHEADER).
        case LVM_SETCOLUMNWIDTH:
            return setColumnWidth(hwnd, s, index,
                                  static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam))));
        case LVM_GETCOLUMNWIDTH:
            if (index < 0 || static_cast<size_t>(index) >= s->columns.size()) return 0;
            return s->columns[static_cast<size_t>(index)].width;
        case LVM_GETCOLUMNA: {
            auto* info = reinterpret_cast<LVCOLUMNA*>(lParam);
            if (!info || index < 0 || static_cast<size_t>(index) >= s->columns.size()) return FALSE;
            const ListColumn& c = s->columns[static_cast<size_t>(index)];
            if (info->mask & LVCF_FMT) info->fmt = c.format;
            if (info->mask & LVCF_WIDTH) info->cx = c.width;
            if (info->mask & LVCF_TEXT) copyToBuffer(c.heading, info->pszText, info->cchTextMax);
            if (info->mask & LVCF_SUBITEM) info->iSubItem = index;
            return TRUE;
        }
        case LVM_SETCOLUMNA: {
            auto* info = reinterpret_cast<const LVCOLUMNA*>(lParam);
            if (!info || index < 0 || static_cast<size_t>(index) >= s->columns.size()) return FALSE;
            ListColumn& c = s->columns[static_cast<size_t>(index)];
            if (info->mask & LVCF_FMT) c.format = info->fmt;
            if ((info->mask & LVCF_TEXT) && info->pszText) c.heading = info->pszText;
            // The heading is already replaced here, so LVSCW_AUTOSIZE_USEHEADER measures the new
            // text. setColumnWidth calls changed itself.
            if (info->mask & LVCF_WIDTH) return setColumnWidth(hwnd, s, index, info->cx);
            changed(hwnd);
            return TRUE;
        }
        case LVM_INSERTITEMA: {
            auto* item = reinterpret_cast<const LVITEMA*>(lParam);
            if (!item || item->iSubItem != 0 || item->iItem < 0) return -1;
            // An index past the end appends, so callers must use the returned index.
            int at = std::min(item->iItem, rowCount(s));
            ListRow row;
            row.cells.assign(cellCount(s), "");
            if ((item->mask & LVIF_TEXT) && item->pszText) row.cells[0] = item->pszText;
            if (item->mask & LVIF_PARAM) row.data = item->lParam;
            s->rows.insert(s->rows.begin() + at, std::move(row));
            // Keeps the mark on the same row: with the mark at 2, an insertion at 1 moves it to 3.
            // A mark of -1 stays, as `at` is never negative.
            if (s->selectionMark >= at) ++s->selectionMark;
            // Has to follow the insertion, because setState works on the row at `at` and takes the
            // focus, or a single selection, from the others.
            if (item->mask & LVIF_STATE) setState(hwnd, s, at, item->state, item->stateMask);
            changed(hwnd);
            return at;
        }
        case LVM_SETITEMA: {
            auto* item = reinterpret_cast<const LVITEMA*>(lParam);
            if (!item || !validRow(s, item->iItem)) return FALSE;
            if (item->mask & LVIF_TEXT) {
                // Checked before anything is stored, so a bad column leaves the row's data and
                // state untouched as well.
                if (item->iSubItem < 0 || static_cast<size_t>(item->iSubItem) >= cellCount(s))
                    return FALSE;
                auto& cells = s->rows[static_cast<size_t>(item->iItem)].cells;
                // Only ever lengthens the row; the cell written must exist and cells already there
                // are not dropped.
                cells.resize(std::max(cells.size(), cellCount(s)));
                cells[static_cast<size_t>(item->iSubItem)] = item->pszText ? item->pszText : "";
            }
            // The data value and the state belong to the whole row, whichever column iSubItem
            // names.
            if (item->mask & LVIF_PARAM)
                s->rows[static_cast<size_t>(item->iItem)].data = item->lParam;
            if (item->mask & LVIF_STATE)
                setState(hwnd, s, item->iItem, item->state, item->stateMask);
            changed(hwnd);
            return TRUE;
        }
        case LVM_GETITEMA: {
            auto* item = reinterpret_cast<LVITEMA*>(lParam);
            if (!item || !validRow(s, item->iItem)) return FALSE;
            const ListRow& row = s->rows[static_cast<size_t>(item->iItem)];
            if (item->mask & LVIF_TEXT)
                copyToBuffer(cell(s, item->iItem, item->iSubItem), item->pszText, item->cchTextMax);
            if (item->mask & LVIF_PARAM) item->lParam = row.data;
            // Only the bits the caller asked for in stateMask come back; a stateMask of 0 gives 0.
            if (item->mask & LVIF_STATE) item->state = row.state & item->stateMask;
            return TRUE;
        }
        case LVM_SETITEMTEXTA: {
            auto* item = reinterpret_cast<const LVITEMA*>(lParam);
            if (!item || !validRow(s, index) || item->iSubItem < 0 ||
                static_cast<size_t>(item->iSubItem) >= cellCount(s))
                return FALSE;
            auto& cells = s->rows[static_cast<size_t>(index)].cells;
            cells.resize(std::max(cells.size(), cellCount(s)));
            cells[static_cast<size_t>(item->iSubItem)] = item->pszText ? item->pszText : "";
            changed(hwnd);
            return TRUE;
        }
        case LVM_GETITEMTEXTA: {
            auto* item = reinterpret_cast<LVITEMA*>(lParam);
            if (!item) return 0;
            return copyToBuffer(cell(s, index, item->iSubItem), item->pszText, item->cchTextMax);
        }
        case LVM_DELETEITEM:
            if (!validRow(s, index)) return FALSE;
            s->rows.erase(s->rows.begin() + index);
            // Deleting the marked row clears the mark; deleting an earlier one shifts it, so a
            // mark of 5 becomes 4 after row 2 goes.
            if (s->selectionMark == index)
                s->selectionMark = -1;
            else if (s->selectionMark > index)
                --s->selectionMark;
            changed(hwnd);
            return TRUE;
        case LVM_DELETEALLITEMS:
            s->rows.clear();
            s->selectionMark = -1;
            s->topRow = 0;
            changed(hwnd);
            return TRUE;
        case LVM_GETITEMCOUNT:
            return rowCount(s);
        case LVM_GETNEXTITEM:
            return nextItem(s, index,
                            static_cast<int>(LOWORD(static_cast<std::uintptr_t>(lParam))));
        case LVM_SETITEMSTATE: {
            auto* item = reinterpret_cast<const LVITEMA*>(lParam);
            if (!item || (index != -1 && !validRow(s, index))) return FALSE;
            setState(hwnd, s, index, item->state, item->stateMask);
            return TRUE;
        }
        case LVM_GETITEMSTATE:
            if (!validRow(s, index)) return 0;
            return s->rows[static_cast<size_t>(index)].state & static_cast<UINT>(lParam);
        case LVM_GETSELECTEDCOUNT:
            return std::count_if(s->rows.begin(), s->rows.end(),
                                 [](const ListRow& r) { return (r.state & LVIS_SELECTED) != 0; });
        case LVM_ENSUREVISIBLE:
            if (!validRow(s, index)) return FALSE;
            if (index < s->topRow) s->topRow = index;
            notifyPeer(hwnd, aspect::kContent);
            return TRUE;
        case LVM_SETEXTENDEDLISTVIEWSTYLE: {
            DWORD old = s->extendedStyle;
            // A wParam of 0 means that all bits are replaced. Otherwise only masked bits change:
            // old 0x21 with mask 0x20 and value 0 leaves 0x01, grid lines without full-row
            // selection.
            DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
            s->extendedStyle = (old & ~mask) | (static_cast<DWORD>(lParam) & mask);
            changed(hwnd);
            return old;
        }
        case LVM_GETEXTENDEDLISTVIEWSTYLE:
            return s->extendedStyle;
        case LVM_GETSELECTIONMARK:
            return s->selectionMark;
        case LVM_SETSELECTIONMARK: {
            int old = s->selectionMark;
            s->selectionMark = static_cast<int>(lParam);
            return old;
        }
        case WM_GETDLGCODE:
            // Tells the dialog's keyboard handling to pass arrow keys to the list instead of
            // moving to another control; personKey depends on this.
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_SETFOCUS: {
            // The default handling runs first, so the parent is notified after it.
            DefWindowProcA(hwnd, message, wParam, lParam);
            NMHDR header{};
            header.code = NM_SETFOCUS;
            notifyParent(hwnd, header);
            return 0;
        }
        case WM_KILLFOCUS: {
            DefWindowProcA(hwnd, message, wParam, lParam);
            NMHDR header{};
            header.code = NM_KILLFOCUS;
            notifyParent(hwnd, header);
            return 0;
        }
        case WM_KEYDOWN:
            personKey(hwnd, s, static_cast<UINT>(wParam));
            return 0;
        case kWmPersonAction: {
            const PersonAction* action = personAction(wParam);
            if (!action) return 0;
            switch (action->kind) {
                case PersonActionKind::Click:
                    personClick(hwnd, -1);
                    break;
                case PersonActionKind::SelectRow:
                case PersonActionKind::Pick:
                    personClick(hwnd, action->index);
                    break;
                case PersonActionKind::DoubleClickRow:
                case PersonActionKind::DoubleClick: {
                    // A plain double-click names no row, so it acts like one outside the rows and
                    // clears the selection.
                    int row = action->kind == PersonActionKind::DoubleClick ? -1 : action->index;
                    if (!personClick(hwnd, row)) break;
                    // `s` dates from before the click's handlers ran and must not be used here.
                    // The fresh state may be null, and the row may have been deleted, which
                    // reports -1.
                    ListState* now = controlStateOf<ListState>(hwnd);
                    notifyActivate(hwnd, NM_DBLCLK, now && validRow(now, row) ? row : -1);
                    break;
                }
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
