#pragma once
// A list view in report form: a GtkTreeView of text columns in a scrolled window,
// showing the layer's headings, rows and selected rows. A person's selection is handed
// to the layer as a row selection and a double-click (or Enter on a row) as a
// double-click on the row; the view shows the layer's selection until the layer
// changes it.

#include <string>
#include <vector>

#include "platform/backends/gtk/window_peer_base.h"

namespace skyglass::platform::gtkbackend {

class ListPeer final : public GtkPeer {
  public:
    explicit ListPeer(HWND hwnd) : GtkPeer(hwnd) {}

  protected:
    GtkWidget* build() override;
    void mirror(unsigned aspects) override;
    GtkWidget* focusWidget() override { return m_view; }

  private:
    void showRows();
    void showSelection();
    static void onSelectionChanged(GtkTreeSelection*, gpointer self);
    static void onRowActivated(GtkTreeView*, GtkTreePath* path, GtkTreeViewColumn*, gpointer self);

    GtkWidget* m_view = nullptr;
    std::vector<std::string> m_shownColumns;
    std::vector<int> m_shownWidths;
    std::vector<std::vector<std::string>> m_shownRows;
};

}  // namespace skyglass::platform::gtkbackend
