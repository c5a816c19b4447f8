#pragma once
// A progress bar: a GtkProgressBar showing the layer's position within its range
// (vertical for PBS_VERTICAL). It takes no input.

#include "platform/backends/gtk/window_peer_base.h"

namespace skyglass::platform::gtkbackend {

class ProgressPeer final : public GtkPeer {
  public:
    explicit ProgressPeer(HWND hwnd) : GtkPeer(hwnd) {}

  protected:
    GtkWidget* build() override;
    void mirror(unsigned aspects) override;
};

}  // namespace skyglass::platform::gtkbackend
