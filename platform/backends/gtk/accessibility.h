#pragma once
// What assistive technologies (screen readers, through ATK and AT-SPI) learn about the
// layer's controls on the GTK backend.
//
// - An edit box, combo box, slider, progress bar or list view has no text of its own to
//   be named by: it takes the name of its label, with a "labelled-by" relation to the
//   label (and "label-for" back), as the original platform's accessibility layer named
//   such controls. The label is the static that precedes the control in the tab order:
//   walking back over the statics just before it, the nearest whose text ends in ':'
//   (so a value shown between a label and its slider, "2346" "(Disabled)", is passed
//   over), else the nearest with text. When no static precedes it (the templates that
//   list their labels after the controls), the text static to its left on the same row,
//   else the group box it lies in, names it. The name is the label's text without its
//   access-key '&' and its closing ':'; it follows the label's text as it changes.
//   A check box or radio button with no text of its own is named by the text beside it
//   on its right (the Security page's "Key 1 :" for the first key's choice).
// - Buttons keep their own text as their name; radio buttons (drawn as round check
//   buttons) say they are radio buttons, group boxes that they are groupings, owner-drawn
//   buttons that they are push buttons.
//
// GUI thread only.

namespace skyglass::platform::gtkbackend {

class GtkPeer;

// Called for every peer once it has been built and shows its window's state.
void describeForAccessibility(GtkPeer& peer);

}  // namespace skyglass::platform::gtkbackend
