/*
 * Wraps a menu handle and forwards calls to the window manager's menu functions. An object owns
 * the handle it holds: the destructor destroys it unless Detach or DestroyMenu has cleared it
 * first. Handles without an object of their own get one from FromHandle, which keeps them in a
 * shared table under a mutex.
 */
#include "platform/afx/cmenu.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/afx/cwnd.h"

using namespace skyglass::platform;

// CMenu.

namespace {
std::mutex g_objectsMutex;
// The map is allocated once and not deleted, so program exit does not run the CMenu destructors in
// it, which would destroy their menus.
std::map<HMENU, std::unique_ptr<CMenu>>& temporaryMenus() {
    static auto* map = new std::map<HMENU, std::unique_ptr<CMenu>>();
    return *map;
}
}  // namespace

CMenu::~CMenu() {
    if (m_hMenu) ::DestroyMenu(m_hMenu);
}

CMenu* CMenu::FromHandle(HMENU menu) {
    if (!menu) return nullptr;
    std::lock_guard lk(g_objectsMutex);
    // Indexing creates an empty slot for a new handle, so repeated calls with the same handle
    // return the same object. The table owns it, and callers must not delete it.
    auto& slot = temporaryMenus()[menu];
    if (!slot) {
        slot = std::make_unique<CMenu>();
        slot->m_hMenu = menu;
    }
    return slot.get();
}

BOOL CMenu::Attach(HMENU menu) {
    // Refuses a second handle, because overwriting the first would lose the only record of a menu
    // this object must destroy.
    if (m_hMenu || !menu) return FALSE;
    m_hMenu = menu;
    return TRUE;
}

HMENU CMenu::Detach() {
    HMENU h = m_hMenu;
    m_hMenu = nullptr;
    return h;
}

BOOL CMenu::CreatePopupMenu() {
    // The leading :: picks the global function; without it the method would call itself.
    return Attach(::CreatePopupMenu());
}
BOOL CMenu::CreateMenu() {
    return Attach(::CreateMenu());
}
BOOL CMenu::DestroyMenu() {
    // Detaching first leaves the member null, so the destructor cannot destroy the same menu
    // again.
    HMENU h = Detach();
    return h ? ::DestroyMenu(h) : FALSE;
}
BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idOrSubmenu, LPCSTR text) {
    return ::AppendMenuA(m_hMenu, flags, idOrSubmenu, text);
}
BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR idOrSubmenu, LPCSTR text) {
    return ::InsertMenuA(m_hMenu, position, flags, idOrSubmenu, text);
}
BOOL CMenu::DeleteMenu(UINT position, UINT flags) {
    return ::DeleteMenu(m_hMenu, position, flags);
}
BOOL CMenu::RemoveMenu(UINT position, UINT flags) {
    // Unlike DeleteMenu, this takes a submenu out without destroying it, so its handle stays
    // usable.
    return ::RemoveMenu(m_hMenu, position, flags);
}
UINT CMenu::CheckMenuItem(UINT item, UINT flags) {
    return ::CheckMenuItem(m_hMenu, item, flags);
}
UINT CMenu::EnableMenuItem(UINT item, UINT flags) {
    return static_cast<UINT>(::EnableMenuItem(m_hMenu, item, flags));
}
UINT CMenu::GetMenuItemCount() const {
    return static_cast<UINT>(::GetMenuItemCount(m_hMenu));
}
UINT CMenu::GetMenuItemID(int position) const {
    return ::GetMenuItemID(m_hMenu, position);
}
UINT CMenu::GetMenuState(UINT item, UINT flags) const {
    return ::GetMenuState(m_hMenu, item, flags);
}
int CMenu::GetMenuString(UINT item, CString& text, UINT flags) const {
    // The first call only measures. The length excludes the terminating zero, hence n + 1 for the
    // buffer and the resize back to n.
    int n = ::GetMenuStringA(m_hMenu, item, nullptr, 0, flags);
    std::string buf(static_cast<size_t>(n) + 1, '\0');
    n = ::GetMenuStringA(m_hMenu, item, buf.data(), n + 1, flags);
    buf.resize(static_cast<size_t>(n));
    text = buf;
    return n;
}
CMenu* CMenu::GetSubMenu(int position) const {
    return FromHandle(::GetSubMenu(m_hMenu, position));
}
BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect) {
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->m_hWnd : nullptr, rect);
}
