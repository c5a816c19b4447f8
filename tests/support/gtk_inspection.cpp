/*
 * Reads the state of the GTK widgets behind window handles and drives them as a user would, with
 * clicks, typing, menu choices and dialog answers. Functions that take a handle go through
 * outerOf, which runs the ready GTK events before it looks up the peer, and then search or test
 * the widget they get. Dialogs and menus are found among GTK's toplevel windows instead. An acting
 * function returns false when its target is absent or of the wrong kind. It does not run the
 * events its action queues; the next call that runs events does.
 */
#include "tests/support/gtk_inspection.h"

#include <algorithm>

#include "platform/backends/gtk/gtk_headers.h"
#include "platform/backends/gtk/window_peer_base.h"
#include "platform/windowing/window_record.h"

namespace skyglass::platform::gtkbackend::inspect {
namespace {

// The first descendant (or the widget itself) of `type` that is set visible.
GtkWidget* find(GtkWidget* widget, GType type) {
    // Accepting null lets a caller pass the result of outerOf straight in, as selectRow does.
    if (!widget) return nullptr;
    // Only the widget's own visible flag is tested, not its ancestors', so a visible label in a
    // hidden box is still found. A hidden match does not end the search: its children are looked
    // at next.
    if (G_TYPE_CHECK_INSTANCE_TYPE(widget, type) && gtk_widget_get_visible(widget)) return widget;
    if (!GTK_IS_CONTAINER(widget)) return nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    GtkWidget* found = nullptr;
    for (GList* c = children; c && !found; c = c->next) found = find(GTK_WIDGET(c->data), type);
    // The list belongs to the caller, the widgets in it do not.
    g_list_free(children);
    return found;
}

// The events run before the lookup, since one of them may create or destroy the window. The result
// is null when the handle has no peer.
GtkWidget* outerOf(HWND hwnd) {
    runPending();
    GtkPeer* peer = GtkPeer::of(hwnd);
    return peer ? peer->outer() : nullptr;
}

std::string labelText(GtkWidget* widget) {
    GtkWidget* label = find(widget, GTK_TYPE_LABEL);
    const char* text = label ? gtk_label_get_text(GTK_LABEL(label)) : nullptr;
    return text ? text : "";
}

// Walks the top level rows only, without going down into child rows. The column has to hold
// strings: each is returned as a copy, hence the g_free. A null cell becomes an empty string, so
// positions in the result stay equal to row numbers.
std::vector<std::string> modelColumn(GtkTreeModel* model, int column) {
    std::vector<std::string> out;
    if (!model) return out;
    GtkTreeIter it;
    for (bool ok = gtk_tree_model_get_iter_first(model, &it); ok;
         ok = gtk_tree_model_iter_next(model, &it)) {
        gchar* text = nullptr;
        gtk_tree_model_get(model, &it, column, &text, -1);
        out.emplace_back(text ? text : "");
        g_free(text);
    }
    return out;
}

}  // namespace

std::size_t liveWindowWidgets() {
    runPending();
    return GtkPeer::liveWidgets();
}

// Compares the space the window record gives a control with what GTK allocated and what the text
// needs. Entries and labels are measured differently, so each has its own part below. A missing or
// hidden control returns the defaults, and one without text returns only its sizes and tooltip.
TextFit textFit(HWND hwnd) {
    TextFit fit;
    GtkWidget* outer = outerOf(hwnd);
    const WindowRecord* r = readWindowRecord(hwnd);
    if (!outer || !r || !gtk_widget_get_visible(outer)) return fit;
    // Lay the window out now, not at the frame clock's next tick.
    if (GtkWidget* top = gtk_widget_get_toplevel(outer); top && GTK_IS_CONTAINER(top))
        gtk_container_check_resize(GTK_CONTAINER(top));
    int layerWidth = r->rect.right - r->rect.left, layerHeight = r->rect.bottom - r->rect.top;
    GtkAllocation all;
    gtk_widget_get_allocation(outer, &all);
    // One pixel of excess is tolerated: for a layer width of 100 an allocation of 101 passes and
    // 102 overflows.
    fit.overflows = all.width > layerWidth + 1 || all.height > layerHeight + 1;
    fit.width = all.width;
    fit.height = all.height;
    fit.roomWidth = layerWidth;
    fit.roomHeight = layerHeight;
    gchar* tip = gtk_widget_get_tooltip_text(outer);
    GtkWidget* entry = GTK_IS_ENTRY(outer) ? outer : nullptr;
    GtkWidget* label = entry ? nullptr : find(outer, GTK_TYPE_LABEL);
    // The tooltip may sit on the inner label rather than on the control, so the label is asked
    // only when the control has none.
    if (label && !tip) tip = gtk_widget_get_tooltip_text(label);
    if (tip) {
        fit.tooltip = tip;
        g_free(tip);
    }
    if (entry) {
        const char* text = gtk_entry_get_text(GTK_ENTRY(entry));
        if (!text || !*text) return fit;
        fit.hasText = true;
        fit.text = text;
        // The layout belongs to the entry and must not be released or altered here.
        PangoLayout* layout = gtk_entry_get_layout(GTK_ENTRY(entry));
        int w = 0, h = 0;
        pango_layout_get_pixel_size(layout, &w, &h);
        GdkRectangle area{};
        gtk_entry_get_text_area(GTK_ENTRY(entry), &area);
        fit.needed = w;
        fit.available = area.width;
        fit.lines = 1;
        // An entry shows a single line, so there is room either for one or for none.
        fit.roomLines = area.height >= h ? 1 : 0;
        return fit;
    }
    if (!label) return fit;
    const char* text = gtk_label_get_text(GTK_LABEL(label));
    if (!text || !*text) return fit;
    fit.hasText = true;
    fit.text = text;
    PangoLayout* shown = gtk_label_get_layout(GTK_LABEL(label));
    fit.ellipsized = pango_layout_is_ellipsized(shown);
    fit.lines = pango_layout_get_line_count(shown);
    // The measuring is done on a copy, because changing the width of the label's own layout would
    // change what is on screen. Width -1 turns wrapping off and the ellipsis is removed, so w is
    // the full width of the longest line. Line breaks written in the text remain and are counted
    // in lineCount.
    PangoLayout* one = pango_layout_copy(shown);
    pango_layout_set_width(one, -1);
    pango_layout_set_ellipsize(one, PANGO_ELLIPSIZE_NONE);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(one, &w, &h);
    int lineCount = std::max(1, pango_layout_get_line_count(one));
    g_object_unref(one);
    fit.needed = w;
    GtkAllocation la;
    gtk_widget_get_allocation(label, &la);
    GtkStyleContext* style = gtk_widget_get_style_context(label);
    GtkBorder padding{}, border{};
    gtk_style_context_get_padding(style, gtk_style_context_get_state(style), &padding);
    gtk_style_context_get_border(style, gtk_style_context_get_state(style), &border);
    // The label's room inside the control's own size (not more than GTK gave it).
    int x = 0, y = 0;
    gtk_widget_translate_coordinates(label, outer, 0, 0, &x, &y);
    // Whatever the control keeps to the right of its label is kept free in the layer width too.
    // With an allocation of 120, the label at x = 10 and 100 wide, right is 10. A layer width of
    // 100 then leaves min(100, 100 - 10 - 10) = 80, although GTK gave the label 100.
    int right = std::max(0, all.width - (x + la.width));
    int width = std::min(la.width, layerWidth - x - right);
    fit.available = width - padding.left - padding.right - border.left - border.right;
    // The height of one line comes from the unwrapped copy: two lines of 34 pixels together give
    // 17. The lower bound of 1 keeps the division below from dividing by zero.
    int lineHeight = std::max(1, h / lineCount);
    int height = std::min(la.height, layerHeight - y) - padding.top - padding.bottom -
                 border.top - border.bottom;
    // Whole lines only: a height of 40 with lines of 17 has room for 2.
    fit.roomLines = height / lineHeight;
    return fit;
}

// Works for toplevel windows only and returns false if the window is not on screen, cannot be read
// or cannot be saved.
bool snapshot(HWND hwnd, const std::string& pngPath) {
    GtkWidget* outer = outerOf(hwnd);
    if (!outer || !GTK_IS_WINDOW(outer)) return false;
    // Let the window draw itself before it is read back.
    for (int i = 0; i < 20; ++i) {
        // The sync waits until the display server has handled the requests sent so far, so the
        // events it answers with are there for runPending. Drawing can take several such
        // exchanges, hence the repetition.
        gdk_display_sync(gtk_widget_get_display(outer));
        runPending();
    }
    GdkWindow* window = gtk_widget_get_window(outer);
    // A window that is not mapped has no pixels to read.
    if (!window || !gdk_window_is_viewable(window)) return false;
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(window, 0, 0, gdk_window_get_width(window),
                                                 gdk_window_get_height(window));
    if (!shot) return false;
    const bool saved = gdk_pixbuf_save(shot, pngPath.c_str(), "png", nullptr, nullptr);
    g_object_unref(shot);
    return saved;
}

// Runs what is ready without blocking, so a timer that is not yet due is not waited for. The limit
// of 500 rounds ends the loop even if a source is ready again each time.
void runPending() {
    GMainContext* context = g_main_context_default();
    for (int i = 0; i < 500 && g_main_context_pending(context); ++i)
        g_main_context_iteration(context, FALSE);
}

// Fills the fields that suit the kind of widget and leaves the others at their defaults. The order
// of the tests matters: a check button is also a GtkButton, so it has to be tested first, and the
// searches for a drawing area and a label come last because a label may sit inside many other
// controls.
Shown shown(HWND hwnd) {
    Shown s;
    GtkWidget* outer = outerOf(hwnd);
    if (!outer) return s;
    s.exists = true;
    s.visible = gtk_widget_get_visible(outer);
    s.sensitive = gtk_widget_get_sensitive(outer);
    // This is the size that was requested, not the one allocated, and GTK reports -1 for a
    // dimension without a request.
    gtk_widget_get_size_request(outer, &s.width, &s.height);
    // Only a GtkFixed keeps x and y for its children; under another parent the position stays at
    // its default.
    if (GtkWidget* parent = gtk_widget_get_parent(outer); parent && GTK_IS_FIXED(parent))
        gtk_container_child_get(GTK_CONTAINER(parent), outer, "x", &s.x, "y", &s.y, nullptr);
    GtkWidget* content = outer;
    if (GTK_IS_WINDOW(outer)) {
        const char* title = gtk_window_get_title(GTK_WINDOW(outer));
        s.text = title ? title : "";
        s.modal = gtk_window_get_modal(GTK_WINDOW(outer));
        // For a window the size is that of its content area, which replaces the window's own
        // request read above.
        if (GtkWidget* area = gtk_bin_get_child(GTK_BIN(outer)))
            gtk_widget_get_size_request(area, &s.width, &s.height);
        s.widget = G_OBJECT_TYPE_NAME(outer);
        return s;
    }
    if (GtkWidget* w = find(outer, GTK_TYPE_NOTEBOOK)) {
        content = w;
        GtkNotebook* nb = GTK_NOTEBOOK(w);
        for (int i = 0; i < gtk_notebook_get_n_pages(nb); ++i) {
            const char* t = gtk_notebook_get_tab_label_text(nb, gtk_notebook_get_nth_page(nb, i));
            s.items.emplace_back(t ? t : "");
        }
        s.selection = gtk_notebook_get_current_page(nb);
    } else if (GtkWidget* w = find(outer, GTK_TYPE_TREE_VIEW)) {
        content = w;
        GtkTreeView* view = GTK_TREE_VIEW(w);
        // The column is null past the last one, which ends the loop.
        for (int i = 0; GtkTreeViewColumn* c = gtk_tree_view_get_column(view, i); ++i) {
            const char* t = gtk_tree_view_column_get_title(c);
            s.columns.emplace_back(t ? t : "");
        }
        s.items = modelColumn(gtk_tree_view_get_model(view), 0);
        GtkTreeModel* model = nullptr;
        GtkTreeIter it;
        // Without a selected row, selection keeps its default.
        if (gtk_tree_selection_get_selected(gtk_tree_view_get_selection(view), &model, &it)) {
            GtkTreePath* path = gtk_tree_model_get_path(model, &it);
            // The first index of a path is the top level row. The indices belong to the path, so
            // they are read before it is freed.
            s.selection = gtk_tree_path_get_indices(path)[0];
            gtk_tree_path_free(path);
        }
    } else if (GTK_IS_COMBO_BOX(outer)) {
        s.items = modelColumn(gtk_combo_box_get_model(GTK_COMBO_BOX(outer)), 0);
        s.selection = gtk_combo_box_get_active(GTK_COMBO_BOX(outer));
    } else if (GTK_IS_ENTRY(outer)) {
        s.text = gtk_entry_get_text(GTK_ENTRY(outer));
        s.editable = gtk_editable_get_editable(GTK_EDITABLE(outer));
        s.caret = gtk_editable_get_position(GTK_EDITABLE(outer));
        s.selectionShown = gtk_editable_get_selection_bounds(GTK_EDITABLE(outer), nullptr, nullptr);
    } else if (GTK_IS_CHECK_BUTTON(outer)) {
        GtkToggleButton* t = GTK_TOGGLE_BUTTON(outer);
        // The inconsistent state is tested first because it is separate from active: a button can
        // be both, and then counts as 2.
        s.checked = gtk_toggle_button_get_inconsistent(t) ? 2
                    : gtk_toggle_button_get_active(t)     ? 1
                                                          : 0;
        s.text = labelText(outer);
    } else if (GTK_IS_BUTTON(outer)) {
        s.text = labelText(outer);
    } else if (GTK_IS_FRAME(outer)) {
        const char* t = gtk_frame_get_label(GTK_FRAME(outer));
        s.text = t ? t : "";
    } else if (GTK_IS_PROGRESS_BAR(outer)) {
        s.fraction = gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(outer));
    } else if (GTK_IS_RANGE(outer)) {
        GtkAdjustment* a = gtk_range_get_adjustment(GTK_RANGE(outer));
        s.value = gtk_adjustment_get_value(a);
        s.low = gtk_adjustment_get_lower(a);
        s.high = gtk_adjustment_get_upper(a);
    } else if (GtkWidget* area = find(outer, GTK_TYPE_DRAWING_AREA)) {
        content = area;
        s.showsSurface = true;
    } else if (GtkWidget* label = find(outer, GTK_TYPE_LABEL)) {
        content = label;
        s.text = gtk_label_get_text(GTK_LABEL(label));
        if (PangoAttrList* list = gtk_label_get_attributes(GTK_LABEL(label))) {
            PangoAttrIterator* it = pango_attr_list_get_iterator(list);
            // The iterator starts at the beginning of the text, so this is the colour of its first
            // stretch. Pango has 16 bits per channel, and dividing by 257 brings them to 8: 65535
            // becomes 255 and 32896 becomes 128.
            if (auto* fg = reinterpret_cast<PangoAttrColor*>(
                    pango_attr_iterator_get(it, PANGO_ATTR_FOREGROUND)))
                s.textColor = std::to_string(fg->color.red / 257) + "," +
                              std::to_string(fg->color.green / 257) + "," +
                              std::to_string(fg->color.blue / 257);
            pango_attr_iterator_destroy(it);
        }
    }
    s.widget = G_OBJECT_TYPE_NAME(content);
    return s;
}

namespace {

// Lists the visible message boxes and file choosers in the order GTK reports its toplevels. The
// windows are borrowed; only the list is freed.
std::vector<GtkWindow*> openDialogWindows() {
    std::vector<GtkWindow*> out;
    GList* all = gtk_window_list_toplevels();
    for (GList* w = all; w; w = w->next) {
        GtkWidget* widget = GTK_WIDGET(w->data);
        if (!gtk_widget_get_visible(widget)) continue;
        if (GTK_IS_MESSAGE_DIALOG(widget) || GTK_IS_FILE_CHOOSER_DIALOG(widget))
            out.push_back(GTK_WINDOW(widget));
    }
    g_list_free(all);
    return out;
}

}  // namespace

std::vector<OpenDialog> openDialogs() {
    runPending();
    std::vector<OpenDialog> out;
    for (GtkWindow* window : openDialogWindows()) {
        OpenDialog d;
        const char* title = gtk_window_get_title(window);
        d.title = title ? title : "";
        d.modal = gtk_window_get_modal(window);
        // Both values are data attached to the dialog under these keys. A key that was not set
        // reads as null, which gives false here and 0 for the width.
        d.keepAbove = g_object_get_data(G_OBJECT(window), "skyglass-keep-above") != nullptr;
        d.titleWidth =
            GPOINTER_TO_INT(g_object_get_data(G_OBJECT(window), "skyglass-title-width"));
        int height = 0;
        gtk_window_get_size(window, &d.width, &height);
        if (GTK_IS_MESSAGE_DIALOG(window)) {
            d.kind = "message";
            gchar* text = nullptr;
            GtkMessageType type = GTK_MESSAGE_OTHER;
            g_object_get(window, "text", &text, "message-type", &type, nullptr);
            d.text = text ? text : "";
            g_free(text);
            d.icon = type == GTK_MESSAGE_ERROR      ? "error"
                     : type == GTK_MESSAGE_WARNING  ? "warning"
                     : type == GTK_MESSAGE_QUESTION ? "question"
                     : type == GTK_MESSAGE_INFO     ? "info"
                                                    : "";
            // Buttons in the order they stand, with their response ids.
            std::vector<std::pair<int, std::string>> buttons;
            // GTK's predefined responses are negative, so these positive ids are the application's
            // own. A button with an id outside 1 to 7 is not listed.
            for (int id = 1; id <= 7; ++id) {
                GtkWidget* b = gtk_dialog_get_widget_for_response(GTK_DIALOG(window), id);
                if (!b) continue;
                GtkWidget* parent = gtk_widget_get_parent(b);
                GList* siblings =
                    parent ? gtk_container_get_children(GTK_CONTAINER(parent)) : nullptr;
                // The position among the siblings, not the id, decides the order: if id 6 stands
                // at position 1 and id 7 at position 0, the label of 7 comes first after the sort.
                int position = g_list_index(siblings, b);
                g_list_free(siblings);
                const char* label = gtk_button_get_label(GTK_BUTTON(b));
                std::string plain;
                // The underscore marks the mnemonic and is not shown: "_Yes" is reported as "Yes".
                for (const char* p = label ? label : ""; *p; ++p)
                    if (*p != '_') plain += *p;
                buttons.emplace_back(position, plain);
                // This is the response id, not the position in the buttons list.
                if (gtk_widget_has_default(b)) d.defaultButton = id;
            }
            std::sort(buttons.begin(), buttons.end());
            for (auto& [position, label] : buttons) d.buttons.push_back(label);
        } else {
            d.kind = "file";
            GtkFileChooser* fc = GTK_FILE_CHOOSER(window);
            d.save = gtk_file_chooser_get_action(fc) == GTK_FILE_CHOOSER_ACTION_SAVE;
            gchar* folder = gtk_file_chooser_get_current_folder(fc);
            d.folder = folder ? folder : "";
            g_free(folder);
            // The list has to be freed, but the filters in it belong to the chooser. The folder
            // above is a copy and is freed as well.
            GSList* filters = gtk_file_chooser_list_filters(fc);
            for (GSList* f = filters; f; f = f->next) {
                const char* name = gtk_file_filter_get_name(GTK_FILE_FILTER(f->data));
                d.filters.emplace_back(name ? name : "");
            }
            g_slist_free(filters);
            if (GtkFileFilter* chosen = gtk_file_chooser_get_filter(fc)) {
                const char* name = gtk_file_filter_get_name(chosen);
                d.filter = name ? name : "";
            }
        }
        out.push_back(std::move(d));
    }
    return out;
}

// Answers the last message box in the list, passing over file choosers. A button of 0 or less
// stands for closing the box without pressing a button.
bool answerBox(int button) {
    auto windows = openDialogWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (!GTK_IS_MESSAGE_DIALOG(*it)) continue;
        gtk_dialog_response(GTK_DIALOG(*it), button > 0 ? button : GTK_RESPONSE_DELETE_EVENT);
        return true;
    }
    return false;
}

// Answers the last file chooser in the list; an empty path cancels it.
bool answerFileChooser(const std::string& path) {
    auto windows = openDialogWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (!GTK_IS_FILE_CHOOSER_DIALOG(*it)) continue;
        if (path.empty()) {
            gtk_dialog_response(GTK_DIALOG(*it), GTK_RESPONSE_CANCEL);
            return true;
        }
        if (!gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(*it), path.c_str())) return false;
        // Selecting is asynchronous in GTK's chooser: let it land before accepting.
        for (int i = 0; i < 50; ++i) {
            // Each round runs the ready events and compares the chooser's file with the wanted
            // path, then sleeps 10 ms. After 50 rounds, about half a second of sleep, the dialog
            // is accepted whether or not the path has appeared.
            runPending();
            gchar* now = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(*it));
            bool there = now && path == now;
            g_free(now);
            if (there) break;
            g_usleep(10000);
        }
        gtk_dialog_response(GTK_DIALOG(*it), GTK_RESPONSE_ACCEPT);
        return true;
    }
    return false;
}

namespace {

// GTK shows a popup menu inside a toplevel window of its own, as that window's only child. So the
// visible toplevels are searched for one whose child is a visible menu, and the first found is
// taken.
GtkMenu* openMenuWidget() {
    GList* all = gtk_window_list_toplevels();
    GtkMenu* menu = nullptr;
    for (GList* w = all; w && !menu; w = w->next) {
        GtkWidget* widget = GTK_WIDGET(w->data);
        if (!gtk_widget_get_visible(widget)) continue;
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
        if (child && GTK_IS_MENU(child) && gtk_widget_get_visible(child)) menu = GTK_MENU(child);
    }
    g_list_free(all);
    return menu;
}

std::string itemLabel(GtkWidget* item) {
    const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(item));
    std::string plain;
    for (const char* p = label ? label : ""; *p; ++p)
        if (*p != '_') plain += *p;
    return plain;
}

}  // namespace

// Gives one string per item in menu order: "-" for a separator, "[x]" before an active check item
// and " (grayed)" after an insensitive one. An active, insensitive item "Radio" reads "[x]Radio
// (grayed)". An empty result means that no menu is open or that it has no items.
std::vector<std::string> openMenu() {
    runPending();
    std::vector<std::string> out;
    GtkMenu* menu = openMenuWidget();
    if (!menu) return out;
    GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* i = items; i; i = i->next) {
        GtkWidget* item = GTK_WIDGET(i->data);
        // A separator is a menu item too, so it is taken out before the label is read.
        if (GTK_IS_SEPARATOR_MENU_ITEM(item)) {
            out.emplace_back("-");
            continue;
        }
        std::string text = itemLabel(item);
        if (GTK_IS_CHECK_MENU_ITEM(item) &&
            gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item)))
            text = "[x]" + text;
        if (!gtk_widget_get_sensitive(item)) text += " (grayed)";
        out.push_back(text);
    }
    g_list_free(items);
    return out;
}

// The label is compared without the underscore and without the marks openMenu adds, so "[x]Radio"
// would not match; "Radio" does. The first of several equal labels wins.
bool chooseMenuItem(const std::string& label) {
    GtkMenu* menu = openMenuWidget();
    if (!menu) return false;
    GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
    GtkWidget* found = nullptr;
    for (GList* i = items; i && !found; i = i->next)
        if (GTK_IS_MENU_ITEM(i->data) && itemLabel(GTK_WIDGET(i->data)) == label)
            found = GTK_WIDGET(i->data);
    g_list_free(items);
    // A grayed item is refused, since a user could not choose it either.
    if (!found || !gtk_widget_get_sensitive(found)) return false;
    // What a click on the item does: the menu closes, then the item is activated.
    gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), found, TRUE);
    return true;
}

bool dismissMenu() {
    GtkMenu* menu = openMenuWidget();
    if (!menu) return false;
    gtk_menu_shell_cancel(GTK_MENU_SHELL(menu));
    return true;
}

// Check and radio buttons derive from GtkButton, so they can be clicked as well.
bool click(HWND hwnd) {
    GtkWidget* outer = outerOf(hwnd);
    if (!outer || !GTK_IS_BUTTON(outer)) return false;
    gtk_button_clicked(GTK_BUTTON(outer));
    return true;
}

// The result says that a combo box or notebook was found, not that the index exists. With -1 a
// combo box ends up with no active item, while a notebook goes to its last page.
bool pick(HWND hwnd, int index) {
    GtkWidget* outer = outerOf(hwnd);
    if (!outer) return false;
    if (GTK_IS_COMBO_BOX(outer)) {
        gtk_combo_box_set_active(GTK_COMBO_BOX(outer), index);
        return true;
    }
    if (GtkWidget* nb = find(outer, GTK_TYPE_NOTEBOOK)) {
        gtk_notebook_set_current_page(GTK_NOTEBOOK(nb), index);
        return true;
    }
    return false;
}

// The position counts characters, but GTK wants the length of the text in bytes, which is what
// size() gives for UTF-8. GTK moves at past the inserted text; that value is dropped, and the
// caret is not set from it.
bool type(HWND hwnd, int position, const std::string& text) {
    GtkWidget* outer = outerOf(hwnd);
    if (!outer || !GTK_IS_EDITABLE(outer)) return false;
    gtk_widget_grab_focus(outer);
    gint at = position;
    gtk_editable_insert_text(GTK_EDITABLE(outer), text.c_str(), static_cast<gint>(text.size()),
                             &at);
    return true;
}

// Deletes the characters from start up to, but not including, end. A negative end deletes up to
// the end of the text.
bool erase(HWND hwnd, int start, int end) {
    GtkWidget* outer = outerOf(hwnd);
    if (!outer || !GTK_IS_EDITABLE(outer)) return false;
    gtk_widget_grab_focus(outer);
    gtk_editable_delete_text(GTK_EDITABLE(outer), start, end);
    return true;
}

bool moveCaret(HWND hwnd, int position) {
    GtkWidget* outer = outerOf(hwnd);
    if (!outer || !GTK_IS_EDITABLE(outer)) return false;
    // The focus has to come first: an entry may select its whole text when it takes the focus, and
    // setting the position afterwards clears that selection.
    gtk_widget_grab_focus(outer);
    gtk_editable_set_position(GTK_EDITABLE(outer), position);
    return true;
}

// Row counts from 0 at the top level. True means that a tree view was found, not that the row
// exists.
bool selectRow(HWND hwnd, int row) {
    GtkWidget* view = find(outerOf(hwnd), GTK_TYPE_TREE_VIEW);
    if (!view) return false;
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), path);
    gtk_tree_path_free(path);
    return true;
}

// Emits the signal that a double click or Enter on the row would cause. The selection is not
// changed, so a handler that reads it needs selectRow first.
bool activateRow(HWND hwnd, int row) {
    GtkWidget* view = find(outerOf(hwnd), GTK_TYPE_TREE_VIEW);
    if (!view) return false;
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    gtk_tree_view_row_activated(GTK_TREE_VIEW(view), path,
                                gtk_tree_view_get_column(GTK_TREE_VIEW(view), 0));
    gtk_tree_path_free(path);
    return true;
}

bool slide(HWND hwnd, double value) {
    GtkWidget* outer = outerOf(hwnd);
    if (!outer || !GTK_IS_RANGE(outer)) return false;
    gboolean handled = FALSE;
    // GTK emits this signal when the user moves a slider, while setting the adjustment directly
    // would skip it. The button release that follows marks the end of the drag for handlers that
    // wait for it.
    g_signal_emit_by_name(outer, "change-value", GTK_SCROLL_JUMP, value, &handled);
    GdkEvent* release = gdk_event_new(GDK_BUTTON_RELEASE);
    release->button.button = 1;
    release->button.send_event = TRUE;
    gboolean ignored = FALSE;
    g_signal_emit_by_name(outer, "button-release-event", release, &ignored);
    // Emitting does not take over the event, so it is freed here.
    gdk_event_free(release);
    return true;
}

// Only the handlers of the signal run, and they decide what happens to the window. The destruction
// GTK adds when a real close request goes unhandled is not part of this emission, so true does not
// mean that the window is gone.
bool closeWindow(HWND hwnd) {
    GtkWidget* outer = outerOf(hwnd);
    if (!outer || !GTK_IS_WINDOW(outer)) return false;
    GdkEvent* event = gdk_event_new(GDK_DELETE);
    event->any.send_event = TRUE;
    gboolean handled = FALSE;
    g_signal_emit_by_name(outer, "delete-event", event, &handled);
    gdk_event_free(event);
    return true;
}

// Sends the key to the toplevel window, not to the focused control, and with no modifiers, because
// a new event starts zeroed. Unlike the other actions it returns whether a handler took the key,
// so false can also mean that the key was ignored.
bool pressKey(HWND hwnd, unsigned keyval) {
    GtkWidget* outer = outerOf(hwnd);
    if (!outer || !GTK_IS_WINDOW(outer)) return false;
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    event->key.keyval = keyval;
    event->key.send_event = TRUE;
    gboolean handled = FALSE;
    g_signal_emit_by_name(outer, "key-press-event", event, &handled);
    gdk_event_free(event);
    return handled != FALSE;
}

}  // namespace skyglass::platform::gtkbackend::inspect
