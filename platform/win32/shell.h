#pragma once
// The shell's execute operation: starts a program, never through a command shell.
//
// Contract of ShellExecuteA(window, verb, file, parameters, directory, showCommand):
// - `verb` null, empty or "open" (any case); any other verb has no program to run it
//   (SE_ERR_NOASSOC).
// - `directory` (null or empty: the current folder) resolves against the current folder
//   without regard to case (paths.h); missing or not a folder: SE_ERR_PNF.
// - `file` resolves in that folder the same way (a rooted name stands alone). Missing:
//   SE_ERR_FNF (SE_ERR_PNF when a folder along it is missing). A folder, or a file
//   without execute permission, has no program to open it here: SE_ERR_NOASSOC.
// - The file is executed directly (posix_spawn) in `directory`, with `parameters` split
//   into arguments at blanks, a pair of double quotes keeping blanks together (the quotes
//   themselves dropped). The program inherits the environment and the standard streams,
//   no other open file, and outlives the caller.
// - Returns a value greater than 32 when the program started; otherwise the error number
//   cast to HINSTANCE: SE_ERR_FNF (2), SE_ERR_PNF (3), SE_ERR_ACCESSDENIED (5),
//   SE_ERR_OOM (8), ERROR_BAD_FORMAT (11: not a program this system runs), SE_ERR_NOASSOC.
// - `showCommand` cannot change how a Linux program shows itself; it is recorded with the
//   rest of the call, so that a test can check it, and handed to the program in its
//   environment as SKYGLASS_SHOW_COMMAND (decimal), so that a program outside can see it.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/show_commands.h"
#include "platform/win32/win32_types.h"

// The shell's error numbers.
inline constexpr UINT_PTR SE_ERR_FNF = 2;
inline constexpr UINT_PTR SE_ERR_PNF = 3;
inline constexpr UINT_PTR SE_ERR_ACCESSDENIED = 5;
inline constexpr UINT_PTR SE_ERR_OOM = 8;
inline constexpr UINT_PTR SE_ERR_NOASSOC = 31;

HINSTANCE ShellExecuteA(HWND window, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        INT showCommand);
inline HINSTANCE ShellExecute(HWND window, LPCSTR verb, LPCSTR file, LPCSTR parameters,
                              LPCSTR directory, INT showCommand) {
    return ShellExecuteA(window, verb, file, parameters, directory, showCommand);
}

namespace skyglass::platform {

// One ShellExecuteA call as made and what came of it.
struct ShellExecuteRecord {
    HWND window = nullptr;
    std::string verb, file, parameters, directory;  // as passed; null recorded as empty
    INT showCommand = 0;
    std::filesystem::path program;  // the file executed (empty when none was found)
    std::filesystem::path workingFolder;
    std::vector<std::string> arguments;  // after the program's own name
    int pid = 0;                         // 0 when nothing started
    UINT_PTR result = 0;                 // the value returned
};

// The calls made since the last clear, oldest first. Thread-safe.
std::vector<ShellExecuteRecord> recordedShellExecutes();
void clearRecordedShellExecutes();

// How `parameters` is split into arguments (see above).
std::vector<std::string> splitParameters(std::string_view parameters);

// Waits, at most `timeout` of real time, for a program started by ShellExecuteA to end:
// its exit code (128 + the signal's number when a signal ended it), or nothing when it has
// not ended in time or `pid` is not one of ours. For tests and tools: the clock does not
// govern a process outside.
std::optional<int> waitForStartedProgram(int pid, std::chrono::milliseconds timeout);

}  // namespace skyglass::platform
