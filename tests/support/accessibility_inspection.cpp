/*
 * Reports what a screen reader would be told of a control. The window handle leads to its peer,
 * the peer's outer widget is searched for the inner widget that carries the meaning, and that
 * widget's ATK object supplies name, role and labels. A handle without a peer leaves exists false.
 */
#include "tests/support/accessibility_inspection.h"

#include "platform/backends/gtk/gtk_headers.h"
#include "platform/backends/gtk/window_peer_base.h"
#include "tests/support/gtk_inspection.h"

namespace skyglass::platform::gtkbackend::inspect {
namespace {

// Depth first, the widget itself before its children. Hidden widgets count too.
GtkWidget* findType(GtkWidget* widget, GType type) {
    if (!widget) return nullptr;
    if (G_TYPE_CHECK_INSTANCE_TYPE(widget, type)) return widget;
    if (!GTK_IS_CONTAINER(widget)) return nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    GtkWidget* found = nullptr;
    for (GList* c = children; c && !found; c = c->next) found = findType(GTK_WIDGET(c->data), type);
    g_list_free(children);
    return found;
}

// The widget that stands for the control in the accessibility tree: the first of these
// kinds in the peer's widgets, else its outer widget.
GtkWidget* accessibleWidget(GtkWidget* outer) {
    // The order of kinds decides, not the depth in the tree: a combo box with an entry inside is
    // represented by the entry.
    const GType kinds[] = {GTK_TYPE_ENTRY,        GTK_TYPE_TEXT_VIEW,    GTK_TYPE_COMBO_BOX,
                           GTK_TYPE_SCALE,        GTK_TYPE_PROGRESS_BAR, GTK_TYPE_TREE_VIEW,
                           GTK_TYPE_CHECK_BUTTON};
    for (GType kind : kinds)
        if (GtkWidget* w = findType(outer, kind)) return w;
    return outer;
}

}  // namespace

Accessible accessible(HWND hwnd) {
    Accessible out;
    runPending();
    GtkPeer* peer = GtkPeer::of(hwnd);
    GtkWidget* widget = peer ? accessibleWidget(peer->outer()) : nullptr;
    if (!widget) return out;
    AtkObject* a = gtk_widget_get_accessible(widget);
    out.exists = true;
    const char* name = atk_object_get_name(a);
    out.name = name ? name : "";
    out.role = atk_role_get_name(atk_object_get_role(a));
    // This call hands over a reference, released below; the accessible object and the names are
    // only borrowed.
    AtkRelationSet* set = atk_object_ref_relation_set(a);
    if (AtkRelation* rel = set ? atk_relation_set_get_relation_by_type(set, ATK_RELATION_LABELLED_BY)
                               : nullptr) {
        GPtrArray* targets = atk_relation_get_target(rel);
        for (guint i = 0; targets && i < targets->len; ++i) {
            const char* t = atk_object_get_name(ATK_OBJECT(g_ptr_array_index(targets, i)));
            out.labelledBy.emplace_back(t ? t : "");
        }
    }
    if (set) g_object_unref(set);
    return out;
}

}  // namespace skyglass::platform::gtkbackend::inspect
