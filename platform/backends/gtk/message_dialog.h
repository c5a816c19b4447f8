#pragma once
// Message boxes as GtkMessageDialogs: the caption as the title, the information,
// exclamation, question or error icon of the box's MB_ICON* bits, its buttons in the
// platform's order with the MB_DEFBUTTON* default. The box is modal to its owner's
// window (kept above others for system-modal and topmost boxes) while the layer's
// messages keep running. Closing the box (Escape, the close button) answers IDCANCEL
// when the box has a Cancel button, IDOK for a box with only OK, and is refused
// otherwise, as the original's boxes did. GUI thread only.

#include "platform/windowing/backend.h"

namespace skyglass::platform::gtkbackend {

int runMessageDialog(const MessageBoxRequest& request);

}  // namespace skyglass::platform::gtkbackend
