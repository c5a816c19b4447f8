#pragma once
// What a backend and the automation share: the console view's lines, the cursor, the
// queued answers and whether someone drives the program. Thread-safe.

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/win32_types.h"
#include "platform/windowing/backend.h"

namespace skyglass::platform::automation {

// Adds a line to the console view (recorded, and printed when printing is on).
void consoleLine(const std::string& line);
// What the backend saw, oldest first: "open dialog \"About\"", "tray add ...", ... (the
// console view's lines, recorded whether or not they are printed): the latest
// kMaxConsoleLines, so a long run keeps a bounded record. Thread-safe.
inline constexpr std::size_t kMaxConsoleLines = 10000;
std::vector<std::string> consoleLines();
void clearConsoleLines();
// Prints the console view to `stream` from now on (null: stop printing).
void setConsoleOutput(std::FILE* stream);

// The console view's control trace (--trace-controls, `trace controls on|off`).
void setControlTrace(bool on);
bool controlTrace();

POINT cursor();
void setCursor(POINT point);

// Someone (automation, a script) acts on the program: menus then wait for a choice.
void addDriver();
void removeDriver();
bool driven();

// Answers queued for the next boxes and file dialogs (consumed in order).
void queueMessageBoxAnswer(int button);
std::optional<int> takeMessageBoxAnswer();
void queueFileDialogAnswer(std::optional<std::string> path);
// nullopt: nothing queued; else the answer (an inner nullopt cancels).
std::optional<std::optional<std::string>> takeFileDialogAnswer();
void clearAnswers();
// Installs the layer hooks that consult the queues (again: replaces other hooks).
void installAnswerHooks();

// How the console view names a file dialog: `open file dialog "Open" filters
// "Firmware Image Files (*.rom)|*.rom|All Files (*.*)|*.*" flags 0x00081804`.
std::string fileDialogText(const FileDialogRequest& request);

}  // namespace skyglass::platform::automation
