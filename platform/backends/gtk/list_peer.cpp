/*
 * Shows a list control as a GTK tree view inside a scroller, and reports a person's selecting and
 * activating of rows back to the layer. Each mirror reads the control's description afresh and
 * compares it with the columns, widths and rows last shown, so that only what differs is rebuilt.
 * Rows go in before the selection, because a new model drops the old selection and the range check
 * uses the rows just shown. A person's selection goes the other way through act, after which the
 * layer's own selection is shown again.
 */
#include "platform/backends/gtk/list_peer.h"

#include <algorithm>
#include <cstdlib>

#include "platform/backends/gtk/control_state.h"
#include "platform/windowing/window_styles.h"

namespace skyglass::platform::gtkbackend {

GtkWidget* ListPeer::build() {
    GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_AUTOMATIC,
                                   GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroller), GTK_SHADOW_IN);
    m_view = gtk_tree_view_new();
    gtk_tree_view_set_enable_search(GTK_TREE_VIEW(m_view), FALSE);
    gtk_container_add(GTK_CONTAINER(scroller), m_view);
    // Showing the scroller alone would not show its child.
    gtk_widget_show(m_view);
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(m_view));
    // gtk_tree_selection_get_selected, which onSelectionChanged uses, does not work in multiple
    // mode.
    gtk_tree_selection_set_mode(selection, GTK_SELECTION_SINGLE);
    connect(selection, "changed", G_CALLBACK(&ListPeer::onSelectionChanged));
    connect(m_view, "row-activated", G_CALLBACK(&ListPeer::onRowActivated));
    return scroller;
}

void ListPeer::mirror(unsigned aspects) {
    if (aspects & (aspect::kContent | aspect::kStyle)) {
        showRows();
        showSelection();
    }
}

void ListPeer::showRows() {
    ControlDescription d = describeControl(m_hwnd);
    auto block = quiet();
    GtkTreeView* view = GTK_TREE_VIEW(m_view);
    std::vector<int> widths;
    if (auto it = d.extra.find("widths"); it != d.extra.end()) {
        // "120,80" gives 120 and 80. Where no number can be read, a 0 is added and the loop ends;
        // a 0 sets no fixed width.
        for (const char* p = it->second.c_str(); *p;) {
            char* next = nullptr;
            widths.push_back(static_cast<int>(std::strtol(p, &next, 10)));
            if (next == p) break;
            p = *next == ',' ? next + 1 : next;
        }
    }
    if (d.columns != m_shownColumns) {
        // Column 0 is removed until none is left, as the rest move down after each removal.
        while (GtkTreeViewColumn* c = gtk_tree_view_get_column(view, 0))
            gtk_tree_view_remove_column(view, c);
        for (size_t i = 0; i < d.columns.size(); ++i) {
            GtkCellRenderer* cell = gtk_cell_renderer_text_new();
            GtkTreeViewColumn* column = gtk_tree_view_column_new_with_attributes(
                d.columns[i].c_str(), cell, "text", static_cast<gint>(i), nullptr);
            gtk_tree_view_column_set_resizable(column, TRUE);
            // The layer's column widths in pixels; others size to their contents.
            if (i < widths.size() && widths[i] > 0) {
                gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
                gtk_tree_view_column_set_fixed_width(column, widths[i]);
            }
            gtk_tree_view_append_column(view, column);
        }
        m_shownColumns = d.columns;
        m_shownWidths = widths;
        m_shownRows.clear();
        // Without a model the early return further down cannot be taken, so the rows are filled
        // again with the new number of columns, even when the rows themselves are unchanged.
        gtk_tree_view_set_model(view, nullptr);
    }
    // Reached with a difference only when the headings stayed the same, so the existing columns
    // are resized in place.
    if (widths != m_shownWidths) {
        for (size_t i = 0; i < widths.size(); ++i) {
            GtkTreeViewColumn* column = gtk_tree_view_get_column(view, static_cast<gint>(i));
            if (!column || widths[i] <= 0) continue;
            gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
            gtk_tree_view_column_set_fixed_width(column, widths[i]);
        }
        m_shownWidths = widths;
    }
    if (d.rows == m_shownRows && gtk_tree_view_get_model(view)) return;
    // A list store needs at least one column, so a control without headings still gets one.
    size_t count = std::max<size_t>(1, d.columns.size());
    std::vector<GType> types(count, G_TYPE_STRING);
    GtkListStore* store = gtk_list_store_newv(static_cast<gint>(count), types.data());
    for (const auto& row : d.rows) {
        GtkTreeIter it;
        gtk_list_store_append(store, &it);
        // A short row leaves its remaining cells unset, and cells beyond the last column are
        // ignored.
        for (size_t c = 0; c < count && c < row.size(); ++c)
            gtk_list_store_set(store, &it, static_cast<gint>(c), row[c].c_str(), -1);
    }
    gtk_tree_view_set_model(view, GTK_TREE_MODEL(store));
    // The view holds its own reference, so the store now lives as long as the view uses it.
    g_object_unref(store);
    m_shownRows = d.rows;
}

void ListPeer::showSelection() {
    ControlDescription d = describeControl(m_hwnd);
    auto block = quiet();
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(m_view));
    gtk_tree_selection_unselect_all(selection);
    for (int row : d.selectedRows) {
        // With three rows shown, only 0 to 2 pass; other indices name no row in the model.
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
    // The signal also comes when the selection becomes empty, and that is not reported.
    if (!gtk_tree_selection_get_selected(selection, &model, &it)) return;
    GtkTreePath* path = gtk_tree_model_get_path(model, &it);
    int row = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    peer->act(PersonActionKind::SelectRow, row);
    // Reads the control again after the act, so the view ends on the layer's selection even if
    // that is not the row picked.
    peer->showSelection();
}

void ListPeer::onRowActivated(GtkTreeView*, GtkTreePath* path, GtkTreeViewColumn*, gpointer self) {
    auto* peer = static_cast<ListPeer*>(self);
    // GTK sends this signal for Enter as well as a double-click, so both reach the layer as a
    // double-click on the row.
    peer->act(PersonActionKind::DoubleClickRow, gtk_tree_path_get_indices(path)[0]);
}

}  // namespace skyglass::platform::gtkbackend
