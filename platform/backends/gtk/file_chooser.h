#pragma once
// The file dialog as a GtkFileChooserDialog.
//
// Open or save, with the request's title, its filters (patterns matched without regard
// to case, as the original's file system did; the first filter chosen), the initial
// folder and file name ('\' taken as '/'). The layer's messages keep running while it is
// open. Returns the chosen full path, or nullopt when cancelled. What the original's
// dialog checked and did with the answer (OFN_FILEMUSTEXIST, OFN_PATHMUSTEXIST and
// OFN_OVERWRITEPROMPT with their messages, the default extension, the change of the
// current folder) is the layer's file dialog code, which asks again when it refuses an
// answer; so the rules hold once, the same on every backend. GUI thread only.

#include <optional>
#include <string>

#include "platform/windowing/backend.h"

namespace skyglass::platform::gtkbackend {

std::optional<std::string> runFileChooser(const FileDialogRequest& request);

// A filter pattern of the original ("*.rom", "*.*") as a GTK glob that ignores case
// ("*.[rR][oO][mM]", "*").
std::string caseFreePattern(const std::string& pattern);

}  // namespace skyglass::platform::gtkbackend
