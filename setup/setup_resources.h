#pragma once
// The launcher's resources: its program icon (103) and its version information.

inline constexpr unsigned kSetupIconId = 103;

// Registers the launcher's resources in the process's table; safe to call again.
void RegisterSetupResources();
