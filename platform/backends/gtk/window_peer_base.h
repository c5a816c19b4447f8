#pragma once
// The GTK side of one window of the layer.
//
// A GtkPeer owns one outer widget: a GtkWindow for a top-level window, else a widget put
// in the child area (a GtkFixed) of the nearest ancestor that has one, at the window's
// position in pixels. update() re-reads the aspects the layer says changed from the
// window's record and shows them; what the peer mirrors it sets with its own signal
// handlers blocked, so setting a widget never comes back as a person's action. In the
// other direction each peer turns its widgets' signals into the layer's input
// (postPersonAction, keys, WM_SYSCOMMAND) in one place, and keeps no state of its own
// that the layer also keeps.
//
// Lifetime: made by the backend's createPeer on the window's thread (the GUI thread)
// and destroyed when the window goes, children's peers first; the destructor destroys
// the outer widget and everything in it.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/backends/gtk/gtk_headers.h"
#include "platform/backends/gtk/gtk_support.h"
#include "platform/windowing/backend.h"
#include "platform/windowing/person_input.h"
#include "platform/windowing/window_record.h"

namespace skyglass::platform::gtkbackend {

class GtkPeer : public WindowPeer {
  public:
    explicit GtkPeer(HWND hwnd);
    ~GtkPeer() override;
    GtkPeer(const GtkPeer&) = delete;
    GtkPeer& operator=(const GtkPeer&) = delete;

    // Builds the widgets, places them and shows the window's whole state. Called once
    // by the backend right after construction (virtual calls are not made from the
    // constructor).
    void start();
    void update(unsigned aspects) final;

    HWND hwnd() const { return m_hwnd; }
    GtkWidget* outer() const { return m_outer; }
    // The container that holds the window's children; null when children go to an
    // ancestor's area.
    virtual GtkFixed* childArea() { return nullptr; }
    // The GtkWindow of the top-level window this peer belongs to (may be null).
    GtkWindow* toplevelWindow() const;

    // The peer of a window of this backend, or null.
    static GtkPeer* of(HWND hwnd);
    // Outer widgets of peers not yet finalized by GTK (tests check nothing leaks).
    static std::size_t liveWidgets();

  protected:
    // Makes the outer widget (and any inner ones). Called once from start().
    virtual GtkWidget* build() = 0;
    // Shows the control's own aspects (text, content, surface...). The base class has
    // already handled visibility, enabled state, geometry and focus.
    virtual void mirror(unsigned aspects) = 0;
    // The widget that takes the keyboard focus for this window (null: none).
    virtual GtkWidget* focusWidget() { return nullptr; }
    // True for top-level peers, which place and show themselves.
    virtual bool placesItself() const { return false; }

    const WindowRecord* record() const { return readWindowRecord(m_hwnd); }
    void traceFocus();
    // Connects `handler` to `signal` of `instance` with this peer as its data; the
    // connection is blocked while mirroring and cut when the peer goes.
    void connect(gpointer instance, const char* signal, GCallback handler, bool after = false);
    // Blocks this peer's handlers on every instance it connected to, for the block's life.
    SignalBlock quiet() { return SignalBlock(m_instances, this); }
    // A person's action on this window, handed to the layer (refused when the window is
    // out of reach).
    bool act(const PersonAction& action);
    bool act(PersonActionKind kind, int index = -1, int value = 0);

    HWND m_hwnd;
    GtkWidget* m_outer = nullptr;

  private:
    void place();
    static gboolean onFocusIn(GtkWidget*, GdkEvent*, gpointer self);
    std::vector<gpointer> m_instances;
};

}  // namespace skyglass::platform::gtkbackend
