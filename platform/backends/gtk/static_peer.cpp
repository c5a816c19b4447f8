/*
 * Shows a static control or status bar through two widgets stacked at the same spot, a label and a
 * drawing area, and lets one of them be seen. lookOf() chooses from the class, the style and
 * whether the program paints the window. mirror() keeps that choice in m_look, which onDraw()
 * reads later to tell the window's surface from a shape drawn here. showText() sets the label's
 * text, colour, alignment and wrapping anew on each call. Clicks come in through an event box made
 * only when the style has SS_NOTIFY at build time.
 */
#include "platform/backends/gtk/static_peer.h"

#include <algorithm>

#include "platform/backends/gtk/control_state.h"
#include "platform/backends/gtk/dialog_font.h"
#include "platform/backends/gtk/layer_images.h"
#include "platform/gdi/colors.h"
#include "platform/controls/static_control.h"
#include "platform/windowing/window_styles.h"

namespace skyglass::platform::gtkbackend {
namespace {

// Cairo takes channels from 0 to 1, so each byte is divided by 255: 128 becomes about 0.502.
void setColor(cairo_t* cr, int sysColor) {
    COLORREF c = GetSysColor(sysColor);
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// Expects a type already masked with SS_TYPEMASK; other style bits left in would make the
// comparisons fail.
bool isShape(DWORD type) {
    return type == SS_BLACKRECT || type == SS_GRAYRECT || type == SS_WHITERECT ||
           type == SS_BLACKFRAME || type == SS_ETCHEDHORZ || type == SS_ETCHEDFRAME ||
           type == 0x08 /* SS_GRAYFRAME */ || type == 0x09 /* SS_WHITEFRAME */ ||
           type == 0x11 /* SS_ETCHEDVERT */;
}

}  // namespace

GtkWidget* StaticPeer::build() {
    const WindowRecord* r = record();
    GtkWidget* inner = gtk_fixed_new();
    m_label = gtk_label_new(nullptr);
    m_canvas = gtk_drawing_area_new();
    gtk_fixed_put(GTK_FIXED(inner), m_label, 0, 0);
    gtk_fixed_put(GTK_FIXED(inner), m_canvas, 0, 0);
    connect(m_canvas, "draw", G_CALLBACK(&StaticPeer::onDraw));
    // Only a static that asks for clicks takes them; the others let clicks through to
    // what lies under them, as on the original.
    if (!r || !(r->style & SS_NOTIFY)) return inner;
    GtkWidget* box = gtk_event_box_new();
    // Without a visible window the box receives input but paints no background over what lies
    // beneath.
    gtk_event_box_set_visible_window(GTK_EVENT_BOX(box), FALSE);
    gtk_container_add(GTK_CONTAINER(box), inner);
    // The caller gets only the box, so the inner widget is shown here; left hidden, it would hide
    // the label and the canvas with it.
    gtk_widget_show(inner);
    connect(box, "button-press-event", G_CALLBACK(&StaticPeer::onButton));
    return box;
}

StaticPeer::Look StaticPeer::lookOf(const WindowRecord& r) const {
    DWORD type = r.style & SS_TYPEMASK;
    // Settled before the type is used, since the low bits of a status bar's style are not SS_*
    // types: CCS_BOTTOM has the same value, 3, as SS_ICON.
    if (r.cls && r.cls->kind == WindowKind::StatusBar) return Look::Text;
    // Shapes come before programPaints(), so a rectangle or frame is drawn here even when the
    // window's object handles WM_PAINT.
    if (isShape(type)) return Look::Shape;
    if (type == SS_ICON || type == SS_BITMAP || type == SS_OWNERDRAW || programPaints(m_hwnd))
        return Look::Surface;
    return Look::Text;
}

void StaticPeer::mirror(unsigned aspects) {
    const WindowRecord* r = record();
    if (!r) return;
    auto block = quiet();
    // An inverted rectangle counts as empty: left 40 and right 30 give 0, not -10, which GTK does
    // not accept as a size request.
    int width = std::max<LONG>(0, r->rect.right - r->rect.left);
    int height = std::max<LONG>(0, r->rect.bottom - r->rect.top);
    // Both widgets get the size, the hidden one too, so a later change of look needs no new
    // geometry.
    if (aspects & aspect::kGeometry) {
        gtk_widget_set_size_request(m_label, width, height);
        gtk_widget_set_size_request(m_canvas, width, height);
    }
    // A program may take the control over after it was made (subclassing), and paint
    // it from then on: look again whenever it paints.
    if (aspects & (aspect::kStyle | aspect::kSurface | aspect::kText | aspect::kContent)) {
        Look look = lookOf(*r);
        // m_look starts as Text, so on the first full pass a text static shows no change of look;
        // the kAll test makes sure its widgets' visibility is set all the same.
        if (look != m_look || (aspects & aspect::kStyle) || aspects == aspect::kAll) {
            m_look = look;
            gtk_widget_set_visible(m_label, look == Look::Text);
            gtk_widget_set_visible(m_canvas, look != Look::Text);
        }
    }
    if (m_look == Look::Text && (aspects & (aspect::kText | aspect::kStyle | aspect::kContent)))
        showText(*r);
    if (m_look != Look::Text && (aspects & (aspect::kSurface | aspect::kGeometry | aspect::kStyle)))
        gtk_widget_queue_draw(m_canvas);
}

void StaticPeer::showText(const WindowRecord& r) {
    GtkLabel* label = GTK_LABEL(m_label);
    std::string text = r.text;
    bool statusBar = r.cls && r.cls->kind == WindowKind::StatusBar;
    // In this branch an underscore is an ordinary character. The other lets GTK read it as the
    // mark of an access key, so its text goes through mnemonicText() first.
    if (statusBar || (r.style & SS_NOPREFIX)) {
        gtk_label_set_use_underline(label, FALSE);
        gtk_label_set_text(label, gtkText(text).c_str());
    } else {
        gtk_label_set_text_with_mnemonic(label, mnemonicText(text).c_str());
    }
    // The text colour the parent chose at the last paint (WM_CTLCOLORSTATIC); black and
    // the system's text colours, the defaults, leave the theme's colour. A colour of the
    // program's own is kept readable on the dialog's background (the theme's).
    PangoAttrList* attributes = pango_attr_list_new();
    if (const StaticState* state = staticState(m_hwnd);
        state && state->textColor != 0 && state->textColor != GetSysColor(COLOR_WINDOWTEXT) &&
        state->textColor != GetSysColor(COLOR_BTNTEXT)) {
        const COLORREF c = readableOn(state->textColor, GetSysColor(COLOR_BTNFACE));
        // Pango's channels have 16 bits, and 257 maps the byte range onto them exactly: 255
        // becomes 65535 and 128 becomes 32896. The list takes ownership of the attribute.
        pango_attr_list_insert(attributes,
                               pango_attr_foreground_new(static_cast<guint16>(GetRValue(c) * 257),
                                                         static_cast<guint16>(GetGValue(c) * 257),
                                                         static_cast<guint16>(GetBValue(c) * 257)));
    }
    // Set even when the list is empty, which clears a colour left by an earlier call. The label
    // keeps its own reference, so ours is dropped next.
    gtk_label_set_attributes(label, attributes);
    pango_attr_list_unref(attributes);
    DWORD type = r.style & SS_TYPEMASK;
    float xalign = type == SS_CENTER ? 0.5f : type == SS_RIGHT ? 1.0f : 0.0f;
    gtk_label_set_xalign(label, xalign);
    gtk_label_set_yalign(label, (r.style & SS_CENTERIMAGE) ? 0.5f : 0.0f);
    // xalign places the whole block of text in the label, while justify lines up the lines inside
    // that block, so both follow the type.
    gtk_label_set_justify(label, type == SS_CENTER  ? GTK_JUSTIFY_CENTER
                                 : type == SS_RIGHT ? GTK_JUSTIFY_RIGHT
                                                    : GTK_JUSTIFY_LEFT);
    // Left, centred and right statics wrap on the original, within the lines their height
    // holds; the others stay on one line. What still does not fit ends in an ellipsis
    // (rather than running into its neighbours) and shows whole in the tooltip.
    int lineHeight = 13;
    // The parent's vertical base unit serves as the line height; 13 stands when the parent has no
    // record or no base units yet.
    if (const WindowRecord* pr = readWindowRecord(r.parent); pr && pr->baseUnits.cy > 0)
        lineHeight = pr->baseUnits.cy;
    // With a line height of 13, a static 40 high holds 40 / 13 = 3 lines. One 10 high gives 0, is
    // raised to 1 and so does not wrap.
    int lines = std::max<int>(1, (r.rect.bottom - r.rect.top) / std::max(1, lineHeight));
    // Text with line breaks of its own keeps them and is not wrapped further.
    bool wraps = !statusBar && lines > 1 &&
                 (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT) &&
                 text.find('\n') == std::string::npos;
    gtk_label_set_line_wrap(label, wraps ? TRUE : FALSE);
    gtk_label_set_line_wrap_mode(label, PANGO_WRAP_WORD_CHAR);
    // -1 lifts a limit set by an earlier call, when the control was taller or its text different.
    gtk_label_set_lines(label, wraps ? lines : -1);
    ellipsizeWithTooltip(m_label);
    // Zero characters of desired width leave the width to mirror()'s size request instead of the
    // length of the text.
    gtk_label_set_max_width_chars(label, 0);
    gtk_label_set_width_chars(label, 0);
    GtkStyleContext* style = gtk_widget_get_style_context(m_label);
    // The class is removed as well as added, since the style can change while the widget stays.
    if ((r.style & SS_SUNKEN) || (r.exStyle & (WS_EX_STATICEDGE | WS_EX_CLIENTEDGE)) ||
        (r.style & WS_BORDER))
        gtk_style_context_add_class(style, "sg-sunken");
    else
        gtk_style_context_remove_class(style, "sg-sunken");
}

gboolean StaticPeer::onDraw(GtkWidget* widget, cairo_t* cr, gpointer self) {
    auto* peer = static_cast<StaticPeer*>(self);
    const WindowRecord* r = peer->record();
    if (!r) return FALSE;
    // Pictures and program-painted statics end here; the drawing below is for shapes only.
    if (peer->m_look == Look::Surface) {
        paintWindowSurface(peer->m_hwnd, cr);
        return FALSE;
    }
    double w = gtk_widget_get_allocated_width(widget);
    double h = gtk_widget_get_allocated_height(widget);
    switch (r->style & SS_TYPEMASK) {
        case SS_BLACKRECT:
            setColor(cr, COLOR_WINDOWFRAME);
            cairo_rectangle(cr, 0, 0, w, h);
            cairo_fill(cr);
            break;
        case SS_GRAYRECT:
            setColor(cr, COLOR_BTNSHADOW);
            cairo_rectangle(cr, 0, 0, w, h);
            cairo_fill(cr);
            break;
        case SS_WHITERECT:
            setColor(cr, COLOR_WINDOW);
            cairo_rectangle(cr, 0, 0, w, h);
            cairo_fill(cr);
            break;
        case SS_ETCHEDHORZ:
            // A shadow line with a highlight line right under it makes the groove; the rest of the
            // height stays unpainted.
            setColor(cr, COLOR_BTNSHADOW);
            cairo_rectangle(cr, 0, 0, w, 1);
            cairo_fill(cr);
            setColor(cr, COLOR_BTNHIGHLIGHT);
            cairo_rectangle(cr, 0, 1, w, 1);
            cairo_fill(cr);
            break;
        case 0x11:  // SS_ETCHEDVERT
            setColor(cr, COLOR_BTNSHADOW);
            cairo_rectangle(cr, 0, 0, 1, h);
            cairo_fill(cr);
            setColor(cr, COLOR_BTNHIGHLIGHT);
            cairo_rectangle(cr, 1, 0, 1, h);
            cairo_fill(cr);
            break;
        case SS_ETCHEDFRAME:
            // A line of width 1 centred on a half coordinate fills whole pixels. The highlight
            // goes first, one pixel right and down, so the shadow covers it where they cross. At w
            // = 100 the highlight's sides fall on columns 1 and 99, the shadow's on 0 and 98.
            cairo_set_line_width(cr, 1);
            setColor(cr, COLOR_BTNHIGHLIGHT);
            cairo_rectangle(cr, 1.5, 1.5, w - 2, h - 2);
            cairo_stroke(cr);
            setColor(cr, COLOR_BTNSHADOW);
            cairo_rectangle(cr, 0.5, 0.5, w - 2, h - 2);
            cairo_stroke(cr);
            break;
        default:  // the frames
            cairo_set_line_width(cr, 1);
            // SS_BLACKFRAME takes the last choice, the window frame colour.
            setColor(cr, (r->style & SS_TYPEMASK) == 0x08   ? COLOR_BTNSHADOW
                         : (r->style & SS_TYPEMASK) == 0x09 ? COLOR_WINDOW
                                                            : COLOR_WINDOWFRAME);
            // The half-pixel inset keeps the stroke on the outermost pixels: at w = 100 the sides
            // fall on columns 0 and 99.
            cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
            cairo_stroke(cr);
            break;
    }
    return FALSE;
}

gboolean StaticPeer::onButton(GtkWidget*, GdkEventButton* event, gpointer self) {
    auto* peer = static_cast<StaticPeer*>(self);
    PersonAction a;
    a.point = POINT{static_cast<LONG>(event->x), static_cast<LONG>(event->y)};
    // GDK sends the second plain press before GDK_2BUTTON_PRESS, so a double click reaches the
    // layer as Click, Click, DoubleClick. Other buttons and triple presses are passed on
    // untouched.
    if (event->button == 1 && event->type == GDK_BUTTON_PRESS)
        a.kind = PersonActionKind::Click;
    else if (event->button == 1 && event->type == GDK_2BUTTON_PRESS)
        a.kind = PersonActionKind::DoubleClick;
    else
        return FALSE;
    peer->act(a);
    return FALSE;
}

}  // namespace skyglass::platform::gtkbackend
