/*
 * Builds message map entries and finds the one that handles a message, command or notification.
 * The find methods search a table in order and then follow its base pointers, so a derived class's
 * entry hides a matching one in its base. CCmdTarget::OnCmdMsg uses them to run command and
 * notification handlers on the object itself. The msgmap makers wrap a handler in a lambda that
 * turns raw message parameters into framework objects and stores the result.
 */
#include "platform/afx/message_map.h"

#include "platform/afx/cdc.h"
#include "platform/afx/cwnd.h"

MessageMapEntry MessageMapEntry::forMessage(
    UINT msg, std::function<void(CCmdTarget*, UINT, WPARAM, LPARAM, LRESULT*)> fn) {
    MessageMapEntry e;
    e.kind = Kind::Message;
    e.message = msg;
    e.onMessage = std::move(fn);
    return e;
}

MessageMapEntry MessageMapEntry::forCommand(UINT code, UINT first, UINT last,
                                            std::function<void(CCmdTarget*, UINT)> fn) {
    MessageMapEntry e;
    e.kind = Kind::Command;
    e.code = code;
    e.firstId = first;
    e.lastId = last;
    e.onCommand = std::move(fn);
    return e;
}

MessageMapEntry MessageMapEntry::forNotify(
    UINT code, UINT first, UINT last, std::function<void(CCmdTarget*, UINT, NMHDR*, LRESULT*)> fn) {
    MessageMapEntry e;
    e.kind = Kind::Notify;
    e.code = code;
    e.firstId = first;
    e.lastId = last;
    e.onNotify = std::move(fn);
    return e;
}

const MessageMapEntry* MessageMap::findMessage(UINT message) const {
    for (const MessageMap* map = this; map; map = map->m_base) {
        for (const auto& e : map->m_entries) {
            if (e.kind == MessageMapEntry::Kind::Message) {
                UINT last = e.lastMessage ? e.lastMessage : e.message;
                if (message >= e.message && message <= last) return &e;
            } else if (e.kind == MessageMapEntry::Kind::RegisteredMessage) {
                // The id is read through the pointer at each search. Zero means it is not
                // registered yet and must not match message 0.
                if (e.registered && *e.registered != 0 && *e.registered == message) return &e;
            }
        }
    }
    return nullptr;
}

const MessageMapEntry* MessageMap::findCommand(UINT code, UINT id) const {
    for (const MessageMap* map = this; map; map = map->m_base)
        for (const auto& e : map->m_entries)
            if (e.kind == MessageMapEntry::Kind::Command && e.code == code && id >= e.firstId &&
                id <= e.lastId)
                return &e;
    return nullptr;
}

// Only low words are compared, because notifyCode keeps just 16 bits of the code: NM_CLICK is
// 0xFFFFFFFE in the NMHDR but arrives as 0xFFFE in nCode.
const MessageMapEntry* MessageMap::findNotify(UINT code, UINT id) const {
    for (const MessageMap* map = this; map; map = map->m_base)
        for (const auto& e : map->m_entries)
            if (e.kind == MessageMapEntry::Kind::Notify && LOWORD(e.code) == LOWORD(code) &&
                id >= e.firstId && id <= e.lastId)
                return &e;
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, void*) {
    const MessageMap* map = GetMessageMap();
    if (!map) return FALSE;
    UINT code = static_cast<UINT>(nCode);
    // notifyCode puts WM_NOTIFY in the high word, while onCommand and onControl codes fit in the
    // low word, so the two kinds cannot be confused. Without pExtra the code is looked up as a
    // command.
    if (HIWORD(code) == WM_NOTIFY && pExtra) {
        auto* notify = static_cast<AFX_NOTIFY*>(pExtra);
        const MessageMapEntry* e =
            map->findNotify(notify->pNMHDR ? notify->pNMHDR->code : LOWORD(code), nID);
        if (!e) return FALSE;
        e->onNotify(this, nID, notify->pNMHDR, notify->pResult);
        return TRUE;
    }
    const MessageMapEntry* e = map->findCommand(code, nID);
    if (!e) return FALSE;
    // TRUE reports that a handler was found and run, not that it succeeded.
    e->onCommand(this, nID);
    return TRUE;
}

const MessageMap* CCmdTarget::GetMessageMap() const {
    // Ends a chain of tables: it has no entries to match, and its null base stops the search
    // loops.
    static const MessageMap map{nullptr, {}};
    return &map;
}

namespace msgmap {

MessageMapEntry focusEntry(UINT msg, std::function<void(CCmdTarget*, CWnd*)> call) {
    // The lambda copies call, because the entry lives on in a static table after this function
    // returns.
    return MessageMapEntry::forMessage(msg,
                                       [call](CCmdTarget* t, UINT, WPARAM w, LPARAM, LRESULT* r) {
                                           call(t, CWnd::FromHandle(reinterpret_cast<HWND>(w)));
                                           *r = 0;
                                       });
}

MessageMapEntry scrollEntry(UINT msg,
                            std::function<void(CCmdTarget*, UINT, UINT, CScrollBar*)> call) {
    return MessageMapEntry::forMessage(
        msg, [call](CCmdTarget* t, UINT, WPARAM w, LPARAM l, LRESULT* r) {
            // For scroll messages lParam holds the control, and wParam packs the scroll code in
            // its low word and the position in its high word, so positions here are limited to 16
            // bits.
            CWnd* bar = CWnd::FromHandle(reinterpret_cast<HWND>(l));
            // The sender is often a slider, not a scroll bar: the handler gets the window as
            // the platform hands it over and may only use it as a CWnd (a checked downcast
            // would refuse a slider).
            call(t, LOWORD(w), HIWORD(w), reinterpret_cast<CScrollBar*>(bar));
            *r = 0;
        });
}

// One entry covers the whole WM_CTLCOLOR range, whose messages are consecutive, and the offset
// from the first gives the control type: WM_CTLCOLORSTATIC is 0x138, less 0x132 gives 6,
// CTLCOLOR_STATIC. The handler's brush becomes the message result.
MessageMapEntry ctlColorEntry(std::function<HBRUSH(CCmdTarget*, CDC*, CWnd*, UINT)> call) {
    MessageMapEntry e = MessageMapEntry::forMessage(
        WM_CTLCOLORMSGBOX, [call](CCmdTarget* t, UINT msg, WPARAM w, LPARAM l, LRESULT* r) {
            CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(w));
            CWnd* wnd = CWnd::FromHandle(reinterpret_cast<HWND>(l));
            *r = reinterpret_cast<LRESULT>(call(t, dc, wnd, msg - WM_CTLCOLORMSGBOX));
        });
    // forMessage leaves lastMessage at 0, which would match only WM_CTLCOLORMSGBOX.
    e.lastMessage = WM_CTLCOLORSTATIC;
    return e;
}

// The handler's answer is the message result, where nonzero tells the system that the background
// has been erased.
MessageMapEntry eraseBkgndEntry(std::function<BOOL(CCmdTarget*, CDC*)> call) {
    return MessageMapEntry::forMessage(WM_ERASEBKGND,
                                       [call](CCmdTarget* t, UINT, WPARAM w, LPARAM, LRESULT* r) {
                                           *r = call(t, CDC::FromHandle(reinterpret_cast<HDC>(w)));
                                       });
}

}  // namespace msgmap
