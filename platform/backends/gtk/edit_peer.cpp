#include "platform/backends/gtk/edit_peer.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/backends/gtk/control_state.h"
#include "platform/windowing/window_functions.h"
#include "platform/windowing/window_styles.h"

namespace skyglass::platform::gtkbackend {

GtkWidget* EditPeer::build() {
    const WindowRecord* r = record();
    if (r && (r->style & ES_MULTILINE)) {
        GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
        gtk_scrolled_window_set_policy(
            GTK_SCROLLED_WINDOW(scroller),
            (r->style & WS_HSCROLL) ? GTK_POLICY_AUTOMATIC : GTK_POLICY_NEVER,
            (r->style & WS_VSCROLL) ? GTK_POLICY_AUTOMATIC : GTK_POLICY_EXTERNAL);
        m_view = gtk_text_view_new();
        gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(m_view), (r->style & ES_AUTOHSCROLL)
                                                               ? GTK_WRAP_NONE
                                                               : GTK_WRAP_WORD_CHAR);
        gtk_container_add(GTK_CONTAINER(scroller), m_view);
        gtk_widget_show(m_view);
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(m_view));
        connect(buffer, "insert-text", G_CALLBACK(&EditPeer::onBufferInsert));
        connect(buffer, "delete-range", G_CALLBACK(&EditPeer::onBufferDelete));
        return scroller;
    }
    m_entry = gtk_entry_new();
    gtk_entry_set_width_chars(GTK_ENTRY(m_entry), 1);
    connect(m_entry, "insert-text", G_CALLBACK(&EditPeer::onInsert));
    connect(m_entry, "delete-text", G_CALLBACK(&EditPeer::onDelete));
    connect(m_entry, "notify::cursor-position", G_CALLBACK(&EditPeer::onCursorMoved));
    connect(m_entry, "notify::selection-bound", G_CALLBACK(&EditPeer::onCursorMoved));
    connect(m_entry, "focus-out-event", G_CALLBACK(&EditPeer::onFocusOut), true);
    return m_entry;
}

void EditPeer::mirror(unsigned aspects) {
    const WindowRecord* r = record();
    if (!r) return;
    // The guard lasts to the end of the function and so covers showText() and showCaret() too.
    auto block = quiet();
    if (aspects & (aspect::kStyle | aspect::kContent)) {
        ControlDescription d = describeControl(m_hwnd);
        bool readOnly = d.readOnly || (r->style & ES_READONLY);
        if (m_entry) {
            GtkEntry* entry = GTK_ENTRY(m_entry);
            gtk_editable_set_editable(GTK_EDITABLE(m_entry), readOnly ? FALSE : TRUE);
            gtk_entry_set_visibility(entry, (r->style & ES_PASSWORD) ? FALSE : TRUE);
            gtk_entry_set_has_frame(
                entry, (r->style & WS_BORDER) || (r->exStyle & WS_EX_CLIENTEDGE) ? TRUE : FALSE);
            // Left is the absence of both bits. A style with both set matches neither comparison
            // and also ends up left.
            DWORD align = r->style & (ES_CENTER | ES_RIGHT);
            gtk_entry_set_alignment(entry, align == ES_CENTER  ? 0.5f
                                           : align == ES_RIGHT ? 1.0f
                                                               : 0.0f);
        } else if (m_view) {
            gtk_text_view_set_editable(GTK_TEXT_VIEW(m_view), readOnly ? FALSE : TRUE);
            gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(m_view), readOnly ? FALSE : TRUE);
            gtk_scrolled_window_set_shadow_type(
                GTK_SCROLLED_WINDOW(m_outer),
                (r->style & WS_BORDER) || (r->exStyle & WS_EX_CLIENTEDGE) ? GTK_SHADOW_IN
                                                                          : GTK_SHADOW_NONE);
        }
    }
    // Text goes before caret: replacing the text resets the cursor, and the layer's caret may lie
    // beyond the end of the old text.
    if (aspects & (aspect::kText | aspect::kContent)) showText(*r);
    if (aspects & (aspect::kContent | aspect::kFocus)) showCaret();
}

void EditPeer::showText(const WindowRecord& r) {
    if (m_entry) {
        const char* shown = gtk_entry_get_text(GTK_ENTRY(m_entry));
        std::string text = gtkText(r.text);
        if (text == (shown ? shown : "")) return;
        int cursor = gtk_editable_get_position(GTK_EDITABLE(m_entry));
        gtk_entry_set_text(GTK_ENTRY(m_entry), text.c_str());
        // Where the person was typing, as far as the new text reaches.
        int length = static_cast<int>(g_utf8_strlen(text.c_str(), -1));
        bool focused = gtk_widget_has_focus(m_entry);
        gtk_editable_set_position(GTK_EDITABLE(m_entry),
                                  focused ? std::min(cursor + 1, length) : 0);
        return;
    }
    if (m_view) {
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(m_view));
        GtkTextIter start, end;
        gtk_text_buffer_get_bounds(buffer, &start, &end);
        gchar* shown = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
        std::string text;
        // The layer's line breaks are "\r\n"; GTK shows "\n".
        for (size_t i = 0; i < r.text.size(); ++i)
            if (!(r.text[i] == '\r' && i + 1 < r.text.size() && r.text[i + 1] == '\n'))
                text += r.text[i];
        text = gtkText(text);
        bool same = shown && text == shown;
        g_free(shown);
        if (!same) gtk_text_buffer_set_text(buffer, text.c_str(), -1);
    }
}

// `start` is the fixed end and `end` the caret, so `start` may be the larger of the two.
void EditPeer::select(int start, int end) {
    PersonAction a;
    a.kind = PersonActionKind::Custom;
    a.text = "select";
    a.index = start;
    a.value = end;
    act(a);
}

std::string EditPeer::layerText() const {
    const WindowRecord* r = record();
    return r ? r->text : std::string();
}

void EditPeer::typed(int position, const std::string& text) {
    // Characters go in at the layer's caret: put it where the person typed first. GTK
    // counts characters, the layer bytes; a character's bytes go one WM_CHAR each, and
    // the box takes the character once it is whole.
    int at = layerOffset(layerText(), position);
    select(at, at);
    for (char c : text) postChar(m_hwnd, c);
}

void EditPeer::deleted(int start, int end) {
    if (end <= start) return;
    std::string text = layerText();
    select(layerOffset(text, start), layerOffset(text, end));
    postKey(m_hwnd, VK_DELETE);
}

void EditPeer::showCaret() {
    if (!m_entry) return;
    if (!gtk_widget_has_focus(m_entry)) {
        hideSelection();
        return;
    }
    ControlDescription d = describeControl(m_hwnd);
    int caret = 0, selStart = -1, selEnd = -1;
    if (auto it = d.extra.find("caret"); it != d.extra.end()) caret = std::atoi(it->second.c_str());
    if (auto it = d.extra.find("selection"); it != d.extra.end())
        std::sscanf(it->second.c_str(), "%d-%d", &selStart, &selEnd);
    auto block = quiet();
    // The layer counts bytes, GTK characters.
    std::string text = layerText();
    caret = gtkOffset(text, caret);
    if (selStart >= 0) {
        selStart = gtkOffset(text, selStart);
        selEnd = gtkOffset(text, selEnd);
    }
    if (selStart >= 0 && selEnd > selStart)
        gtk_editable_select_region(GTK_EDITABLE(m_entry), caret == selStart ? selEnd : selStart,
                                   caret);
    else
        gtk_editable_set_position(GTK_EDITABLE(m_entry), caret);
}

void EditPeer::hideSelection() {
    // A box without the focus shows no selection, as the original's did (no
    // ES_NOHIDESEL); the layer keeps it for when the focus comes back.
    if (!m_entry || !gtk_editable_get_selection_bounds(GTK_EDITABLE(m_entry), nullptr, nullptr))
        return;
    auto block = quiet();
    gtk_editable_select_region(GTK_EDITABLE(m_entry), 0, 0);
}

gboolean EditPeer::onFocusOut(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<EditPeer*>(self)->hideSelection();
    return FALSE;
}

void EditPeer::onCursorMoved(GObject* object, GParamSpec*, gpointer self) {
    auto* peer = static_cast<EditPeer*>(self);
    GtkEditable* editable = GTK_EDITABLE(object);
    if (!gtk_widget_has_focus(GTK_WIDGET(editable))) return;
    int start = 0, end = 0;
    if (!gtk_editable_get_selection_bounds(editable, &start, &end))
        start = end = gtk_editable_get_position(editable);
    // The layer's selection runs from `index` to `value`, the caret at `value`.
    int caret = gtk_editable_get_position(editable);
    if (caret == start && end != start) std::swap(start, end);
    std::string text = peer->layerText();
    peer->select(layerOffset(text, start), layerOffset(text, end));
}

void EditPeer::onInsert(GtkEditable* editable, gchar* text, gint length, gint* position,
                        gpointer self) {
    // Stopping the signal keeps GTK's own handler from inserting the text, so the entry changes
    // only when mirror() writes to it.
    g_signal_stop_emission_by_name(editable, "insert-text");
    std::string in =
        length < 0 ? std::string(text) : std::string(text, static_cast<size_t>(length));
    static_cast<EditPeer*>(self)->typed(*position, in);
}

void EditPeer::onDelete(GtkEditable* editable, gint start, gint end, gpointer self) {
    g_signal_stop_emission_by_name(editable, "delete-text");
    // A negative end means "to the end of the text" in GtkEditable.
    if (end < 0)
        end = static_cast<gint>(g_utf8_strlen(gtk_entry_get_text(GTK_ENTRY(editable)), -1));
    static_cast<EditPeer*>(self)->deleted(start, end);
}

void EditPeer::onBufferInsert(GtkTextBuffer* buffer, GtkTextIter* at, gchar* text, gint length,
                              gpointer self) {
    g_signal_stop_emission_by_name(buffer, "insert-text");
    std::string typed;
    std::string in =
        length < 0 ? std::string(text) : std::string(text, static_cast<size_t>(length));
    for (char c : in) {
        if (c == '\n') typed += '\r';
        typed += c;
    }
    // Offsets in the layer's text count "\r\n" as two characters.
    int position = gtk_text_iter_get_offset(at) + gtk_text_iter_get_line(at);
    static_cast<EditPeer*>(self)->typed(position, typed);
}

void EditPeer::onBufferDelete(GtkTextBuffer* buffer, GtkTextIter* start, GtkTextIter* end,
                              gpointer self) {
    g_signal_stop_emission_by_name(buffer, "delete-range");
    static_cast<EditPeer*>(self)->deleted(
        gtk_text_iter_get_offset(start) + gtk_text_iter_get_line(start),
        gtk_text_iter_get_offset(end) + gtk_text_iter_get_line(end));
}

}  // namespace skyglass::platform::gtkbackend
