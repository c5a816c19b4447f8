/*
 * Runs commands one at a time through Step on a thread of its own, while the UI thread goes on
 * serving the program. The commands come either from a file, parsed as a whole by load before
 * start creates the thread, or line by line from standard input. A failed command ends a file's
 * run and sets m_failed, but is only printed in interactive mode. Both ways end by setting m_done
 * under the clock's mutex and waking the clock's waiters.
 */
#include "platform/automation/script_runner.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/automation/automation.h"
#include "platform/automation/automation_state.h"
#include "platform/automation/script_language.h"
#include "platform/win32/sync.h"
#include "platform/windowing/message_queue.h"
#include "platform/windowing/thread_queue.h"

namespace skyglass::platform::automation {

using script::closeProgram;
using script::Step;

ScriptRunner::ScriptRunner(std::string file, DWORD uiThread, bool interactive)
    : m_file(std::move(file)), m_uiThread(uiThread), m_interactive(interactive) {}

// Closing the handle neither stops the thread nor waits for it, and the thread uses this object,
// so join has to come before destruction.
ScriptRunner::~ScriptRunner() {
    if (m_thread) CloseHandle(m_thread);
}

bool ScriptRunner::load() {
    std::ifstream in(m_file);
    if (!in) {
        std::fprintf(stderr, "script %s: cannot be read\n", m_file.c_str());
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    if (!parseScript(text.str(), m_commands, &error)) {
        // The error already begins with the line number, so the output reads "script FILE:12:
        // message".
        std::fprintf(stderr, "script %s:%s\n", m_file.c_str(), error.c_str());
        return false;
    }
    // The parser accepts clock only as the first command, so a look at the front is enough.
    if (!m_commands.empty() && m_commands.front().words[0] == "clock")
        Clock::instance().useTestClock(0);
    return true;
}

void ScriptRunner::start() {
    currentQueue();  // the UI thread (this one) has its queue before the script looks for it
    {
        // And it takes part in the test clock from now on, so time waits for it.
        std::unique_lock lk(Clock::instance().mutex());
        // The condition holds at once, so nothing is waited for; the call is made for its effect
        // on the clock.
        Clock::instance().waitUntil(
            lk, [] { return true; }, Clock::kForever);
    }
    m_thread = CreateThread(nullptr, 0, &ScriptRunner::entry, this, 0, nullptr);
}

DWORD ScriptRunner::entry(LPVOID self) {
    static_cast<ScriptRunner*>(self)->run();
    return 0;
}

void ScriptRunner::runInteractive() {
    Automation ui(m_uiThread);
    ui.setBusyLimit(script::kBusyLimitMs);
    AppThread::waitForStart(m_uiThread);
    std::printf(
        "console: type commands, one a line ('help' lists them; end of input closes "
        "the program)\n");
    std::fflush(stdout);
    std::string line;
    int number = 0;
    auto prompt = [] {
        std::fputs("> ", stdout);
        std::fflush(stdout);
    };
    prompt();
    while (std::getline(std::cin, line)) {
        ++number;
        std::vector<ScriptCommand> commands;
        std::string error;
        if (!parseScript(line, commands, &error)) {
            // Each typed line is parsed as a script of its own, so the number in front would be 1
            // every time; it is cut off.
            auto colon = error.find(": ");
            std::printf("error: %s\n",
                        colon == std::string::npos ? error.c_str() : error.c_str() + colon + 2);
            std::fflush(stdout);
            prompt();
            continue;
        }
        for (const auto& cmd : commands) {
            // The parser lets "clock test" through here, because each line starts with an empty
            // command list.
            if (cmd.words[0] == "clock") {
                std::printf("error: the test clock is chosen in a script's first line only\n");
                continue;
            }
            Step step(ui, cmd);
            if (!step.run()) std::printf("error: %s\n", step.error().c_str());
            std::fflush(stdout);
            // After close the thread reads no more input and skips the closeProgram below, which
            // serves the end of input.
            if (cmd.words[0] == "close") return;
        }
        prompt();
    }
    closeProgram(ui);
}

void ScriptRunner::run() {
    if (m_interactive) {
        runInteractive();
        std::lock_guard lk(Clock::instance().mutex());
        m_done = true;
        Clock::instance().notifyAll();
        return;
    }
    {
        // `ui` lives in this block so that it is gone before m_done is set.
        Automation ui(m_uiThread);
        ui.setBusyLimit(script::kBusyLimitMs);
        AppThread::waitForStart(m_uiThread);
        for (const auto& cmd : m_commands) {
            Step step(ui, cmd);
            if (!step.run()) {
                std::fprintf(stderr, "script %s:%d: %s\n", m_file.c_str(), cmd.line,
                             step.error().c_str());
                consoleLine("script failed at line " + std::to_string(cmd.line) + ": " +
                            step.error());
                // Written without the lock, but before m_done is set under it, so a reader who has
                // seen m_done with the mutex held also sees this value.
                m_failed = true;
                break;
            }
        }
        // The script is over: the program closes as if a person closed it.
        closeProgram(ui);
    }
    {
        std::lock_guard lk(Clock::instance().mutex());
        m_done = true;
    }
    Clock::instance().notifyAll();
}

void ScriptRunner::join() {
    // Returns at once when start was never called.
    if (m_thread) WaitForSingleObject(m_thread, INFINITE);
}

}  // namespace skyglass::platform::automation
