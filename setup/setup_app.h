#pragma once
// CSetupApp: the launcher's application object. Its start-up starts the installer
// "SetUp.EXE" in the folder "Utility" below the current folder, hidden, and ends.

#include "platform/afx/cwinapp.h"

// The installer and the folder it lies in, relative to the launcher's current folder.
inline constexpr const char* kInstallerFile = "SetUp.EXE";
inline constexpr const char* kInstallerFolder = "Utility";
// The title of the launcher's hidden frame.
inline constexpr const char* kSetupFrameTitle = "SetUp";

class CSetupApp : public CWinApp {
  public:
    CSetupApp();

    // Creates the hidden frame, starts the installer, destroys the frame (which posts the
    // quit message) and returns TRUE, so the message loop ends at once with code 0.
    // Nothing is reported when the installer cannot be started.
    BOOL InitInstance() override;
};

// The one application object of the launcher.
extern CSetupApp theSetupApp;
