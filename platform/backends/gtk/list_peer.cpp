/*
 * Mirrors the layer's description of a list into a GtkTreeView and hands a person's selection and
 * activation back to the layer. The m_shown members remember what the view was last given, and
 * showRows() compares each new description with them to renew only the columns, rows or widths
 * that changed. Widths follow a serial in the description and not the rows, so new rows alone
 * leave them as they are. The selection is put back after the rows, because a new model starts
 * with nothing selected.
 */
#include "platform/backends/gtk/list_peer.h"

#include <algorithm>
#include <cstdlib>

#include "platform/backends/gtk/control_state.h"
#include "platform/windowing/window_styles.h"

namespace skyglass::platform::gtkbackend {

namespace {

// "80,120" gives two items and "80,120," three, the last one empty. A missing key gives no items,
// but a key with an empty value gives one empty item.
std::vector<std::string> splitList(const ControlDescription& d, const char* key) {
    std::vector<std::string> out;
    auto it = d.extra.find(key);
    if (it == d.extra.end()) return out;
    std::string item;
    for (char ch : it->second) {
        if (ch == ',') {
            out.push_back(item);
            item.clear();
        } else {
            item += ch;
        }
    }
    out.push_back(item);
    return out;
}

// The headings in the list's own weight, as the original's header drew them (the theme's
// bold widened every column).
void installListStyle() {
    // The style is added for the whole screen, so once per process serves every list.
    static bool done = false;
    if (done) return;
    done = true;
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(
        provider, "treeview.view.sg-list header button { font-weight: normal; }", -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(),
                                              GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
}

}  // namespace

GtkWidget* ListPeer::build() {
    installListStyle();
    GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_AUTOMATIC,
                                   GTK_POLICY_AUTOMATIC);
    // Columns beyond the edge must be seen to be there: a scrollbar that is always drawn.
    gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(scroller), FALSE);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroller), GTK_SHADOW_IN);
    m_view = gtk_tree_view_new();
    gtk_style_context_add_class(gtk_widget_get_style_context(m_view), "sg-list");
    gtk_tree_view_set_enable_search(GTK_TREE_VIEW(m_view), FALSE);
    gtk_container_add(GTK_CONTAINER(scroller), m_view);
    gtk_widget_show(m_view);
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(m_view));
    gtk_tree_selection_set_mode(selection, GTK_SELECTION_SINGLE);
    connect(selection, "changed", G_CALLBACK(&ListPeer::onSelectionChanged));
    connect(m_view, "row-activated", G_CALLBACK(&ListPeer::onRowActivated));
    return scroller;
}

void ListPeer::mirror(unsigned aspects) {
    if (aspects & (aspect::kContent | aspect::kStyle)) {
        // Rows go first: showSelection() checks row numbers against m_shownRows and selects in the
        // model that showRows() leaves in the view.
        showRows();
        showSelection();
    }
}

void ListPeer::showRows() {
    ControlDescription d = describeControl(m_hwnd);
    // Held while columns and model are replaced, since that can make the selection emit "changed"
    // without a person having acted.
    auto block = quiet();
    GtkTreeView* view = GTK_TREE_VIEW(m_view);
    bool newColumns = d.columns != m_shownColumns;
    if (newColumns) {
        while (GtkTreeViewColumn* c = gtk_tree_view_get_column(view, 0))
            gtk_tree_view_remove_column(view, c);
        for (size_t i = 0; i < d.columns.size(); ++i) {
            GtkCellRenderer* cell = gtk_cell_renderer_text_new();
            // View column i draws model column i as text, so the store below must have at least as
            // many columns as there are headings.
            GtkTreeViewColumn* column = gtk_tree_view_column_new_with_attributes(
                d.columns[i].c_str(), cell, "text", static_cast<gint>(i), nullptr);
            gtk_tree_view_column_set_resizable(column, TRUE);
            // With fixed sizing the width comes from showWidths(), not from the cells, so arriving
            // rows cannot widen a column.
            gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
            gtk_tree_view_append_column(view, column);
        }
        m_shownColumns = d.columns;
        // The old store was made for the old number of columns. Dropping it and the remembered
        // rows makes the block below build a new one even when the rows themselves are the same.
        m_shownRows.clear();
        gtk_tree_view_set_model(view, nullptr);
    }
    // The model test matters for an empty list: its rows equal the empty m_shownRows, yet the view
    // still needs a store.
    if (d.rows != m_shownRows || !gtk_tree_view_get_model(view)) {
        // The person's place in a wide list stays where it was while the rows are renewed.
        GtkAdjustment* across = gtk_scrollable_get_hadjustment(GTK_SCROLLABLE(view));
        double place = across ? gtk_adjustment_get_value(across) : 0;
        // A list store needs at least one column, also while the list has no headings. Cells
        // beyond the headings are left out, and a short row leaves its remaining cells unset.
        size_t count = std::max<size_t>(1, d.columns.size());
        std::vector<GType> types(count, G_TYPE_STRING);
        GtkListStore* store = gtk_list_store_newv(static_cast<gint>(count), types.data());
        for (const auto& row : d.rows) {
            GtkTreeIter it;
            gtk_list_store_append(store, &it);
            for (size_t c = 0; c < count && c < row.size(); ++c)
                gtk_list_store_set(store, &it, static_cast<gint>(c), row[c].c_str(), -1);
        }
        gtk_tree_view_set_model(view, GTK_TREE_MODEL(store));
        // The view holds its own reference to the model from here on.
        g_object_unref(store);
        m_shownRows = d.rows;
        if (across) gtk_adjustment_set_value(across, place);
    }
    // Widths change only when the program sets them, measured over the rows of that
    // moment.
    std::string serial;
    if (auto it = d.extra.find("width-serial"); it != d.extra.end()) serial = it->second;
    // New columns have no widths yet, so they are set even when the serial is unchanged. This
    // comes after the rows because measure() reads the model now in the view.
    if (newColumns || serial != m_shownWidthSerial) {
        std::vector<int> widths;
        for (const auto& w : splitList(d, "widths")) widths.push_back(std::atoi(w.c_str()));
        showWidths(widths, splitList(d, "sizing"));
        m_shownWidthSerial = serial;
    }
}

void ListPeer::showWidths(const std::vector<int>& widths, const std::vector<std::string>& sizing) {
    GtkTreeView* view = GTK_TREE_VIEW(m_view);
    int others = 0;
    for (size_t i = 0; i < widths.size(); ++i) {
        GtkTreeViewColumn* column = gtk_tree_view_get_column(view, static_cast<gint>(i));
        if (!column) break;
        // A column without a rule takes its number as pixels.
        std::string rule = i < sizing.size() ? sizing[i] : "pixels";
        int width = rule == "pixels" ? widths[i] : measure(i, rule, others);
        // Raises zero and negative results, such as a width that was not a number, to 1.
        width = std::max(1, width);
        gtk_tree_view_column_set_fixed_width(column, width);
        // Sums the columns to the left, which measure() needs for the last one; hence the
        // left-to-right order.
        others += width;
    }
}

// The width the column needs by `rule`, as GTK lays it out: the widest cell (the
// renderer's size plus the view's separator) and/or the heading's button.
int ListPeer::measure(size_t index, const std::string& rule, int othersWidth) {
    GtkTreeView* view = GTK_TREE_VIEW(m_view);
    GtkTreeViewColumn* column = gtk_tree_view_get_column(view, static_cast<gint>(index));
    int width = 0;
    if (rule == "cells" || rule == "cells+heading") {
        gint separator = 0;
        gtk_widget_style_get(m_view, "horizontal-separator", &separator, nullptr);
        GtkTreeModel* model = gtk_tree_view_get_model(view);
        GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(column));
        GtkCellRenderer* cell = cells ? GTK_CELL_RENDERER(cells->data) : nullptr;
        // Frees only the list; the renderer still belongs to the column.
        g_list_free(cells);
        // Each cell on its own: the column's cell area remembers the widest it has seen.
        GtkTreeIter it;
        for (bool more = cell && model && gtk_tree_model_get_iter_first(model, &it); more;
             more = gtk_tree_model_iter_next(model, &it)) {
            // The column has one renderer for all its rows, so it must be loaded with this row's
            // values before it is measured.
            gtk_tree_view_column_cell_set_cell_data(column, model, &it, FALSE, FALSE);
            gint cellWidth = 0;
            gtk_cell_renderer_get_preferred_width(cell, m_view, nullptr, &cellWidth);
            width = std::max(width, cellWidth + separator);
        }
        // With no rows the column still gets the separator's width.
        width = std::max(width, separator);
    }
    if (rule == "heading" || rule == "cells+heading") {
        if (GtkWidget* button = gtk_tree_view_column_get_button(column)) {
            gint natural = 0;
            gtk_widget_get_preferred_width(button, nullptr, &natural);
            width = std::max(width, natural);
        }
    }
    if (rule == "cells+heading" && index + 1 == m_shownColumns.size()) {
        // The last column takes at least the rest of the list's width, as the original's.
        const WindowRecord* r = record();
        int inside = r ? static_cast<int>(r->rect.right - r->rect.left) - 2 : 0;
        // Example: a list 302 wide has 300 inside; after columns of 80 and 120 the last gets at
        // least 100, even if its cells and heading need only 60. Without a window record, inside
        // is 0 and the measured width stands.
        width = std::max(width, inside - othersWidth);
    }
    return width;
}

void ListPeer::showSelection() {
    ControlDescription d = describeControl(m_hwnd);
    auto block = quiet();
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(m_view));
    gtk_tree_selection_unselect_all(selection);
    for (int row : d.selectedRows) {
        // The layer may name rows the view does not have; those are skipped. The view selects a
        // single row, so of several the last one stays selected.
        if (row < 0 || row >= static_cast<int>(m_shownRows.size())) continue;
        GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
        gtk_tree_selection_select_path(selection, path);
        gtk_tree_path_free(path);
    }
}

void ListPeer::onSelectionChanged(GtkTreeSelection* selection, gpointer self) {
    auto* peer = static_cast<ListPeer*>(self);
    GtkTreeModel* model = nullptr;
    GtkTreeIter it;
    // An emptied selection is not reported to the layer.
    if (!gtk_tree_selection_get_selected(selection, &model, &it)) return;
    GtkTreePath* path = gtk_tree_model_get_path(model, &it);
    // The indices belong to the path, so the row is read before the path is freed.
    int row = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    peer->act(PersonActionKind::SelectRow, row);
    // The layer may have settled on another row while handling the action, so its selection is
    // read again and shown in place of the click's.
    peer->showSelection();
}

void ListPeer::onRowActivated(GtkTreeView*, GtkTreePath* path, GtkTreeViewColumn*, gpointer self) {
    auto* peer = static_cast<ListPeer*>(self);
    peer->act(PersonActionKind::DoubleClickRow, gtk_tree_path_get_indices(path)[0]);
}

}  // namespace skyglass::platform::gtkbackend
