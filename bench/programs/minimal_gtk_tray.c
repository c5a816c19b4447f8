/* The floor of the GTK monitor's idle memory: a minimal GTK 3 program with a window (never
   shown, as the monitor's frame) and a status icon. Prints "embedded" once the tray host
   took the icon. */
#include <gtk/gtk.h>
#include <stdio.h>

static void embedded(GObject* icon, GParamSpec* property, gpointer data) {
    (void)property;
    (void)data;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gboolean in_tray = gtk_status_icon_is_embedded(GTK_STATUS_ICON(icon));
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (in_tray) {
        printf("embedded\n");
        fflush(stdout);
    }
}

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "minimal");
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkStatusIcon* icon = gtk_status_icon_new_from_icon_name("network-wireless");
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_signal_connect(icon, "notify::embedded", G_CALLBACK(embedded), NULL);
    gtk_main();
    return 0;
}
