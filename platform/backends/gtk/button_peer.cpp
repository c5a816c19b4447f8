/*
 * Builds one GTK widget for a button window and keeps it showing what the layer holds. build()
 * reads the BS_* type once and settles m_kind, which the later methods branch on instead of
 * rereading the style. State flows from the window record and the control's description into the
 * widget through mirror() and showCheck(). Input flows the other way: the signal handlers pass a
 * click to act() and store no check state. A quiet() guard is held around the setters that can
 * emit those same signals.
 */
#include "platform/backends/gtk/button_peer.h"

#include "platform/backends/gtk/control_state.h"
#include "platform/backends/gtk/layer_images.h"
#include "platform/windowing/window_styles.h"

namespace skyglass::platform::gtkbackend {

GtkWidget* ButtonPeer::build() {
    const WindowRecord* r = record();
    DWORD type = r ? (r->style & BS_TYPEMASK) : BS_PUSHBUTTON;
    switch (type) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE:
            m_kind = Kind::Check;
            break;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            m_kind = Kind::Radio;
            break;
        case BS_GROUPBOX:
            m_kind = Kind::Group;
            break;
        case BS_OWNERDRAW:
            m_kind = Kind::OwnerDraw;
            break;
        // Both BS_PUSHBUTTON and BS_DEFPUSHBUTTON land here, as does a type not listed above; the
        // default button differs only by the style class added below.
        default:
            m_kind = Kind::Push;
            break;
    }
    GtkWidget* widget = nullptr;
    switch (m_kind) {
        case Kind::Push:
            widget = gtk_button_new_with_mnemonic("");
            if (type == BS_DEFPUSHBUTTON)
                gtk_style_context_add_class(gtk_widget_get_style_context(widget), "default");
            connect(widget, "clicked", G_CALLBACK(&ButtonPeer::onClicked));
            break;
        case Kind::Check:
        case Kind::Radio:
            widget = gtk_check_button_new_with_mnemonic("");
            gtk_style_context_add_class(gtk_widget_get_style_context(widget),
                                        m_kind == Kind::Radio ? "sg-radio" : "sg-check");
            connect(widget, "toggled", G_CALLBACK(&ButtonPeer::onToggled));
            break;
        case Kind::Group:
            widget = gtk_frame_new(nullptr);
            gtk_style_context_add_class(gtk_widget_get_style_context(widget), "sg-group");
            break;
        case Kind::OwnerDraw:
            widget = gtk_event_box_new();
            m_canvas = gtk_drawing_area_new();
            gtk_container_add(GTK_CONTAINER(widget), m_canvas);
            gtk_widget_show(m_canvas);
            gtk_widget_set_can_focus(widget, TRUE);
            connect(m_canvas, "draw", G_CALLBACK(&ButtonPeer::onDraw));
            connect(widget, "button-press-event", G_CALLBACK(&ButtonPeer::onCanvasButton));
            break;
    }
    return widget;
}

void ButtonPeer::mirror(unsigned aspects) {
    const WindowRecord* r = record();
    if (!r) return;
    auto block = quiet();
    if (aspects & aspect::kText) {
        switch (m_kind) {
            case Kind::Push:
            case Kind::Check:
            case Kind::Radio:
                gtk_button_set_label(GTK_BUTTON(m_outer), mnemonicText(r->text).c_str());
                gtk_button_set_use_underline(GTK_BUTTON(m_outer), TRUE);
                // Setting the label makes GtkButton build a new child label, so the child is
                // fetched afresh and ellipsized after each text change.
                ellipsizeWithTooltip(gtk_bin_get_child(GTK_BIN(m_outer)));
                break;
            case Kind::Group: {
                std::string text = plainText(r->text);
                gtk_frame_set_label(GTK_FRAME(m_outer), text.empty() ? nullptr : text.c_str());
                ellipsizeWithTooltip(gtk_frame_get_label_widget(GTK_FRAME(m_outer)));
                break;
            }
            case Kind::OwnerDraw:
                break;
        }
    }
    if (aspects & (aspect::kContent | aspect::kStyle)) showCheck();
    // Only an owner-drawn button has a canvas; for the other kinds GTK repaints by itself.
    if (m_canvas && (aspects & (aspect::kSurface | aspect::kGeometry)))
        gtk_widget_queue_draw(m_canvas);
}

void ButtonPeer::showCheck() {
    if (m_kind != Kind::Check && m_kind != Kind::Radio) return;
    ControlDescription d = describeControl(m_hwnd);
    if (d.checked < 0) return;
    auto block = quiet();
    GtkToggleButton* toggle = GTK_TOGGLE_BUTTON(m_outer);
    // The layer's 0, 1 and 2 map to two GTK flags: 1 is active, 2 is inconsistent and not active,
    // 0 is neither.
    gtk_toggle_button_set_inconsistent(toggle, d.checked == 2);
    gtk_toggle_button_set_active(toggle, d.checked == 1);
}

void ButtonPeer::onClicked(GtkButton*, gpointer self) {
    static_cast<ButtonPeer*>(self)->act(PersonActionKind::Click);
}

// GTK has already flipped the toggle when this runs. If the layer held 0 and still holds 0 after
// act(), showCheck() clears the toggle again; if it now holds 1, the toggle stays set.
void ButtonPeer::onToggled(GtkToggleButton*, gpointer self) {
    auto* peer = static_cast<ButtonPeer*>(self);
    peer->act(PersonActionKind::Click);
    // The check is the layer's: show its state until it says otherwise.
    peer->showCheck();
}

gboolean ButtonPeer::onDraw(GtkWidget*, cairo_t* cr, gpointer self) {
    paintWindowSurface(static_cast<ButtonPeer*>(self)->m_hwnd, cr);
    return FALSE;
}

gboolean ButtonPeer::onCanvasButton(GtkWidget*, GdkEventButton* event, gpointer self) {
    if (event->button != 1) return FALSE;
    auto* peer = static_cast<ButtonPeer*>(self);
    // GDK reports a double click as press, press, then 2BUTTON_PRESS, so the layer gets Click,
    // Click, DoubleClick.
    if (event->type == GDK_BUTTON_PRESS) peer->act(PersonActionKind::Click);
    if (event->type == GDK_2BUTTON_PRESS) peer->act(PersonActionKind::DoubleClick);
    return TRUE;
}

}  // namespace skyglass::platform::gtkbackend
