/*
 * Answers file dialog requests from the hook or the backend and logs each request with its answer.
 * One mutex guards both the hook and the log, and it is held only while they are read or written,
 * not while a dialog is up. parseFilterString stands apart and touches no shared state.
 */
#include "platform/windowing/file_dialog_hook.h"

#include <mutex>

namespace skyglass::platform {
namespace {
std::mutex g_mutex;
FileDialogHook g_hook;
std::vector<FileDialogRecord> g_records;
}  // namespace

void setFileDialogHook(FileDialogHook hook) {
    std::lock_guard lk(g_mutex);
    g_hook = std::move(hook);
}

FileDialogAnswer showFileDialog(const FileDialogRequest& request) {
    FileDialogHook hook;
    {
        // std::mutex is not recursive, so the hook is copied here and run unlocked; it may then
        // call setFileDialogHook or showFileDialog itself without a deadlock.
        std::lock_guard lk(g_mutex);
        hook = g_hook;
    }
    std::optional<FileDialogAnswer> answer;
    if (hook) answer = hook(request);
    if (!answer) {
        auto path = backend().fileDialog(request);
        answer = path ? FileDialogAnswer{false, *path} : FileDialogAnswer{true, {}};
    }
    std::lock_guard lk(g_mutex);
    g_records.push_back(FileDialogRecord{request, *answer});
    return *answer;
}

std::vector<FileDialogRecord> recordedFileDialogs() {
    std::lock_guard lk(g_mutex);
    return g_records;
}

void clearRecordedFileDialogs() {
    std::lock_guard lk(g_mutex);
    g_records.clear();
}

std::vector<std::pair<std::string, std::string>> parseFilterString(const std::string& filter) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : filter) {
        if (c == '|') {
            parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) parts.push_back(current);
    std::vector<std::pair<std::string, std::string>> out;
    // A last piece without a partner is dropped: "A|*.a||" splits into "A", "*.a" and "", which
    // gives one pair.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty() && parts[i + 1].empty()) break;  // the closing "||"
        out.emplace_back(parts[i], parts[i + 1]);
    }
    return out;
}

}  // namespace skyglass::platform
