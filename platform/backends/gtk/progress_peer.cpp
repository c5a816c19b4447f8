/*
 * Shows the layer's position as the filled fraction of a GtkProgressBar, recomputed on each
 * content or style update.
 */
#include "platform/backends/gtk/progress_peer.h"

#include "platform/backends/gtk/control_state.h"

namespace skyglass::platform::gtkbackend {
namespace {
constexpr DWORD kVertical = 0x04;  // PBS_VERTICAL
}

GtkWidget* ProgressPeer::build() {
    GtkWidget* bar = gtk_progress_bar_new();
    if (const WindowRecord* r = record(); r && (r->style & kVertical)) {
        gtk_orientable_set_orientation(GTK_ORIENTABLE(bar), GTK_ORIENTATION_VERTICAL);
        // A vertical bar fills from the top by default; inverting makes it rise from the bottom.
        gtk_progress_bar_set_inverted(GTK_PROGRESS_BAR(bar), TRUE);
    }
    return bar;
}

void ProgressPeer::mirror(unsigned aspects) {
    if (!(aspects & (aspect::kContent | aspect::kStyle))) return;
    ControlDescription d = describeControl(m_hwnd);
    // Stays 0 for an empty or reversed range, avoiding a division by zero. A range of 20 to 60 at
    // position 30 gives 10/40 = 0.25.
    double fraction = 0.0;
    if (d.rangeMax > d.rangeMin)
        fraction = static_cast<double>(d.position - d.rangeMin) / (d.rangeMax - d.rangeMin);
    fraction = fraction < 0.0 ? 0.0 : fraction > 1.0 ? 1.0 : fraction;
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(m_outer), fraction);
}

}  // namespace skyglass::platform::gtkbackend
