// The GTK 3 backend: the loop's wait in GLib's main context, peers for windows, the
// tray, menus, boxes, the file chooser and the beep.

#include "platform/backends/gtk/gtk_backend.h"
#include "platform/backends/gtk/gtk_backend_factory.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <mutex>

#include "platform/backends/gtk/desktop_notifications.h"
#include "platform/backends/gtk/dialog_font.h"
#include "platform/backends/gtk/file_chooser.h"
#include "platform/backends/gtk/gtk_headers.h"
#include "platform/backends/gtk/gtk_support.h"
#include "platform/backends/gtk/message_dialog.h"
#include "platform/backends/gtk/peer_factory.h"
#include "platform/backends/gtk/popup_menu.h"
#include "platform/backends/gtk/tray_icons.h"
#include "platform/win32/sync.h"
#include "platform/windowing/window_styles.h"

namespace skyglass::platform {
namespace gtkbackend {
namespace {

// The longest the loop sleeps in GLib without looking at the layer's queue again. A
// change made by another thread normally wakes it at once (wake()); this bounds the
// delay for one that only notified the clock.
constexpr Clock::Ms kLongestSleepMs = 250;
// How many ready GTK events one non-blocking pass handles at most.
constexpr int kMaxEventsPerPass = 200;

std::once_flag g_initOnce;
bool g_initOk = false;

bool initGtk() {
    std::call_once(g_initOnce, [] {
        // The tray needs X11; on a Wayland desktop its X server (XWayland) serves.
        gdk_set_allowed_backends("x11,*");
        g_initOk = gtk_init_check(nullptr, nullptr) != FALSE;
        if (!g_initOk) std::fprintf(stderr, "gtk backend: cannot open the display\n");
    });
    return g_initOk;
}

gboolean onTimeout(gpointer flag) {
    *static_cast<bool*>(flag) = true;
    return G_SOURCE_REMOVE;
}

void runPendingEvents() {
    GMainContext* context = g_main_context_default();
    for (int i = 0; i < kMaxEventsPerPass && g_main_context_pending(context); ++i)
        g_main_context_iteration(context, FALSE);
}

std::atomic<long> g_lastPointerX{0}, g_lastPointerY{0};
std::atomic<std::size_t> g_peersMade{0};

class GtkBackend final : public Backend {
  public:
    GtkBackend() = default;
    ~GtkBackend() override {
        // Icons still shown go with the backend. It is dropped at the end of the program
        // or of a test, when the thread that showed them no longer uses GTK.
        m_tray.reset();
        m_notifications.reset();
        releaseGuiThread();
    }

    std::string_view name() const override { return "gtk"; }

    void waitForMessages(std::unique_lock<std::mutex>& lock, const std::function<bool()>& ready,
                         Clock::Ms deadline) override {
        if (ready()) return;
        Clock& clock = Clock::instance();
        if (!onGuiThread()) {
            // Threads other than the GUI thread have nothing of GTK to run.
            clock.waitUntil(lock, ready, deadline);
            return;
        }
        if (clock.isTest()) {
            // Virtual time moves only while every thread waits on the clock: handle what
            // GTK has ready (drawing, input), then wait there.
            lock.unlock();
            runPendingEvents();
            lock.lock();
            if (!ready()) clock.waitUntil(lock, ready, deadline);
            return;
        }
        lock.unlock();
        Clock::Ms now = clock.now();
        Clock::Ms sleep = deadline == Clock::kForever ? kLongestSleepMs
                          : deadline <= now           ? 0
                                                      : std::min(deadline - now, kLongestSleepMs);
        if (sleep == 0) {
            runPendingEvents();
        } else {
            // Blocks in GLib's poll until a GTK event, a wake() (g_main_context_wakeup,
            // which stays signalled if it came before the poll) or the timeout.
            bool fired = false;
            GSource* timer = g_timeout_source_new(static_cast<guint>(sleep));
            g_source_set_callback(timer, onTimeout, &fired, nullptr);
            g_source_set_can_recurse(timer, TRUE);
            g_source_attach(timer, g_main_context_default());
            g_main_context_iteration(g_main_context_default(), TRUE);
            g_source_destroy(timer);
            g_source_unref(timer);
            runPendingEvents();
        }
        lock.lock();
    }

    void pollEvents() override {
        if (onGuiThread() && g_main_context_acquire(g_main_context_default())) {
            runPendingEvents();
            g_main_context_release(g_main_context_default());
        }
    }

    void wake(DWORD threadId) override {
        if (threadId == guiThread()) g_main_context_wakeup(g_main_context_default());
    }

    std::unique_ptr<WindowPeer> createPeer(HWND hwnd) override {
        if (!claimGuiThread()) {
            warnOtherThread("a window");
            return nullptr;
        }
        installStyles();
        auto peer = makePeer(hwnd);
        if (peer) ++g_peersMade;
        return peer;
    }

    SIZE dialogBaseUnits(const std::string& face, int pointSize) override {
        // Fonts are measured on the GUI thread's screen; Pango's own font map is
        // thread-safe, but keep GTK calls where they belong.
        if (!claimGuiThread()) {
            SIZE classic{static_cast<LONG>((pointSize > 0 ? pointSize : 8) * 6 / 8),
                         static_cast<LONG>(((pointSize > 0 ? pointSize : 8) * 13 + 4) / 8)};
            return classic;
        }
        return measureBaseUnits(face, pointSize);
    }

    std::vector<std::pair<int, COLORREF>> systemColors() override {
        // Read on the thread that opened the display, before any window is shown.
        if (guiThread() != 0 && !onGuiThread()) return {};
        return themeSystemColors();
    }

    void trayChanged(TrayChange change, const TrayIconView& icon) override {
        if (!claimGuiThread()) {
            invokeOnGui([this, change, icon] { trayChanged(change, icon); }, false);
            return;
        }
        if (!m_tray) m_tray = std::make_unique<TrayIcons>();
        m_tray->changed(change, icon);
    }

    void trayBalloon(const TrayIconView& icon, const std::string& title,
                     const std::string& text) override {
        if (!claimGuiThread()) {
            invokeOnGui([this, icon, title, text] { trayBalloon(icon, title, text); }, false);
            return;
        }
        if (!m_notifications) m_notifications = std::make_unique<DesktopNotifications>();
        m_notifications->show(title, text);
    }

    int messageBox(const MessageBoxRequest& request) override {
        if (!claimGuiThread()) {
            warnOtherThread("a message box");
            return 0;
        }
        return runMessageDialog(request);
    }

    std::optional<std::string> fileDialog(const FileDialogRequest& request) override {
        if (!claimGuiThread()) {
            warnOtherThread("a file dialog");
            return std::nullopt;
        }
        return runFileChooser(request);
    }

    UINT trackPopupMenu(const PopupMenuRequest& request) override {
        if (!claimGuiThread()) {
            warnOtherThread("a menu");
            return 0;
        }
        return runPopupMenu(request);
    }

    void beep(UINT type) override {
        invokeOnGui([type] {
            if (GdkDisplay* display = gdk_display_get_default()) gdk_display_beep(display);
            trace("beep " + std::to_string(type));
        });
    }

    POINT cursorPos() override {
        if (onGuiThread()) {
            GdkDisplay* display = gdk_display_get_default();
            GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
            GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
            if (pointer) {
                int x = 0, y = 0;
                gdk_device_get_position(pointer, nullptr, &x, &y);
                POINT at{};
                if (hostPointer(POINT{x, y}, &at)) {
                    x = static_cast<int>(at.x);
                    y = static_cast<int>(at.y);
                }
                g_lastPointerX = x;
                g_lastPointerY = y;
            }
        }
        return POINT{static_cast<LONG>(g_lastPointerX.load()),
                     static_cast<LONG>(g_lastPointerY.load())};
    }

  private:
    static void warnOtherThread(const char* what) {
        std::fprintf(stderr,
                     "gtk backend: %s was asked for on a thread other than the one showing the "
                     "windows; not shown\n",
                     what);
    }

    std::unique_ptr<TrayIcons> m_tray;
    std::unique_ptr<DesktopNotifications> m_notifications;
};

}  // namespace
}  // namespace gtkbackend

std::size_t gtkPeersMade() {
    return gtkbackend::g_peersMade.load();
}

bool gtkBackendUsable() {
    return gtkbackend::initGtk();
}

std::unique_ptr<Backend> makeGtkBackend(const BackendOptions&) {
    if (!gtkbackend::initGtk()) return nullptr;
    return std::make_unique<gtkbackend::GtkBackend>();
}

void registerGtkBackend() {
    registerBackend("gtk", makeGtkBackend, gtkBackendUsable);
}

}  // namespace skyglass::platform
