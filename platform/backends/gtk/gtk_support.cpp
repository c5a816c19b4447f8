/*
 * Gives GTK to one thread by way of an atomic thread id, and hands work from other threads to it
 * through GLib's default main context. Until a thread has claimed GTK, onGuiThread() is false
 * everywhere, so invokeOnGui() queues its work even when asked to run it directly. The rest stands
 * apart from that: a mutex-guarded pointer position, conversions between the layer's texts and
 * GTK's, and helpers that find signal handlers by the data pointer they were connected with.
 */
#include "platform/backends/gtk/gtk_support.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "platform/win32/char_set.h"
#include "platform/win32/sync.h"

namespace skyglass::platform::gtkbackend {
namespace {

// 0 stands for unclaimed; claimGuiThread() succeeds for a new thread only from that value.
std::atomic<DWORD> g_guiThread{0};

gboolean runInvoked(gpointer data) {
    auto* fn = static_cast<std::function<void()>*>(data);
    (*fn)();
    return G_SOURCE_REMOVE;
}

// GLib calls this when the source is destroyed, whether or not it ran, so the copy is freed here
// and must not be deleted in runInvoked().
void freeInvoked(gpointer data) {
    delete static_cast<std::function<void()>*>(data);
}

}  // namespace

bool claimGuiThread() {
    DWORD self = GetCurrentThreadId();
    DWORD expected = 0;
    if (g_guiThread.compare_exchange_strong(expected, self)) return true;
    // A failed exchange writes the current holder into expected, which makes a repeated claim by
    // the same thread succeed: with holder 7, caller 7 gets true and caller 9 gets false.
    return expected == self;
}

bool onGuiThread() {
    DWORD gui = g_guiThread.load();
    return gui != 0 && gui == GetCurrentThreadId();
}

DWORD guiThread() {
    return g_guiThread.load();
}

void releaseGuiThread() {
    g_guiThread.store(0);
}

namespace {
std::mutex g_hostPointerMutex;
bool g_hostPointerSet = false;
POINT g_hostPointer{};
POINT g_pointerAtHost{};
}  // namespace

void setHostPointer(POINT at, POINT pointerNow) {
    std::lock_guard lock(g_hostPointerMutex);
    g_hostPointerSet = true;
    g_hostPointer = at;
    g_pointerAtHost = pointerNow;
}

bool hostPointer(POINT pointerNow, POINT* at) {
    std::lock_guard lock(g_hostPointerMutex);
    if (!g_hostPointerSet) return false;
    // Example: the host gave (1900, 5) while the pointer read (400, 300). Calls with (400, 300)
    // answer (1900, 5); the first call with (401, 300) drops the record, and going back to (400,
    // 300) does not revive it.
    if (pointerNow.x != g_pointerAtHost.x || pointerNow.y != g_pointerAtHost.y) {
        g_hostPointerSet = false;
        return false;
    }
    *at = g_hostPointer;
    return true;
}

void invokeOnGui(std::function<void()> fn, bool direct) {
    if (direct && onGuiThread()) {
        fn();
        return;
    }
    // The source outlives this call, so it needs a heap copy of its own.
    auto* copy = new std::function<void()>(std::move(fn));
    GSource* source = g_idle_source_new();
    // Idle sources start at a lower priority, where they would wait behind GTK's redraws; this
    // puts the work level with ordinary events.
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, runInvoked, copy, freeInvoked);
    g_source_attach(source, g_main_context_default());
    // Attaching gave the context its own reference; this drops the creator's.
    g_source_unref(source);
    g_main_context_wakeup(g_main_context_default());
}

bool tracing() {
    // Read once per process, so later changes to the environment have no effect. Unset, empty and
    // "0" all mean off.
    static const bool on = [] {
        const char* v = std::getenv("SKYGLASS_GTK_TRACE");
        return v && *v && std::string(v) != "0";
    }();
    return on;
}

void trace(const std::string& line) {
    if (!tracing()) return;
    std::fprintf(stderr, "gtk-trace: %s\n", line.c_str());
    std::fflush(stderr);
}

std::string gtkText(const std::string& text) {
    return charset::validUtf8(text);
}

int layerOffset(const std::string& layerText, int gtkChars) {
    // GTK uses a negative position for the end of the text.
    if (gtkChars < 0) return static_cast<int>(layerText.size());
    return static_cast<int>(charset::byteOffset(layerText, static_cast<std::size_t>(gtkChars)));
}

int gtkOffset(const std::string& layerText, int layerBytes) {
    if (layerBytes < 0) return 0;
    return static_cast<int>(charset::charsBefore(layerText, static_cast<std::size_t>(layerBytes)));
}

// Example: "&Save_as && go" becomes "_Save__as & go". Underscores are doubled so that GTK does not
// take them for access keys, and a single '&' at the very end is dropped.
std::string mnemonicText(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 4);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                out += '&';
                ++i;
            } else if (i + 1 < text.size()) {
                out += '_';
            }
        } else if (c == '_') {
            out += "__";
        } else {
            out += c;
        }
    }
    return gtkText(out);
}

// Example: "&Save && go" becomes "Save & go". Underscores stay single, since this result is meant
// for places that do not parse access keys.
std::string plainText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += text[i];
    }
    return gtkText(out);
}

namespace {

void tooltipIfCut(GtkWidget* label) {
    PangoLayout* layout = gtk_label_get_layout(GTK_LABEL(label));
    bool cut = pango_layout_is_ellipsized(layout);
    GtkWidget* holder = label;
    // A button's or frame's label: the tooltip goes on the control.
    for (GtkWidget* p = gtk_widget_get_parent(label); p; p = gtk_widget_get_parent(p))
        if (GTK_IS_BUTTON(p) || GTK_IS_FRAME(p)) {
            holder = p;
            break;
        }
    const char* text = gtk_label_get_text(GTK_LABEL(label));
    gchar* now = gtk_widget_get_tooltip_text(holder);
    // This runs at each layout, so the tooltip is written only when it differs. A label that fits
    // wants none, which also clears a tooltip set on the holder elsewhere.
    bool same = cut ? (now && text && std::string(now) == text) : now == nullptr;
    g_free(now);
    if (!same) gtk_widget_set_tooltip_text(holder, cut ? text : nullptr);
}

void onLabelAllocated(GtkWidget* label, GdkRectangle*, gpointer) {
    tooltipIfCut(label);
}

}  // namespace

void redrawUnder(GtkWidget* closed) {
    // The widget is read for its display, so it must still be a live object here; null takes the
    // default display.
    GdkDisplay* display = closed ? gtk_widget_get_display(closed) : gdk_display_get_default();
    if (!display) return;
    GMainContext* context = g_main_context_default();
    // Twice: the unmap reaches the server, its Expose events come back and are drawn.
    for (int round = 0; round < 2; ++round) {
        gdk_display_sync(display);
        // The limit keeps a steady stream of events from holding the caller here. Any handler that
        // is due can run inside these iterations.
        for (int i = 0; i < 200 && g_main_context_pending(context); ++i)
            g_main_context_iteration(context, FALSE);
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        gdk_window_process_all_updates();
        G_GNUC_END_IGNORE_DEPRECATIONS
    }
    gdk_display_flush(display);
}

void ellipsizeWithTooltip(GtkWidget* label) {
    if (!label || !GTK_IS_LABEL(label)) return;
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
    // The mark keeps a second call from connecting the handler twice.
    if (g_object_get_data(G_OBJECT(label), "sg-tooltip-if-cut")) return;
    g_object_set_data(G_OBJECT(label), "sg-tooltip-if-cut", GINT_TO_POINTER(1));
    // Whenever it is laid out: a new text or a new room lays it out again.
    g_signal_connect_after(label, "size-allocate", G_CALLBACK(onLabelAllocated), nullptr);
}

SignalBlock::SignalBlock(std::initializer_list<gpointer> instances, gpointer data)
    : SignalBlock(std::vector<gpointer>(instances), data) {}

// Only handlers already connected are blocked. No reference is taken, so the objects must outlive
// the block; GLib counts blocks, so nested ones on the same object undo correctly.
SignalBlock::SignalBlock(const std::vector<gpointer>& instances, gpointer data) : m_data(data) {
    for (gpointer instance : instances) {
        if (!instance) continue;
        g_signal_handlers_block_matched(instance, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                        data);
        m_instances.push_back(instance);
    }
}

SignalBlock::~SignalBlock() {
    for (gpointer instance : m_instances)
        g_signal_handlers_unblock_matched(instance, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                          m_data);
}

void disconnectHandlers(gpointer instance, gpointer data) {
    if (instance)
        g_signal_handlers_disconnect_matched(instance, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                             data);
}

}  // namespace skyglass::platform::gtkbackend
