#pragma once
// A static control (and a status bar): its text as a GtkLabel (alignment, wrapping and
// access key from the SS_* style, a sunken edge when asked), the simple rectangles and
// frames drawn as the original drew them, and, for a picture (SS_ICON, SS_BITMAP,
// SS_OWNERDRAW) or a static the program paints itself (the logo), the window's drawing
// surface. A click reaches the layer, which sends STN_CLICKED when the style asks for it.

#include "platform/backends/gtk/window_peer_base.h"

namespace skyglass::platform::gtkbackend {

class StaticPeer final : public GtkPeer {
  public:
    explicit StaticPeer(HWND hwnd) : GtkPeer(hwnd) {}

  protected:
    GtkWidget* build() override;
    void mirror(unsigned aspects) override;

  private:
    enum class Look { Text, Surface, Shape };
    Look lookOf(const WindowRecord& r) const;
    void showText(const WindowRecord& r);
    static gboolean onDraw(GtkWidget*, cairo_t* cr, gpointer self);
    static gboolean onButton(GtkWidget*, GdkEventButton* event, gpointer self);

    GtkWidget* m_label = nullptr;
    GtkWidget* m_canvas = nullptr;
    Look m_look = Look::Text;
};

}  // namespace skyglass::platform::gtkbackend
