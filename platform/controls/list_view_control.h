#pragma once
// The platform's list view ("SysListView32") in report view: columns with
// headings and rows of cells, with a selection.
//
// Contract:
// - Columns: InsertColumn at an index (text, alignment, width; a width of -1 leaves the
//   width to the heading: it fits the heading text). SetColumnWidth takes pixels or
//   LVSCW_AUTOSIZE (the widest cell of the column) or LVSCW_AUTOSIZE_USEHEADER (the
//   wider of the heading and the cells; for the last column at least the rest of the
//   client width, as the platform does). Text widths are estimated as
//   characters x the dialog font's average character width (the layer keeps no font
//   metrics), plus kListCellPadding for a cell and kListHeaderPadding for a heading.
// - Rows: InsertItem puts a row at the index given (clamped to the end) and returns its
//   index (-1 on failure); SetItemText sets a cell of an existing row (FALSE otherwise);
//   GetItemText returns "" for a missing cell; DeleteItem, DeleteAllItems.
// - Selection from code (SetItemState with LVIS_SELECTED / LVIS_FOCUSED) sends nothing.
//   GetNextItem(start, LVNI_SELECTED) gives the next selected row after `start` (-1:
//   from the first), -1 when none; GetFirstSelectedItemPosition / GetNextSelectedItem
//   walk the selected rows.
// - A person's click on a row (SelectRow) moves the focus to the list and makes that row
//   the only selected one (LVS_SINGLESEL or not): LVN_ITEMCHANGED for each row whose
//   state changed, then NM_CLICK. A double-click on a row (DoubleClickRow) does the
//   click first, then NM_DBLCLK. A click or double-click outside the rows clears the
//   selection and reports row -1. Up and Down on the focused list move the selection.

#include "platform/windowing/message_queue.h"
#include "platform/controls/standard_controls.h"
#include "platform/windowing/window_functions.h"

// Styles.
inline constexpr DWORD LVS_ICON = 0x0000;
inline constexpr DWORD LVS_REPORT = 0x0001;
inline constexpr DWORD LVS_SMALLICON = 0x0002;
inline constexpr DWORD LVS_LIST = 0x0003;
inline constexpr DWORD LVS_TYPEMASK = 0x0003;
inline constexpr DWORD LVS_SINGLESEL = 0x0004;
inline constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
inline constexpr DWORD LVS_SORTASCENDING = 0x0010;
inline constexpr DWORD LVS_SORTDESCENDING = 0x0020;
inline constexpr DWORD LVS_NOLABELWRAP = 0x0080;
inline constexpr DWORD LVS_AUTOARRANGE = 0x0100;
inline constexpr DWORD LVS_NOSCROLL = 0x2000;
inline constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;
inline constexpr DWORD LVS_NOSORTHEADER = 0x8000;
inline constexpr DWORD LVS_EX_GRIDLINES = 0x00000001;
inline constexpr DWORD LVS_EX_FULLROWSELECT = 0x00000020;

// Messages.
inline constexpr UINT LVM_FIRST = 0x1000;
inline constexpr UINT LVM_GETITEMCOUNT = LVM_FIRST + 4;
inline constexpr UINT LVM_GETITEMA = LVM_FIRST + 5;
inline constexpr UINT LVM_SETITEMA = LVM_FIRST + 6;
inline constexpr UINT LVM_INSERTITEMA = LVM_FIRST + 7;
inline constexpr UINT LVM_DELETEITEM = LVM_FIRST + 8;
inline constexpr UINT LVM_DELETEALLITEMS = LVM_FIRST + 9;
inline constexpr UINT LVM_GETNEXTITEM = LVM_FIRST + 12;
inline constexpr UINT LVM_ENSUREVISIBLE = LVM_FIRST + 19;
inline constexpr UINT LVM_GETCOLUMNA = LVM_FIRST + 25;
inline constexpr UINT LVM_SETCOLUMNA = LVM_FIRST + 26;
inline constexpr UINT LVM_INSERTCOLUMNA = LVM_FIRST + 27;
inline constexpr UINT LVM_DELETECOLUMN = LVM_FIRST + 28;
inline constexpr UINT LVM_GETCOLUMNWIDTH = LVM_FIRST + 29;
inline constexpr UINT LVM_SETCOLUMNWIDTH = LVM_FIRST + 30;
inline constexpr UINT LVM_SETITEMSTATE = LVM_FIRST + 43;
inline constexpr UINT LVM_GETITEMSTATE = LVM_FIRST + 44;
inline constexpr UINT LVM_GETITEMTEXTA = LVM_FIRST + 45;
inline constexpr UINT LVM_SETITEMTEXTA = LVM_FIRST + 46;
inline constexpr UINT LVM_GETSELECTEDCOUNT = LVM_FIRST + 50;
inline constexpr UINT LVM_SETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 54;
inline constexpr UINT LVM_GETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 55;
inline constexpr UINT LVM_GETSELECTIONMARK = LVM_FIRST + 66;
inline constexpr UINT LVM_SETSELECTIONMARK = LVM_FIRST + 67;

// Columns.
inline constexpr UINT LVCF_FMT = 0x0001;
inline constexpr UINT LVCF_WIDTH = 0x0002;
inline constexpr UINT LVCF_TEXT = 0x0004;
inline constexpr UINT LVCF_SUBITEM = 0x0008;
inline constexpr int LVCFMT_LEFT = 0x0000;
inline constexpr int LVCFMT_RIGHT = 0x0001;
inline constexpr int LVCFMT_CENTER = 0x0002;
inline constexpr int LVSCW_AUTOSIZE = -1;
inline constexpr int LVSCW_AUTOSIZE_USEHEADER = -2;

struct LVCOLUMNA {
    UINT mask;
    int fmt;
    int cx;
    LPSTR pszText;
    int cchTextMax;
    int iSubItem;
    int iImage;
    int iOrder;
};
using LVCOLUMN = LVCOLUMNA;

// Items.
inline constexpr UINT LVIF_TEXT = 0x0001;
inline constexpr UINT LVIF_IMAGE = 0x0002;
inline constexpr UINT LVIF_PARAM = 0x0004;
inline constexpr UINT LVIF_STATE = 0x0008;
inline constexpr UINT LVIS_FOCUSED = 0x0001;
inline constexpr UINT LVIS_SELECTED = 0x0002;
inline constexpr int LVNI_ALL = 0x0000;
inline constexpr int LVNI_FOCUSED = 0x0001;
inline constexpr int LVNI_SELECTED = 0x0002;

struct LVITEMA {
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    UINT stateMask;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
    int iIndent;
};
using LVITEM = LVITEMA;

// Notifications.
inline constexpr UINT LVN_FIRST = 0u - 100u;
inline constexpr UINT LVN_ITEMCHANGING = LVN_FIRST - 0;
inline constexpr UINT LVN_ITEMCHANGED = LVN_FIRST - 1;
inline constexpr UINT LVIF_DI_SETITEM = 0x1000;

struct NMLISTVIEW {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
};
using LPNMLISTVIEW = NMLISTVIEW*;

struct NMITEMACTIVATE {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
    UINT uKeyFlags;
};
using LPNMITEMACTIVATE = NMITEMACTIVATE*;

namespace skyglass::platform {

inline constexpr int kListCellPadding = 12;
inline constexpr int kListHeaderPadding = 12;

struct ListColumn {
    std::string heading;
    int format = LVCFMT_LEFT;
    int width = 0;
    // How the width was last set: 0 in pixels, LVSCW_AUTOSIZE, LVSCW_AUTOSIZE_USEHEADER,
    // or kListFitHeading (inserted with -1). A backend that measures text itself sizes
    // the column again by the same rule.
    int sizing = 0;
};
inline constexpr int kListFitHeading = -3;
struct ListRow {
    std::vector<std::string> cells;  // cell 0 is the row's own text
    UINT state = 0;                  // LVIS_SELECTED, LVIS_FOCUSED
    LPARAM data = 0;
};

class ListState : public ControlState {
  public:
    std::vector<ListColumn> columns;
    std::vector<ListRow> rows;
    DWORD extendedStyle = 0;
    int selectionMark = -1;
    int topRow = 0;  // first row shown (EnsureVisible)
    unsigned widthSerial = 0;  // counts the program's width settings
    void describe(ControlDescription& out) const override;
};
const ListState* listState(HWND hwnd);

LRESULT listProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace skyglass::platform
