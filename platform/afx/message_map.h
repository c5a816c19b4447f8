#pragma once
// Message maps: each framework class declares which messages, commands and notifications
// it handles in a table, and dispatch walks the tables from the most derived class to
// the base. A class overrides GetMessageMap() and builds its table once:
//
//   const MessageMap* CMainFrame::GetMessageMap() const {
//       static const MessageMap map{CFrameWnd::GetMessageMap(), {
//           msgmap::onCreate(&CMainFrame::OnCreate),
//           msgmap::onTimer(&CMainFrame::OnTimer),
//           msgmap::onRegisteredMessage(g_nIconPressedMsg, &CMainFrame::OnIconPressed),
//           msgmap::onCommandRange(2000, 2024, &CMainFrame::OnTrayCommand),
//       }};
//       return &map;
//   }
//
// (The qualified call CFrameWnd::GetMessageMap() names the base's table.) A registered
// message's id is read when a message arrives, so the table may be built before the id
// is known. Entry makers for further messages can be written anywhere with
// MessageMapEntry::forMessage(), ::command() and ::notify().

#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/object/cobject.h"
#include "platform/windowing/geometry.h"
#include "platform/windowing/window_functions.h"
#include "platform/windowing/window_messages.h"

class CCmdTarget;
class CWnd;
class CDC;
class CScrollBar;

// WM_COMMAND code of a command from a menu or a button click.
inline constexpr int CN_COMMAND = 0;

// What a notification handler gets through OnCmdMsg (nCode = notifyCode(code)).
struct AFX_NOTIFY {
    LRESULT* pResult;
    NMHDR* pNMHDR;
};

struct MessageMapEntry {
    enum class Kind { Message, RegisteredMessage, Command, Notify };
    Kind kind = Kind::Message;
    UINT message = 0;                  // Message: first message handled
    UINT lastMessage = 0;              // Message: last message handled (0: only `message`)
    const UINT* registered = nullptr;  // RegisteredMessage: the id, read at dispatch
    UINT code = 0;                     // Command: notification code; Notify: NMHDR code
    UINT firstId = 0, lastId = 0;      // Command / Notify: control or command ids
    // Message kinds: handle (target, message, wParam, lParam) and set *result.
    std::function<void(CCmdTarget*, UINT, WPARAM, LPARAM, LRESULT*)> onMessage;
    // Command kinds: handle command `id`.
    std::function<void(CCmdTarget*, UINT id)> onCommand;
    // Notify kinds: handle control `id`'s notification.
    std::function<void(CCmdTarget*, UINT id, NMHDR*, LRESULT*)> onNotify;

    static MessageMapEntry forMessage(
        UINT msg, std::function<void(CCmdTarget*, UINT, WPARAM, LPARAM, LRESULT*)> fn);
    static MessageMapEntry forCommand(UINT code, UINT first, UINT last,
                                      std::function<void(CCmdTarget*, UINT)> fn);
    static MessageMapEntry forNotify(UINT code, UINT first, UINT last,
                                     std::function<void(CCmdTarget*, UINT, NMHDR*, LRESULT*)> fn);
};

class MessageMap {
  public:
    MessageMap(const MessageMap* base, std::initializer_list<MessageMapEntry> entries)
        : m_base(base), m_entries(entries) {}
    const MessageMap* base() const { return m_base; }
    const std::vector<MessageMapEntry>& entries() const { return m_entries; }

    // The first entry, this table first then its bases, for a window message / a command
    // (notification code, id) / a notification (NMHDR code, id). Null if none.
    const MessageMapEntry* findMessage(UINT message) const;
    const MessageMapEntry* findCommand(UINT code, UINT id) const;
    const MessageMapEntry* findNotify(UINT code, UINT id) const;

  private:
    const MessageMap* m_base;
    std::vector<MessageMapEntry> m_entries;
};

// nCode value that OnCmdMsg gets for a WM_NOTIFY notification.
constexpr int notifyCode(UINT nmCode) {
    return static_cast<int>(MAKELONG(LOWORD(nmCode), static_cast<WORD>(WM_NOTIFY)));
}

// The base of everything that takes commands: windows, documents, the application.
class CCmdTarget : public CObject {
  public:
    // Looks the command up in this object's map: nCode is the WM_COMMAND notification
    // code (CN_COMMAND for menus and clicks) or notifyCode(code) with pExtra an
    // AFX_NOTIFY*. TRUE when a handler ran. Frames route further (view, document, app).
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo);
    virtual const MessageMap* GetMessageMap() const;
};

namespace msgmap {

template <class T>
T* as(CCmdTarget* target) {
    return static_cast<T*>(target);
}

// Generic messages: LRESULT handler(WPARAM, LPARAM).
template <class T>
MessageMapEntry onMessage(UINT msg, LRESULT (T::*fn)(WPARAM, LPARAM)) {
    return MessageMapEntry::forMessage(msg, [fn](CCmdTarget* t, UINT, WPARAM w, LPARAM l,
                                                 LRESULT* r) { *r = (as<T>(t)->*fn)(w, l); });
}
template <class T>
MessageMapEntry onRegisteredMessage(const UINT& id, LRESULT (T::*fn)(WPARAM, LPARAM)) {
    MessageMapEntry e = onMessage(0, fn);
    e.kind = MessageMapEntry::Kind::RegisteredMessage;
    e.registered = &id;
    return e;
}

// Commands (menus, clicks): void handler() / void handler(UINT id).
template <class T>
MessageMapEntry onCommand(UINT id, void (T::*fn)()) {
    return MessageMapEntry::forCommand(CN_COMMAND, id, id,
                                       [fn](CCmdTarget* t, UINT) { (as<T>(t)->*fn)(); });
}
template <class T>
MessageMapEntry onCommandRange(UINT first, UINT last, void (T::*fn)(UINT)) {
    return MessageMapEntry::forCommand(CN_COMMAND, first, last,
                                       [fn](CCmdTarget* t, UINT id) { (as<T>(t)->*fn)(id); });
}
// Control notifications through WM_COMMAND (BN_, EN_, CBN_ codes).
template <class T>
MessageMapEntry onControl(WORD code, UINT id, void (T::*fn)()) {
    return MessageMapEntry::forCommand(code, id, id,
                                       [fn](CCmdTarget* t, UINT) { (as<T>(t)->*fn)(); });
}
template <class T>
MessageMapEntry onControlRange(WORD code, UINT first, UINT last, void (T::*fn)(UINT)) {
    return MessageMapEntry::forCommand(code, first, last,
                                       [fn](CCmdTarget* t, UINT id) { (as<T>(t)->*fn)(id); });
}
template <class T>
MessageMapEntry onBnClicked(UINT id, void (T::*fn)()) {
    return onControl(BN_CLICKED, id, fn);
}
template <class T>
MessageMapEntry onEnChange(UINT id, void (T::*fn)()) {
    return onControl(EN_CHANGE, id, fn);
}
template <class T>
MessageMapEntry onEnUpdate(UINT id, void (T::*fn)()) {
    return onControl(EN_UPDATE, id, fn);
}
template <class T>
MessageMapEntry onCbnSelChange(UINT id, void (T::*fn)()) {
    return onControl(CBN_SELCHANGE, id, fn);
}
template <class T>
MessageMapEntry onCbnDropDown(UINT id, void (T::*fn)()) {
    return onControl(CBN_DROPDOWN, id, fn);
}

// WM_NOTIFY notifications: void handler(NMHDR*, LRESULT*) / (UINT id, NMHDR*, LRESULT*).
template <class T>
MessageMapEntry onNotify(UINT code, UINT id, void (T::*fn)(NMHDR*, LRESULT*)) {
    return MessageMapEntry::forNotify(
        code, id, id, [fn](CCmdTarget* t, UINT, NMHDR* h, LRESULT* r) { (as<T>(t)->*fn)(h, r); });
}
template <class T>
MessageMapEntry onNotifyRange(UINT code, UINT first, UINT last,
                              void (T::*fn)(UINT, NMHDR*, LRESULT*)) {
    return MessageMapEntry::forNotify(
        code, first, last,
        [fn](CCmdTarget* t, UINT id, NMHDR* h, LRESULT* r) { (as<T>(t)->*fn)(id, h, r); });
}

// Window messages with their unpacked arguments, as CWnd's handlers (cwnd.h) take them.
template <class T>
MessageMapEntry onCreate(int (T::*fn)(LPCREATESTRUCT)) {
    return MessageMapEntry::forMessage(
        WM_CREATE, [fn](CCmdTarget* t, UINT, WPARAM, LPARAM l, LRESULT* r) {
            *r = (as<T>(t)->*fn)(reinterpret_cast<LPCREATESTRUCT>(l));
        });
}
template <class T>
MessageMapEntry simple(UINT msg, void (T::*fn)()) {
    return MessageMapEntry::forMessage(msg, [fn](CCmdTarget* t, UINT, WPARAM, LPARAM, LRESULT* r) {
        (as<T>(t)->*fn)();
        *r = 0;
    });
}
template <class T>
MessageMapEntry onDestroy(void (T::*fn)()) {
    return simple(WM_DESTROY, fn);
}
template <class T>
MessageMapEntry onClose(void (T::*fn)()) {
    return simple(WM_CLOSE, fn);
}
template <class T>
MessageMapEntry onPaint(void (T::*fn)()) {
    return simple(WM_PAINT, fn);
}
template <class T>
MessageMapEntry onNcDestroy(void (T::*fn)()) {
    return simple(WM_NCDESTROY, fn);
}
template <class T>
MessageMapEntry onTimer(void (T::*fn)(UINT_PTR)) {
    return MessageMapEntry::forMessage(WM_TIMER,
                                       [fn](CCmdTarget* t, UINT, WPARAM w, LPARAM, LRESULT* r) {
                                           (as<T>(t)->*fn)(static_cast<UINT_PTR>(w));
                                           *r = 0;
                                       });
}
template <class T>
MessageMapEntry onSysCommand(void (T::*fn)(UINT, LPARAM)) {
    return MessageMapEntry::forMessage(WM_SYSCOMMAND,
                                       [fn](CCmdTarget* t, UINT, WPARAM w, LPARAM l, LRESULT* r) {
                                           (as<T>(t)->*fn)(static_cast<UINT>(w), l);
                                           *r = 0;
                                       });
}
template <class T>
MessageMapEntry onQueryDragIcon(HCURSOR (T::*fn)()) {
    return MessageMapEntry::forMessage(WM_QUERYDRAGICON,
                                       [fn](CCmdTarget* t, UINT, WPARAM, LPARAM, LRESULT* r) {
                                           *r = reinterpret_cast<LRESULT>((as<T>(t)->*fn)());
                                       });
}
template <class T>
MessageMapEntry onSize(void (T::*fn)(UINT, int, int)) {
    return MessageMapEntry::forMessage(
        WM_SIZE, [fn](CCmdTarget* t, UINT, WPARAM w, LPARAM l, LRESULT* r) {
            (as<T>(t)->*fn)(static_cast<UINT>(w), LOWORD(static_cast<std::uintptr_t>(l)),
                            HIWORD(static_cast<std::uintptr_t>(l)));
            *r = 0;
        });
}
template <class T>
MessageMapEntry onShowWindow(void (T::*fn)(BOOL, UINT)) {
    return MessageMapEntry::forMessage(
        WM_SHOWWINDOW, [fn](CCmdTarget* t, UINT, WPARAM w, LPARAM l, LRESULT* r) {
            (as<T>(t)->*fn)(static_cast<BOOL>(w), static_cast<UINT>(l));
            *r = 0;
        });
}
// The mouse and keyboard messages of a window: (flags, point) / (char, repeat, flags).
template <class T>
MessageMapEntry onMouse(UINT msg, void (T::*fn)(UINT, CPoint)) {
    return MessageMapEntry::forMessage(
        msg, [fn](CCmdTarget* t, UINT, WPARAM w, LPARAM l, LRESULT* r) {
            (as<T>(t)->*fn)(static_cast<UINT>(w), CPoint(GET_X_LPARAM(l), GET_Y_LPARAM(l)));
            *r = 0;
        });
}
template <class T>
MessageMapEntry onKey(UINT msg, void (T::*fn)(UINT, UINT, UINT)) {
    return MessageMapEntry::forMessage(
        msg, [fn](CCmdTarget* t, UINT, WPARAM w, LPARAM l, LRESULT* r) {
            (as<T>(t)->*fn)(static_cast<UINT>(w), static_cast<UINT>(l & 0xFFFF),
                            static_cast<UINT>(HIWORD(static_cast<std::uintptr_t>(l))));
            *r = 0;
        });
}

// Messages whose arguments are framework objects (CWnd*, CDC*, CScrollBar*); made in
// message_map.cpp where those classes are complete.
MessageMapEntry focusEntry(UINT msg, std::function<void(CCmdTarget*, CWnd*)> call);
MessageMapEntry scrollEntry(UINT msg,
                            std::function<void(CCmdTarget*, UINT, UINT, CScrollBar*)> call);
MessageMapEntry ctlColorEntry(std::function<HBRUSH(CCmdTarget*, CDC*, CWnd*, UINT)> call);
MessageMapEntry eraseBkgndEntry(std::function<BOOL(CCmdTarget*, CDC*)> call);

template <class T>
MessageMapEntry onSetFocus(void (T::*fn)(CWnd*)) {
    return focusEntry(WM_SETFOCUS, [fn](CCmdTarget* t, CWnd* w) { (as<T>(t)->*fn)(w); });
}
template <class T>
MessageMapEntry onKillFocus(void (T::*fn)(CWnd*)) {
    return focusEntry(WM_KILLFOCUS, [fn](CCmdTarget* t, CWnd* w) { (as<T>(t)->*fn)(w); });
}
template <class T>
MessageMapEntry onHScroll(void (T::*fn)(UINT, UINT, CScrollBar*)) {
    return scrollEntry(WM_HSCROLL, [fn](CCmdTarget* t, UINT c, UINT p, CScrollBar* s) {
        (as<T>(t)->*fn)(c, p, s);
    });
}
template <class T>
MessageMapEntry onVScroll(void (T::*fn)(UINT, UINT, CScrollBar*)) {
    return scrollEntry(WM_VSCROLL, [fn](CCmdTarget* t, UINT c, UINT p, CScrollBar* s) {
        (as<T>(t)->*fn)(c, p, s);
    });
}
// Every WM_CTLCOLOR* message; nCtlColor is CTLCOLOR_* (cdc.h).
template <class T>
MessageMapEntry onCtlColor(HBRUSH (T::*fn)(CDC*, CWnd*, UINT)) {
    return ctlColorEntry(
        [fn](CCmdTarget* t, CDC* dc, CWnd* w, UINT c) { return (as<T>(t)->*fn)(dc, w, c); });
}
template <class T>
MessageMapEntry onEraseBkgnd(BOOL (T::*fn)(CDC*)) {
    return eraseBkgndEntry([fn](CCmdTarget* t, CDC* dc) { return (as<T>(t)->*fn)(dc); });
}

}  // namespace msgmap
