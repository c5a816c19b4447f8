#pragma once
// Events, threads, sleeps and the tick count, all on the layer's clock.

#include "platform/win32/kernel_objects.h"
#include "platform/win32/win32_types.h"

struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID);

inline constexpr DWORD CREATE_SUSPENDED = 0x4;
inline constexpr DWORD STILL_ACTIVE = 259;

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState,
                    LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
// What a view outside the program shows of an event (the driver-call log): false when
// `handle` names no event.
bool describeEvent(HANDLE handle, bool* manualReset, bool* signalled);

// Starts `start(parameter)` on a new thread (or suspended until ResumeThread). The thread
// counts towards the test clock from this call until it returns.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize,
                    LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD flags,
                    LPDWORD threadId);
DWORD ResumeThread(HANDLE thread);
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
DWORD GetCurrentThreadId();

void Sleep(DWORD milliseconds);

// A thread asleep in Sleep still runs the calls another thread marked for it (the
// automation's reads while a program's busy loop sleeps), so a script can look at a busy
// program without waiting for its next pump. Installed by the window manager; pending()
// is read with Clock::mutex() held, serve() runs without it, both for `thread`.
struct SleepCalls {
    bool (*pending)(DWORD thread) = nullptr;
    void (*serve)(DWORD thread) = nullptr;
};
void setSleepCalls(SleepCalls calls);
DWORD GetTickCount();
