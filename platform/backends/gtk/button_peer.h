#pragma once
// A button by its BS_* type: a push button (GtkButton), a check box or radio button
// (a GtkCheckButton, round for radios), a group box (GtkFrame), an owner-drawn button
// (its drawing surface). A person's click is handed to the layer as a click; the
// layer's button decides the new check state and sends BN_CLICKED, and the widget shows
// what the layer then holds (GTK's own toggle is put back at once).

#include "platform/backends/gtk/window_peer_base.h"

namespace skyglass::platform::gtkbackend {

class ButtonPeer final : public GtkPeer {
  public:
    explicit ButtonPeer(HWND hwnd) : GtkPeer(hwnd) {}

  protected:
    GtkWidget* build() override;
    void mirror(unsigned aspects) override;
    GtkWidget* focusWidget() override { return m_kind == Kind::Group ? nullptr : m_outer; }

  private:
    enum class Kind { Push, Check, Radio, Group, OwnerDraw };
    void showCheck();
    static void onClicked(GtkButton*, gpointer self);
    static void onToggled(GtkToggleButton*, gpointer self);
    static gboolean onDraw(GtkWidget*, cairo_t* cr, gpointer self);
    static gboolean onCanvasButton(GtkWidget*, GdkEventButton* event, gpointer self);

    Kind m_kind = Kind::Push;
    GtkWidget* m_canvas = nullptr;
};

}  // namespace skyglass::platform::gtkbackend
