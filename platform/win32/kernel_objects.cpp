/*
 * Maps handle values to shared kernel objects and blocks callers on them through the Clock.
 * WaitForSingleObject finds its object under the table's mutex, lets that go, and only then waits
 * under the clock's mutex. The last error is kept per thread.
 */
#include "platform/win32/kernel_objects.h"

#include <map>
#include <mutex>

#include "platform/win32/clock.h"

namespace skyglass::platform {
namespace {
struct HandleTable {
    std::mutex mutex;
    std::map<std::uintptr_t, std::shared_ptr<KernelObject>> objects;
    // Values run 0x100, 0x104, 0x108 and are not reused, so a closed handle fails the lookup
    // instead of naming a newer object.
    std::uintptr_t next = 0x100;
};
HandleTable& table() {
    static HandleTable* t = new HandleTable();
    return *t;
}
thread_local DWORD t_lastError = 0;
}  // namespace

HANDLE insertHandle(std::shared_ptr<KernelObject> object) {
    auto& t = table();
    std::lock_guard lk(t.mutex);
    std::uintptr_t id = t.next;
    t.next += 4;
    t.objects.emplace(id, std::move(object));
    return reinterpret_cast<HANDLE>(id);
}

std::shared_ptr<KernelObject> lookupHandle(HANDLE handle) {
    auto& t = table();
    std::lock_guard lk(t.mutex);
    auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == t.objects.end() ? nullptr : it->second;
}

std::size_t openHandleCount() {
    auto& t = table();
    std::lock_guard lk(t.mutex);
    return t.objects.size();
}

}  // namespace skyglass::platform

using skyglass::platform::Clock;

BOOL CloseHandle(HANDLE handle) {
    auto& t = skyglass::platform::table();
    // Declared before the guard, hence destroyed after the unlock; a destructor that used the
    // table would otherwise block on this mutex.
    std::shared_ptr<skyglass::platform::KernelObject> doomed;  // destroyed outside the lock
    std::lock_guard lk(t.mutex);
    auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == t.objects.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    doomed = std::move(it->second);
    t.objects.erase(it);
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    // This reference keeps the object alive if another thread closes the handle during the wait.
    auto object = skyglass::platform::lookupHandle(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    auto& clock = Clock::instance();
    // Computed before locking, because deadlineAfter() takes the same non-recursive mutex through
    // now(). With 0 ms the deadline is already reached, so the call does not block.
    Clock::Ms deadline = milliseconds == INFINITE ? Clock::kForever : clock.deadlineAfter(milliseconds);
    std::unique_lock lk(clock.mutex());
    if (!clock.waitUntil(lk, [&] { return object->signaled(); }, deadline)) return WAIT_TIMEOUT;
    // Still under the lock that saw the signal, so two waiters cannot both take one auto-reset
    // signal.
    object->consumeSignal();
    return WAIT_OBJECT_0;
}

DWORD GetLastError() { return skyglass::platform::t_lastError; }
void SetLastError(DWORD error) { skyglass::platform::t_lastError = error; }
