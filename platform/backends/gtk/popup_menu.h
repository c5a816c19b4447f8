#pragma once
// The layer's pop-up menu as a GtkMenu at a screen point.
//
// runPopupMenu shows the items (check marks, grayed items, separators, submenus) with
// the TPM_* alignment at `request.at`, runs the layer's messages while the menu is open
// (so timers keep firing) and returns the command a person chose, 0 when the menu was
// dismissed. A choice made through the layer (automation's chooseTrackedMenuItem) also
// closes it, with that choice. GUI thread only.

#include "platform/windowing/backend.h"

namespace skyglass::platform::gtkbackend {

UINT runPopupMenu(const PopupMenuRequest& request);

}  // namespace skyglass::platform::gtkbackend
