/*
 * Shows a top-level window as a GtkWindow holding one GtkFixed. build() settles the type hint,
 * decoration and owner once; mirror() then copies the layer's state onto the window, aspect by
 * aspect. showState() shows, hides or presents it, with m_shown remembering what GTK was last
 * told. Input runs the other way: the close button, Escape and Enter are handed to the layer,
 * which decides what they do, so these handlers never hide or destroy the window themselves.
 */
#include "platform/backends/gtk/toplevel_peer.h"

#include <algorithm>

#include "platform/backends/gtk/dialog_font.h"
#include "platform/backends/gtk/layer_images.h"
#include "platform/windowing/menus.h"
#include "platform/windowing/message_queue.h"
#include "platform/windowing/window_functions.h"
#include "platform/windowing/window_styles.h"

namespace skyglass::platform::gtkbackend {

GtkWidget* ToplevelPeer::build() {
    const WindowRecord* r = record();
    if (!r) return nullptr;
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkStyleContext* style = gtk_widget_get_style_context(window);
    gtk_style_context_add_class(style, kWindowClass);
    gtk_style_context_add_class(style, fontClass(r->fontFace, r->fontPointSize).c_str());
    // The layout is absolute, as the templates give it.
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    // A tool window stays a utility window even when it is also a dialog.
    if (r->exStyle & WS_EX_TOOLWINDOW)
        gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_UTILITY);
    else if (r->isDialog)
        gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_DIALOG);
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so a popup with only a border keeps its
    // decoration.
    if (!(r->style & WS_CAPTION) && (r->style & WS_POPUP))
        gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    // The link is made only here, so the owner's peer must exist before this window is built.
    if (GtkPeer* owner = of(r->owner); owner && owner->toplevelWindow())
        gtk_window_set_transient_for(GTK_WINDOW(window), owner->toplevelWindow());
    GtkWidget* area = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(window), area);
    gtk_widget_show(area);
    m_area = GTK_FIXED(area);
    connect(window, "delete-event", G_CALLBACK(&ToplevelPeer::onDelete));
    connect(window, "key-press-event", G_CALLBACK(&ToplevelPeer::onKey));
    trace("window made \"" + r->text + "\"");
    return window;
}

void ToplevelPeer::mirror(unsigned aspects) {
    const WindowRecord* r = record();
    if (!r) return;
    GtkWindow* window = GTK_WINDOW(m_outer);
    auto block = quiet();
    if (aspects & aspect::kText) {
        // Kept so that the input handlers can name the window in the trace without reading its
        // record.
        m_title = r->text;
        gtk_window_set_title(window, gtkText(r->text).c_str());
    }
    if (aspects & aspect::kIcon) {
        // The big icon is preferred, and the small one stands in when there is none.
        HICON icon = r->smallIcon ? r->smallIcon : r->bigIcon;
        GdkPixbuf* big = iconPixbuf(r->bigIcon ? r->bigIcon : icon, 32);
        gtk_window_set_icon(window, big);
        // The window holds its own reference to the pixbuf, so ours is released.
        if (big) g_object_unref(big);
    }
    if (aspects & (aspect::kGeometry | aspect::kStyle)) {
        // At least 1, because gtk_window_resize() does not accept zero or negative sizes.
        int width = std::max<LONG>(1, r->rect.right - r->rect.left);
        int height = std::max<LONG>(1, r->rect.bottom - r->rect.top);
        // A window that is not resizable takes its size from what its content requests, so the
        // area must ask for the size; the resize alone would not hold it.
        gtk_widget_set_size_request(GTK_WIDGET(m_area), width, height);
        gtk_window_resize(window, width, height);
        gtk_window_move(window, r->rect.left, r->rect.top);
    }
    if (aspects & (aspect::kZOrder | aspect::kStyle))
        gtk_window_set_keep_above(window, (r->exStyle & WS_EX_TOPMOST) != 0);
    if (aspects & aspect::kModal) gtk_window_set_modal(window, r->modal ? TRUE : FALSE);
    // Comes last, so a window shown for the first time already has the title, size and modality
    // set above.
    if (aspects & (aspect::kVisible | aspect::kStyle | aspect::kZOrder)) showState(*r);
}

void ToplevelPeer::showState(const WindowRecord& r) {
    bool visible = (r.style & WS_VISIBLE) != 0;
    GtkWindow* window = GTK_WINDOW(m_outer);
    // m_shown lets each change of visibility act once, however often mirror() runs.
    if (visible && !m_shown) {
        m_shown = true;
        bool active = GetActiveWindow() == m_hwnd;
        // Must be set before the window is shown: one that is not the layer's active window then
        // appears without asking for the keyboard focus.
        gtk_window_set_focus_on_map(window, active ? TRUE : FALSE);
        // Repeated just before showing, since a window manager may place a window anew when it is
        // mapped.
        gtk_window_move(window, r.rect.left, r.rect.top);
        gtk_widget_show(m_outer);
        if (active) gtk_window_present(window);
        trace("show window \"" + r.text + "\" at " + std::to_string(r.rect.left) + "," +
              std::to_string(r.rect.top) + " size " + std::to_string(r.rect.right - r.rect.left) +
              "x" + std::to_string(r.rect.bottom - r.rect.top));
    } else if (!visible && m_shown) {
        m_shown = false;
        gtk_widget_hide(m_outer);
        trace("hide window \"" + r.text + "\"");
    } else if (visible && GetActiveWindow() == m_hwnd && !gtk_window_is_active(window)) {
        // Already on screen and active in the layer, but not on the desktop: it is brought
        // forward. Testing gtk_window_is_active() first avoids presenting it again on every pass.
        gtk_window_present(window);
    }
}

gboolean ToplevelPeer::onDelete(GtkWidget*, GdkEvent*, gpointer self) {
    auto* peer = static_cast<ToplevelPeer*>(self);
    // The window manager's close button is the system menu's Close.
    if (reachableByPerson(peer->m_hwnd)) {
        trace("close asked for \"" + peer->m_title + "\"");
        // Posted rather than sent, so the layer handles the close from its queue and not while GTK
        // is still inside this handler.
        PostMessageA(peer->m_hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    return TRUE;  // the layer decides whether the window goes
}

gboolean ToplevelPeer::onKey(GtkWidget*, GdkEventKey* event, gpointer self) {
    auto* peer = static_cast<ToplevelPeer*>(self);
    UINT key = 0;
    switch (event->keyval) {
        case GDK_KEY_Escape:
            key = VK_ESCAPE;
            break;
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter:
        case GDK_KEY_ISO_Enter:
            key = VK_RETURN;
            break;
        default:
            return FALSE;  // the focused widget handles it
    }
    // With Ctrl or Alt held the key stays with GTK. Shift is not tested, so Shift+Enter counts as
    // Enter.
    if (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) return FALSE;
    // TRUE swallows the key, so a GTK widget in an unreachable window does not act on it either.
    if (!reachableByPerson(peer->m_hwnd)) return TRUE;
    // To the layer's focus window when it is in this window, else to the window itself;
    // the loops' dialog handling turns them into the OK and cancel commands.
    HWND target = GetFocus();
    if (!target || (target != peer->m_hwnd && !IsChild(peer->m_hwnd, target)))
        target = peer->m_hwnd;
    trace(std::string("key ") + (key == VK_ESCAPE ? "Escape" : "Enter") + " to \"" + peer->m_title +
          "\"");
    postKey(target, key);
    // Stops GTK's own key handling; otherwise Enter could also activate the focused widget and be
    // acted on twice.
    return TRUE;
}

}  // namespace skyglass::platform::gtkbackend
