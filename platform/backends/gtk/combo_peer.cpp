/*
 * Shows a combo box's entries, selection and entry text from the layer, and hands a person's pick
 * back to it. mirror() refills the list first and then sets the selection, because showSelection()
 * checks the index against m_shownItems, which showItems() updates. onChanged() reports the picked
 * row and then runs showSelection() again, so the widget holds no selection of its own.
 */
#include "platform/backends/gtk/combo_peer.h"

#include <algorithm>

#include "platform/backends/gtk/control_state.h"
#include "platform/windowing/window_styles.h"

namespace skyglass::platform::gtkbackend {

GtkWidget* ComboPeer::build() {
    const WindowRecord* r = record();
    DWORD type = r ? (r->style & 0x3) : CBS_DROPDOWNLIST;
    m_hasEntry = type == CBS_DROPDOWN || type == CBS_SIMPLE;
    GtkWidget* combo = m_hasEntry ? gtk_combo_box_text_new_with_entry() : gtk_combo_box_text_new();
    connect(combo, "changed", G_CALLBACK(&ComboPeer::onChanged));
    return combo;
}

void ComboPeer::mirror(unsigned aspects) {
    const WindowRecord* r = record();
    if (!r) return;
    auto block = quiet();
    if (aspects & aspect::kGeometry) {
        // The template's height includes the dropped-down list; the box itself is one
        // line of the dialog font high.
        int lineHeight = 13;
        // The nearest ancestor dialog with measured base units gives the line height; 13 stands if
        // the walk finds none.
        for (HWND p = r->parent; p;) {
            const WindowRecord* pr = readWindowRecord(p);
            if (!pr) break;
            if (pr->isDialog && pr->baseUnits.cy > 0) {
                lineHeight = pr->baseUnits.cy;
                break;
            }
            p = pr->parent;
        }
        // With a line height of 16, a template height of 100 gives min(100, 26) = 26, while a
        // height of 20 stays 20. The clamps to 0 matter because GTK reads a size request of -1 as
        // "unset".
        int height = std::min<int>(r->rect.bottom - r->rect.top, lineHeight + 10);
        gtk_widget_set_size_request(m_outer, std::max<LONG>(0, r->rect.right - r->rect.left),
                                    std::max(0, height));
    }
    if (aspects & (aspect::kContent | aspect::kText)) {
        showItems();
        showSelection();
    }
}

void ComboPeer::showItems() {
    ControlDescription d = describeControl(m_hwnd);
    // Refilling drops the active row, so an unchanged list is left alone.
    if (d.items == m_shownItems) return;
    auto block = quiet();
    GtkComboBoxText* combo = GTK_COMBO_BOX_TEXT(m_outer);
    gtk_combo_box_text_remove_all(combo);
    for (const auto& item : d.items) gtk_combo_box_text_append_text(combo, gtkText(item).c_str());
    m_shownItems = d.items;
}

void ComboPeer::showSelection() {
    const WindowRecord* r = record();
    if (!r) return;
    ControlDescription d = describeControl(m_hwnd);
    auto block = quiet();
    GtkComboBox* combo = GTK_COMBO_BOX(m_outer);
    // An index outside the listed rows means no selection: with three rows, 3 becomes -1.
    int selection =
        d.selection >= 0 && d.selection < static_cast<int>(m_shownItems.size()) ? d.selection : -1;
    if (gtk_combo_box_get_active(combo) != selection) gtk_combo_box_set_active(combo, selection);
    if (m_hasEntry) {
        GtkWidget* entry = gtk_bin_get_child(GTK_BIN(combo));
        const char* shown = entry ? gtk_entry_get_text(GTK_ENTRY(entry)) : nullptr;
        // Activating a row also writes that row's text into the entry, so the layer's text goes in
        // afterwards and has the last word.
        std::string text = gtkText(r->text);
        if (entry && text != (shown ? shown : ""))
            gtk_entry_set_text(GTK_ENTRY(entry), text.c_str());
    }
}

void ComboPeer::onChanged(GtkComboBox* combo, gpointer self) {
    auto* peer = static_cast<ComboPeer*>(self);
    int picked = gtk_combo_box_get_active(combo);
    if (picked < 0) return;  // typing in the entry: the text is not a pick
    peer->act(PersonActionKind::Pick, picked);
    // Until the layer has taken the pick, the widget shows the layer's selection.
    peer->showSelection();
}

}  // namespace skyglass::platform::gtkbackend
