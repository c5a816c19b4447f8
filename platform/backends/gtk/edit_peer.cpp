#include "platform/backends/gtk/edit_peer.h"

#include "platform/afx/window_functions.h"
#include "platform/afx/window_styles.h"
#include "platform/backends/gtk/control_state.h"

namespace skyglass::platform::gtkbackend {

GtkWidget* EditPeer::build() {
    WindowRecord* r = record();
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
    return m_entry;
}

void EditPeer::mirror(unsigned aspects) {
    WindowRecord* r = record();
    if (!r) return;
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
    if (aspects & (aspect::kText | aspect::kContent)) showText(*r);
}

void EditPeer::showText(const WindowRecord& r) {
    if (m_entry) {
        const char* shown = gtk_entry_get_text(GTK_ENTRY(m_entry));
        if (r.text == (shown ? shown : "")) return;
        int cursor = gtk_editable_get_position(GTK_EDITABLE(m_entry));
        gtk_entry_set_text(GTK_ENTRY(m_entry), r.text.c_str());
        // Where the person was typing, as far as the new text reaches.
        int length = static_cast<int>(g_utf8_strlen(r.text.c_str(), -1));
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
        bool same = shown && text == shown;
        g_free(shown);
        if (!same) gtk_text_buffer_set_text(buffer, text.c_str(), -1);
    }
}

void EditPeer::typed(const std::string& text) {
    // The layer's edit box takes typed text at its caret; a person's caret position in
    // GTK is the layer's too once the text is typed there, so the layer's caret is
    // moved first with a focus action (what clicking into the box does).
    if (GetFocus() != m_hwnd) act(PersonActionKind::Focus);
    PersonAction a;
    a.kind = PersonActionKind::Type;
    a.text = text;
    act(a);
}

void EditPeer::deleted(int start, int end, int cursor) {
    if (GetFocus() != m_hwnd) act(PersonActionKind::Focus);
    // Backspace removes what lies before the caret, Delete what lies after it.
    UINT key = end <= cursor ? VK_BACK : VK_DELETE;
    for (int i = start; i < end; ++i) postKey(m_hwnd, key);
}

void EditPeer::onInsert(GtkEditable* editable, gchar* text, gint length, gint*, gpointer self) {
    g_signal_stop_emission_by_name(editable, "insert-text");
    static_cast<EditPeer*>(self)->typed(
        length < 0 ? std::string(text) : std::string(text, static_cast<size_t>(length)));
}

void EditPeer::onDelete(GtkEditable* editable, gint start, gint end, gpointer self) {
    g_signal_stop_emission_by_name(editable, "delete-text");
    if (end < 0)
        end = static_cast<gint>(g_utf8_strlen(gtk_entry_get_text(GTK_ENTRY(editable)), -1));
    static_cast<EditPeer*>(self)->deleted(start, end, gtk_editable_get_position(editable));
}

void EditPeer::onBufferInsert(GtkTextBuffer* buffer, GtkTextIter*, gchar* text, gint length,
                              gpointer self) {
    g_signal_stop_emission_by_name(buffer, "insert-text");
    std::string typed;
    std::string in =
        length < 0 ? std::string(text) : std::string(text, static_cast<size_t>(length));
    for (char c : in) {
        if (c == '\n') typed += '\r';
        typed += c;
    }
    static_cast<EditPeer*>(self)->typed(typed);
}

void EditPeer::onBufferDelete(GtkTextBuffer* buffer, GtkTextIter* start, GtkTextIter* end,
                              gpointer self) {
    g_signal_stop_emission_by_name(buffer, "delete-range");
    GtkTextIter cursor;
    gtk_text_buffer_get_iter_at_mark(buffer, &cursor, gtk_text_buffer_get_insert(buffer));
    static_cast<EditPeer*>(self)->deleted(gtk_text_iter_get_offset(start),
                                          gtk_text_iter_get_offset(end),
                                          gtk_text_iter_get_offset(&cursor));
}

}  // namespace skyglass::platform::gtkbackend
