#pragma once
// A combo box: a GtkComboBoxText (with an entry for the CBS_DROPDOWN and CBS_SIMPLE
// styles) showing the layer's entries and selection, one line high whatever height the
// template gives for the dropped-down list. A person's pick is handed to the layer as a
// pick of that entry (the layer sends the selection notifications); the widget keeps
// showing the layer's selection until the layer changes it.

#include <string>
#include <vector>

#include "platform/backends/gtk/window_peer_base.h"

namespace skyglass::platform::gtkbackend {

class ComboPeer final : public GtkPeer {
  public:
    explicit ComboPeer(HWND hwnd) : GtkPeer(hwnd) {}

  protected:
    GtkWidget* build() override;
    void mirror(unsigned aspects) override;
    GtkWidget* focusWidget() override { return m_outer; }

  private:
    void showItems();
    void showSelection();
    static void onChanged(GtkComboBox*, gpointer self);

    bool m_hasEntry = false;
    std::vector<std::string> m_shownItems;  // what the widget lists, to avoid refilling it
};

}  // namespace skyglass::platform::gtkbackend
