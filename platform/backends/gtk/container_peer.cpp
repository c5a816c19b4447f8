/*
 * Gives a holder window a GtkFixed for its children and, if it shows a surface, a canvas that
 * paints it and takes clicks. build() creates the canvas just for that case, so a null m_canvas
 * makes mirror() do nothing.
 */
#include "platform/backends/gtk/container_peer.h"

#include <algorithm>

#include "platform/backends/gtk/layer_images.h"

namespace skyglass::platform::gtkbackend {

GtkWidget* ContainerPeer::build() {
    GtkWidget* area = gtk_fixed_new();
    m_area = GTK_FIXED(area);
    if (m_showSurface) {
        m_canvas = gtk_drawing_area_new();
        // A drawing area gets no button events until they are added to its event mask.
        gtk_widget_add_events(m_canvas, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
        connect(m_canvas, "draw", G_CALLBACK(&ContainerPeer::onDraw));
        connect(m_canvas, "button-press-event", G_CALLBACK(&ContainerPeer::onButton));
        // The canvas goes in at the origin while the container is still empty, so children placed
        // later come after it in drawing order.
        gtk_fixed_put(m_area, m_canvas, 0, 0);
        gtk_widget_show(m_canvas);
    }
    return area;
}

void ContainerPeer::mirror(unsigned aspects) {
    const WindowRecord* r = record();
    if (!r || !m_canvas) return;
    if (aspects & aspect::kGeometry)
        gtk_widget_set_size_request(m_canvas, std::max<LONG>(0, r->rect.right - r->rect.left),
                                    std::max<LONG>(0, r->rect.bottom - r->rect.top));
    if (aspects & (aspect::kSurface | aspect::kGeometry)) gtk_widget_queue_draw(m_canvas);
}

gboolean ContainerPeer::onDraw(GtkWidget*, cairo_t* cr, gpointer self) {
    paintWindowSurface(static_cast<ContainerPeer*>(self)->m_hwnd, cr);
    return FALSE;
}

gboolean ContainerPeer::onButton(GtkWidget*, GdkEventButton* event, gpointer self) {
    auto* peer = static_cast<ContainerPeer*>(self);
    PersonAction a;
    // The event's fractional position is cut to whole pixels, so 10.7 becomes 10.
    a.point = POINT{static_cast<LONG>(event->x), static_cast<LONG>(event->y)};
    if (event->button == 1 && event->type == GDK_BUTTON_PRESS)
        a.kind = PersonActionKind::Click;
    else if (event->button == 1 && event->type == GDK_2BUTTON_PRESS)
        a.kind = PersonActionKind::DoubleClick;
    else if (event->button == 3 && event->type == GDK_BUTTON_PRESS)
        a.kind = PersonActionKind::RightClick;
    else
        return FALSE;
    // Presses that match no case above have returned FALSE, which lets GTK pass them on.
    peer->act(a);
    return TRUE;
}

}  // namespace skyglass::platform::gtkbackend
