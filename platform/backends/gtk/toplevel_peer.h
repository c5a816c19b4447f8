#pragma once
// A top-level window of the layer (the hidden frame, modal and modeless dialogs, message
// windows) as a GtkWindow whose client area is a GtkFixed of the window's size.
//
// Shown where and as large as the layer says; title, icon, modality (with its owner as
// the transient parent), keep-above for topmost windows. A person's close (the window
// manager's close button) becomes WM_SYSCOMMAND SC_CLOSE; Enter and Escape go to the
// layer's focus window as keys, so the dialog's OK and cancel rules stay the layer's.

#include "platform/backends/gtk/window_peer_base.h"

namespace skyglass::platform::gtkbackend {

class ToplevelPeer final : public GtkPeer {
  public:
    explicit ToplevelPeer(HWND hwnd) : GtkPeer(hwnd) {}
    GtkFixed* childArea() override { return m_area; }

  protected:
    GtkWidget* build() override;
    void mirror(unsigned aspects) override;
    bool placesItself() const override { return true; }

  private:
    void showState(const WindowRecord& r);
    static gboolean onDelete(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean onKey(GtkWidget*, GdkEventKey* event, gpointer self);

    GtkFixed* m_area = nullptr;
    bool m_shown = false;
    std::string m_title;
};

}  // namespace skyglass::platform::gtkbackend
