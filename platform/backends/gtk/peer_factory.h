#pragma once
// Chooses the peer for a window by where it sits (top-level or child) and by its class's
// kind (window_record.h), builds it and shows its state.

#include <memory>

#include "platform/windowing/backend.h"

namespace skyglass::platform::gtkbackend {

// The peer of a new window; null for an unknown window. GUI thread only.
std::unique_ptr<WindowPeer> makePeer(HWND hwnd);

}  // namespace skyglass::platform::gtkbackend
