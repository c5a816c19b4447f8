#pragma once
// PumpMessages: the programs' own drain of the calling thread's message queue, used by
// the waits that poll the driver once a second on the user-interface thread (the survey
// followed by the Site Survey page, the firmware utility's upgrade).
//
// Contract: peeks with remove, translates and dispatches every waiting message until the
// queue is empty, then returns TRUE. A quit message is not swallowed: it is posted again
// with its exit code and PumpMessages returns FALSE at once, so the caller ends its wait
// and the message loop outside it ends the program as the quit asked.

#include "platform/win32/win32_types.h"

BOOL PumpMessages();
