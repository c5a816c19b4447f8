/*
 * Holds the process-wide state that a backend and the code driving the program share, behind one
 * mutex apart from an atomic trace flag. Answers wait in first-in, first-out queues until the
 * hooks set by installAnswerHooks take them as message boxes and file dialogs come up. Each answer
 * taken that way is also written to the console record, stamped with the layer's clock. When a
 * queue is empty the hook returns nullopt and logs nothing, so the layer's default applies. Queued
 * answers reach a box or dialog only once the hooks are installed.
 */
#include "platform/automation/automation_state.h"

#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/win32/clock.h"
#include "platform/windowing/file_dialog_hook.h"
#include "platform/windowing/message_box.h"

namespace skyglass::platform::automation {
namespace {

std::mutex g_mutex;
std::deque<std::string> g_lines;
std::FILE* g_output = nullptr;
POINT g_cursor{0, 0};
int g_drivers = 0;
std::deque<int> g_boxAnswers;
std::deque<std::optional<std::string>> g_fileAnswers;

// Clock milliseconds shown as seconds, right-aligned so lines keep their columns: 1500 gives "[
// 1.500] ".
std::string stamp() {
    char buf[32];
    std::snprintf(buf, sizeof buf, "[%9.3f] ",
                  static_cast<double>(Clock::instance().now()) / 1000.0);
    return buf;
}

std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

}  // namespace

void consoleLine(const std::string& line) {
    // The stamp is made before the lock is taken, so g_mutex is not held while the clock is read.
    std::string full = stamp() + line;
    std::lock_guard lk(g_mutex);
    g_lines.push_back(full);
    while (g_lines.size() > kMaxConsoleLines) g_lines.pop_front();
    if (g_output) {
        std::fprintf(g_output, "%s\n", full.c_str());
        // Flushed line by line, so the output is complete up to the last event even if the process
        // ends abruptly.
        std::fflush(g_output);
    }
}

std::vector<std::string> consoleLines() {
    std::lock_guard lk(g_mutex);
    return {g_lines.begin(), g_lines.end()};
}

void clearConsoleLines() {
    std::lock_guard lk(g_mutex);
    g_lines.clear();
}

void setConsoleOutput(std::FILE* stream) {
    std::lock_guard lk(g_mutex);
    g_output = stream;
}

namespace {
// Atomic rather than guarded by g_mutex, so reading the flag costs no lock.
std::atomic<bool> g_controlTrace{false};
}  // namespace

void setControlTrace(bool on) {
    g_controlTrace = on;
}

bool controlTrace() {
    return g_controlTrace;
}

POINT cursor() {
    std::lock_guard lk(g_mutex);
    return g_cursor;
}

void setCursor(POINT point) {
    std::lock_guard lk(g_mutex);
    g_cursor = point;
}

void addDriver() {
    std::lock_guard lk(g_mutex);
    ++g_drivers;
}

void removeDriver() {
    std::lock_guard lk(g_mutex);
    // An unmatched call leaves the count at zero; below zero, the next addDriver would not make
    // driven() true.
    if (g_drivers > 0) --g_drivers;
}

bool driven() {
    std::lock_guard lk(g_mutex);
    return g_drivers > 0;
}

void queueMessageBoxAnswer(int button) {
    std::lock_guard lk(g_mutex);
    g_boxAnswers.push_back(button);
}

std::optional<int> takeMessageBoxAnswer() {
    std::lock_guard lk(g_mutex);
    if (g_boxAnswers.empty()) return std::nullopt;
    int a = g_boxAnswers.front();
    g_boxAnswers.pop_front();
    return a;
}

void queueFileDialogAnswer(std::optional<std::string> path) {
    std::lock_guard lk(g_mutex);
    g_fileAnswers.push_back(std::move(path));
}

std::optional<std::optional<std::string>> takeFileDialogAnswer() {
    std::lock_guard lk(g_mutex);
    if (g_fileAnswers.empty()) return std::nullopt;
    auto a = g_fileAnswers.front();
    g_fileAnswers.pop_front();
    return a;
}

void clearAnswers() {
    std::lock_guard lk(g_mutex);
    g_boxAnswers.clear();
    g_fileAnswers.clear();
}

std::string fileDialogText(const FileDialogRequest& request) {
    std::string filters;
    for (const auto& [description, patterns] : request.filters)
        filters += (filters.empty() ? "" : "|") + description + "|" + patterns;
    // "0x", eight digits and the terminator take 11 of the 16 bytes.
    char flags[16];
    std::snprintf(flags, sizeof flags, "0x%08X", static_cast<unsigned>(request.flags));
    return std::string(request.open ? "open" : "save") + " file dialog " + quoted(request.title) +
           " filters " + quoted(filters) + " flags " + flags;
}

void installAnswerHooks() {
    {
        setMessageBoxHook([](const MessageBoxRecord& box) -> std::optional<int> {
            auto answer = takeMessageBoxAnswer();
            if (answer) {
                std::string icon = messageBoxIconName(box.type);
                consoleLine("message box " + quoted(box.caption) +
                            (icon.empty() ? "" : " (" + icon + ")") + ": " + quoted(box.text) +
                            " -> " + std::to_string(*answer));
            }
            return answer;
        });
        setFileDialogHook([](const FileDialogRequest& request) -> std::optional<FileDialogAnswer> {
            auto answer = takeFileDialogAnswer();
            if (!answer) return std::nullopt;
            // The outer optional holds a value and the inner one does not: a cancel was queued,
            // which differs from nothing being queued.
            if (!*answer) {
                consoleLine(fileDialogText(request) + ": cancelled");
                return FileDialogAnswer{true, {}};
            }
            consoleLine(fileDialogText(request) + ": " + quoted(**answer));
            return FileDialogAnswer{false, **answer};
        });
    }
}

}  // namespace skyglass::platform::automation
