#pragma once
// The framework's start-up: what the window manager needs from the libraries above it
// before the framework makes its first window (the standard controls' window classes).
// AfxWinMain runs it, and so does every framework path that makes a window, so a test
// that makes a dialog without an application gets the same classes. Runs once; safe to
// call from any thread.

namespace skyglass::platform {

void startFramework();

}  // namespace skyglass::platform
