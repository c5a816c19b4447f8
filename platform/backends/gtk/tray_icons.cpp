#include "platform/backends/gtk/tray_icons.h"

#include "platform/backends/gtk/gtk_headers.h"
#include "platform/backends/gtk/gtk_support.h"
#include "platform/backends/gtk/layer_images.h"
#include "platform/windowing/message_queue.h"
#include "platform/windowing/window_functions.h"

// GtkStatusIcon is deprecated in GTK 3 but is still the way to reach the X11 system
// tray; the warnings stay confined to this file.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace skyglass::platform::gtkbackend {

struct TrayIcons::Entry {
    TrayIconView view;
    GtkStatusIcon* status = nullptr;
    GtkWidget* standIn = nullptr;  // the stand-in window, while shown
    GtkWidget* standInImage = nullptr;
    guint embedCheck = 0;

    ~Entry();
    void show();
    void checkEmbedded();
    void showStandIn();
    void hideStandIn();
    // A person's button event on the icon or its stand-in.
    bool button(GdkEventButton* event);
};

namespace {

constexpr int kTrayIconSize = 16;
constexpr int kStandInIconSize = 32;
constexpr const char* kNoPictureIcon = "application-x-executable";

std::string geometryOf(GtkStatusIcon* status) {
    GdkRectangle area{};
    GtkOrientation orientation;
    if (!gtk_status_icon_get_geometry(status, nullptr, &area, &orientation)) return "unknown";
    return std::to_string(area.x) + "," + std::to_string(area.y) + " size " +
           std::to_string(area.width) + "x" + std::to_string(area.height);
}

gboolean onButton(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
    return static_cast<TrayIcons::Entry*>(data)->button(event) ? TRUE : FALSE;
}

gboolean onStandInButton(GtkWidget*, GdkEventButton* event, gpointer data) {
    return static_cast<TrayIcons::Entry*>(data)->button(event) ? TRUE : FALSE;
}

gboolean onSizeChanged(GtkStatusIcon* status, gint, gpointer data) {
    auto* e = static_cast<TrayIcons::Entry*>(data);
    if (gtk_status_icon_is_embedded(status))
        trace("tray icon " + std::to_string(e->view.id) + " embedded at " + geometryOf(status));
    return FALSE;  // let GTK pick the picture's size
}

void onEmbeddedChanged(GObject*, GParamSpec*, gpointer data) {
    static_cast<TrayIcons::Entry*>(data)->checkEmbedded();
}

gboolean onEmbedWaitOver(gpointer data) {
    auto* e = static_cast<TrayIcons::Entry*>(data);
    e->embedCheck = 0;
    e->checkEmbedded();
    return G_SOURCE_REMOVE;
}

gboolean onStandInDelete(GtkWidget*, GdkEvent*, gpointer) {
    return TRUE;  // it goes with the icon, not on its own
}

}  // namespace

TrayIcons::Entry::~Entry() {
    if (embedCheck) g_source_remove(embedCheck);
    hideStandIn();
    if (status) {
        g_signal_handlers_disconnect_matched(status, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                             this);
        gtk_status_icon_set_visible(status, FALSE);
        g_object_unref(status);
    }
}

void TrayIcons::Entry::show() {
    GdkPixbuf* small = iconPixbuf(view.icon, kTrayIconSize);
    if (!status) {
        status = gtk_status_icon_new();
        gtk_status_icon_set_name(status, "skyglass-tray");
        gtk_status_icon_set_title(status, view.tip.c_str());
        g_signal_connect(status, "button-press-event", G_CALLBACK(onButton), this);
        g_signal_connect(status, "button-release-event", G_CALLBACK(onButton), this);
        g_signal_connect(status, "notify::embedded", G_CALLBACK(onEmbeddedChanged), this);
        g_signal_connect(status, "size-changed", G_CALLBACK(onSizeChanged), this);
        embedCheck = g_timeout_add(kEmbedWaitMs, onEmbedWaitOver, this);
    }
    // An icon without a picture still needs a place a person can click.
    if (small)
        gtk_status_icon_set_from_pixbuf(status, small);
    else
        gtk_status_icon_set_from_icon_name(status, kNoPictureIcon);
    gtk_status_icon_set_tooltip_text(status, view.tip.c_str());
    gtk_status_icon_set_visible(status, TRUE);
    if (standIn) {
        GdkPixbuf* big = iconPixbuf(view.icon, kStandInIconSize);
        if (big)
            gtk_image_set_from_pixbuf(GTK_IMAGE(standInImage), big);
        else
            gtk_image_set_from_icon_name(GTK_IMAGE(standInImage), kNoPictureIcon,
                                         GTK_ICON_SIZE_DND);
        if (big) g_object_unref(big);
        gtk_widget_set_tooltip_text(standIn, view.tip.c_str());
        gtk_window_set_title(GTK_WINDOW(standIn), view.tip.c_str());
    }
    if (small) g_object_unref(small);
}

void TrayIcons::Entry::checkEmbedded() {
    bool embedded = status && gtk_status_icon_is_embedded(status);
    if (embedded) {
        trace("tray icon " + std::to_string(view.id) + " embedded at " + geometryOf(status));
        hideStandIn();
    } else if (!embedCheck) {
        showStandIn();
    }
}

void TrayIcons::Entry::showStandIn() {
    if (standIn) return;
    standIn = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    g_object_ref_sink(standIn);
    gtk_window_set_title(GTK_WINDOW(standIn), view.tip.c_str());
    gtk_window_set_resizable(GTK_WINDOW(standIn), FALSE);
    gtk_window_set_keep_above(GTK_WINDOW(standIn), TRUE);
    gtk_window_set_type_hint(GTK_WINDOW(standIn), GDK_WINDOW_TYPE_HINT_UTILITY);
    gtk_window_set_focus_on_map(GTK_WINDOW(standIn), FALSE);
    gtk_widget_set_tooltip_text(standIn, view.tip.c_str());
    GtkWidget* box = gtk_event_box_new();
    gtk_widget_add_events(box, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
    GdkPixbuf* big = iconPixbuf(view.icon, kStandInIconSize);
    standInImage = big ? gtk_image_new_from_pixbuf(big)
                       : gtk_image_new_from_icon_name(kNoPictureIcon, GTK_ICON_SIZE_DND);
    if (big) g_object_unref(big);
    gtk_widget_set_margin_start(standInImage, 6);
    gtk_widget_set_margin_end(standInImage, 6);
    gtk_widget_set_margin_top(standInImage, 6);
    gtk_widget_set_margin_bottom(standInImage, 6);
    gtk_container_add(GTK_CONTAINER(box), standInImage);
    gtk_container_add(GTK_CONTAINER(standIn), box);
    g_signal_connect(box, "button-press-event", G_CALLBACK(onStandInButton), this);
    g_signal_connect(box, "button-release-event", G_CALLBACK(onStandInButton), this);
    g_signal_connect(standIn, "delete-event", G_CALLBACK(onStandInDelete), this);
    // Where a tray would be: the bottom right corner of the work area.
    int x = 0, y = 0;
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
    if (!monitor && display) monitor = gdk_display_get_monitor(display, 0);
    if (monitor) {
        GdkRectangle work{};
        gdk_monitor_get_workarea(monitor, &work);
        int size = kStandInIconSize + 12;
        x = work.x + work.width - size - 8;
        y = work.y + work.height - size - 8;
    }
    gtk_window_move(GTK_WINDOW(standIn), x, y);
    gtk_widget_show_all(standIn);
    trace("tray icon " + std::to_string(view.id) + " stand-in shown at " + std::to_string(x) + "," +
          std::to_string(y) + " size " + std::to_string(kStandInIconSize + 12) + "x" +
          std::to_string(kStandInIconSize + 12));
}

void TrayIcons::Entry::hideStandIn() {
    if (!standIn) return;
    g_signal_handlers_disconnect_matched(standIn, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                         this);
    if (GtkWidget* box = gtk_bin_get_child(GTK_BIN(standIn)))
        g_signal_handlers_disconnect_matched(box, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                             this);
    gtk_widget_destroy(standIn);
    g_object_unref(standIn);
    standIn = nullptr;
    standInImage = nullptr;
}

bool TrayIcons::Entry::button(GdkEventButton* event) {
    UINT mouse = 0;
    bool press = event->type == GDK_BUTTON_PRESS;
    bool second = event->type == GDK_2BUTTON_PRESS;
    bool release = event->type == GDK_BUTTON_RELEASE;
    if (event->button == 1) {
        mouse = press ? WM_LBUTTONDOWN : second ? WM_LBUTTONDBLCLK : release ? WM_LBUTTONUP : 0;
    } else if (event->button == 3) {
        mouse = press ? WM_RBUTTONDOWN : release ? WM_RBUTTONUP : 0;
    }
    if (!mouse) return true;  // a triple click and the other buttons: nothing
    static const char* const names[] = {
        "", "lbuttondown", "lbuttonup", "lbuttondblclk", "rbuttondown", "rbuttonup"};
    trace(std::string("tray icon ") + std::to_string(view.id) + " " + names[mouse - WM_MOUSEMOVE]);
    if (view.callbackMessage && IsWindow(view.hwnd))
        PostMessageA(view.hwnd, view.callbackMessage, view.id, static_cast<LPARAM>(mouse));
    return true;
}

TrayIcons::TrayIcons() = default;
TrayIcons::~TrayIcons() = default;

void TrayIcons::changed(TrayChange change, const TrayIconView& icon) {
    auto key = std::make_pair(icon.hwnd, icon.id);
    auto it = m_icons.find(key);
    if (change == TrayChange::Deleted) {
        if (it != m_icons.end()) m_icons.erase(it);
        trace("tray icon " + std::to_string(icon.id) + " removed");
        return;
    }
    if (it == m_icons.end()) it = m_icons.emplace(key, std::make_unique<Entry>()).first;
    it->second->view = icon;
    it->second->show();
    trace("tray icon " + std::to_string(icon.id) +
          (change == TrayChange::Added ? " added" : " changed") + " tip \"" + icon.tip + "\"");
}

}  // namespace skyglass::platform::gtkbackend
