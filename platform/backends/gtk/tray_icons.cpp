#include "platform/backends/gtk/tray_icons.h"

#include <errno.h>

#include <algorithm>
#include <cmath>

#include <vector>

#include "platform/backends/gtk/gtk_headers.h"
// (after GTK's own header)
#include <gdk/gdkx.h>
#include "platform/backends/gtk/gtk_support.h"
#include "platform/backends/gtk/layer_images.h"
#include "platform/backends/gtk/status_notifier_item.h"
#include "platform/windowing/message_queue.h"
#include "platform/windowing/tray.h"
#include "platform/windowing/window_functions.h"

// GtkStatusIcon is deprecated in GTK 3 but is still the way to reach the X11 system
// tray; the warnings stay confined to this file.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

#include <algorithm>
#include <cmath>

namespace skyglass::platform::gtkbackend {

struct TrayIcons::Entry {
    TrayIcons* owner = nullptr;
    TrayIconView view;
    std::unique_ptr<StatusNotifierItem> item;  // while a host shows it
    bool itemRefused = false;  // the watcher refused it: the XEmbed tray until hosts change
    gint64 lastActivate = 0;   // when the host's last Activate came (monotonic, µs)
    GtkStatusIcon* status = nullptr;
    GtkWidget* standIn = nullptr;  // the stand-in window, while shown
    GtkWidget* standInImage = nullptr;
    guint embedCheck = 0;
    bool wasEmbedded = false;  // the XEmbed icon has been in a tray host
    guint renew = 0;           // the icon made anew after its host went
    void renewStatusIcon();
    guint32 lastPress = 0;  // the last left press (server time, ms), for double-clicks
    double lastPressX = 0, lastPressY = 0;
    bool lastWasDouble = false;
    GdkRectangle standInPlace{};  // the stand-in's client area on the screen
    GdkRectangle standInArea{};   // the work area it keeps to
    void standInShown();
    guint standInCheck = 0;  // the look at the frame after mapping

    ~Entry();
    void show();
    void showItem();
    void dropItem();
    void showStatusIcon();
    void dropStatusIcon();
    void hostActivate(int x, int y);
    void hostContextMenu(int x, int y, const char* request);
    void checkEmbedded();
    void fitPanel();
    void showStandIn();
    void hideStandIn();
    // A person's button event on the icon or its stand-in.
    bool button(GdkEventButton* event);
};

namespace {

constexpr int kTrayIconSize = 16;
constexpr int kStandInIconSize = 32;
constexpr const char* kNoPictureIcon = "application-x-executable";
// The pictures a StatusNotifierItem host may choose from: panels of 16 to 32 pixels, at
// scale 1 and 2.
constexpr int kItemPictureSizes[] = {16, 22, 24, 32, 44, 48, 64};

// The pointer's position as this process sees it.
POINT pointerNow() {
    GdkDisplay* display = gdk_display_get_default();
    GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    int x = 0, y = 0;
    if (pointer) gdk_device_get_position(pointer, nullptr, &x, &y);
    return POINT{x, y};
}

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
    e->fitPanel();
    return TRUE;  // the picture is drawn for the panel here, not rounded up by GTK
}

// Under the picture, on a tray without a transparent (ARGB) visual: the theme's window
// background. GTK's clearing of such an icon window to the panel (ParentRelative) does
// not reach its off-screen buffer, so each picture was drawn over the last one.
gboolean onTrayPlugDraw(GtkWidget* plug, cairo_t* cr, gpointer) {
    GdkWindow* window = gtk_widget_get_window(plug);
    GdkScreen* screen = gtk_widget_get_screen(plug);
    if (window && screen && gdk_window_get_visual(window) == gdk_screen_get_rgba_visual(screen))
        return FALSE;
    gtk_render_background(gtk_widget_get_style_context(plug), cr, 0, 0,
                          gtk_widget_get_allocated_width(plug),
                          gtk_widget_get_allocated_height(plug));
    return FALSE;
}

// The plug window GTK made for the status icon in the tray, or null.
GtkWidget* trayPlugOf(GtkStatusIcon* status) {
    guint32 xid = gtk_status_icon_get_x11_window_id(status);
    if (!xid) return nullptr;
    GtkWidget* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w && !found; w = w->next) {
        GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(w->data));
        if (window && GDK_IS_X11_WINDOW(window) && gdk_x11_window_get_xid(window) == xid)
            found = GTK_WIDGET(w->data);
    }
    g_list_free(windows);
    return found;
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

gboolean onStandInSettled(gpointer data) {
    auto* e = static_cast<TrayIcons::Entry*>(data);
    e->standInCheck = 0;
    e->standInShown();
    return G_SOURCE_REMOVE;
}

gboolean onStandInMapped(GtkWidget* widget, GdkEvent*, gpointer data) {
    // A window manager frames the window after it is mapped: look at the frame a moment
    // later.
    auto* e = static_cast<TrayIcons::Entry*>(data);
    g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(onStandInMapped), e);
    if (!e->standInCheck) e->standInCheck = g_timeout_add(250, onStandInSettled, e);
    return FALSE;
}

gboolean onStandInDelete(GtkWidget*, GdkEvent*, gpointer) {
    return TRUE;  // it goes with the icon, not on its own
}

}  // namespace

TrayIcons::Entry::~Entry() {
    dropItem();
    dropStatusIcon();
}

// Settles the icon's form and refreshes its content; it runs for new icons, for changed ones and
// after hosts change. An item still waiting for the watcher's answer counts as shown, and a
// refusal brings the handler in showItem() back here.
void TrayIcons::Entry::show() {
    if (owner->itemHostAvailable() && !itemRefused) {
        showItem();
        if (item) return;
    }
    dropItem();
    showStatusIcon();
}

// Makes the item when there is none and sets pictures and tip on each successful call. A failed
// start marks the entry refused, so later changes go straight to the status icon until
// hostsChanged() clears the mark.
void TrayIcons::Entry::showItem() {
    if (!item) {
        StatusNotifierItem::Handlers handlers;
        handlers.activate = [this](int x, int y) { hostActivate(x, y); };
        handlers.contextMenu = [this](int x, int y) { hostContextMenu(x, y, "context menu"); };
        // Hosts that draw only menus of their own never ask for ours: their middle
        // click (SecondaryActivate) is the way to it there.
        handlers.secondary = [this](int x, int y) { hostContextMenu(x, y, "secondary activate"); };
        handlers.registered = [this](bool accepted) {
            if (accepted) {
                trace("tray icon " + std::to_string(view.id) + " registered as " + item->busName());
                return;
            }
            // Set before show(), which would otherwise find a host and the old item and keep it.
            itemRefused = true;
            show();  // drops the item: nothing after this line
        };
        item = std::make_unique<StatusNotifierItem>(program_invocation_short_name, handlers);
        std::string error;
        if (!item->start(owner->busAddress(), &error)) {
            trace("tray icon " + std::to_string(view.id) +
                  " cannot be a status notifier item: " + error);
            item.reset();
            itemRefused = true;
            return;
        }
        dropStatusIcon();
    }
    std::vector<GdkPixbuf*> pictures;
    for (int size : kItemPictureSizes)
        if (GdkPixbuf* picture = iconPixbuf(view.icon, size)) pictures.push_back(picture);
    item->setPictures(pictures);
    for (GdkPixbuf* picture : pictures) g_object_unref(picture);
    item->setTip(view.tip);
}

void TrayIcons::Entry::dropItem() {
    if (!item) return;
    item.reset();
    trace("tray icon " + std::to_string(view.id) + " status notifier item withdrawn");
}

void TrayIcons::Entry::hostActivate(int x, int y) {
    // A host that passes on its double-click sends two Activates: one double-click for
    // the program, or "Always on top" would close the dialog the first one opened.
    gint64 now = g_get_monotonic_time();
    gint doubleClickMs = 400;
    if (GtkSettings* settings = gtk_settings_get_default())
        g_object_get(settings, "gtk-double-click-time", &doubleClickMs, nullptr);
    // The clock counts microseconds and the setting milliseconds: with 400 the limit is 400000.
    // After a first Activate, one 300 ms later is dropped and one at 350 ms counts as new, because
    // the drop sets lastActivate back to 0.
    if (lastActivate && now - lastActivate < static_cast<gint64>(doubleClickMs) * 1000) {
        lastActivate = 0;
        trace("tray icon " + std::to_string(view.id) +
              " activate (the second of a double-click: dropped)");
        return;
    }
    lastActivate = now;
    trace("tray icon " + std::to_string(view.id) + " activate at " + std::to_string(x) + "," +
          std::to_string(y));
    // 0,0 is taken as no position given, and no host pointer is set then. pointerNow() goes along
    // as the position this process sees at the same moment.
    if (x != 0 || y != 0) setHostPointer(POINT{x, y}, pointerNow());
    trayMouse(view.hwnd, view.id, TrayMouse::DoubleClick);
}

void TrayIcons::Entry::hostContextMenu(int x, int y, const char* request) {
    trace("tray icon " + std::to_string(view.id) + " " + request + " at " + std::to_string(x) +
          "," + std::to_string(y));
    // The program opens its menu where the cursor is: there, the host's click.
    if (x != 0 || y != 0) setHostPointer(POINT{x, y}, pointerNow());
    trayMouse(view.hwnd, view.id, TrayMouse::RightClick);
}

void TrayIcons::Entry::dropStatusIcon() {
    if (embedCheck) g_source_remove(embedCheck);
    embedCheck = 0;
    if (renew) g_source_remove(renew);
    renew = 0;
    wasEmbedded = false;
    hideStandIn();
    if (status) {
        g_signal_handlers_disconnect_matched(status, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                             this);
        gtk_status_icon_set_visible(status, FALSE);
        g_object_unref(status);
        status = nullptr;
    }
}

void TrayIcons::Entry::showStatusIcon() {
    GdkPixbuf* small = iconPixbuf(view.icon, kTrayIconSize);
    if (!status) {
        status = gtk_status_icon_new();
        // No gtk_status_icon_set_name: naming the icon's plug before it is embedded makes
        // GDK thaw a window it never froze (a Gdk-CRITICAL at every embedding).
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
    fitPanel();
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

// GTK rounds the panel's size up to its nearest icon size and draws at scale 1: with
// GDK_SCALE=2 on a 24-pixel panel it drew a 16-point (32-pixel) picture that overflowed.
// The picture is drawn here at the panel's size in device pixels instead, on an opaque
// background where the tray has no transparency (onTrayPlugDraw).
void TrayIcons::Entry::fitPanel() {
    if (!status || !gtk_status_icon_is_embedded(status)) return;
    GtkWidget* plug = trayPlugOf(status);
    GtkWidget* image = plug && GTK_IS_BIN(plug) ? gtk_bin_get_child(GTK_BIN(plug)) : nullptr;
    if (!image || !GTK_IS_IMAGE(image)) return;
    if (!g_signal_handler_find(plug, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                               reinterpret_cast<gpointer>(onTrayPlugDraw), nullptr))
        g_signal_connect(plug, "draw", G_CALLBACK(onTrayPlugDraw), nullptr);
    int side = gtk_status_icon_get_size(status);  // the panel's thickness, in points
    if (side <= 0) return;
    int scale = std::max(1, gtk_widget_get_scale_factor(plug));
    // The tray's padding around the icon, on both sides.
    int margin = gtk_widget_get_margin_top(image) + gtk_widget_get_margin_bottom(image);
    if (gtk_widget_get_margin_start(image) + gtk_widget_get_margin_end(image) > 0)
        margin = 0;  // a horizontal panel pads left and right: the height is the icon's
    int pixels = std::max(1, (side - margin) * scale);
    GdkPixbuf* picture = iconPixbuf(view.icon, pixels);
    if (!picture) return;  // no picture of its own: GTK's theme icon stays
    cairo_surface_t* surface =
        gdk_cairo_surface_create_from_pixbuf(picture, scale, gtk_widget_get_window(plug));
    gtk_image_set_from_surface(GTK_IMAGE(image), surface);
    cairo_surface_destroy(surface);
    g_object_unref(picture);
    gtk_widget_queue_draw(plug);
    trace("tray icon " + std::to_string(view.id) + " picture " + std::to_string(pixels) +
          " pixels for a panel of " + std::to_string(side) + " at scale " +
          std::to_string(scale));
}

gboolean onRenew(gpointer data) {
    auto* e = static_cast<TrayIcons::Entry*>(data);
    e->renew = 0;
    e->renewStatusIcon();
    return G_SOURCE_REMOVE;
}

void TrayIcons::Entry::checkEmbedded() {
    bool embedded = status && gtk_status_icon_is_embedded(status);
    if (embedded) {
        wasEmbedded = true;
        trace("tray icon " + std::to_string(view.id) + " embedded at " + geometryOf(status));
        hideStandIn();
        fitPanel();
    } else if (wasEmbedded) {
        // Its host went. GTK's icon docks again by itself in the next host, but GDK then
        // thaws the icon's window once more than it froze it (a Gdk-CRITICAL): a new icon
        // goes in instead, made once this signal is over, and the stand-in shows meanwhile.
        wasEmbedded = false;
        showStandIn();
        if (!renew) renew = g_idle_add(onRenew, this);
    } else if (!embedCheck) {
        showStandIn();
    }
}

void TrayIcons::Entry::renewStatusIcon() {
    if (!status) return;
    if (embedCheck) g_source_remove(embedCheck);
    embedCheck = 0;
    g_signal_handlers_disconnect_matched(status, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
    gtk_status_icon_set_visible(status, FALSE);
    g_object_unref(status);
    status = nullptr;
    showStatusIcon();
    if (embedCheck) g_source_remove(embedCheck);
    embedCheck = 0;  // the stand-in is shown already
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
    // Wide enough for the window manager's title bar to show the whole tooltip.
    int width = kStandInIconSize + 12, height = kStandInIconSize + 12;
    {
        PangoLayout* layout = gtk_widget_create_pango_layout(standIn, view.tip.c_str());
        PangoFontDescription* bold = pango_font_description_copy(
            pango_context_get_font_description(pango_layout_get_context(layout)));
        pango_font_description_set_weight(bold, PANGO_WEIGHT_BOLD);
        pango_layout_set_font_description(layout, bold);
        int titleWidth = 0, titleHeight = 0;
        pango_layout_get_pixel_size(layout, &titleWidth, &titleHeight);
        pango_font_description_free(bold);
        g_object_unref(layout);
        constexpr int kTitleBarRoom = 100;  // the title bar's buttons and margins
        width = std::max(width, titleWidth + kTitleBarRoom);
        gtk_widget_set_size_request(box, width, height);  // not resizable: the natural size
    }
    // Where a tray would be: the bottom right corner of the work area. Once mapped, a
    // window manager's frame is known, and the window moves in so that its title bar and
    // borders stay on the screen too (onStandInMapped).
    int x = 0, y = 0;
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
    if (!monitor && display) monitor = gdk_display_get_monitor(display, 0);
    if (monitor) {
        GdkRectangle work{};
        gdk_monitor_get_workarea(monitor, &work);
        x = work.x + work.width - width - 8;
        y = work.y + work.height - height - 8;
        standInArea = work;
    }
    standInPlace = GdkRectangle{x, y, width, height};
    gtk_window_move(GTK_WINDOW(standIn), x, y);
    g_signal_connect(standIn, "map-event", G_CALLBACK(onStandInMapped), this);
    gtk_widget_show_all(standIn);
}

void TrayIcons::Entry::standInShown() {
    if (!standIn) return;
    GdkWindow* window = gtk_widget_get_window(standIn);
    GdkRectangle& at = standInPlace;
    if (window && standInArea.width > 0) {
        // The frame a window manager put around it (the window itself without one).
        gdk_display_sync(gdk_window_get_display(window));
        GdkRectangle frame{};
        gdk_window_get_frame_extents(window, &frame);
        int ox = 0, oy = 0;
        gdk_window_get_origin(window, &ox, &oy);
        int dx = std::min(0, standInArea.x + standInArea.width - 8 - (frame.x + frame.width));
        int dy = std::min(0, standInArea.y + standInArea.height - 8 - (frame.y + frame.height));
        dx += std::max(0, standInArea.x - (frame.x + dx));
        dy += std::max(0, standInArea.y - (frame.y + dy));
        if (dx || dy) {
            // Straight to GDK: GTK keeps its own idea of where it last put the window.
            gdk_window_move(window, ox + dx - (ox - frame.x), oy + dy - (oy - frame.y));
            gdk_display_sync(gdk_window_get_display(window));
        }
        at.x = ox + dx;
        at.y = oy + dy;
    }
    trace("tray icon " + std::to_string(view.id) + " stand-in shown at " + std::to_string(at.x) +
          "," + std::to_string(at.y) + " size " + std::to_string(at.width) + "x" +
          std::to_string(at.height));
}

void TrayIcons::Entry::hideStandIn() {
    if (standInCheck) g_source_remove(standInCheck);
    standInCheck = 0;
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
    trace("tray icon " + std::to_string(view.id) + " stand-in hidden");
}

bool TrayIcons::Entry::button(GdkEventButton* event) {
    UINT mouse = 0;
    bool press = event->type == GDK_BUTTON_PRESS;
    bool second = false;
    bool release = event->type == GDK_BUTTON_RELEASE;
    // Double-clicks are told here from the presses' own times and places, as the
    // original did (DOWN, UP, DBLCLK, UP), not from GDK's extra 2BUTTON event, which does
    // not come in every X server setup.
    if (event->button == 1 && press) {
        gint doubleClickMs = 400, distance = 5;
        if (GtkSettings* settings = gtk_settings_get_default())
            g_object_get(settings, "gtk-double-click-time", &doubleClickMs,
                         "gtk-double-click-distance", &distance, nullptr);
        bool close = std::abs(event->x_root - lastPressX) <= distance &&
                     std::abs(event->y_root - lastPressY) <= distance;
        second = lastPress != 0 && !lastWasDouble && close &&
                 event->time - lastPress <= static_cast<guint32>(doubleClickMs);
        lastWasDouble = second;
        lastPress = event->time;
        lastPressX = event->x_root;
        lastPressY = event->y_root;
        if (second) press = false;
    }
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

TrayIcons::TrayIcons() {
    m_watch = std::make_unique<StatusNotifierWatch>([this] { hostsChanged(); });
}

TrayIcons::~TrayIcons() {
    m_icons.clear();  // the items before the watch
    m_watch.reset();
}

bool TrayIcons::itemHostAvailable() const {
    return m_watch && m_watch->hostAvailable();
}

// Needs a live m_watch; showItem() gets here only after itemHostAvailable() has checked it.
const std::string& TrayIcons::busAddress() const {
    return m_watch->busAddress();
}

void TrayIcons::hostsChanged() {
    for (auto& [key, entry] : m_icons) {
        entry->itemRefused = false;  // a new host may take what the last one refused
        entry->show();
    }
}

void TrayIcons::changed(TrayChange change, const TrayIconView& icon) {
    // The id is unique only within its window, so two windows may both have an icon 1.
    auto key = std::make_pair(icon.hwnd, icon.id);
    auto it = m_icons.find(key);
    if (change == TrayChange::Deleted) {
        // Erasing runs ~Entry(), which withdraws whatever form the icon has. Deleting an unknown
        // icon only leaves the trace line.
        if (it != m_icons.end()) m_icons.erase(it);
        trace("tray icon " + std::to_string(icon.id) + " removed");
        return;
    }
    if (it == m_icons.end()) {
        it = m_icons.emplace(key, std::make_unique<Entry>()).first;
        it->second->owner = this;
    }
    it->second->view = icon;
    it->second->show();
    trace("tray icon " + std::to_string(icon.id) +
          (change == TrayChange::Added ? " added" : " changed") + " tip \"" + icon.tip + "\"");
}

}  // namespace skyglass::platform::gtkbackend
