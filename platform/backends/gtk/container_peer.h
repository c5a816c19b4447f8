#pragma once
// A child window that holds other windows: a child dialog (a page), or a window of a
// class without a control behaviour (a view, a program's own window). Its widget is a
// GtkFixed that its children are placed in. A plain window also shows its drawing
// surface (what the program paints) under its children and takes a person's clicks;
// a child dialog shows nothing of its own, so the parent shows through, as a page over
// its tab control does.

#include "platform/backends/gtk/window_peer_base.h"

namespace skyglass::platform::gtkbackend {

class ContainerPeer final : public GtkPeer {
  public:
    ContainerPeer(HWND hwnd, bool showSurface) : GtkPeer(hwnd), m_showSurface(showSurface) {}
    GtkFixed* childArea() override { return m_area; }

  protected:
    GtkWidget* build() override;
    void mirror(unsigned aspects) override;

  private:
    static gboolean onDraw(GtkWidget*, cairo_t* cr, gpointer self);
    static gboolean onButton(GtkWidget*, GdkEventButton* event, gpointer self);

    bool m_showSurface;
    GtkFixed* m_area = nullptr;
    GtkWidget* m_canvas = nullptr;
};

}  // namespace skyglass::platform::gtkbackend
