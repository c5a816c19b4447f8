#include "platform/backends/gtk/window_peer_base.h"

#include <algorithm>

#include "platform/windowing/window_functions.h"
#include "platform/windowing/window_styles.h"

namespace skyglass::platform::gtkbackend {

GtkPeer::GtkPeer(HWND hwnd) : m_hwnd(hwnd) {}

GtkPeer::~GtkPeer() {
    for (gpointer instance : m_instances) disconnectHandlers(instance, this);
    if (m_outer) {
        // Destroying takes the widget out of its container (or closes the top-level
        // window) and what is inside it; our own reference is the last one.
        gtk_widget_destroy(m_outer);
        g_object_unref(m_outer);
        m_outer = nullptr;
    }
}

namespace {
std::size_t g_liveWidgets = 0;  // GUI thread only

void widgetFinalized(gpointer, GObject*) {
    --g_liveWidgets;
}
}  // namespace

std::size_t GtkPeer::liveWidgets() {
    return g_liveWidgets;
}

GtkPeer* GtkPeer::of(HWND hwnd) {
    const WindowRecord* r = readWindowRecord(hwnd);
    return r ? dynamic_cast<GtkPeer*>(r->peer.get()) : nullptr;
}

void GtkPeer::start() {
    m_outer = build();
    if (!m_outer) return;
    // The peer keeps its own reference, so the widget stays valid (if dead) even when a
    // container is destroyed before the peers of its children.
    g_object_ref_sink(m_outer);
    ++g_liveWidgets;
    g_object_weak_ref(G_OBJECT(m_outer), widgetFinalized, nullptr);
    if (!placesItself()) place();
    if (GtkWidget* focus = focusWidget())
        connect(focus, "focus-in-event", G_CALLBACK(&GtkPeer::onFocusIn));
    update(aspect::kAll);
}

void GtkPeer::place() {
    const WindowRecord* r = record();
    if (!r) return;
    // The nearest ancestor with a child area holds the widget; windows in between only
    // add their offsets.
    int x = r->rect.left, y = r->rect.top;
    for (HWND p = r->parent; p;) {
        const WindowRecord* pr = readWindowRecord(p);
        if (!pr) break;
        GtkPeer* peer = of(p);
        if (peer && peer->childArea()) {
            gtk_fixed_put(peer->childArea(), m_outer, x, y);
            return;
        }
        if (!(pr->style & WS_CHILD)) break;
        x += pr->rect.left;
        y += pr->rect.top;
        p = pr->parent;
    }
    // No ancestor shows anything: the widget stays unplaced (and so unseen).
}

GtkWindow* GtkPeer::toplevelWindow() const {
    if (!m_outer) return nullptr;
    GtkWidget* top = gtk_widget_get_toplevel(m_outer);
    return top && GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

void GtkPeer::update(unsigned aspects) {
    const WindowRecord* r = record();
    if (!r || !m_outer) return;
    if (!placesItself()) {
        auto block = quiet();
        if (aspects & (aspect::kVisible | aspect::kStyle))
            gtk_widget_set_visible(m_outer, (r->style & WS_VISIBLE) != 0);
        if (aspects & (aspect::kEnabled | aspect::kStyle))
            gtk_widget_set_sensitive(m_outer, (r->style & WS_DISABLED) == 0);
        if (aspects & aspect::kGeometry) {
            int width = std::max<LONG>(0, r->rect.right - r->rect.left);
            int height = std::max<LONG>(0, r->rect.bottom - r->rect.top);
            gtk_widget_set_size_request(m_outer, width, height);
            GtkWidget* parent = gtk_widget_get_parent(m_outer);
            if (parent && GTK_IS_FIXED(parent)) {
                int x = r->rect.left, y = r->rect.top;
                for (HWND p = r->parent; p;) {
                    GtkPeer* peer = of(p);
                    if (peer && peer->childArea()) break;
                    const WindowRecord* pr = readWindowRecord(p);
                    if (!pr || !(pr->style & WS_CHILD)) break;
                    x += pr->rect.left;
                    y += pr->rect.top;
                    p = pr->parent;
                }
                gtk_fixed_move(GTK_FIXED(parent), m_outer, x, y);
            }
        }
    }
    mirror(aspects);
    if (aspects & aspect::kFocus) {
        GtkWidget* focus = focusWidget();
        if (focus && GetFocus() == m_hwnd && !gtk_widget_has_focus(focus)) {
            auto block = quiet();
            gtk_widget_grab_focus(focus);
        }
    }
}

void GtkPeer::connect(gpointer instance, const char* signal, GCallback handler, bool after) {
    if (!instance) return;
    gulong id = after ? g_signal_connect_after(instance, signal, handler, this)
                      : g_signal_connect(instance, signal, handler, this);
    if (id == 0) {
        trace(std::string("no signal \"") + signal + "\" on " + G_OBJECT_TYPE_NAME(instance));
        return;
    }
    for (gpointer known : m_instances)
        if (known == instance) return;
    m_instances.push_back(instance);
}

bool GtkPeer::act(const PersonAction& action) {
    bool ok = postPersonAction(m_hwnd, action);
    if (tracing())
        trace(std::string("action ") + personActionName(action.kind) + " on window " +
              std::to_string(GetDlgCtrlID(m_hwnd)) + (ok ? "" : " refused"));
    return ok;
}

bool GtkPeer::act(PersonActionKind kind, int index, int value) {
    PersonAction a;
    a.kind = kind;
    a.index = index;
    a.value = value;
    return act(a);
}

void GtkPeer::traceFocus() {
    // Where the focused control is on the screen, so a test can click and type there.
    GtkWidget* widget = focusWidget();
    GtkWindow* top = toplevelWindow();
    if (!widget || !top || !gtk_widget_get_window(GTK_WIDGET(top))) return;
    int x = 0, y = 0, ox = 0, oy = 0;
    gtk_widget_translate_coordinates(widget, GTK_WIDGET(top), 0, 0, &x, &y);
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(top)), &ox, &oy);
    trace("focus window " + std::to_string(GetDlgCtrlID(m_hwnd)) + " at " +
          std::to_string(ox + x) + "," + std::to_string(oy + y) + " size " +
          std::to_string(gtk_widget_get_allocated_width(widget)) + "x" +
          std::to_string(gtk_widget_get_allocated_height(widget)));
}

gboolean GtkPeer::onFocusIn(GtkWidget*, GdkEvent*, gpointer self) {
    auto* peer = static_cast<GtkPeer*>(self);
    if (tracing()) peer->traceFocus();
    // The person moved the focus here (a click, Tab): the layer decides and tells us.
    if (GetFocus() != peer->m_hwnd) peer->act(PersonActionKind::Focus);
    return FALSE;
}

}  // namespace skyglass::platform::gtkbackend
