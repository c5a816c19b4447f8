#pragma once
// Message beeps. Every beep is recorded, so that a test can see that (and which) one
// sounded; the sound itself comes from a hook that the presentation backend sets.

#include <functional>
#include <vector>

#include "platform/win32/win32_types.h"

// The sound types MessageBeep takes (the message box icon values).
inline constexpr UINT MB_OK = 0x00000000;
inline constexpr UINT MB_ICONHAND = 0x00000010;
inline constexpr UINT MB_ICONERROR = MB_ICONHAND;
inline constexpr UINT MB_ICONSTOP = MB_ICONHAND;
inline constexpr UINT MB_ICONQUESTION = 0x00000020;
inline constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
inline constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr UINT MB_ICONASTERISK = 0x00000040;
inline constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr UINT MB_SIMPLEBEEP = 0xFFFFFFFF;

// Records `type` and sounds it through the beep hook. Always TRUE.
BOOL MessageBeep(UINT type);

namespace skyglass::platform {

// The beeps sounded since the last clear, oldest first. Thread-safe.
std::vector<UINT> recordedBeeps();
void clearRecordedBeeps();

// Makes the sound of a beep. Called on the beeping thread, after the beep is recorded; it
// must not call MessageBeep. An empty hook restores the default: a terminal bell written
// to stderr when stderr is a terminal, nothing otherwise.
using BeepHook = std::function<void(UINT type)>;
void setBeepHook(BeepHook hook);

}  // namespace skyglass::platform
