#pragma once
// An edit box: a GtkEntry (a GtkTextView for ES_MULTILINE) showing the layer's text,
// read-only, password and alignment styles, a frame for WS_BORDER / WS_EX_CLIENTEDGE.
// What a person types is not applied by GTK: each insertion is handed to the layer as
// typed text and each deletion as Backspace or Delete keys, so limits, number-only
// boxes and the change notifications stay the layer's; the widget then shows the text
// the layer holds.

#include "platform/backends/gtk/window_peer_base.h"

namespace skyglass::platform::gtkbackend {

class EditPeer final : public GtkPeer {
  public:
    explicit EditPeer(HWND hwnd) : GtkPeer(hwnd) {}

  protected:
    GtkWidget* build() override;
    void mirror(unsigned aspects) override;
    GtkWidget* focusWidget() override { return m_entry ? m_entry : m_view; }

  private:
    void showText(const WindowRecord& r);
    static void onInsert(GtkEditable*, gchar* text, gint length, gint* position, gpointer self);
    static void onDelete(GtkEditable*, gint start, gint end, gpointer self);
    static void onBufferInsert(GtkTextBuffer*, GtkTextIter*, gchar* text, gint length,
                               gpointer self);
    static void onBufferDelete(GtkTextBuffer*, GtkTextIter* start, GtkTextIter* end, gpointer self);
    void typed(const std::string& text);
    void deleted(int start, int end, int cursor);

    GtkWidget* m_entry = nullptr;  // single line
    GtkWidget* m_view = nullptr;   // multiline
};

}  // namespace skyglass::platform::gtkbackend
