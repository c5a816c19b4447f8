#pragma once
// The platform's tab strip ("SysTabControl32").
//
// Contract:
// - InsertItem puts a tab at the index given (clamped to the end) and returns its index,
//   -1 on failure. The first tab inserted into an empty strip becomes the selected one;
//   inserting or deleting before the selected tab moves the selection with it; deleting
//   the selected tab (or all tabs) leaves none selected (-1).
// - SetCurSel selects a tab from code and sends nothing; it returns the previous
//   selection, -1 for an index out of range (nothing changes then).
// - A person picking a tab other than the selected one (Pick, or Left / Right on the
//   focused strip): TCN_SELCHANGING first, whose handler may refuse by answering
//   nonzero; then the tab is selected and TCN_SELCHANGE follows. Picking the selected tab
//   sends nothing.
// - Geometry for the pages: one row of tabs kTabRowHeight high; a tab is as wide as its
//   text estimated with the dialog font's average character width plus kTabPadding.
//   AdjustRect(FALSE, r) turns the window rectangle into the display area below the row.

#include "platform/windowing/message_queue.h"
#include "platform/controls/standard_controls.h"
#include "platform/windowing/window_functions.h"

inline constexpr UINT TCM_FIRST = 0x1300;
inline constexpr UINT TCM_GETITEMCOUNT = TCM_FIRST + 4;
inline constexpr UINT TCM_GETITEMA = TCM_FIRST + 5;
inline constexpr UINT TCM_SETITEMA = TCM_FIRST + 6;
inline constexpr UINT TCM_INSERTITEMA = TCM_FIRST + 7;
inline constexpr UINT TCM_DELETEITEM = TCM_FIRST + 8;
inline constexpr UINT TCM_DELETEALLITEMS = TCM_FIRST + 9;
inline constexpr UINT TCM_GETITEMRECT = TCM_FIRST + 10;
inline constexpr UINT TCM_GETCURSEL = TCM_FIRST + 11;
inline constexpr UINT TCM_SETCURSEL = TCM_FIRST + 12;
inline constexpr UINT TCM_ADJUSTRECT = TCM_FIRST + 40;
inline constexpr UINT TCM_GETCURFOCUS = TCM_FIRST + 47;
inline constexpr UINT TCM_SETCURFOCUS = TCM_FIRST + 48;

inline constexpr UINT TCIF_TEXT = 0x0001;
inline constexpr UINT TCIF_IMAGE = 0x0002;
inline constexpr UINT TCIF_PARAM = 0x0008;
inline constexpr UINT TCIF_STATE = 0x0010;

inline constexpr UINT TCN_FIRST = 0u - 550u;
inline constexpr UINT TCN_KEYDOWN = TCN_FIRST - 0;
inline constexpr UINT TCN_SELCHANGE = TCN_FIRST - 1;
inline constexpr UINT TCN_SELCHANGING = TCN_FIRST - 2;

struct TCITEMA {
    UINT mask;
    DWORD dwState;
    DWORD dwStateMask;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
};
using TCITEM = TCITEMA;

namespace skyglass::platform {

inline constexpr int kTabRowHeight = 20;
inline constexpr int kTabPadding = 12;
inline constexpr int kTabMargin = 4;

struct TabEntry {
    std::string text;
    int image = -1;
    LPARAM data = 0;
};

class TabState : public ControlState {
  public:
    std::vector<TabEntry> tabs;
    int current = -1;
    int focus = -1;
    void describe(ControlDescription& out) const override;
};
const TabState* tabState(HWND hwnd);

LRESULT tabProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace skyglass::platform
