// The table of windows and classes, message delivery and peers.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <mutex>

#include "platform/win32/sync.h"
#include "platform/windowing/message_queue.h"
#include "platform/windowing/thread_queue.h"
#include "platform/windowing/title_locks.h"
#include "platform/windowing/window_functions.h"
#include "platform/windowing/window_internal.h"

namespace skyglass::platform {
namespace {

// Makes class names compare without regard to case. The cast to unsigned char is needed because
// toupper is undefined for negative char values.
std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The state shared by all threads. The mutex is not recursive, so code holding it must not call
// the functions below that lock it themselves.
struct Table {
    std::mutex mutex;
    // Owns the records. Each is allocated separately, so a WindowRecord pointer survives changes
    // to the map until removeRecord takes that record out.
    std::map<HWND, std::unique_ptr<WindowRecord>> records;
    std::vector<HWND> topLevel;  // stacking order, top first
    std::map<HWND, std::string> titles;
    std::uintptr_t next = 0x10000;
    std::map<std::string, std::unique_ptr<WindowClassInfo>> classes;
};

Table& table() {
    static auto* t = new Table();  // windows may outlive static destruction order
    return *t;
}

// The messages this thread is delivering, innermost last; a handler that sends another message
// nests a further entry.
thread_local std::vector<MSG> t_messages;

// Takes no lock: the caller must already hold the table's mutex. The same goes for ownerOf and
// normalizeStacking.
bool isTopmost(HWND h) {
    auto it = table().records.find(h);
    return it != table().records.end() && (it->second->exStyle & WS_EX_TOPMOST);
}

HWND ownerOf(HWND h) {
    auto it = table().records.find(h);
    return it == table().records.end() ? nullptr : it->second->owner;
}

// Topmost band first; an owned window directly above... at least above its owner.
void normalizeStacking() {
    auto& order = table().topLevel;
    // The stable form keeps the relative order inside each band, so windows that did not change
    // band keep their places.
    std::stable_partition(order.begin(), order.end(), [](HWND h) { return isTopmost(h); });
    // Each move shifts the indexes, so the scan starts again until a pass finds nothing to move.
    // With C owned by A, the order A, B, C becomes C, A, B.
    for (bool moved = true; moved;) {
        moved = false;
        for (size_t i = 0; i < order.size(); ++i) {
            HWND owner = ownerOf(order[i]);
            if (!owner) continue;
            auto ownerIt = std::find(order.begin(), order.end(), owner);
            if (ownerIt == order.end()) continue;
            size_t ownerIndex = static_cast<size_t>(ownerIt - order.begin());
            // Only windows in the same band are reordered; an owned window outside the topmost
            // band stays below a topmost owner.
            if (ownerIndex < i && isTopmost(owner) == isTopmost(order[i])) {
                HWND owned = order[i];
                order.erase(order.begin() + static_cast<long>(i));
                order.insert(order.begin() + static_cast<long>(ownerIndex), owned);
                moved = true;
                break;
            }
        }
    }
}

void registerBuiltins();

}  // namespace

std::string_view windowKindName(WindowKind kind) {
    switch (kind) {
        case WindowKind::Generic:
            return "window";
        case WindowKind::Dialog:
            return "dialog";
        case WindowKind::Static:
            return "static";
        case WindowKind::Button:
            return "button";
        case WindowKind::Edit:
            return "edit";
        case WindowKind::ComboBox:
            return "combo box";
        case WindowKind::ListView:
            return "list";
        case WindowKind::Tab:
            return "tab";
        case WindowKind::Progress:
            return "progress bar";
        case WindowKind::Slider:
            return "slider";
        case WindowKind::StatusBar:
            return "status bar";
        case WindowKind::Other:
            return "control";
    }
    // Reached only by a value that matches none of the enumerators.
    return "window";
}

// Registering a name again, in whatever case, replaces the earlier contents, and pointers already
// handed out then show the new class.
void registerWindowClass(WindowClassInfo info) {
    std::lock_guard lk(table().mutex);
    std::string key = upper(info.name);
    auto& slot = table().classes[key];
    if (slot) {
        *slot = std::move(info);  // keep the address: records point at it
    } else {
        slot = std::make_unique<WindowClassInfo>(std::move(info));
    }
}

const WindowClassInfo* findWindowClass(std::string_view name) {
    static std::once_flag once;
    // Has to come before the lock, since registering the built-in classes locks the same mutex.
    // Later calls pass straight through.
    std::call_once(once, registerBuiltins);
    std::lock_guard lk(table().mutex);
    auto it = table().classes.find(upper(name));
    return it == table().classes.end() ? nullptr : it->second.get();
}

// The lock covers the lookup only, not the use of the returned record; callers check the thread
// themselves where it matters.
WindowRecord* windowRecord(HWND hwnd) {
    if (!hwnd) return nullptr;
    std::lock_guard lk(table().mutex);
    auto it = table().records.find(hwnd);
    return it == table().records.end() ? nullptr : it->second.get();
}

const WindowRecord* readWindowRecord(HWND hwnd) {
    return windowRecord(hwnd);
}

DWORD windowThread(HWND hwnd) {
    if (!hwnd) return 0;
    std::lock_guard lk(table().mutex);
    auto it = table().records.find(hwnd);
    return it == table().records.end() ? 0 : it->second->thread;
}

// Hands out handles 0x10000, 0x10004 and so on, never reusing a removed one while the counter runs
// on. The window is not in the stacking order until addTopLevel or placeTopLevel.
HWND insertRecord(std::unique_ptr<WindowRecord> record) {
    std::lock_guard lk(table().mutex);
    HWND h = reinterpret_cast<HWND>(table().next);
    table().next += 4;
    record->hwnd = h;
    table().records[h] = std::move(record);
    return h;
}

// Gives the record to the caller, so its destruction runs after the mutex is released. The
// stacking and title entries go with it.
std::unique_ptr<WindowRecord> removeRecord(HWND hwnd) {
    std::lock_guard lk(table().mutex);
    auto it = table().records.find(hwnd);
    if (it == table().records.end()) return nullptr;
    auto record = std::move(it->second);
    table().records.erase(it);
    std::erase(table().topLevel, hwnd);
    table().titles.erase(hwnd);
    return record;
}

// The window starts in front and normalizing puts it into its band: adding B to T, A with T
// topmost gives B, T, A and then T, B, A.
void addTopLevel(HWND hwnd) {
    std::lock_guard lk(table().mutex);
    table().topLevel.insert(table().topLevel.begin(), hwnd);
    normalizeStacking();
}

void removeTopLevel(HWND hwnd) {
    std::lock_guard lk(table().mutex);
    std::erase(table().topLevel, hwnd);
}

// Changes the order only. The band comes from WS_EX_TOPMOST, so that bit must be set or cleared
// before this call for HWND_TOPMOST or HWND_NOTOPMOST to take effect.
void placeTopLevel(HWND hwnd, HWND insertAfter) {
    std::lock_guard lk(table().mutex);
    auto& order = table().topLevel;
    std::erase(order, hwnd);
    if (insertAfter == HWND_BOTTOM) {
        order.push_back(hwnd);
    } else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST ||
               insertAfter == HWND_NOTOPMOST) {
        order.insert(order.begin(), hwnd);
    } else {
        auto it = std::find(order.begin(), order.end(), insertAfter);
        // An insertAfter that is not in the list puts the window in front. Removing hwnd first
        // matters: moving A behind B in A, B, C gives B, A, C.
        order.insert(it == order.end() ? order.begin() : it + 1, hwnd);
    }
    normalizeStacking();
}

std::vector<HWND> topLevelWindows() {
    std::lock_guard lk(table().mutex);
    return table().topLevel;
}

// Lists each top-level window followed by its descendants, parents before children. Windows not
// reachable from the stacking order are left out.
std::vector<HWND> allWindows() {
    std::vector<HWND> out;
    std::lock_guard lk(table().mutex);
    std::function<void(HWND)> add = [&](HWND h) {
        out.push_back(h);
        auto it = table().records.find(h);
        if (it == table().records.end()) return;
        for (HWND c : it->second->children) add(c);
    };
    for (HWND h : table().topLevel) add(h);
    return out;
}

void publishTitle(HWND hwnd, const std::string& title, bool topLevel) {
    {
        std::lock_guard lk(table().mutex);
        if (topLevel)
            table().titles[hwnd] = title;
        else
            table().titles.erase(hwnd);
    }
    // Called after the block above has released the table's mutex, so the two locks are not held
    // together here.
    setTitleLock(hwnd, topLevel ? title : std::string());
}

// Returns titles in stacking order, top first, so a search by title meets the uppermost window
// first.
std::vector<std::pair<HWND, std::string>> publishedTitles() {
    std::lock_guard lk(table().mutex);
    std::vector<std::pair<HWND, std::string>> out;
    for (HWND h : table().topLevel) {
        auto it = table().titles.find(h);
        if (it != table().titles.end()) out.emplace_back(h, it->second);
    }
    return out;
}

void bumpPaintSerial(HWND hwnd) {
    std::lock_guard lk(table().mutex);
    auto it = table().records.find(hwnd);
    if (it != table().records.end()) ++it->second->paintSerial;
}

unsigned paintSerial(HWND hwnd) {
    std::lock_guard lk(table().mutex);
    auto it = table().records.find(hwnd);
    return it == table().records.end() ? 0 : it->second->paintSerial;
}

// Drops the pending paint only if no bumpPaintSerial came since the caller read serialBefore. If 5
// was read and the count is now 6, the request stays and the window is painted again.
void finishPaint(HWND hwnd, unsigned serialBefore) {
    DWORD thread = windowThread(hwnd);
    if (!thread) return;
    if (paintSerial(hwnd) == serialBefore) dropPaint(thread, hwnd);
}

// Only the window's own thread reaches the peer; a call from another thread does nothing and is
// not queued.
void notifyPeer(HWND hwnd, unsigned aspects) {
    WindowRecord* r = windowRecord(hwnd);
    if (r && r->peer && r->thread == GetCurrentThreadId()) r->peer->update(aspects);
}

// Builds peers from the parent down. A window that already has one is skipped, so calling again is
// harmless.
void createPeers(HWND hwnd) {
    WindowRecord* r = windowRecord(hwnd);
    if (!r || r->peer || !r->created) return;
    if (r->parent) {
        WindowRecord* p = windowRecord(r->parent);
        if (p && !p->peer) return;  // made with the parent's
    }
    // Must be stored before the children are visited, because each child returns early while its
    // parent has no peer.
    r->peer = backend().createPeer(hwnd);
    std::vector<HWND> children = r->children;
    for (HWND c : children) createPeers(c);
}

// A null object detaches the current one; the old object is not told.
void setWindowObject(HWND hwnd, WindowObject* object) {
    WindowRecord* r = windowRecord(hwnd);
    if (!r) return;
    r->object = object;
    if (object) object->bindWindow(hwnd);
}

WindowObject* attachedObject(HWND hwnd) {
    WindowRecord* r = windowRecord(hwnd);
    return r ? r->object : nullptr;
}

// Makes the object once and keeps it in the record, which owns it. It is not entered as the
// attached object, so deliverMessage does not route to it. The make function must not return null.
WindowObject* standInObject(HWND hwnd, const std::function<std::unique_ptr<WindowObject>()>& make) {
    WindowRecord* r = windowRecord(hwnd);
    if (!r) return nullptr;
    if (!r->wrapper) {
        r->wrapper = make();
        r->wrapper->bindWindow(hwnd);
    }
    return r->wrapper.get();
}

// Points into the thread's message stack, so it is good only until the next delivery on this
// thread starts or ends.
const MSG* currentMessage() {
    return t_messages.empty() ? nullptr : &t_messages.back();
}

LRESULT deliverMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* r = windowRecord(hwnd);
    if (!r) return 0;
    // Read before delivery; the record is not touched afterwards, so a handler may remove its own
    // window.
    WindowObject* object = r->object;
    t_messages.push_back(MSG{hwnd, message, wParam, lParam, 0, {}});
    LRESULT result = object ? object->routeMessage(message, wParam, lParam)
                            : callClassProc(hwnd, message, wParam, lParam);
    t_messages.pop_back();
    return result;
}

LRESULT callClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* r = windowRecord(hwnd);
    if (!r) return 0;
    // Classes registered with a null procedure, and windows without a class, end up in
    // DefWindowProcA.
    WNDPROC proc = r->cls && r->cls->proc ? r->cls->proc : &DefWindowProcA;
    return proc(hwnd, message, wParam, lParam);
}

// Every window from hwnd up to its top-level ancestor must be visible, enabled and not being
// destroyed. A null handle, or a child whose parent is null, gives false.
bool reachableByPerson(HWND hwnd) {
    for (HWND h = hwnd; h;) {
        WindowRecord* r = windowRecord(h);
        if (!r || r->destroying) return false;
        if (!(r->style & WS_VISIBLE) || (r->style & WS_DISABLED)) return false;
        if (!(r->style & WS_CHILD)) return true;
        h = r->parent;
    }
    return false;
}

// A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
// height. With a 6 by 13 base, x 50 gives 75 and y 14 gives 22 (182 / 8, fraction dropped). The
// product is formed in long long so it cannot overflow a LONG.
RECT dialogUnitsToPixels(const RECT& units, SIZE base) {
    auto mx = [&](LONG v) { return static_cast<LONG>((static_cast<long long>(v) * base.cx) / 4); };
    auto my = [&](LONG v) { return static_cast<LONG>((static_cast<long long>(v) * base.cy) / 8); };
    return RECT{mx(units.left), my(units.top), mx(units.right), my(units.bottom)};
}

// For an unknown window fn is not run and the result is false; otherwise the result is that of
// runOnThread.
bool onWindowThread(HWND hwnd, const std::function<void()>& fn) {
    DWORD thread = windowThread(hwnd);
    if (!thread) return false;
    return runOnThread(thread, fn);
}

namespace {
void registerBuiltins() {
    auto add = [](const char* name, WindowKind kind, WNDPROC proc) {
        WindowClassInfo info;
        info.name = name;
        info.kind = kind;
        info.proc = proc;
        registerWindowClass(std::move(info));
    };
    add("#32770", WindowKind::Dialog, &DefDlgProcA);
    add(kFallbackClass, WindowKind::Generic, nullptr);
    add("AfxFrameOrView", WindowKind::Generic, nullptr);
    add("AfxControlBar", WindowKind::Generic, nullptr);
    add("msctls_statusbar32", WindowKind::StatusBar, nullptr);
}
}  // namespace

}  // namespace skyglass::platform
