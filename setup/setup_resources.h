#pragma once
// The launcher's resources: its program icon (103) and its version information.

inline constexpr unsigned kSetupIconId = 103;
// The launcher's version resource, which `setup --version` prints.
inline constexpr unsigned short kSetupVersion[4] = {1, 0, 0, 1};
inline constexpr const char* kSetupVersionText = "1.0.0.1";

// Registers the launcher's resources in the process's table; safe to call again.
void RegisterSetupResources();
