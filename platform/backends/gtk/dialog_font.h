#pragma once
// Dialog fonts and the look of the backend's windows.
//
// A dialog template names a font (face and point size); its positions are in dialog
// units of that font: 4 horizontal units are one average character width, 8 vertical
// units one character height. The backend measures the font GTK will really use (the
// desktop's sans-serif face stands in for the original's dialog faces) so that a layout
// fits its texts, and gives the dialog's widgets that font through a CSS class.

#include <string>
#include <utility>
#include <vector>

#include "platform/win32/win32_types.h"

namespace skyglass::platform::gtkbackend {

// The family GTK shows for a template's face ("MS Sans Serif" and the other dialog
// faces of the original become "Sans"; any other face is looked up as it is).
std::string familyForFace(const std::string& face);

// Average character width (of the 52 letters, rounded as the original did) and line
// height in pixels of `face` at `pointSize` on the default screen; the classic 6 x 13
// when no screen is open.
SIZE measureBaseUnits(const std::string& face, int pointSize);

// The CSS class that gives a window and its widgets this font (its rule added on first
// use). GUI thread only.
std::string fontClass(const std::string& face, int pointSize);

// The backend's style sheet for its windows (compact widgets, so that controls fit the
// sizes the templates give them; dialog background in the system's button face).
// Installed once on the default screen; GUI thread only.
void installStyles();

// The system colours of the running GTK theme (window background, view, text,
// selection, insensitive text, and the 3-D shades derived from the background), for the
// layer's scheme. Empty without a screen.
std::vector<std::pair<int, COLORREF>> themeSystemColors();

// A text colour a program chose, made readable on `background`: when the two are too
// close in lightness (contrast below 4.5:1), the colour's lightness is moved away from
// the background's, its hue kept.
COLORREF readableOn(COLORREF text, COLORREF background);

// CSS classes of the backend's windows.
inline constexpr const char* kWindowClass = "skyglass-window";

}  // namespace skyglass::platform::gtkbackend
