#pragma once
// Handles of kernel objects (events, threads) and the waits on them.
//
// Contract: a HANDLE names a KernelObject in the process's handle table until
// CloseHandle; an object lives while a handle or a running thread refers to it.
// signaled() is read with the clock's mutex held; a change to it is made under that
// mutex and followed by Clock::notifyAll().

#include <memory>

#include "platform/win32/win32_types.h"

namespace skyglass::platform {

class KernelObject {
public:
    virtual ~KernelObject() = default;
    // Both called with the clock's mutex held.
    virtual bool signaled() const = 0;
    virtual void consumeSignal() {}  // auto-reset events clear on a successful wait
};

HANDLE insertHandle(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> lookupHandle(HANDLE handle);
// Number of open handles (tests check that nothing leaks).
std::size_t openHandleCount();

}  // namespace skyglass::platform

inline constexpr DWORD INFINITE = 0xFFFFFFFF;
inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_ABANDONED = 0x80;
inline constexpr DWORD WAIT_TIMEOUT = 258;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

BOOL CloseHandle(HANDLE handle);
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
DWORD GetLastError();
void SetLastError(DWORD error);
