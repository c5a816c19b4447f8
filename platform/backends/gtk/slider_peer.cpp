/*
 * Carries a slider's position both ways between the layer and a GtkScale. mirror() copies range
 * and position into the widget, while onChangeValue() only reports the wanted position and leaves
 * the thumb to a later mirror(). m_tracking links the reports, so that a release is sent only
 * after a drag.
 */
#include "platform/backends/gtk/slider_peer.h"

#include <cmath>

#include "platform/backends/gtk/control_state.h"

namespace skyglass::platform::gtkbackend {
namespace {
constexpr DWORD kVertical = 0x0002;  // TBS_VERT
}

GtkWidget* SliderPeer::build() {
    const WindowRecord* r = record();
    bool vertical = r && (r->style & kVertical);
    // The range of 0 to 100 is a placeholder until mirror() sets the layer's.
    GtkWidget* scale = gtk_scale_new_with_range(
        vertical ? GTK_ORIENTATION_VERTICAL : GTK_ORIENTATION_HORIZONTAL, 0, 100, 1);
    gtk_scale_set_draw_value(GTK_SCALE(scale), FALSE);
    gtk_scale_set_digits(GTK_SCALE(scale), 0);
    connect(scale, "change-value", G_CALLBACK(&SliderPeer::onChangeValue));
    connect(scale, "button-release-event", G_CALLBACK(&SliderPeer::onRelease), true);
    connect(scale, "key-release-event", G_CALLBACK(&SliderPeer::onRelease), true);
    return scale;
}

void SliderPeer::mirror(unsigned aspects) {
    if (!(aspects & (aspect::kContent | aspect::kStyle))) return;
    ControlDescription d = describeControl(m_hwnd);
    auto block = quiet();
    GtkRange* range = GTK_RANGE(m_outer);
    // An empty range is widened by one. The page step below is a fifth of the range but at least
    // 1: 0 to 100 gives 20, 0 to 3 gives 1.
    double low = d.rangeMin, high = d.rangeMax > d.rangeMin ? d.rangeMax : d.rangeMin + 1;
    gtk_range_set_range(range, low, high);
    gtk_range_set_increments(range, 1, std::max(1.0, (high - low) / 5));
    gtk_range_set_value(range, d.position);
}

gboolean SliderPeer::onChangeValue(GtkRange* range, GtkScrollType, gdouble value, gpointer self) {
    auto* peer = static_cast<SliderPeer*>(self);
    double low = gtk_adjustment_get_lower(gtk_range_get_adjustment(range));
    double high = gtk_adjustment_get_upper(gtk_range_get_adjustment(range));
    // GTK can propose a value outside the range, so it is clamped before rounding: with 0 to 10,
    // 10.7 becomes 10 and 3.6 becomes 4.
    int position = static_cast<int>(std::lround(std::clamp(value, low, high)));
    peer->m_tracking = true;
    peer->act(PersonActionKind::Drag, -1, position);
    return TRUE;  // the layer moves the thumb
}

gboolean SliderPeer::onRelease(GtkWidget*, GdkEvent*, gpointer self) {
    auto* peer = static_cast<SliderPeer*>(self);
    if (peer->m_tracking) {
        // Cleared before the call, so a release arriving during it sends nothing more. Keys that
        // moved nothing never set it.
        peer->m_tracking = false;
        peer->act(PersonActionKind::Release);
    }
    return FALSE;
}

}  // namespace skyglass::platform::gtkbackend
