#pragma once
// A slider (track bar): a GtkScale over the layer's range at the layer's position
// (vertical for TBS_VERT). A person's drag or key is handed to the layer as a drag to
// the new position and, when the button or key is let go, a release; GTK does not move
// the thumb by itself, the layer's position is what it shows.

#include "platform/backends/gtk/window_peer_base.h"

namespace skyglass::platform::gtkbackend {

class SliderPeer final : public GtkPeer {
  public:
    explicit SliderPeer(HWND hwnd) : GtkPeer(hwnd) {}

  protected:
    GtkWidget* build() override;
    void mirror(unsigned aspects) override;
    GtkWidget* focusWidget() override { return m_outer; }

  private:
    static gboolean onChangeValue(GtkRange*, GtkScrollType, gdouble value, gpointer self);
    static gboolean onRelease(GtkWidget*, GdkEvent*, gpointer self);

    bool m_tracking = false;  // a drag or key of the person is under way
};

}  // namespace skyglass::platform::gtkbackend
