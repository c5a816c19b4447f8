#pragma once
// What every part of the GTK backend shares: the one thread that may call GTK, the trace
// lines, text conversion and signal blocking.

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/backends/gtk/gtk_headers.h"
#include "platform/win32/win32_types.h"

namespace skyglass::platform::gtkbackend {

// GTK is not thread-safe: one thread makes every GTK call. It is the first thread that
// shows something (creates a peer, a tray icon, a box); claimGuiThread() returns true
// on that thread, false on every other one. guiThread() is 0 until then.
bool claimGuiThread();
bool onGuiThread();
DWORD guiThread();
// Lets another thread claim GTK (the backend was dropped; its thread is done with GTK).
void releaseGuiThread();
// Runs fn on the GUI thread at its next main-context iteration; safe from any thread.
// Directly when called on the GUI thread and `direct` is true.
void invokeOnGui(std::function<void()> fn, bool direct = true);

// The position a tray host gave with a click, which stands for the pointer's position
// (GetCursorPos) until the pointer moves: a host's own panel may be out of this
// process's sight (another display server), so the pointer read here can be stale.
// setHostPointer takes the pointer's position at the time; hostPointer answers the
// host's position while the pointer is still there, and forgets it once it moved.
void setHostPointer(POINT at, POINT pointerNow);
bool hostPointer(POINT pointerNow, POINT* at);

// Trace lines ($SKYGLASS_GTK_TRACE=1): "gtk-trace: <text>" on standard error.
bool tracing();
void trace(const std::string& line);

// The programs' texts are UTF-8 byte strings (platform/win32/char_set.h); GTK takes only
// valid UTF-8. A byte that starts no character is shown as U+FFFD, so the text shown has
// one character for each of the layer's, and positions map one to one.
std::string gtkText(const std::string& text);
// A position in the text as GTK shows it (characters) as the layer's (bytes), and back.
int layerOffset(const std::string& layerText, int gtkChars);
int gtkOffset(const std::string& layerText, int layerBytes);

// Window texts use '&' before the access key ("&&" for an ampersand); GTK uses '_'.
std::string mnemonicText(const std::string& text);
// (Both give valid UTF-8.) The text as shown, access-key marks removed.
std::string plainText(const std::string& text);

// After a dialog of the backend's own closed (file chooser, message box): lets the X
// server take its window away and the windows under it redraw now, before the program
// goes on with work that does not return to the loop for a while.
void redrawUnder(GtkWidget* closed);

// A label that does not fit its room ends in an ellipsis and shows its whole text as its
// tooltip (looked at again whenever it is laid out). Safe to call again on the same label.
void ellipsizeWithTooltip(GtkWidget* label);

// Blocks, for its lifetime, every handler connected with `data` on the given objects,
// so that mirroring the layer's state into a widget does not come back as a person's
// action.
class SignalBlock {
  public:
    SignalBlock(std::initializer_list<gpointer> instances, gpointer data);
    SignalBlock(const std::vector<gpointer>& instances, gpointer data);
    ~SignalBlock();
    SignalBlock(const SignalBlock&) = delete;
    SignalBlock& operator=(const SignalBlock&) = delete;

  private:
    std::vector<gpointer> m_instances;
    gpointer m_data;
};

// Disconnects every handler connected with `data` on `instance` (a peer going away).
void disconnectHandlers(gpointer instance, gpointer data);

}  // namespace skyglass::platform::gtkbackend
