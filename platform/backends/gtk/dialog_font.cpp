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

int templatePoints(int pointSize) {
    return pointSize > 0 ? pointSize : 8;
}

// GTK's own default size: a desktop font of this size leaves the templates' sizes as they are.
constexpr double kReferencePoints = 10.0;

// The desktop's font (GtkSettings' gtk-font-name, which the desktop keeps): its family and
// its size in points; none before GTK runs.
bool desktopFont(std::string* family, double* points) {
    if (!gdk_screen_get_default()) return false;
    GtkSettings* settings = gtk_settings_get_default();
    if (!settings) return false;
    gchar* name = nullptr;
    g_object_get(settings, "gtk-font-name", &name, nullptr);
    if (!name) return false;
    PangoFontDescription* desc = pango_font_description_from_string(name);
    g_free(name);
    const char* f = pango_font_description_get_family(desc);
    int size = pango_font_description_get_size(desc);
    bool absolute = pango_font_description_get_size_is_absolute(desc);
    *family = f ? f : "";
    *points = size > 0 ? (absolute ? size / static_cast<double>(PANGO_SCALE) * 72.0 / 96.0
                                   : size / static_cast<double>(PANGO_SCALE))
                       : 0;
    pango_font_description_free(desc);
    return *points > 0;
}

// Dialogs follow the desktop's font: the template's size scaled by the desktop's size
// against GTK's default, in tenths of a point.
int effectiveTenths(int pointSize) {
    std::string family;
    double desktop = 0;
    double scale = desktopFont(&family, &desktop) ? desktop / kReferencePoints : 1.0;
    scale = std::clamp(scale, 0.5, 4.0);
    return static_cast<int>(std::lround(templatePoints(pointSize) * scale * 10.0));
}

std::string pointsText(int tenths) {
    return std::to_string(tenths / 10) + (tenths % 10 ? "." + std::to_string(tenths % 10) : "");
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
    std::string l = lower(face);
    for (const char* f : dialogFaces)
        if (l == f) {
            // The desktop's own face, as the menus and the desktop's programs show it.
            std::string family;
            double points = 0;
            if (desktopFont(&family, &points) && !family.empty()) return family;
            return "Sans";
        }
    return face;
}

SIZE measureBaseUnits(const std::string& face, int pointSize) {
    int points = templatePoints(pointSize);
    SIZE classic{static_cast<LONG>(std::lround(6.0 * points / 8.0)),
                 static_cast<LONG>(std::lround(13.0 * points / 8.0))};
    int tenths = effectiveTenths(pointSize);
    if (!gdk_screen_get_default()) return classic;
    PangoContext* context = gdk_pango_context_get();
    if (!context) return classic;
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, familyForFace(face).c_str());
    pango_font_description_set_size(desc, tenths * PANGO_SCALE / 10);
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
    if (lineHeight <= 0) lineHeight = height;
    // The small letters alone: most of a dialog's text.
    pango_layout_set_text(layout, "abcdefghijklmnopqrstuvwxyz", -1);
    int smallWidth = 0, smallHeight = 0;
    pango_layout_get_pixel_size(layout, &smallWidth, &smallHeight);
    g_object_unref(layout);
    pango_font_description_free(desc);
    g_object_unref(context);
    if (width <= 0 || lineHeight <= 0) return classic;
    // The original's rounding: half the width of 26 letters, rounded up.
    LONG cx = static_cast<LONG>((width / 26 + 1) / 2);
    // The templates were laid out for the original's dialog face, whose small letters are
    // narrow beside its capitals; the desktop's faces are wider there, and a text measured
    // in the first does not fit its control in the second. The unit is therefore at least
    // a third wider than the average small letter, which lets every shipped English and
    // German text fit (tests/e2e/text_fit_*).
    LONG fromSmall = static_cast<LONG>((smallWidth * 4 + 3 * 26 - 1) / (3 * 26));
    return SIZE{std::max(cx, fromSmall), static_cast<LONG>(lineHeight)};
}

std::string fontClass(const std::string& face, int pointSize) {
    static std::map<std::pair<std::string, int>, std::string> classes;
    int points = effectiveTenths(pointSize);
    std::string family = familyForFace(face);
    auto key = std::make_pair(lower(family), points);
    auto it = classes.find(key);
    if (it != classes.end()) return it->second;
    std::string name = "skyglass-font-" + std::to_string(classes.size() + 1);
    std::string quoted;
    for (char c : family)
        if (c != '"' && c != '\\' && c != '\n') quoted += c;
    loadProvider("." + name + " { font-family: \"" + quoted +
                 "\"; font-size: " + pointsText(points) + "pt; }\n");
    classes.emplace(key, name);
    return name;
}

namespace {

GdkRGBA styleColor(GtkWidget* widget, const char* property, GtkStateFlags state) {
    GtkStyleContext* context = gtk_widget_get_style_context(widget);
    gtk_style_context_save(context);
    gtk_style_context_set_state(context, state);
    GdkRGBA* value = nullptr;
    gtk_style_context_get(context, state, property, &value, nullptr);
    gtk_style_context_restore(context);
    GdkRGBA out{0, 0, 0, 0};
    if (value) {
        out = *value;
        gdk_rgba_free(value);
    }
    return out;
}

BYTE channel(double v) {
    return static_cast<BYTE>(std::clamp(std::lround(v * 255.0), 0L, 255L));
}

// The colour as painted over `under` (themes give some colours with transparency).
COLORREF over(const GdkRGBA& c, COLORREF under) {
    double a = std::clamp(c.alpha, 0.0, 1.0);
    auto mix = [a](double top, BYTE bottom) { return channel(top * a + bottom / 255.0 * (1 - a)); };
    return RGB(mix(c.red, GetRValue(under)), mix(c.green, GetGValue(under)),
               mix(c.blue, GetBValue(under)));
}

COLORREF blend(COLORREF a, COLORREF b, double t) {
    auto m = [t](BYTE x, BYTE y) { return static_cast<BYTE>(std::lround(x + (y - x) * t)); };
    return RGB(m(GetRValue(a), GetRValue(b)), m(GetGValue(a), GetGValue(b)),
               m(GetBValue(a), GetBValue(b)));
}

double luminance(COLORREF c) {
    auto lin = [](BYTE v) {
        double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(GetRValue(c)) + 0.7152 * lin(GetGValue(c)) + 0.0722 * lin(GetBValue(c));
}

double contrast(COLORREF a, COLORREF b) {
    double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

std::vector<std::pair<int, COLORREF>> themeSystemColors() {
    if (!gdk_screen_get_default()) return {};
    // Widgets of each kind in a window that is never shown: their style is the theme's.
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* label = gtk_label_new("x");
    GtkWidget* entry = gtk_entry_new();
    GtkWidget* view = gtk_tree_view_new();
    gtk_container_add(GTK_CONTAINER(window), box);
    for (GtkWidget* w : {label, entry, view}) gtk_container_add(GTK_CONTAINER(box), w);

    const COLORREF white = RGB(255, 255, 255), black = RGB(0, 0, 0);
    COLORREF face = over(styleColor(window, "background-color", GTK_STATE_FLAG_NORMAL), white);
    COLORREF text = over(styleColor(label, "color", GTK_STATE_FLAG_NORMAL), face);
    GdkRGBA fieldColor = styleColor(entry, "background-color", GTK_STATE_FLAG_NORMAL);
    if (fieldColor.alpha <= 0) fieldColor = styleColor(view, "background-color", GTK_STATE_FLAG_NORMAL);
    COLORREF field = over(fieldColor, face);
    COLORREF fieldText = over(styleColor(entry, "color", GTK_STATE_FLAG_NORMAL), field);
    COLORREF grey = over(styleColor(label, "color", GTK_STATE_FLAG_INSENSITIVE), face);
    COLORREF selected = over(styleColor(view, "background-color", GTK_STATE_FLAG_SELECTED), field);
    COLORREF selectedText = over(styleColor(view, "color", GTK_STATE_FLAG_SELECTED), selected);
    gtk_widget_destroy(window);

    if (contrast(grey, face) < 1.5) grey = blend(face, text, 0.5);
    bool dark = luminance(face) < 0.25;
    COLORREF shadow = blend(face, dark ? black : text, dark ? 0.45 : 0.4);
    COLORREF darkShadow = blend(face, black, dark ? 0.7 : 0.7);
    COLORREF highlight = blend(face, white, dark ? 0.2 : 0.7);
    COLORREF light = blend(face, white, dark ? 0.1 : 0.3);
    return {
        {COLOR_BTNFACE, face},       {COLOR_MENU, face},          {COLOR_SCROLLBAR, face},
        {COLOR_ACTIVEBORDER, face},  {COLOR_INACTIVEBORDER, face}, {COLOR_BTNTEXT, text},
        {COLOR_MENUTEXT, text},      {COLOR_WINDOW, field},        {COLOR_WINDOWTEXT, fieldText},
        {COLOR_GRAYTEXT, grey},      {COLOR_HIGHLIGHT, selected},  {COLOR_HIGHLIGHTTEXT, selectedText},
        {COLOR_BTNSHADOW, shadow},   {COLOR_3DDKSHADOW, darkShadow}, {COLOR_BTNHIGHLIGHT, highlight},
        {COLOR_3DLIGHT, light},
    };
}

COLORREF readableOn(COLORREF text, COLORREF background) {
    constexpr double kEnough = 4.5;
    if (contrast(text, background) >= kEnough) return text;
    // Towards white on a dark background, towards black on a light one, in steps, so the
    // colour stays as close to the program's as the contrast allows.
    COLORREF toward = luminance(background) < 0.18 ? RGB(255, 255, 255) : RGB(0, 0, 0);
    for (int step = 1; step <= 20; ++step) {
        COLORREF c = blend(text, toward, step / 20.0);
        if (contrast(c, background) >= kEnough) return c;
    }
    return toward;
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
