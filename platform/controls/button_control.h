#pragma once
// The platform's button control ("Button"): push and default push buttons,
// check boxes (2- and 3-state, auto or not), radio buttons (auto or not), group boxes and
// owner-drawn buttons, by the BS_ type in the style.
//
// Contract:
// - A person's click (or Space on the focused button, or BM_CLICK from code) moves the
//   focus to the button, changes an auto control's check (auto check box: toggles; auto
//   3-state: unchecked, checked, indeterminate in turn; auto radio button: checks it and
//   clears every other radio button of its group) and then sends BN_CLICKED. A group
//   box takes no clicks. A disabled or hidden button cannot be clicked by a person.
// - A radio button's group runs from the nearest sibling at or before it with WS_GROUP
//   to the next sibling with WS_GROUP (creation order).
// - SetCheck (BM_SETCHECK) from code changes that button only and sends nothing; a value
//   other than 0 on a 2-state button counts as checked. Push buttons and group boxes
//   have no check.
// - BS_OWNERDRAW: each paint sends WM_DRAWITEM (ODT_BUTTON) to the parent; a parent that
//   does not handle it lets the control's own object draw (DrawItem).

#include "platform/windowing/message_queue.h"
#include "platform/windowing/owner_draw.h"
#include "platform/controls/standard_controls.h"
#include "platform/windowing/window_functions.h"

inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BM_GETSTATE = 0x00F2;
inline constexpr UINT BM_SETSTATE = 0x00F3;
inline constexpr UINT BM_SETSTYLE = 0x00F4;
inline constexpr UINT BM_CLICK = 0x00F5;
inline constexpr UINT BM_GETIMAGE = 0x00F6;
inline constexpr UINT BM_SETIMAGE = 0x00F7;

inline constexpr UINT BST_UNCHECKED = 0x0000;
inline constexpr UINT BST_CHECKED = 0x0001;
inline constexpr UINT BST_INDETERMINATE = 0x0002;
inline constexpr UINT BST_PUSHED = 0x0004;
inline constexpr UINT BST_FOCUS = 0x0008;

namespace skyglass::platform {

class ButtonState : public ControlState {
  public:
    UINT check = BST_UNCHECKED;
    bool pushed = false;  // held down (BM_SETSTATE, Space held)
    HBITMAP bitmap = nullptr;
    HICON icon = nullptr;
    void describe(ControlDescription& out) const override;
};
const ButtonState* buttonState(HWND hwnd);

// The button's BS_ type and whether it carries a check.
DWORD buttonType(DWORD style);
bool isCheckBoxType(DWORD type);
bool isRadioType(DWORD type);

LRESULT buttonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace skyglass::platform

// Check state of dialog buttons by id (no notification, as SetCheck).
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
// Checks `check` and clears every other button with an id from `first` to `last`.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
