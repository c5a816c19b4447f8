/*
 * Reads how GTK laid out the columns of a list view and scrolls the list sideways. Both entry
 * points go through one helper, which finds the tree view inside the peer's scrolled window and
 * gets pending layout work done, so the sizes read afterwards are settled. Measuring then compares
 * the width GTK allocated with the width the text needs, for the headings and for the cells below
 * them. A window without such a tree view gives a default ListLayout, or false when scrolling.
 */
#include "tests/support/list_inspection.h"

#include "platform/backends/gtk/gtk_headers.h"
#include "tests/support/gtk_inspection.h"
#include "platform/backends/gtk/window_peer_base.h"

namespace skyglass::platform::gtkbackend::inspect {
namespace {

// Accepts just a tree view that is the direct child of a scrolled window; listLayout relies on
// this when it casts the parent. Events run again after the resize check, because a resize can
// queue more work.
GtkWidget* treeViewOf(HWND hwnd) {
    runPending();
    GtkPeer* peer = GtkPeer::of(hwnd);
    GtkWidget* outer = peer ? peer->outer() : nullptr;
    if (!outer || !GTK_IS_SCROLLED_WINDOW(outer)) return nullptr;
    // Lay the window out now rather than at GTK's next frame.
    if (GtkWidget* top = gtk_widget_get_toplevel(outer); top && GTK_IS_CONTAINER(top))
        gtk_container_check_resize(GTK_CONTAINER(top));
    runPending();
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(outer));
    return child && GTK_IS_TREE_VIEW(child) ? child : nullptr;
}

// The width the text needs as the view draws it (its font, the renderer's padding).
int textNeeds(GtkWidget* view, GtkCellRenderer* cell, const char* text) {
    // A null text is measured as an empty one, so it needs the padding alone. The padding counts
    // on both sides: a text 40 pixels wide with an xpad of 2 needs 44.
    PangoLayout* layout = gtk_widget_create_pango_layout(view, text ? text : "");
    int width = 0;
    pango_layout_get_pixel_size(layout, &width, nullptr);
    g_object_unref(layout);
    gint xpad = 0;
    g_object_get(cell, "xpad", &xpad, nullptr);
    return width + 2 * xpad;
}

}  // namespace

ListLayout listLayout(HWND hwnd) {
    ListLayout out;
    GtkWidget* w = treeViewOf(hwnd);
    if (!w) return out;
    out.exists = true;
    GtkTreeView* view = GTK_TREE_VIEW(w);
    GtkScrolledWindow* scroller = GTK_SCROLLED_WINDOW(gtk_widget_get_parent(w));
    out.overlayScrolling = gtk_scrolled_window_get_overlay_scrolling(scroller);
    GtkWidget* bar = gtk_scrolled_window_get_hscrollbar(scroller);
    // The scrollbar widget exists even while GTK hides it, so its presence alone proves nothing.
    out.hScrollbarShown = bar && gtk_widget_get_mapped(bar) && gtk_widget_get_child_visible(bar);
    GtkAdjustment* across = gtk_scrollable_get_hadjustment(GTK_SCROLLABLE(view));
    // The page size is the part in view and the upper bound is the end of the scroll range; both
    // are doubles, cut to whole pixels here.
    out.listWidth = static_cast<int>(gtk_adjustment_get_page_size(across));
    out.contentWidth = static_cast<int>(gtk_adjustment_get_upper(across));
    out.hScroll = gtk_adjustment_get_value(across);
    GtkTreeModel* model = gtk_tree_view_get_model(view);
    int x = 0;
    for (int i = 0; GtkTreeViewColumn* c = gtk_tree_view_get_column(view, i); ++i) {
        out.columnWidths.push_back(gtk_tree_view_column_get_width(c));
        // The left edge is the sum of the widths before it: widths 50, 80 and 30 give edges 0, 50
        // and 130.
        out.columnX.push_back(x);
        x += gtk_tree_view_column_get_width(c);
        if (GtkWidget* button = gtk_tree_view_column_get_button(c)) {
            gint natural = 0;
            gtk_widget_get_preferred_width(button, nullptr, &natural);
            if (gtk_widget_get_allocated_width(button) < natural)
                out.cutHeadings.emplace_back(gtk_tree_view_column_get_title(c));
        }
        // The first renderer stands for the column. The list of cells is ours to free, but the
        // renderers in it still belong to the column.
        GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(c));
        GtkCellRenderer* cell = cells ? GTK_CELL_RENDERER(cells->data) : nullptr;
        g_list_free(cells);
        GtkTreeIter it;
        int row = 0;
        // Without a renderer or a model no row is visited. The iterator and the row number must
        // advance together, since the path below is built from the number.
        for (bool more = cell && model && gtk_tree_model_get_iter_first(model, &it); more;
             more = gtk_tree_model_iter_next(model, &it), ++row) {
            gchar* text = nullptr;
            // View column i is read as text from model column i, so the two must be numbered
            // alike. The string is a copy, freed at the end of the round.
            gtk_tree_model_get(model, &it, i, &text, -1);
            GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
            GdkRectangle area{};
            gtk_tree_view_get_cell_area(view, path, c, &area);
            gtk_tree_path_free(path);
            if (area.width < textNeeds(w, cell, text))
                out.cutCells.push_back(std::to_string(row) + "," + std::to_string(i) + " " +
                                       (text ? text : ""));
            g_free(text);
        }
    }
    return out;
}

bool scrollListTo(HWND hwnd, double x) {
    GtkWidget* w = treeViewOf(hwnd);
    if (!w) return false;
    GtkAdjustment* across = gtk_scrollable_get_hadjustment(GTK_SCROLLABLE(w));
    // GTK clamps the value to the scroll range, so an x past the end stops at the last position
    // and the result is still true.
    gtk_adjustment_set_value(across, x);
    runPending();
    return true;
}

}  // namespace skyglass::platform::gtkbackend::inspect
