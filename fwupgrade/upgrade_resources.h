#pragma once
// The firmware utility's resources: the upgrade dialog (102) and the about box (100), the
// strings, the program icon (128) and the version information, registered in the
// process's resource table at start.

// Registers every resource of the utility; safe to call again (tests), each call replacing
// what the last one registered.
void RegisterUpgradeResources();
