#pragma once
// The monitor's resources: dialog templates, strings, icons, the logo and the version
// information, registered in the process's resource table at start.

// Registers every resource of the monitor; safe to call again (tests), each call
// replacing what the last one registered.
void RegisterMonitorResources();
