/*
 * Maps dialog fonts to GTK: a face and point size become base units for layout and a CSS class for
 * display. measureBaseUnits() and fontClass() share familyForFace() and effectivePoints(), so the
 * font measured is the one the class asks for. Both fontClass() and installStyles() hand their
 * rules to loadProvider(), which registers them for the whole default screen.
 */
#include "platform/backends/gtk/dialog_font.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>

#include "platform/backends/gtk/gtk_headers.h"
#include "platform/backends/gtk/gtk_support.h"
#include "platform/gdi/colors.h"

namespace skyglass::platform::gtkbackend {
namespace {

std::string lower(std::string s) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF, which a plain char above 127 can become.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// A size of zero or less counts as 8 points, in measuring as well as in the CSS class.
int effectivePoints(int pointSize) {
    return pointSize > 0 ? pointSize : 8;
}

GtkCssProvider* loadProvider(const std::string& css) {
    GdkScreen* screen = gdk_screen_get_default();
    if (!screen) return nullptr;
    GtkCssProvider* provider = gtk_css_provider_new();
    GError* error = nullptr;
    if (!gtk_css_provider_load_from_data(provider, css.c_str(), -1, &error)) {
        std::fprintf(stderr, "gtk backend: style sheet refused: %s\n",
                     error ? error->message : "unknown error");
        if (error) g_error_free(error);
        // A refused sheet was not added to the screen, so the reference from
        // gtk_css_provider_new() is dropped here.
        g_object_unref(provider);
        return nullptr;
    }
    gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    return provider;  // kept by the screen for the life of the process
}

}  // namespace

std::string familyForFace(const std::string& face) {
    static const char* const dialogFaces[] = {
        "",       "ms sans serif", "ms shell dlg", "ms shell dlg 2", "microsoft sans serif",
        "tahoma", "system",        "helv",         "arial",          "segoe ui"};
    // The comparison ignores case and needs the whole name; a face outside the list is returned
    // with its spelling unchanged.
    std::string l = lower(face);
    for (const char* f : dialogFaces)
        if (l == f) return "Sans";
    return face;
}

SIZE measureBaseUnits(const std::string& face, int pointSize) {
    int points = effectivePoints(pointSize);
    // These units scale from 6 by 13 at 8 points: 12 points gives 9 by 20, as 19.5 rounds up. They
    // are the answer whenever the font cannot be measured.
    SIZE classic{static_cast<LONG>(std::lround(6.0 * points / 8.0)),
                 static_cast<LONG>(std::lround(13.0 * points / 8.0))};
    if (!gdk_screen_get_default()) return classic;
    PangoContext* context = gdk_pango_context_get();
    if (!context) return classic;
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, familyForFace(face).c_str());
    // Pango takes the size in units of 1/PANGO_SCALE point.
    pango_font_description_set_size(desc, points * PANGO_SCALE);
    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_font_description(layout, desc);
    pango_layout_set_text(layout, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", -1);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    PangoFontMetrics* metrics = pango_context_get_metrics(context, desc, nullptr);
    int lineHeight = 0;
    if (metrics) {
        lineHeight = PANGO_PIXELS(pango_font_metrics_get_ascent(metrics) +
                                  pango_font_metrics_get_descent(metrics));
        pango_font_metrics_unref(metrics);
    }
    // Without usable metrics the height of the laid-out text stands in for the line height.
    if (lineHeight <= 0) lineHeight = height;
    g_object_unref(layout);
    pango_font_description_free(desc);
    g_object_unref(context);
    // The sample has 52 letters, so width / 26 is the width of two average letters. A width of 351
    // gives 13 by integer division, and (13 + 1) / 2 makes 7.
    if (width <= 0 || lineHeight <= 0) return classic;
    // The original's rounding: half the width of 26 letters, rounded up.
    return SIZE{static_cast<LONG>((width / 26 + 1) / 2), static_cast<LONG>(lineHeight)};
}

std::string fontClass(const std::string& face, int pointSize) {
    static std::map<std::pair<std::string, int>, std::string> classes;
    int points = effectivePoints(pointSize);
    std::string family = familyForFace(face);
    // The key uses the mapped family, so Tahoma at 8 points and Arial at 0 share one class.
    auto key = std::make_pair(lower(family), points);
    auto it = classes.find(key);
    if (it != classes.end()) return it->second;
    // Entries are never erased from the map, so its size plus one is an unused number.
    std::string name = "skyglass-font-" + std::to_string(classes.size() + 1);
    // The family goes into a quoted CSS string, which a quote or newline would end and a backslash
    // would alter.
    std::string quoted;
    for (char c : family)
        if (c != '"' && c != '\\' && c != '\n') quoted += c;
    loadProvider("." + name + " { font-family: \"" + quoted +
                 "\"; font-size: " + std::to_string(points) + "pt; }\n");
    classes.emplace(key, name);
    return name;
}

// The flag is set before any work, so the sheet is built once per process and later calls return
// at once.
void installStyles() {
    static bool done = false;
    if (done) return;
    done = true;
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    char background[64];
    std::snprintf(background, sizeof background, "rgb(%d,%d,%d)", GetRValue(face), GetGValue(face),
                  GetBValue(face));
    // The rules below start with this class selector, which confines them to widgets inside
    // windows that carry it.
    std::string w = std::string(".") + kWindowClass;
    std::string css;
    css += w + " { background-color: " + background + "; }\n";
    // Controls take the size their template gives them: no theme minimum may push them
    // over their neighbours.
    css += w + " button { min-height: 0; min-width: 0; padding: 0 6px; }\n";
    css += w + " button.sg-check, " + w + " button.sg-radio { padding: 0; }\n";
    css += w + " entry { min-height: 0; padding-top: 0; padding-bottom: 0; }\n";
    css += w + " combobox button { padding-top: 0; padding-bottom: 0; }\n";
    css += w + " combobox entry { min-height: 0; }\n";
    css += w + " checkbutton, " + w + " radiobutton { min-height: 0; padding: 0; }\n";
    // The indicator keeps a minimum of 11 pixels, as the rule above takes the height minimum from
    // the button around it.
    css +=
        w + " check, " + w + " radio { min-height: 11px; min-width: 11px; margin: 0 4px 0 0; }\n";
    // Radios are built as check buttons, so their indicator is a check node and gets its round
    // shape here.
    css += w + " checkbutton.sg-radio check { border-radius: 100%; }\n";
    css += w + " progressbar trough, " + w + " progressbar progress { min-height: 0; }\n";
    css += w + " progressbar trough { border-radius: 0; }\n";
    css += w + " progressbar progress { border-radius: 0; }\n";
    css += w + " scale { min-height: 0; min-width: 0; padding: 0; }\n";
    css += w + " notebook tab { min-height: 0; padding: 2px 8px; }\n";
    css += w + " notebook > header { padding: 0; }\n";
    // The pages lie over the tab control's body and show through to it: the dialog's
    // face, as the original's tab controls had.
    css += w + " notebook > stack { background-color: " + background + "; }\n";
    css += w + " treeview.view header button { padding: 0 4px; min-height: 0; }\n";
    css += w + " frame.sg-group > border { border-radius: 0; }\n";
    css += w + " label.sg-sunken { border: 1px solid alpha(black, 0.35); padding: 0 2px; }\n";
    loadProvider(css);
}

}  // namespace skyglass::platform::gtkbackend
