#pragma once
// Inside the window manager: what the queue, the window table and the dialogs share. The
// part the class framework uses is framework_access.h.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/windowing/dialog_template.h"
#include "platform/windowing/framework_access.h"
#include "platform/windowing/window_record.h"

namespace skyglass::platform {

// Runs a message through the window's procedure on the calling thread (the attached
// object's WindowProc, else the class procedure). 0 for an unknown window.
LRESULT deliverMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Called by the queue after a WM_PAINT handler returned: validates a window that was
// not validated and not invalidated again meanwhile.
void finishPaint(HWND hwnd, unsigned serialBefore);
unsigned paintSerial(HWND hwnd);

// The table of windows. insertRecord gives the new window its handle; removeRecord takes
// it out (the record is returned so its parts can be released outside the table lock).
HWND insertRecord(std::unique_ptr<WindowRecord> record);
std::unique_ptr<WindowRecord> removeRecord(HWND hwnd);
// Top-level stacking: add a new window on top of its band; take one out; move one.
void addTopLevel(HWND hwnd);
void removeTopLevel(HWND hwnd);
void placeTopLevel(HWND hwnd, HWND insertAfter);
// The title other processes and FindWindowA see (top-level windows only).
void publishTitle(HWND hwnd, const std::string& title, bool topLevel);
std::vector<std::pair<HWND, std::string>> publishedTitles();
// Makes the window's peer, and those of its children made before it had one.
void createPeers(HWND hwnd);
// Increments the window's paint serial (invalidation); any thread.
void bumpPaintSerial(HWND hwnd);

// Runs fn on the window's thread (directly when it is this one); false for an unknown
// window.
bool onWindowThread(HWND hwnd, const std::function<void()>& fn);

// Forgets a person's action once its message was handled.
void forgetPersonAction(WPARAM wParam);

// The class used when a template names a class nobody registered.
inline constexpr const char* kFallbackClass = "AfxWnd";

}  // namespace skyglass::platform
