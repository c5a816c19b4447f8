#pragma once
// An edit box: a GtkEntry (a GtkTextView for ES_MULTILINE) showing the layer's text,
// read-only, password and alignment styles, a frame for WS_BORDER / WS_EX_CLIENTEDGE.
// The caret and selection are the layer's too. What a person does is not applied by GTK
// but handed to the layer: moving the caret or selecting (a click, arrows, a drag) as a
// selection of that range; typing as that caret position followed by the characters;
// deleting as a selection of the removed range followed by Delete. So limits,
// number-only boxes and the change notifications stay the layer's, and the widget then
// shows the text, caret and selection the layer holds. GTK's positions count characters,
// the layer's bytes of UTF-8 (platform/win32/char_set.h); the peer maps them.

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
    static void onCursorMoved(GObject*, GParamSpec*, gpointer self);
    static gboolean onFocusOut(GtkWidget*, GdkEvent*, gpointer self);
    void hideSelection();
    void select(int start, int end);
    void typed(int position, const std::string& text);
    void deleted(int start, int end);
    void showCaret();
    std::string layerText() const;  // the layer's text, in its bytes

    GtkWidget* m_entry = nullptr;  // single line
    GtkWidget* m_view = nullptr;   // multiline
};

}  // namespace skyglass::platform::gtkbackend
