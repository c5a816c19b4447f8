#pragma once
// The file dialog as a GtkFileChooserDialog.
//
// Open or save, with the request's title, its filters (patterns matched without regard
// to case, as the original's file system did; the first filter chosen), the initial
// folder and file name ('\' taken as '/'). The original's flags are honoured: a file
// that must exist (OFN_FILEMUSTEXIST) or a folder that must exist (OFN_PATHMUSTEXIST)
// is checked when the person accepts, and a missing one is reported in a box while the
// chooser stays open; OFN_OVERWRITEPROMPT asks before replacing a file; a save name
// without an extension gets the default extension. The layer's messages keep running
// while it is open. Returns the chosen full path, or nullopt when cancelled. Changing
// the current folder to the file's folder is the layer's part (the file dialog's own
// code), so it happens the same way on every backend. GUI thread only.

#include <optional>
#include <string>

#include "platform/backends/backend.h"

namespace skyglass::platform::gtkbackend {

std::optional<std::string> runFileChooser(const FileDialogRequest& request);

// A filter pattern of the original ("*.rom", "*.*") as a GTK glob that ignores case
// ("*.[rR][oO][mM]", "*").
std::string caseFreePattern(const std::string& pattern);

}  // namespace skyglass::platform::gtkbackend
