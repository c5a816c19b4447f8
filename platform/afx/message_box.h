#pragma once
// The framework's message box: AfxMessageBox uses the application's name as the caption
// (through CWinApp::DoMessageBox when there is an application object); with a string id
// it shows that string resource (an empty text if missing). The box itself is the window
// manager's (platform/windowing/message_box.h).

#include "platform/windowing/message_box.h"

int AfxMessageBox(LPCSTR text, UINT type = MB_OK, UINT helpId = 0);
int AfxMessageBox(UINT promptId, UINT type = MB_OK, UINT helpId = static_cast<UINT>(-1));
