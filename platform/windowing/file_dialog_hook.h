#pragma once
// The file dialog's path through the layer: the hook (tests, scripts) first, else the
// backend. The open-file dialog class of the controls calls showFileDialog.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/windowing/backend.h"

namespace skyglass::platform {

struct FileDialogAnswer {
    bool cancelled = false;
    std::string path;  // full path when not cancelled (as typed: '\' or '/' allowed)
};

// The hook answers a request (nullopt: let the backend show the dialog). Runs on the
// thread that opened the dialog. Empty: no hook.
using FileDialogHook = std::function<std::optional<FileDialogAnswer>(const FileDialogRequest&)>;
void setFileDialogHook(FileDialogHook hook);

// Asks the hook, else the backend; records the request and its answer.
FileDialogAnswer showFileDialog(const FileDialogRequest& request);

struct FileDialogRecord {
    FileDialogRequest request;
    FileDialogAnswer answer;
};
std::vector<FileDialogRecord> recordedFileDialogs();
void clearRecordedFileDialogs();

// Splits the framework's filter form "Desc|*.a;*.b|Desc2|*.c||" into pairs.
std::vector<std::pair<std::string, std::string>> parseFilterString(const std::string& filter);

}  // namespace skyglass::platform
