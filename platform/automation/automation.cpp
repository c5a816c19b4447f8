/*
 * Drives a windowed program the way a person would, from a test thread or from the UI thread
 * itself. An action is posted to a window, and afterAction() then waits for the UI thread to
 * become idle before the caller goes on. Window records are read on the UI thread through
 * onUiThread(), which copies out what the caller needs. Both sides share the test clock:
 * conditions are waited for under its mutex, so state they look at is changed under that mutex
 * too. AppThread runs a program's body on a thread of its own; waitStarted() belongs before the
 * first action.
 */
#include "platform/automation/automation.h"

#include <algorithm>
#include <functional>

#include "platform/automation/automation_state.h"
#include "platform/win32/beep.h"
#include "platform/win32/sync.h"
#include "platform/windowing/application_probe.h"
#include "platform/windowing/file_dialog_hook.h"
#include "platform/windowing/menus.h"
#include "platform/windowing/message_queue.h"
#include "platform/windowing/thread_queue.h"
#include "platform/windowing/tray.h"
#include "platform/windowing/window_functions.h"

namespace skyglass::platform::automation {
namespace {

Clock& clock() {
    return Clock::instance();
}

// Makes the calling thread take part in the test clock, so that time stands still while
// it acts.
void joinClock() {
    std::unique_lock lk(clock().mutex());
    clock().waitUntil(
        lk, [] { return true; }, Clock::kForever);
}

// Makes labels comparable without mnemonics and shortcuts: "&Open\tCtrl+O" becomes "Open". Every
// '&' goes, so a doubled one is lost too; callers strip both sides before comparing.
std::string strip(std::string text) {
    std::erase(text, '&');
    auto tab = text.find('\t');
    if (tab != std::string::npos) text.resize(tab);
    return text;
}

PersonAction actionOf(PersonActionKind kind) {
    PersonAction a;
    a.kind = kind;
    return a;
}

// Dialogs below `dialog`, deepest first.
void childDialogs(HWND dialog, std::vector<HWND>& out) {
    const WindowRecord* r = readWindowRecord(dialog);
    if (!r) return;
    for (HWND c : r->children) {
        const WindowRecord* cr = readWindowRecord(c);
        if (cr && cr->isDialog) {
            // The recursion comes before the push, which gives the deepest-first order that
            // control() relies on. The starting dialog is not added here; control() appends it
            // last.
            childDialogs(c, out);
            out.push_back(c);
        }
    }
}

// Checks the direct children before going deeper, so a near control beats a nested one with the
// same id. Child dialogs do not match by their own id, but their contents are searched.
HWND findBelow(HWND parent, int id) {
    const WindowRecord* r = readWindowRecord(parent);
    if (!r) return nullptr;
    for (HWND c : r->children) {
        const WindowRecord* cr = readWindowRecord(c);
        if (cr && static_cast<int>(cr->id) == id && !cr->isDialog) return c;
    }
    for (HWND c : r->children)
        if (HWND h = findBelow(c, id)) return h;
    return nullptr;
}

// Where a control sits in its dialog: "du=X,Y,WxH px=X,Y,WxH", dialog units from the
// pixels by the dialog's base units (each edge was converted on its own, rounding down,
// so the smallest unit count that gives the pixel is the template's).
std::string geometryText(const WindowRecord& r) {
    SIZE base{0, 0};
    for (const WindowRecord* p = readWindowRecord(r.parent); p && !base.cx;
         p = readWindowRecord(p->parent))
        if (p->isDialog) base = p->baseUnits;
    const RECT& px = r.rect;
    auto size = [](LONG l, LONG t, LONG rr, LONG b) {
        return std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(rr - l) + "x" +
               std::to_string(b - t);
    };
    std::string out;
    if (base.cx > 0 && base.cy > 0) {
        // Rounds up: with base 6, a left edge of 10 px is (10*4 + 5) / 6 = 7 units, and 7 units
        // give back 7*6/4 = 10 px. For negative values division toward zero already rounds up, so
        // -10 px gives -6. The product is taken in 64 bits so that it cannot overflow.
        auto units = [](LONG v, LONG b, LONG per) {
            long long n = static_cast<long long>(v) * per;
            return static_cast<LONG>(n >= 0 ? (n + b - 1) / b : -((-n) / b));
        };
        out = "du=" + size(units(px.left, base.cx, 4), units(px.top, base.cy, 8),
                           units(px.right, base.cx, 4), units(px.bottom, base.cy, 8)) +
              " ";
    }
    return out + "px=" + size(px.left, px.top, px.right, px.bottom);
}

// Gives an empty line when the window is gone. Parts that do not apply are left out: a negative
// checked means no check state, and a position needs a maximum above the minimum.
std::string fieldLine(HWND h, int depth) {
    const WindowRecord* r = readWindowRecord(h);
    if (!r) return {};
    ControlDescription d;
    if (r->state) r->state->describe(d);
    if (d.kind.empty())
        d.kind = std::string(windowKindName(r->cls ? r->cls->kind : WindowKind::Generic));
    std::string line(static_cast<size_t>(depth) * 2, ' ');
    int id = static_cast<int>(r->id);
    line += '[';
    line += std::to_string(id);
    line += "] ";
    line += d.kind;
    if (d.secret) {
        // A key box: its length only, never the key.
        line += " <secret: " + std::to_string(r->text.size()) + " characters>";
    } else {
        line += " \"";
        line += r->text;
        line += '"';
    }
    if (!(r->style & WS_VISIBLE)) line += " hidden";
    if (r->style & WS_DISABLED) line += " disabled";
    if (d.readOnly) line += " read-only";
    if (d.checked >= 0) line += d.checked ? " checked" : " unchecked";
    if (!d.items.empty()) {
        line += " items:";
        for (size_t i = 0; i < d.items.size(); ++i) line += (i ? "|" : " ") + d.items[i];
    }
    if (d.selection >= 0 || !d.items.empty()) line += " selection " + std::to_string(d.selection);
    if (d.rangeMax > d.rangeMin)
        line += " position " + std::to_string(d.position) + " of " + std::to_string(d.rangeMin) +
                ".." + std::to_string(d.rangeMax);
    if (!d.columns.empty()) {
        line += " columns:";
        for (const auto& c : d.columns) line += " " + c;
        line += " rows " + std::to_string(d.rows.size());
    }
    for (const auto& [k, v] : d.extra) line += " " + k + "=" + v;
    line += " " + geometryText(*r);
    return line;
}

// Hidden pages are skipped with their contents, while a hidden control is listed and marked
// hidden. Only child dialogs are entered; children of an ordinary control are not listed.
void fieldLines(HWND dialog, int depth, std::vector<std::string>& out) {
    const WindowRecord* r = readWindowRecord(dialog);
    if (!r) return;
    for (HWND c : r->children) {
        const WindowRecord* cr = readWindowRecord(c);
        if (!cr) continue;
        if (cr->isDialog) {
            if (!(cr->style & WS_VISIBLE)) continue;
            out.push_back(std::string(static_cast<size_t>(depth) * 2, ' ') + "page \"" + cr->text +
                          "\"");
            fieldLines(c, depth + 1, out);
            continue;
        }
        out.push_back(fieldLine(c, depth));
    }
}

}  // namespace

Automation::Automation(DWORD uiThread) : m_thread(uiThread) {
    if (!m_thread) {
        m_thread = applicationThread();
    }
    if (!m_thread) {
        for (HWND h : topLevelWindows()) {
            if (DWORD t = windowThread(h)) {
                m_thread = t;
                break;
            }
        }
    }
    if (!m_thread) m_thread = GetCurrentThreadId();
    installAnswerHooks();
    addDriver();
    joinClock();
}

Automation::~Automation() {
    removeDriver();
}

DWORD Automation::uiThread() const {
    return m_thread;
}

// On the UI thread itself, waiting would block the very loop it waits for, so the ready messages
// are handled here instead. From another thread it waits on the clock until the UI thread is idle
// as of the time read at entry.
void Automation::waitIdle() {
    if (m_thread == GetCurrentThreadId()) {
        pumpReadyMessages();
        return;
    }
    Clock::Ms at = clock().now();
    std::unique_lock lk(clock().mutex());
    const std::uint64_t posted = threadPostedCount(m_thread);
    // A busy limit of 0 means no limit. Otherwise, entered at 5000 with a limit of 2000, the wait
    // ends at 7000 at the latest and m_stuck is set.
    const Clock::Ms limit = m_busyLimit ? at + m_busyLimit : Clock::kForever;
    bool done = clock().waitUntil(
        lk,
        [&] {
            return threadIsIdle(m_thread, at) ||
                   (m_takeBusyLoops && threadHasPumped(m_thread, posted));
        },
        limit);
    if (!done) m_stuck = true;
}

void Automation::advance(Clock::Ms ms) {
    if (m_thread == GetCurrentThreadId()) {
        // Run this thread's own loop for that long.
        static thread_local bool* t_flag = nullptr;
        bool elapsed = false;
        // The timer callback cannot capture, so it reaches this call's flag through a thread-local
        // pointer.
        t_flag = &elapsed;
        UINT_PTR timer = ::SetTimer(nullptr, 0, static_cast<UINT>(std::max<Clock::Ms>(ms, 10)),
                                    [](HWND, UINT, UINT_PTR, DWORD) {
                                        std::lock_guard lk(Clock::instance().mutex());
                                        if (t_flag) *t_flag = true;
                                    });
        pumpMessagesUntil([&] { return elapsed; });
        ::KillTimer(nullptr, timer);
        // The flag dies with this call, so the pointer to it must not outlive it.
        t_flag = nullptr;
        pumpReadyMessages();
        return;
    }
    // Capped one below 0xFFFFFFFF, which Sleep takes as forever. The waitIdle() after it lets the
    // UI thread work off what came due in that time.
    Sleep(static_cast<DWORD>(std::min<Clock::Ms>(ms, 0xFFFFFFFEull)));
    waitIdle();
}

Clock::Ms Automation::now() const {
    return clock().now();
}

// Callers read their captured results right after this returns, so fn has to be finished by then.
// They preset those results, because fn leaves them alone when a window is gone.
void Automation::onUiThread(const std::function<void()>& fn) const {
    if (!runOnThread(m_thread, fn, m_takeBusyLoops) && m_thread != GetCurrentThreadId()) {
        // The UI thread has ended: read what is left from here.
        fn();
    }
}

HWND Automation::activeDialog() const {
    HWND found = nullptr;
    onUiThread([&] {
        for (HWND h : topLevelWindows()) {
            const WindowRecord* r = readWindowRecord(h);
            if (r && r->thread == m_thread && r->isDialog && (r->style & WS_VISIBLE) &&
                !r->destroying) {
                found = h;
                return;
            }
        }
    });
    return found;
}

HWND Automation::findTopLevel(const std::string& title) const {
    HWND found = nullptr;
    onUiThread([&] {
        for (HWND h : topLevelWindows()) {
            const WindowRecord* r = readWindowRecord(h);
            if (r && r->text == title) {
                found = h;
                return;
            }
        }
    });
    return found;
}

HWND Automation::control(int id) const {
    HWND dialog = activeDialog();
    if (!dialog) return nullptr;
    HWND found = nullptr;
    onUiThread([&] {
        // GetDlgItem sees direct children only, so each nested page is asked in turn. When two
        // pages use one id, the visible page wins; a hidden page is tried only in the second pass.
        std::vector<HWND> dialogs;
        childDialogs(dialog, dialogs);
        dialogs.push_back(dialog);
        // Visible pages first, innermost first; then any.
        for (int pass = 0; pass < 2 && !found; ++pass) {
            for (HWND d : dialogs) {
                if (pass == 0 && !IsWindowVisible(d)) continue;
                if (HWND c = GetDlgItem(d, id)) {
                    found = c;
                    return;
                }
            }
        }
    });
    return found;
}

HWND Automation::control(HWND parent, int id) const {
    HWND found = nullptr;
    onUiThread([&] { found = findBelow(parent, id); });
    return found;
}

HWND Automation::focus() const {
    return focusOfThread(m_thread);
}

// The argument is the result of a post already made, so the wait comes after it. The wait happens
// even when the post failed, and the result tells only whether the action was posted, not what it
// did.
bool Automation::afterAction(bool posted) {
    waitIdle();
    return posted;
}

bool Automation::act(HWND hwnd, const PersonAction& action) {
    return afterAction(postPersonAction(hwnd, action));
}

bool Automation::click(HWND hwnd) {
    return act(hwnd, actionOf(PersonActionKind::Click));
}

bool Automation::doubleClick(HWND hwnd) {
    return act(hwnd, actionOf(PersonActionKind::DoubleClick));
}

bool Automation::setFocus(HWND hwnd) {
    return act(hwnd, actionOf(PersonActionKind::Focus));
}

// setFocus() waits for idle, so the focus has had time to move before type(text) reads it.
bool Automation::type(HWND hwnd, const std::string& text) {
    if (!setFocus(hwnd)) return false;
    return type(text);
}

bool Automation::type(const std::string& text) {
    // Read once: the characters go to this window even if one of them moves the focus.
    HWND target = focus();
    if (!target) return false;
    // Later characters may find the window gone (a character that closes it): the typing
    // counts when the first one arrived.
    bool ok = text.empty();
    for (char c : text) {
        if (!postChar(target, c)) break;
        ok = true;
    }
    return afterAction(ok);
}

bool Automation::key(UINT virtualKey) {
    HWND target = focus();
    if (!target) target = activeDialog();
    if (!target) target = activeWindowOfThread(m_thread);
    if (!target) return false;
    return afterAction(postKey(target, virtualKey));
}

bool Automation::pick(HWND comboOrTab, int index) {
    PersonAction a = actionOf(PersonActionKind::Pick);
    a.index = index;
    return act(comboOrTab, a);
}

bool Automation::pick(HWND comboOrTab, const std::string& itemText) {
    ControlDescription d = describe(comboOrTab);
    for (size_t i = 0; i < d.items.size(); ++i)
        if (strip(d.items[i]) == strip(itemText)) return pick(comboOrTab, static_cast<int>(i));
    return false;
}

bool Automation::selectRow(HWND list, int row) {
    PersonAction a = actionOf(PersonActionKind::SelectRow);
    a.index = row;
    return act(list, a);
}

bool Automation::doubleClickRow(HWND list, int row) {
    PersonAction a = actionOf(PersonActionKind::DoubleClickRow);
    a.index = row;
    return act(list, a);
}

bool Automation::drag(HWND slider, int position) {
    PersonAction a = actionOf(PersonActionKind::Drag);
    a.value = position;
    return act(slider, a);
}

bool Automation::release(HWND slider) {
    return act(slider, actionOf(PersonActionKind::Release));
}

std::vector<TrayIconView> Automation::trayIcons() const {
    // Qualified, since the bare name would find this member and call it again.
    return skyglass::platform::trayIcons();
}

// The index counts in the list as it is at this moment, so one taken from an earlier trayIcons()
// can name another icon once icons have come or gone.
bool Automation::trayClick(int index) {
    auto icons = trayIcons();
    if (index < 0 || static_cast<size_t>(index) >= icons.size()) return false;
    return afterAction(trayMouse(icons[static_cast<size_t>(index)].hwnd,
                                 icons[static_cast<size_t>(index)].id, TrayMouse::Click));
}

bool Automation::trayDoubleClick(int index) {
    auto icons = trayIcons();
    if (index < 0 || static_cast<size_t>(index) >= icons.size()) return false;
    return afterAction(trayMouse(icons[static_cast<size_t>(index)].hwnd,
                                 icons[static_cast<size_t>(index)].id, TrayMouse::DoubleClick));
}

bool Automation::trayRightClick(int index) {
    auto icons = trayIcons();
    if (index < 0 || static_cast<size_t>(index) >= icons.size()) return false;
    return afterAction(trayMouse(icons[static_cast<size_t>(index)].hwnd,
                                 icons[static_cast<size_t>(index)].id, TrayMouse::RightClick));
}

bool Automation::menuOpen() const {
    return trackedMenu(m_thread) != nullptr;
}

std::vector<MenuItemView> Automation::menuItems() const {
    HMENU menu = trackedMenu(m_thread);
    return menu ? skyglass::platform::menuItems(menu) : std::vector<MenuItemView>{};
}

// The id 0 is not a choice: dismissMenu() passes it to close the menu without one.
bool Automation::chooseMenu(UINT id) {
    return afterAction(chooseTrackedMenuItem(m_thread, id));
}

bool Automation::chooseMenu(const std::string& text) {
    // Searches depth first and takes the first leaf with equal stripped text; the title of a
    // submenu itself cannot be chosen. 0 stands for not found, after which nothing is posted and
    // the menu is left as it was.
    std::function<UINT(const std::vector<MenuItemView>&)> find =
        [&](const std::vector<MenuItemView>& items) -> UINT {
        for (const auto& item : items) {
            if (item.separator) continue;
            if (!item.children.empty()) {
                if (UINT id = find(item.children)) return id;
                continue;
            }
            if (strip(item.text) == strip(text)) return item.id;
        }
        return 0;
    };
    UINT id = find(menuItems());
    return id ? chooseMenu(id) : false;
}

bool Automation::dismissMenu() {
    return afterAction(chooseTrackedMenuItem(m_thread, 0));
}

bool Automation::systemCommand(HWND hwnd, UINT id) {
    bool ok = false;
    onUiThread([&] {
        if (!reachableByPerson(hwnd)) return;
        HMENU menu = GetSystemMenu(hwnd, FALSE);
        if (!menu) return;
        UINT state = GetMenuState(menu, id, MF_BYCOMMAND);
        if (state == 0xFFFFFFFFu || (state & (MF_GRAYED | MF_DISABLED))) return;
        // Posted, not sent: the command then runs from the message loop after this lambda has
        // returned. Sent, a command that opens a modal dialog would keep onUiThread() waiting
        // until the dialog is closed.
        ok = PostMessageA(hwnd, WM_SYSCOMMAND, id, 0) != FALSE;
    });
    return afterAction(ok);
}

// Belongs before the action that opens the box, since that action waits for the UI thread before
// it returns.
void Automation::answerNextMessageBox(int button) {
    queueMessageBoxAnswer(button);
}

void Automation::answerNextFileDialog(std::optional<std::string> path) {
    queueFileDialogAnswer(std::move(path));
}

std::vector<MessageBoxRecord> Automation::messageBoxes() const {
    return recordedMessageBoxes();
}

void Automation::clearMessageBoxes() {
    clearRecordedMessageBoxes();
}

void Automation::setCursorPos(POINT point) {
    setCursor(point);
}

std::string Automation::text(HWND hwnd) const {
    std::string out;
    onUiThread([&] {
        if (const WindowRecord* r = readWindowRecord(hwnd)) out = r->text;
    });
    return out;
}

bool Automation::visible(HWND hwnd) const {
    bool out = false;
    onUiThread([&] { out = IsWindowVisible(hwnd) != FALSE; });
    return out;
}

bool Automation::enabled(HWND hwnd) const {
    bool out = false;
    onUiThread([&] { out = readWindowRecord(hwnd) && IsWindowEnabled(hwnd); });
    return out;
}

bool Automation::exists(HWND hwnd) const {
    return IsWindow(hwnd) != FALSE;
}

ControlDescription Automation::describe(HWND hwnd) const {
    ControlDescription d;
    onUiThread([&] {
        const WindowRecord* r = readWindowRecord(hwnd);
        if (!r) return;
        if (r->state) r->state->describe(d);
        if (d.kind.empty())
            d.kind = std::string(windowKindName(r->cls ? r->cls->kind : WindowKind::Generic));
    });
    return d;
}

// Null means the active dialog. The title comes first, its controls are indented by two spaces,
// and those on a visible page inside it by four.
std::vector<std::string> Automation::dialogFields(HWND dialog) const {
    if (!dialog) dialog = activeDialog();
    std::vector<std::string> out;
    if (!dialog) return out;
    onUiThread([&] {
        const WindowRecord* r = readWindowRecord(dialog);
        if (!r) return;
        out.push_back("dialog \"" + r->text + "\"");
        fieldLines(dialog, 1, out);
    });
    return out;
}

// The application thread.

AppThread::AppThread(std::function<int()> body) : m_body(std::move(body)) {
    joinClock();
    // The new thread gets this object's address, so the object must stay in place until the thread
    // ends; the destructor joins for that reason.
    m_thread = CreateThread(nullptr, 0, &AppThread::entry, this, 0, &m_threadId);
}

// Waits for the body without asking it to stop, so the program must be told to end beforehand.
AppThread::~AppThread() {
    if (m_thread) join();
}

DWORD AppThread::entry(LPVOID self) {
    auto* me = static_cast<AppThread*>(self);
    int result = me->m_body();
    {
        // waitStarted() reads m_finished in a condition checked under this mutex. The notifyAll()
        // that follows makes it look again, which matters when the body ends without ever having
        // been idle.
        std::lock_guard lk(clock().mutex());
        me->m_result = result;
        me->m_finished = true;
    }
    clock().notifyAll();
    return 0;
}

// Gives false at once for a thread without a queue, so it suits only a thread that has already
// made one; waitStarted() keeps waiting in that case.
bool AppThread::waitForStart(DWORD threadId) {
    Clock::Ms at = clock().now();
    std::unique_lock lk(clock().mutex());
    bool started = false;
    clock().waitUntil(
        lk,
        [&] {
            if (!findQueue(threadId)) return true;  // gone (or never had a queue)
            started = threadIsIdle(threadId, at);
            return started;
        },
        Clock::kForever);
    return started;
}

// No queue yet means the body is still on its way, so only m_finished ends the wait without a
// start.
bool AppThread::waitStarted() {
    Clock::Ms at = clock().now();
    std::unique_lock lk(clock().mutex());
    bool started = false;
    clock().waitUntil(
        lk,
        [&] {
            if (findQueue(m_threadId) && threadIsIdle(m_threadId, at)) {
                started = true;
                return true;
            }
            return m_finished;
        },
        Clock::kForever);
    return started;
}

bool AppThread::finished() const {
    return WaitForSingleObject(m_thread, 0) == WAIT_OBJECT_0;
}

// May be called again: the handle is dropped after the first wait and the stored result is given
// each time. The thread has ended by then, so m_result is read without the lock.
int AppThread::join() {
    if (m_thread) {
        WaitForSingleObject(m_thread, INFINITE);
        CloseHandle(m_thread);
        m_thread = nullptr;
    }
    return m_result;
}

}  // namespace skyglass::platform::automation
