#pragma once
// A tab control: a GtkNotebook whose pages are empty, showing the layer's tab texts and
// selected tab. The pages' windows (child dialogs) lie over it in the same place, as on
// the original; its child area holds windows made as its children. A person's click on
// a tab is handed to the layer as a pick of that tab (the layer sends the selection
// notifications and decides); GTK does not switch by itself.

#include <string>
#include <vector>

#include "platform/backends/gtk/window_peer_base.h"

namespace skyglass::platform::gtkbackend {

class TabPeer final : public GtkPeer {
  public:
    explicit TabPeer(HWND hwnd) : GtkPeer(hwnd) {}
    GtkFixed* childArea() override { return GTK_FIXED(m_outer); }

  protected:
    GtkWidget* build() override;
    void mirror(unsigned aspects) override;
    GtkWidget* focusWidget() override { return m_notebook; }

  private:
    void showTabs();
    static void onSwitchPage(GtkNotebook*, GtkWidget*, guint page, gpointer self);

    GtkWidget* m_notebook = nullptr;
    std::vector<std::string> m_shownTabs;
};

}  // namespace skyglass::platform::gtkbackend
