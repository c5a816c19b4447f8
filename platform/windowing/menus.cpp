/*
 * Keeps menus as records looked up by handle, and runs pop-up menus on top of them. TrackPopupMenu
 * copies the items into a request, marks its thread as tracking and calls the backend; meanwhile
 * chooseTrackedMenuItem or dismissTrackedMenuOnActivation can store an answer and wake that
 * thread. The choice is then returned to the caller or posted to the owner window. The menus are
 * guarded by g_mutex and the tracking state by the clock's mutex, and no function here holds both
 * at once.
 */
#include "platform/windowing/menus.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/win32/sync.h"
#include "platform/windowing/thread_queue.h"
#include "platform/windowing/window_functions.h"
#include "platform/windowing/window_internal.h"

namespace skyglass::platform {
namespace {

// MF_POPUP in the flags decides which member insertItem fills: the submenu handle or the id. The
// other keeps its default.
struct MenuItem {
    UINT flags = 0;
    UINT id = 0;
    std::string text;
    HMENU submenu = nullptr;
};

struct Menu {
    std::vector<MenuItem> items;
    bool popup = true;
};

// Not recursive. The helpers locate, itemAt and viewsOf expect it to be held, while newMenu and
// insertItem take it themselves.
std::mutex g_mutex;
std::map<HMENU, Menu>& menus() {
    static auto* map = new std::map<HMENU, Menu>();
    return *map;
}
// Handles are plain keys, 0x20000, 0x20004 and so on. They are not handed out again after
// DestroyMenu, so a stale handle finds no menu.
std::uintptr_t g_next = 0x20000;

// The pop-up menu open on one thread. Done with choice 0 means it was dismissed.
struct Tracking {
    HMENU menu = nullptr;
    bool done = false;
    UINT choice = 0;
    HWND owner = nullptr;
};
// Guarded by Clock::mutex().
std::map<DWORD, Tracking>& tracking() {
    static auto* map = new std::map<DWORD, Tracking>();
    return *map;
}

HMENU newMenu(bool popup) {
    std::lock_guard lk(g_mutex);
    HMENU h = reinterpret_cast<HMENU>(g_next);
    g_next += 4;
    menus()[h].popup = popup;
    return h;
}

// The item named by (item, flags): its menu and index. Searches submenus by command.
bool locate(HMENU menu, UINT item, UINT flags, HMENU* owner, size_t* index) {
    auto it = menus().find(menu);
    if (it == menus().end()) return false;
    auto& items = it->second.items;
    // A position counts in this menu alone; only a search by command goes down into submenus.
    if (flags & MF_BYPOSITION) {
        if (item >= items.size()) return false;
        *owner = menu;
        *index = item;
        return true;
    }
    for (size_t i = 0; i < items.size(); ++i) {
        // Separators and items that open a submenu never match by command. The search goes depth
        // first, so of two items with the same id the earlier one is found, and `owner` may come
        // back as a submenu.
        if (!items[i].submenu && !(items[i].flags & MF_SEPARATOR) && items[i].id == item) {
            *owner = menu;
            *index = i;
            return true;
        }
        if (items[i].submenu && locate(items[i].submenu, item, flags, owner, index)) return true;
    }
    return false;
}

MenuItem* itemAt(HMENU menu, UINT item, UINT flags) {
    HMENU owner = nullptr;
    size_t index = 0;
    if (!locate(menu, item, flags, &owner, &index)) return nullptr;
    // The pointer goes into the menu's vector: use it only while g_mutex is held and before items
    // are added or removed.
    return &menus()[owner].items[index];
}

// Makes a full copy, submenus included, so the result can be used without the lock. A handle with
// no menu gives an empty list.
std::vector<MenuItemView> viewsOf(HMENU menu) {
    std::vector<MenuItemView> out;
    auto it = menus().find(menu);
    if (it == menus().end()) return out;
    for (const auto& item : it->second.items) {
        MenuItemView v;
        v.id = item.id;
        v.text = item.text;
        v.separator = (item.flags & MF_SEPARATOR) != 0;
        v.checked = (item.flags & MF_CHECKED) != 0;
        v.grayed = (item.flags & (MF_GRAYED | MF_DISABLED)) != 0;
        if (item.submenu) v.children = viewsOf(item.submenu);
        out.push_back(std::move(v));
    }
    return out;
}

bool choosable(const std::vector<MenuItemView>& items, UINT id) {
    for (const auto& v : items) {
        if (v.separator) continue;
        // An item with children only leads to them; its own id cannot be chosen.
        if (!v.children.empty()) {
            if (choosable(v.children, id)) return true;
            continue;
        }
        if (v.id == id && !v.grayed) return true;
    }
    return false;
}

bool insertItem(HMENU menu, std::optional<size_t> at, UINT flags, UINT_PTR idOrSubmenu,
                LPCSTR text) {
    std::lock_guard lk(g_mutex);
    auto it = menus().find(menu);
    if (it == menus().end()) return false;
    MenuItem item;
    // MF_BYPOSITION only tells how the place was given, so it is not kept as part of the item's
    // state.
    item.flags = flags & ~MF_BYPOSITION;
    if (flags & MF_POPUP)
        item.submenu = reinterpret_cast<HMENU>(idOrSubmenu);
    else
        item.id = static_cast<UINT>(idOrSubmenu);
    if (!(flags & MF_SEPARATOR)) item.text = text ? text : "";
    auto& items = it->second.items;
    // No position, or one at or past the end, appends.
    if (at && *at < items.size())
        items.insert(items.begin() + static_cast<long>(*at), item);
    else
        items.push_back(item);
    return true;
}

}  // namespace

std::vector<MenuItemView> menuItems(HMENU menu) {
    std::lock_guard lk(g_mutex);
    return viewsOf(menu);
}

HMENU trackedMenu(DWORD threadId) {
    std::lock_guard lk(Clock::instance().mutex());
    auto it = tracking().find(threadId);
    return it == tracking().end() || it->second.done ? nullptr : it->second.menu;
}

bool chooseTrackedMenuItem(DWORD threadId, UINT id) {
    HMENU menu = nullptr;
    {
        std::lock_guard lk(Clock::instance().mutex());
        auto it = tracking().find(threadId);
        if (it == tracking().end() || it->second.done) return false;
        menu = it->second.menu;
    }
    // Checked between the two locked blocks, because menuItems takes g_mutex. An id of 0 dismisses
    // the menu and needs no matching item.
    if (id != 0 && !choosable(menuItems(menu), id)) return false;
    {
        std::lock_guard lk(Clock::instance().mutex());
        auto it = tracking().find(threadId);
        // Looked up again because the menu may have been answered or closed while no lock was
        // held; the first answer stands.
        if (it == tracking().end() || it->second.done) return false;
        it->second.done = true;
        it->second.choice = id;
    }
    wakeThread(threadId);
    return true;
}

void dismissTrackedMenuOnActivation(HWND activated) {
    const DWORD thread = GetCurrentThreadId();
    {
        std::lock_guard lk(Clock::instance().mutex());
        auto it = tracking().find(thread);
        // Activating the menu's own owner leaves it open; activating another window dismisses it
        // with choice 0.
        if (it == tracking().end() || it->second.done || it->second.owner == activated) return;
        it->second.done = true;
        it->second.choice = 0;
    }
    wakeThread(thread);
}

bool trackedMenuDone(DWORD threadId) {
    // Takes no lock, unlike trackedMenuChoice: the caller must already hold the clock's mutex. A
    // thread that tracks nothing counts as done, so a wait on this ends.
    auto it = tracking().find(threadId);
    return it == tracking().end() || it->second.done;
}

UINT trackedMenuChoice(DWORD threadId) {
    std::lock_guard lk(Clock::instance().mutex());
    auto it = tracking().find(threadId);
    return it == tracking().end() ? 0 : it->second.choice;
}

}  // namespace skyglass::platform

using namespace skyglass::platform;

HMENU CreatePopupMenu() {
    return newMenu(true);
}
HMENU CreateMenu() {
    return newMenu(false);
}

BOOL DestroyMenu(HMENU menu) {
    std::vector<HMENU> subs;
    {
        std::lock_guard lk(g_mutex);
        auto it = menus().find(menu);
        if (it == menus().end()) return FALSE;
        // The submenus are gathered under the lock and destroyed after it is released, since each
        // call locks again. The menu is erased first, so a menu that contains itself does not
        // recurse for ever.
        for (auto& item : it->second.items)
            if (item.submenu) subs.push_back(item.submenu);
        menus().erase(it);
    }
    for (HMENU s : subs) DestroyMenu(s);
    return TRUE;
}

BOOL IsMenu(HMENU menu) {
    std::lock_guard lk(g_mutex);
    return menus().count(menu) ? TRUE : FALSE;
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrSubmenu, LPCSTR text) {
    return insertItem(menu, std::nullopt, flags, idOrSubmenu, text) ? TRUE : FALSE;
}

BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSubmenu, LPCSTR text) {
    std::optional<size_t> at;
    // This position appends. Otherwise the new item goes before the one named, by index or by
    // command id.
    if (position != 0xFFFFFFFFu) {
        if (flags & MF_BYPOSITION) {
            at = position;
        } else {
            std::lock_guard lk(g_mutex);
            HMENU owner = nullptr;
            size_t index = 0;
            // The search may find the id inside a submenu, where its index would mean nothing for
            // this menu, so that is refused.
            if (!locate(menu, position, MF_BYCOMMAND, &owner, &index) || owner != menu)
                return FALSE;
            at = index;
        }
    }
    return insertItem(menu, at, flags, idOrSubmenu, text) ? TRUE : FALSE;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
    std::lock_guard lk(g_mutex);
    HMENU owner = nullptr;
    size_t index = 0;
    if (!locate(menu, position, flags, &owner, &index)) return FALSE;
    auto& items = menus()[owner].items;
    // A submenu of the item stays alive and can be used elsewhere; DeleteMenu is the one that
    // destroys it.
    items.erase(items.begin() + static_cast<long>(index));
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
    HMENU sub = nullptr;
    {
        std::lock_guard lk(g_mutex);
        // Read before the removal, which frees the item. DestroyMenu comes last, when g_mutex is
        // free again.
        if (MenuItem* item = itemAt(menu, position, flags)) sub = item->submenu;
    }
    BOOL ok = RemoveMenu(menu, position, flags);
    if (ok && sub) DestroyMenu(sub);
    return ok;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    std::lock_guard lk(g_mutex);
    MenuItem* it = itemAt(menu, item, flags);
    if (!it) return MENU_ITEM_NOT_FOUND;
    DWORD old = it->flags & MF_CHECKED;
    // Only the check mark changes; the other flags stay, and the caller gets the earlier state.
    it->flags = (it->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return old;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    std::lock_guard lk(g_mutex);
    MenuItem* it = itemAt(menu, item, flags);
    if (!it) return static_cast<BOOL>(MENU_ITEM_NOT_FOUND);
    BOOL old = static_cast<BOOL>(it->flags & (MF_GRAYED | MF_DISABLED));
    it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return old;
}

int GetMenuItemCount(HMENU menu) {
    std::lock_guard lk(g_mutex);
    auto it = menus().find(menu);
    return it == menus().end() ? -1 : static_cast<int>(it->second.items.size());
}

UINT GetMenuItemID(HMENU menu, int position) {
    std::lock_guard lk(g_mutex);
    auto it = menus().find(menu);
    if (it == menus().end() || position < 0 ||
        static_cast<size_t>(position) >= it->second.items.size())
        return 0xFFFFFFFFu;
    const auto& item = it->second.items[static_cast<size_t>(position)];
    // An item that opens a submenu has no id of its own and answers like a bad position, while a
    // separator answers 0.
    if (item.submenu) return 0xFFFFFFFFu;
    return (item.flags & MF_SEPARATOR) ? 0 : item.id;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    std::lock_guard lk(g_mutex);
    MenuItem* it = itemAt(menu, item, flags);
    if (!it) return 0xFFFFFFFFu;
    return it->flags & (MF_CHECKED | MF_GRAYED | MF_DISABLED | MF_SEPARATOR | MF_POPUP);
}

int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags) {
    std::lock_guard lk(g_mutex);
    MenuItem* it = itemAt(menu, item, flags);
    if (!it) return 0;
    if (!buffer || size <= 0) return static_cast<int>(it->text.size());
    // One place is kept for the terminator: "Restore" with size 5 copies "Rest" and returns 4.
    // Without a buffer the full length, 7, is returned.
    size_t n = std::min(it->text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, it->text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

HMENU GetSubMenu(HMENU menu, int position) {
    std::lock_guard lk(g_mutex);
    auto it = menus().find(menu);
    if (it == menus().end() || position < 0 ||
        static_cast<size_t>(position) >= it->second.items.size())
        return nullptr;
    return it->second.items[static_cast<size_t>(position)].submenu;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    if (!IsMenu(menu)) return FALSE;
    DWORD thread = GetCurrentThreadId();
    PopupMenuRequest request;
    request.owner = owner;
    request.at = POINT{x, y};
    request.flags = flags;
    request.items = menuItems(menu);
    {
        std::lock_guard lk(Clock::instance().mutex());
        if (tracking().count(thread) && !tracking()[thread].done)
            return FALSE;  // one menu at a time
        // Entered before the backend is called, so that chooseTrackedMenuItem can find the menu
        // while it is open. No lock is held during that call, since an answer needs the clock's
        // mutex.
        tracking()[thread] = Tracking{menu, false, 0, owner};
    }
    UINT chosen = backend().trackPopupMenu(request);
    {
        std::lock_guard lk(Clock::instance().mutex());
        tracking().erase(thread);
    }
    // The backend's answer is checked against the items it was given, so a grayed or unknown id
    // counts as no choice.
    if (chosen && !choosable(request.items, chosen)) chosen = 0;
    // The id itself is the result here, and nothing is posted to the owner.
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
    if (!chosen) return FALSE;
    bool system = false;
    if (WindowRecord* r = windowRecord(owner)) system = r->systemMenu == menu;
    // A choice from the owner's system menu goes out as WM_SYSCOMMAND with the id as it is; others
    // go as WM_COMMAND with a high word of 0, which marks a menu.
    PostMessageA(owner, system ? WM_SYSCOMMAND : WM_COMMAND,
                 system ? chosen : MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
    return TRUE;
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
    WindowRecord* r = windowRecord(hwnd);
    if (!r || !(r->style & WS_SYSMENU)) return nullptr;
    // Reverting only drops the menu; the next call without revert builds the standard one again.
    if (revert) {
        if (r->systemMenu) DestroyMenu(r->systemMenu);
        r->systemMenu = nullptr;
        return nullptr;
    }
    if (!r->systemMenu) {
        HMENU m = CreatePopupMenu();
        // A dialog gets only Move and Close, without the size, minimize, maximize and restore
        // commands.
        if (r->isDialog) {
            AppendMenuA(m, MF_STRING, SC_MOVE, "&Move");
        } else {
            AppendMenuA(m, MF_STRING, SC_RESTORE, "&Restore");
            AppendMenuA(m, MF_STRING, SC_MOVE, "&Move");
            AppendMenuA(m, MF_STRING, SC_SIZE, "&Size");
            AppendMenuA(m, MF_STRING, SC_MINIMIZE, "Mi&nimize");
            AppendMenuA(m, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
        }
        AppendMenuA(m, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(m, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
        r->systemMenu = m;
    }
    return r->systemMenu;
}

HMENU GetMenu(HWND hwnd) {
    WindowRecord* r = windowRecord(hwnd);
    // A child window has no menu bar; the menu argument given at its creation is its control id.
    return r && !(r->style & WS_CHILD) ? r->menu : nullptr;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
    WindowRecord* r = windowRecord(hwnd);
    if (!r || (r->style & WS_CHILD)) return FALSE;
    // The earlier menu is not destroyed, so it remains the caller's to destroy.
    r->menu = menu;
    return TRUE;
}
