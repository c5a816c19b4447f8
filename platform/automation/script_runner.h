#pragma once
// The --script FILE runner: reads a script of actions and checks (syntax in
// docs/headless-script.md) and runs it against the program from its own thread, through
// the automation API. A failed check or action stops the script, names the line on
// stderr and makes the program's exit code 1; when the script ends, the program is
// asked to close: its open dialogs first, then its main window (WM_CLOSE to each).

#include <string>
#include <vector>

#include "platform/win32/win32_types.h"

namespace skyglass::platform::automation {

struct ScriptCommand {
    int line = 0;
    std::vector<std::string> words;  // the command word first; quotes removed
    bool during = false;  // "during STEP": delivered inside a busy loop that pumps the queue
};

// Splits a script into commands; false with "LINE: message" in `error` for a bad line
// (an unknown command, a missing argument, an open quote).
bool parseScript(const std::string& text, std::vector<ScriptCommand>& out, std::string* error);

class ScriptRunner {
  public:
    // `interactive`: no file; commands come line by line from standard input (a person at
    // a terminal): an error is shown and the next line is read; the end of the input
    // closes the program. "clock test" has no place there.
    ScriptRunner(std::string file, DWORD uiThread, bool interactive = false);
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // Reads and checks the file (errors on stderr); applies "clock test" at once.
    bool load();
    // Runs it on a thread of its own.
    void start();
    // With Clock::mutex() held: the script has finished.
    bool doneLocked() const { return m_done; }
    void join();
    bool failed() const { return m_failed; }
    bool interactive() const { return m_interactive; }

  private:
    static DWORD entry(LPVOID self);
    void run();
    void runInteractive();

    std::string m_file;
    DWORD m_uiThread;
    bool m_interactive;
    std::vector<ScriptCommand> m_commands;
    HANDLE m_thread = nullptr;
    bool m_done = false;    // guarded by Clock::mutex()
    bool m_failed = false;  // written by the script thread before m_done
};

}  // namespace skyglass::platform::automation
