#pragma once
// A list view in report form: a GtkTreeView of text columns in a scrolled window,
// showing the layer's headings, rows and selected rows. A person's selection is handed
// to the layer as a row selection and a double-click (or Enter on a row) as a
// double-click on the row; the view shows the layer's selection until the layer
// changes it.
//
// Column widths are the program's: pixels where it set pixels; where it asked for an
// automatic width (LVSCW_AUTOSIZE, LVSCW_AUTOSIZE_USEHEADER, or the heading's width at
// insertion) the column is measured here, with the font GTK draws in, over the rows
// there are at that moment, and keeps that width until the program sets one again, as
// the original's list did. Rows arriving later never move the columns. Columns wider
// than the list scroll behind a horizontal scrollbar that is always drawn (no overlay
// that shows only on hover).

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
    void showWidths(const std::vector<int>& widths, const std::vector<std::string>& sizing);
    int measure(size_t column, const std::string& sizing, int othersWidth);
    void showSelection();
    static void onSelectionChanged(GtkTreeSelection*, gpointer self);
    static void onRowActivated(GtkTreeView*, GtkTreePath* path, GtkTreeViewColumn*, gpointer self);

    GtkWidget* m_view = nullptr;
    std::vector<std::string> m_shownColumns;
    std::string m_shownWidthSerial;
    std::vector<std::vector<std::string>> m_shownRows;
};

}  // namespace skyglass::platform::gtkbackend
