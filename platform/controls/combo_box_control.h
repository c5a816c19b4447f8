#pragma once
// The platform's combo box ("ComboBox"), used as a drop-down list
// (CBS_DROPDOWNLIST): a closed field showing the selected entry and a list a person opens
// to pick another.
//
// Contract:
// - Entries are texts with a 32-bit value each (SetItemData). AddString appends (or, with
//   CBS_SORT, inserts in order without regard to case); InsertString puts the entry at
//   the index given (-1: the end). Both return the entry's index, CB_ERR for a bad index.
//   Entries inserted or deleted before the selected one move the selection with it;
//   deleting the selected entry clears the selection.
// - SetCurSel selects the entry from code and sends nothing; -1 (or an index out of
//   range) clears the selection and returns CB_ERR. The window text of a drop-down list
//   is the selected entry's text (empty with none); WM_SETTEXT selects the entry with
//   that exact text (without regard to case), else returns CB_ERR.
// - A person: opening the list sends CBN_DROPDOWN first (its handler may refill the
//   list; the pick then counts in the refilled list). Picking an entry then selects it
//   and sends CBN_SELENDOK, CBN_CLOSEUP and, when the selection changed, CBN_SELCHANGE.
//   Opening the list and leaving it sends CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP.
//   Up and Down (Home, End) on the closed, focused box select the neighbouring entry and
//   send CBN_SELCHANGE. CB_SHOWDROPDOWN from code opens and closes the list with
//   CBN_DROPDOWN and CBN_CLOSEUP.

#include "platform/windowing/message_queue.h"
#include "platform/controls/standard_controls.h"
#include "platform/windowing/window_functions.h"

inline constexpr UINT CB_GETEDITSEL = 0x0140;
inline constexpr UINT CB_LIMITTEXT = 0x0141;
inline constexpr UINT CB_ADDSTRING = 0x0143;
inline constexpr UINT CB_DELETESTRING = 0x0144;
inline constexpr UINT CB_GETCOUNT = 0x0146;
inline constexpr UINT CB_GETCURSEL = 0x0147;
inline constexpr UINT CB_GETLBTEXT = 0x0148;
inline constexpr UINT CB_GETLBTEXTLEN = 0x0149;
inline constexpr UINT CB_INSERTSTRING = 0x014A;
inline constexpr UINT CB_RESETCONTENT = 0x014B;
inline constexpr UINT CB_FINDSTRING = 0x014C;
inline constexpr UINT CB_SELECTSTRING = 0x014D;
inline constexpr UINT CB_SETCURSEL = 0x014E;
inline constexpr UINT CB_SHOWDROPDOWN = 0x014F;
inline constexpr UINT CB_GETITEMDATA = 0x0150;
inline constexpr UINT CB_SETITEMDATA = 0x0151;
inline constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
inline constexpr UINT CB_FINDSTRINGEXACT = 0x0158;

inline constexpr int CB_OKAY = 0;
inline constexpr int CB_ERR = -1;
inline constexpr int CB_ERRSPACE = -2;

namespace skyglass::platform {

struct ComboEntry {
    std::string text;
    DWORD_PTR data = 0;
};

class ComboState : public ControlState {
  public:
    std::vector<ComboEntry> entries;
    int current = -1;
    bool dropped = false;
    void describe(ControlDescription& out) const override;
};
const ComboState* comboState(HWND hwnd);

LRESULT comboProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace skyglass::platform
