/*
 * Mirrors the layer's tab control into a GtkNotebook placed in a GtkFixed. The path runs one way:
 * mirror() copies size, texts and selection from the layer, while a switch asked for in GTK is
 * stopped and sent to the layer as a pick. The tab shown therefore changes when the layer's
 * selection comes back through showTabs().
 */
#include "platform/backends/gtk/tab_peer.h"

#include <algorithm>

#include "platform/backends/gtk/control_state.h"

namespace skyglass::platform::gtkbackend {

GtkWidget* TabPeer::build() {
    GtkWidget* area = gtk_fixed_new();
    m_notebook = gtk_notebook_new();
    gtk_notebook_set_scrollable(GTK_NOTEBOOK(m_notebook), TRUE);
    gtk_fixed_put(GTK_FIXED(area), m_notebook, 0, 0);
    gtk_widget_show(m_notebook);
    connect(m_notebook, "switch-page", G_CALLBACK(&TabPeer::onSwitchPage));
    return area;
}

void TabPeer::mirror(unsigned aspects) {
    const WindowRecord* r = record();
    if (!r) return;
    if (aspects & aspect::kGeometry) {
        auto block = quiet();
        // An inverted rectangle, such as left 10 and right 5, gives 0 and not a negative request.
        gtk_widget_set_size_request(m_notebook, std::max<LONG>(0, r->rect.right - r->rect.left),
                                    std::max<LONG>(0, r->rect.bottom - r->rect.top));
    }
    if (aspects & (aspect::kContent | aspect::kText)) showTabs();
}

void TabPeer::showTabs() {
    ControlDescription d = describeControl(m_hwnd);
    auto block = quiet();
    GtkNotebook* notebook = GTK_NOTEBOOK(m_notebook);
    // Rebuilt only when the texts differ, so a mere change of selection keeps the existing pages.
    if (d.items != m_shownTabs) {
        while (gtk_notebook_get_n_pages(notebook) > 0) gtk_notebook_remove_page(notebook, -1);
        for (const auto& text : d.items) {
            GtkWidget* page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
            // GTK will not switch to a page whose child is hidden, so even an empty page must be
            // shown.
            gtk_widget_show(page);
            GtkWidget* label = gtk_label_new_with_mnemonic(mnemonicText(text).c_str());
            gtk_notebook_append_page(notebook, page, label);
        }
        m_shownTabs = d.items;
    }
    // A selection of -1 or one past the last tab leaves the current page alone.
    if (d.selection >= 0 && d.selection < gtk_notebook_get_n_pages(notebook) &&
        gtk_notebook_get_current_page(notebook) != d.selection)
        gtk_notebook_set_current_page(notebook, d.selection);
}

// Connected handlers run before GTK's own switch, so stopping the emission here keeps the page
// unchanged.
void TabPeer::onSwitchPage(GtkNotebook* notebook, GtkWidget*, guint page, gpointer self) {
    // The layer switches tabs, not GTK: stop this switch and hand over the pick.
    g_signal_stop_emission_by_name(notebook, "switch-page");
    static_cast<TabPeer*>(self)->act(PersonActionKind::Pick, static_cast<int>(page));
}

}  // namespace skyglass::platform::gtkbackend
