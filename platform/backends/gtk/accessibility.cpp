/*
 * Gives the GTK widgets of child windows their roles, names and label relations in the
 * accessibility tree. Labels are found from the window records, by the order and position of
 * siblings, and then applied to the widgets that show them. Each new child gets its role and has
 * all its siblings labelled again. A LabelLink kept on the control's widget makes a repeated run
 * with the same result do nothing, and renames the control when its label's text changes.
 */
#include "platform/backends/gtk/accessibility.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/backends/gtk/control_state.h"
#include "platform/backends/gtk/gtk_headers.h"
#include "platform/backends/gtk/window_peer_base.h"
#include "platform/windowing/window_record.h"
#include "platform/windowing/window_styles.h"

namespace skyglass::platform::gtkbackend {
namespace {

constexpr const char* kLabelKey = "skyglass-accessible-label";

// What a labelled control remembers of its label: the label's window, the widget whose
// text changes tell of a new text, and that signal's connection.
struct LabelLink {
    HWND label = nullptr;
    // Set to null by GObject when the label's widget goes first, so a value that is not null can
    // still be used.
    GtkWidget* watched = nullptr;  // weak
    gulong handler = 0;
};

// Runs as the destroy function of the data under kLabelKey: when the link is replaced or cleared,
// and when the control's widget goes.
void dropLink(gpointer data) {
    auto* link = static_cast<LabelLink*>(data);
    if (link->watched) {
        // The connection also ends by itself when the control goes first.
        if (link->handler && g_signal_handler_is_connected(link->watched, link->handler))
            g_signal_handler_disconnect(link->watched, link->handler);
        // GObject holds the address of this field, so it has to forget it before the link is
        // deleted, or it would later write into freed memory.
        g_object_remove_weak_pointer(G_OBJECT(link->watched),
                                     reinterpret_cast<gpointer*>(&link->watched));
    }
    delete link;
}

// Depth first, the widget itself included; the first match wins.
GtkWidget* findType(GtkWidget* widget, GType type) {
    if (!widget) return nullptr;
    if (G_TYPE_CHECK_INSTANCE_TYPE(widget, type)) return widget;
    if (!GTK_IS_CONTAINER(widget)) return nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    GtkWidget* found = nullptr;
    for (GList* c = children; c && !found; c = c->next) found = findType(GTK_WIDGET(c->data), type);
    // The list belongs to the caller, the widgets in it do not, so only the list is freed.
    g_list_free(children);
    return found;
}

WindowKind kindOf(const WindowRecord& r) {
    return r.cls ? r.cls->kind : WindowKind::Generic;
}

// Looks at the window's own style bit; a hidden parent does not count.
bool visible(const WindowRecord& r) {
    return (r.style & WS_VISIBLE) != 0;
}

// Icons, frames and other statics without text cannot name anything, nor can one that the program
// paints itself.
bool isTextStatic(HWND hwnd, const WindowRecord& r) {
    if (kindOf(r) != WindowKind::Static || !visible(r) || r.text.empty()) return false;
    DWORD type = r.style & SS_TYPEMASK;
    bool text = type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_SIMPLE ||
                type == SS_LEFTNOWORDWRAP;
    return text && !programPaints(hwnd);
}

bool isGroupBox(const WindowRecord& r) {
    return kindOf(r) == WindowKind::Button && (r.style & BS_TYPEMASK) == BS_GROUPBOX;
}

// The label's text as a name: no access-key marks, no closing colon, no outer blanks.
std::string nameFrom(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            // A doubled && stands for one real ampersand: "&User && host:" becomes "User & host".
            if (i + 1 < text.size() && text[i + 1] == '&') out += '&', ++i;
            continue;
        }
        out += text[i];
    }
    auto trim = [](std::string& s) {
        size_t b = s.find_first_not_of(" \t");
        size_t e = s.find_last_not_of(" \t");
        s = b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
    };
    trim(out);
    if (!out.empty() && out.back() == ':') {
        out.pop_back();
        // Trimmed again for a blank before the colon: "Port :" becomes "Port".
        trim(out);
    }
    return out;
}

bool endsInColon(const std::string& text) {
    size_t e = text.find_last_not_of(" \t");
    return e != std::string::npos && text[e] == ':';
}

// A check box or radio button without a text of its own (the Security page's key
// choices): the text beside it on its right names it.
bool isBareChoice(const WindowRecord& r) {
    if (kindOf(r) != WindowKind::Button) return false;
    DWORD type = r.style & BS_TYPEMASK;
    bool choice = type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
                  type == BS_AUTORADIOBUTTON || type == BS_3STATE || type == BS_AUTO3STATE;
    // Compared after cleaning, so a text of only blanks or a lone & counts as none.
    return choice && nameFrom(r.text).empty();
}

// Buttons are not listed: a bare check box or radio button is labelled through isBareChoice, and
// other buttons get no label.
bool takesLabel(WindowKind kind) {
    return kind == WindowKind::Edit || kind == WindowKind::ComboBox ||
           kind == WindowKind::Slider || kind == WindowKind::Progress ||
           kind == WindowKind::ListView;
}

// The text static on the control's row, nearest to its left (or right), or null. A
// combo box's row is its edit line, not its dropped-down list.
HWND rowLabel(const std::vector<HWND>& siblings, HWND self, const WindowRecord& r, bool toRight) {
    const RECT& c = r.rect;
    HWND best = nullptr;
    LONG bestGap = 0;
    for (HWND h : siblings) {
        const WindowRecord* l = readWindowRecord(h);
        if (!l || h == self || !isTextStatic(h, *l)) continue;
        const RECT& lr = l->rect;
        // The row is at most two label heights deep. For a combo box 200 high with its list and a
        // label 13 high, only the top 26 count, so a text beside the list is not taken.
        LONG band = std::min<LONG>(c.bottom - c.top, 2 * (lr.bottom - lr.top));
        if (!(lr.top < c.top + band && lr.bottom > c.top)) continue;
        // The distance between the facing edges. With the control's left at 100, a label ending at
        // 95 has a gap of 5; one ending at 102 has -2 and is still taken, as small overlaps are
        // allowed; one ending at 105 has -5 and is skipped.
        LONG gap = toRight ? lr.left - c.right : c.left - lr.right;
        if (gap < -4) continue;
        // On equal gaps the earlier sibling stays.
        if (!best || gap < bestGap) best = h, bestGap = gap;
    }
    return best;
}

// The smallest group box with a text that the control lies in, or null.
HWND groupAround(const std::vector<HWND>& siblings, const WindowRecord& r) {
    const RECT& c = r.rect;
    HWND group = nullptr;
    LONG groupArea = 0;
    for (HWND h : siblings) {
        const WindowRecord* g = readWindowRecord(h);
        if (!g || !isGroupBox(*g) || !visible(*g) || g->text.empty()) continue;
        const RECT& l = g->rect;
        // Touching edges count as inside. Of nested boxes the smallest area wins, which is the
        // innermost.
        if (l.left <= c.left && l.top <= c.top && l.right >= c.right && l.bottom >= c.bottom) {
            LONG area = (l.right - l.left) * (l.bottom - l.top);
            if (!group || area < groupArea) group = h, groupArea = area;
        }
    }
    return group;
}

// The static that labels `siblings[index]` (see accessibility.h), or null.
HWND labelOf(const std::vector<HWND>& siblings, size_t index) {
    HWND nearest = nullptr;
    // Walks back from the sibling just before the control; with index 0 the loop does not run.
    for (size_t i = index; i-- > 0;) {
        const WindowRecord* r = readWindowRecord(siblings[i]);
        if (!r) continue;
        // A group box is of kind Button, so a visible one ends the walk too. Hidden controls are
        // passed over.
        if (kindOf(*r) != WindowKind::Static) {
            if (visible(*r)) break;  // another control: the statics before it are its own
            continue;
        }
        if (!isTextStatic(siblings[i], *r)) continue;
        // A text with a colon wins over a nearer one without: for "Port:", "(optional)" and then
        // an edit, the walk notes "(optional)" as nearest, goes on and returns "Port:".
        if (endsInColon(r->text)) return siblings[i];
        if (!nearest) nearest = siblings[i];
    }
    if (nearest) return nearest;
    const WindowRecord* self = readWindowRecord(siblings[index]);
    if (!self) return nullptr;
    // Reached when no usable static comes before the control in order: position decides then,
    // first the row, then the group box around it.
    HWND row = rowLabel(siblings, siblings[index], *self, false);
    return row ? row : groupAround(siblings, *self);
}

// The widget that stands for the control in the accessibility tree.
GtkWidget* accessibleWidget(GtkPeer& peer, WindowKind kind) {
    GtkWidget* outer = peer.outer();
    switch (kind) {
        case WindowKind::Edit:
            // A single-line edit is a GtkEntry; without one, the text view of a multi-line edit is
            // taken.
            if (GtkWidget* entry = findType(outer, GTK_TYPE_ENTRY)) return entry;
            return findType(outer, GTK_TYPE_TEXT_VIEW);
        case WindowKind::ComboBox:
            return findType(outer, GTK_TYPE_COMBO_BOX);
        case WindowKind::Slider:
            return findType(outer, GTK_TYPE_SCALE);
        case WindowKind::Progress:
            return findType(outer, GTK_TYPE_PROGRESS_BAR);
        case WindowKind::ListView:
            return findType(outer, GTK_TYPE_TREE_VIEW);
        case WindowKind::Button:
            // GtkRadioButton derives from GtkCheckButton, so this finds both.
            return findType(outer, GTK_TYPE_CHECK_BUTTON);
        default:
            return outer;
    }
}

// The widget that shows the label's text: a static's GtkLabel, a group box's frame.
GtkWidget* labelWidget(HWND label) {
    GtkPeer* peer = GtkPeer::of(label);
    if (!peer || !peer->outer()) return nullptr;
    // GtkFrame and GtkLabel both have a "label" property, which the notify::label connection in
    // labelControl depends on; a further type returned here would need one as well.
    if (GtkWidget* frame = findType(peer->outer(), GTK_TYPE_FRAME)) return frame;
    return findType(peer->outer(), GTK_TYPE_LABEL);
}

// The name comes from the window record, not from the widget, so the record must hold the new text
// before the widget's label changes; otherwise onLabelText would set the old name again.
void showName(GtkWidget* control, HWND label) {
    const WindowRecord* r = readWindowRecord(label);
    if (!r) return;
    atk_object_set_name(gtk_widget_get_accessible(control), nameFrom(r->text).c_str());
}

void onLabelText(GObject*, GParamSpec*, gpointer controlWidget) {
    auto* control = GTK_WIDGET(controlWidget);
    auto* link = static_cast<LabelLink*>(g_object_get_data(G_OBJECT(control), kLabelKey));
    if (link) showName(control, link->label);
}

// The relation is kept on both objects, so adding and removing must each treat both sides.
void relate(GtkWidget* control, GtkWidget* label, bool add) {
    AtkObject* a = gtk_widget_get_accessible(control);
    AtkObject* b = gtk_widget_get_accessible(label);
    if (add) {
        atk_object_add_relationship(a, ATK_RELATION_LABELLED_BY, b);
        atk_object_add_relationship(b, ATK_RELATION_LABEL_FOR, a);
    } else {
        atk_object_remove_relationship(a, ATK_RELATION_LABELLED_BY, b);
        atk_object_remove_relationship(b, ATK_RELATION_LABEL_FOR, a);
    }
}

// Brings the control's link in line with `label`; null takes away an existing relation.
void labelControl(HWND hwnd, HWND label) {
    GtkPeer* peer = GtkPeer::of(hwnd);
    const WindowRecord* r = readWindowRecord(hwnd);
    if (!peer || !r) return;
    GtkWidget* control = accessibleWidget(*peer, kindOf(*r));
    if (!control) return;
    GtkWidget* shows = label ? labelWidget(label) : nullptr;
    auto* link = static_cast<LabelLink*>(g_object_get_data(G_OBJECT(control), kLabelKey));
    // The widget is compared as well as the window, since the same label may now be shown by
    // another widget, or its old one may be gone and `watched` null.
    if (link && link->label == label && link->watched == shows) return;
    // Has to come before the data is cleared, because that deletes the link. If the old label's
    // widget is gone, there is no object left to unrelate.
    if (link && link->watched) relate(control, link->watched, false);
    g_object_set_data(G_OBJECT(control), kLabelKey, nullptr);  // drops the old link
    if (!shows) return;
    link = new LabelLink{label, shows, 0};
    // Registers the address of the field inside the link, so the link must stay where it was
    // allocated until dropLink.
    g_object_add_weak_pointer(G_OBJECT(shows), reinterpret_cast<gpointer*>(&link->watched));
    // Tied to the control's lifetime: the connection ends with it, so onLabelText is not called
    // with a dead widget.
    link->handler = g_signal_connect_object(shows, "notify::label", G_CALLBACK(onLabelText),
                                            control, G_CONNECT_DEFAULT);
    g_object_set_data_full(G_OBJECT(control), kLabelKey, link, dropLink);
    relate(control, shows, true);
    showName(control, label);
}

// Labels every control among the children of `parent` that has a peer; a label may be
// made after the control it names, so this runs again for each new child.
void labelChildren(HWND parent) {
    const WindowRecord* p = readWindowRecord(parent);
    if (!p) return;
    // A copy, so the loop does not depend on the record's own list staying unchanged while widgets
    // are touched.
    std::vector<HWND> siblings = p->children;
    for (size_t i = 0; i < siblings.size(); ++i) {
        const WindowRecord* r = readWindowRecord(siblings[i]);
        // A child that has no peer yet is passed over; it can still serve as a sibling in the
        // search, and is labelled in a later run.
        if (!r || !GtkPeer::of(siblings[i])) continue;
        if (takesLabel(kindOf(*r)))
            labelControl(siblings[i], labelOf(siblings, i));
        else if (isBareChoice(*r))
            labelControl(siblings[i], rowLabel(siblings, siblings[i], *r, true));
    }
}

void giveRole(GtkPeer& peer, const WindowRecord& r) {
    if (kindOf(r) != WindowKind::Button || !peer.outer()) return;
    AtkObject* accessible = gtk_widget_get_accessible(peer.outer());
    switch (r.style & BS_TYPEMASK) {
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            atk_object_set_role(accessible, ATK_ROLE_RADIO_BUTTON);
            break;
        case BS_GROUPBOX:
            atk_object_set_role(accessible, ATK_ROLE_GROUPING);
            break;
        // The program draws this button, so its name is taken from the window's text, as it is at
        // this call.
        case BS_OWNERDRAW:
            atk_object_set_role(accessible, ATK_ROLE_PUSH_BUTTON);
            atk_object_set_name(accessible, nameFrom(r.text).c_str());
            break;
        default:
            break;
    }
}

}  // namespace

void describeForAccessibility(GtkPeer& peer) {
    const WindowRecord* r = readWindowRecord(peer.hwnd());
    // Top-level windows get neither role nor label here.
    if (!r || !(r->style & WS_CHILD)) return;
    giveRole(peer, *r);
    // This peer is reached again through the parent's child list and GtkPeer::of, so both must
    // already know it for this call to label it.
    if (r->parent) labelChildren(r->parent);
}

}  // namespace skyglass::platform::gtkbackend
