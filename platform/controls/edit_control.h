#pragma once
// The platform's single-line edit box ("Edit").
//
// Contract:
// - Every change of the text sends EN_UPDATE and then EN_CHANGE to the parent, whether a
//   person typed it or code set it (WM_SETTEXT / SetWindowText, EM_REPLACESEL). A handler
//   may change the text again from inside them; the nested change notifies again, so a
//   handler that cleans the text up repeats until the text is clean. Two guards keep
//   such loops finite: setting the text it already has from inside the box's own
//   notification changes nothing and sends nothing, and from kMaxNestedChanges nested
//   changes on the text still changes but no further notification is sent.
// - The limit (EM_LIMITTEXT / LimitText; 0 means the largest) stops a person's typing: a
//   character that would make the text longer than the limit is refused (the parent gets
//   EN_MAXTEXT) and nothing changes. Text set from code is kept whole, whatever its
//   length; EM_REPLACESEL keeps only what fits. The default limit is kDefaultEditLimit.
// - ES_READONLY (SetReadOnly) refuses every typed change; code may still set the text.
// - Selection: SetSel (EM_SETSEL) takes start and end in characters; -1 as the end means
//   the end of the text, -1 as the start removes the selection and keeps the caret. The
//   caret stands at the end given. SetSel scrolls the caret into view unless told not to
//   (EM_SCROLLCARET); GetFirstVisibleChar (EM_GETFIRSTVISIBLELINE of a single-line box)
//   tells the first character shown. Setting the text puts the caret at 0.
// - Widths are estimated from the dialog font's average character width (the layer keeps
//   no font metrics): the box shows (client width - 2 * kEditMargin) / that width
//   characters.
// - A person: a click (Focus) moves the focus there with the caret after the last
//   character; typed characters (WM_CHAR) replace the selection; Backspace (the key, or
//   the character 8) and Delete remove the selection or one character; Left, Right, Home
//   and End move the caret. Each typed
//   change sets the modified flag (EM_GETMODIFY), which setting the text clears.
// - Characters are UTF-8 (platform/win32/char_set.h): the limit counts bytes, and a typed
//   character of several bytes (WM_CHAR one byte at a time, as a multi-byte code page
//   delivered it) goes in whole once its last byte came, or not at all when it does not
//   fit; a byte that starts no character is not typed. Positions are byte offsets; the
//   selection, the caret, Backspace, Delete and the arrows never split a character.

#include <string>

#include "platform/windowing/message_queue.h"
#include "platform/controls/standard_controls.h"
#include "platform/windowing/window_functions.h"

inline constexpr UINT EM_GETSEL = 0x00B0;
inline constexpr UINT EM_SETSEL = 0x00B1;
inline constexpr UINT EM_SCROLLCARET = 0x00B7;
inline constexpr UINT EM_GETMODIFY = 0x00B8;
inline constexpr UINT EM_SETMODIFY = 0x00B9;
inline constexpr UINT EM_GETLINECOUNT = 0x00BA;
inline constexpr UINT EM_REPLACESEL = 0x00C2;
inline constexpr UINT EM_LIMITTEXT = 0x00C5;
inline constexpr UINT EM_SETLIMITTEXT = EM_LIMITTEXT;
inline constexpr UINT EM_GETFIRSTVISIBLELINE = 0x00CE;
inline constexpr UINT EM_SETREADONLY = 0x00CF;
inline constexpr UINT EM_GETLIMITTEXT = 0x00D5;

namespace skyglass::platform {

inline constexpr int kDefaultEditLimit = 30000;
inline constexpr int kMaxEditLimit = 0x7FFFFFFE;
inline constexpr int kMaxNestedChanges = 64;
inline constexpr int kEditMargin = 3;

class EditState : public ControlState {
  public:
    int selStart = 0, selEnd = 0;  // selStart <= selEnd
    int caret = 0;
    int firstVisible = 0;
    int limit = kDefaultEditLimit;
    bool modified = false;
    int notifyDepth = 0;     // nested change notifications running
    COLORREF textColor = 0;  // as the parent's WM_CTLCOLOR* answer left them
    bool secret = false;     // markSecretText
    std::string pendingChar; // the first bytes of a typed character still coming
    void describe(ControlDescription& out) const override;
};
const EditState* editState(HWND hwnd);

// Marks an edit box's text as a secret (a key): the box shows and edits it as before,
// while the console view, `print dialog` and script messages show only its length.
// False when `hwnd` is not an edit box.
bool markSecretText(HWND hwnd, bool secret = true);
// The text as views outside the window may show it: the text itself, or for a secret
// box "<secret: N characters>".
std::string viewableText(HWND hwnd, const std::string& text);

LRESULT editProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace skyglass::platform
