/*
 * Runs a pop-up menu as a blocking call on top of GTK's signal-driven one. addItems builds the
 * widgets recursively, and their handlers report into a single Tracking on runPopupMenu's stack
 * through finish(), where the first report wins. The pump loop ends on that report or when the
 * layer says its tracked menu is done. Before returning, the menu's handlers and the pending idle
 * callbacks that point at the Tracking are removed.
 */
#include "platform/backends/gtk/popup_menu.h"

#include "platform/backends/gtk/gtk_headers.h"
#include "platform/backends/gtk/gtk_support.h"
#include "platform/win32/sync.h"
#include "platform/windowing/menus.h"
#include "platform/windowing/message_queue.h"

namespace skyglass::platform::gtkbackend {
namespace {

// What the menu's handlers report; read and written under Clock::mutex().
struct Tracking {
    bool done = false;
    UINT choice = 0;
    GtkWidget* menu = nullptr;
};

// Only the first call counts: once done is set, a later dismissal cannot overwrite a choice. The
// lock is released before the notification, so a woken waiter does not run straight into it.
void finish(Tracking* t, UINT choice, bool chosen) {
    {
        std::lock_guard lk(Clock::instance().mutex());
        if (t->done) return;
        if (chosen) t->choice = choice;
        t->done = true;
    }
    Clock::instance().notifyAll();
    // The pump may be asleep in GLib's default context, where the clock's notification alone would
    // not rouse it.
    g_main_context_wakeup(g_main_context_default());
}

void onActivate(GtkMenuItem* item, gpointer data) {
    auto* t = static_cast<Tracking*>(data);
    UINT id = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(item), "skyglass-command"));
    trace("menu chose " + std::to_string(id));
    finish(t, id, true);
}

// Runs at idle priority after a deactivate. If an item was activated in the meantime, finish()
// finds done already set and this changes nothing; otherwise the choice stays 0.
gboolean dismissLater(gpointer data) {
    finish(static_cast<Tracking*>(data), 0, false);
    return G_SOURCE_REMOVE;
}

void onDeactivate(GtkMenuShell*, gpointer data) {
    // An item's "activate" comes after the menu's "deactivate": decide once GTK is done
    // with this event.
    g_idle_add_full(G_PRIORITY_LOW, dismissLater, data, nullptr);
}

// Cuts off the shortcut text after the tab: "&Copy\tCtrl+C" leaves "&Copy", which mnemonicText
// then converts.
std::string itemLabel(const MenuItemView& item) {
    std::string text = item.text;
    auto tab = text.find('\t');
    if (tab != std::string::npos) text.resize(tab);
    return mnemonicText(text);
}

void addItems(GtkMenuShell* shell, const std::vector<MenuItemView>& items, Tracking* t) {
    for (const auto& item : items) {
        GtkWidget* widget = nullptr;
        if (item.separator) {
            widget = gtk_separator_menu_item_new();
        } else if (!item.children.empty()) {
            widget = gtk_menu_item_new_with_mnemonic(itemLabel(item).c_str());
            GtkWidget* sub = gtk_menu_new();
            // Submenu items report into the same Tracking. The parent item gets no activate
            // handler, so opening a submenu does not count as a choice.
            addItems(GTK_MENU_SHELL(sub), item.children, t);
            gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), sub);
        } else {
            if (item.checked) {
                widget = gtk_check_menu_item_new_with_mnemonic(itemLabel(item).c_str());
                // This must come before the handler is connected: setting the check emits
                // "activate", which would otherwise record a choice while the menu is still being
                // built.
                gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), TRUE);
            } else {
                widget = gtk_menu_item_new_with_mnemonic(itemLabel(item).c_str());
            }
            g_object_set_data(G_OBJECT(widget), "skyglass-command", GUINT_TO_POINTER(item.id));
            g_signal_connect(widget, "activate", G_CALLBACK(onActivate), t);
        }
        if (item.grayed) gtk_widget_set_sensitive(widget, FALSE);
        gtk_menu_shell_append(shell, widget);
        gtk_widget_show(widget);
    }
}

// Builds the trace text for the top level only, for example "Open|-|[x]Grid"; the children of a
// submenu are not listed.
std::string describe(const std::vector<MenuItemView>& items) {
    std::string out;
    for (const auto& item : items) {
        if (!out.empty()) out += "|";
        if (item.separator) {
            out += "-";
            continue;
        }
        out += (item.checked ? "[x]" : "") + plainText(item.text);
    }
    return out;
}

}  // namespace

// An item with id 0 cannot be told from a dismissal in the result, since both give 0.
UINT runPopupMenu(const PopupMenuRequest& request) {
    DWORD thread = GetCurrentThreadId();
    GdkWindow* root = gdk_get_default_root_window();
    if (!root) return 0;
    Tracking t;
    GtkWidget* menu = gtk_menu_new();
    g_object_ref_sink(menu);
    t.menu = menu;
    addItems(GTK_MENU_SHELL(menu), request.items, &t);
    g_signal_connect(menu, "deactivate", G_CALLBACK(onDeactivate), &t);

    // The anchor is the point of the menu that is laid on the requested position. TPM_RIGHTALIGN
    // with TPM_BOTTOMALIGN gives SOUTH_EAST, so the menu extends up and to the left of it. Right
    // alignment wins when the centre flag is set as well.
    GdkGravity anchor = GDK_GRAVITY_NORTH_WEST;
    bool right = (request.flags & TPM_RIGHTALIGN) != 0;
    bool center = !right && (request.flags & TPM_CENTERALIGN) != 0;
    bool bottom = (request.flags & TPM_BOTTOMALIGN) != 0;
    if (bottom)
        anchor = right    ? GDK_GRAVITY_SOUTH_EAST
                 : center ? GDK_GRAVITY_SOUTH
                          : GDK_GRAVITY_SOUTH_WEST;
    else
        anchor = right    ? GDK_GRAVITY_NORTH_EAST
                 : center ? GDK_GRAVITY_NORTH
                          : GDK_GRAVITY_NORTH_WEST;
    GdkRectangle at{static_cast<int>(request.at.x), static_cast<int>(request.at.y), 1, 1};
    // The layer opens the menu after the click that asked for it was handled, so GTK
    // has no event of its own to tie the menu's grab to: give it one of the pointer.
    GdkEvent* trigger = gtk_get_current_event();
    if (!trigger) {
        GdkDisplay* display = gdk_window_get_display(root);
        GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
        GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
        if (pointer) {
            trigger = gdk_event_new(GDK_BUTTON_RELEASE);
            // Freeing the event drops a reference on its window, so it needs one of its own on the
            // root window.
            trigger->button.window = GDK_WINDOW(g_object_ref(root));
            trigger->button.send_event = TRUE;
            trigger->button.time = GDK_CURRENT_TIME;
            trigger->button.button = (request.flags & TPM_RIGHTBUTTON) ? 3 : 1;
            trigger->button.x_root = request.at.x;
            trigger->button.y_root = request.at.y;
            gdk_event_set_device(trigger, pointer);
        }
    }
    gtk_menu_popup_at_rect(GTK_MENU(menu), root, &at, GDK_GRAVITY_NORTH_WEST, anchor, trigger);
    if (trigger) gdk_event_free(trigger);
    trace("menu shown at " + std::to_string(request.at.x) + "," + std::to_string(request.at.y) +
          ": " + describe(request.items));

    pumpMessagesUntil([&] { return t.done || trackedMenuDone(thread); });

    UINT choice;
    bool closedByLayer;
    {
        std::lock_guard lk(Clock::instance().mutex());
        // The loop ended without a report from GTK's handlers, so the answer has to come from the
        // layer. When both have answered, the handlers' choice is kept.
        closedByLayer = !t.done;
        choice = t.choice;
        t.done = true;  // late handlers change nothing
    }
    // (trackedMenuChoice takes the clock's lock itself.)
    if (closedByLayer) choice = trackedMenuChoice(thread);
    // Handlers and idle callbacks must not outlive `t`.
    g_signal_handlers_disconnect_matched(menu, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, &t);
    // Each call removes one source at most, hence the loop. It follows the disconnect so that no
    // further deactivate can queue another callback.
    while (g_idle_remove_by_data(&t)) {
    }
    gtk_menu_popdown(GTK_MENU(menu));
    gtk_widget_destroy(menu);
    g_object_unref(menu);
    if (closedByLayer) trace("menu closed with " + std::to_string(choice));
    if (!choice) trace("menu dismissed");
    return choice;
}

}  // namespace skyglass::platform::gtkbackend
