/*
 * Keeps the defined device names in one process-wide list under a mutex. DefineDosDeviceA lets
 * defineDosDevice check and record the call, then writes a line with the outcome to the request
 * log. A call with a null or empty name reaches that log but not the list.
 */
#include "platform/win32/dos_devices.h"

#include <mutex>

#include "platform/win32/call_log.h"
#include "platform/win32/kernel_objects.h"
#include "platform/win32/version.h"

namespace skyglass::platform {

namespace {
struct Record {
    std::mutex mutex;
    std::vector<DosDeviceDefinition> calls;
};
Record& record() {
    // Allocated once and not destroyed, so a call made during static destruction still finds a
    // live mutex and list.
    static Record* r = new Record();
    return *r;
}
}  // namespace

std::vector<DosDeviceDefinition> recordedDosDevices() {
    std::lock_guard lk(record().mutex);
    return record().calls;
}

void clearRecordedDosDevices() {
    std::lock_guard lk(record().mutex);
    record().calls.clear();
}

}  // namespace skyglass::platform

static BOOL defineDosDevice(DWORD flags, LPCSTR deviceName, LPCSTR targetPath);

BOOL DefineDosDeviceA(DWORD flags, LPCSTR deviceName, LPCSTR targetPath) {
    BOOL ok = defineDosDevice(flags, deviceName, targetPath);
    // Null stays distinct from "" in the log line, whereas the list stores either target as an
    // empty string.
    auto text = [](LPCSTR s) { return s ? "\"" + std::string(s) + "\"" : std::string("null"); };
    skyglass::platform::logDriverCall("DefineDosDeviceA(" + std::to_string(flags) + ", " +
                                      text(deviceName) + ", " + text(targetPath) + ") -> " +
                                      std::to_string(ok));
    return ok;
}

static BOOL defineDosDevice(DWORD flags, LPCSTR deviceName, LPCSTR targetPath) {
    using namespace skyglass::platform;
    if (!deviceName || !*deviceName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    {
        std::lock_guard lk(record().mutex);
        record().calls.push_back(
            DosDeviceDefinition{flags, deviceName, targetPath ? targetPath : ""});
    }
    if (!isNtFamily()) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return FALSE;
    }
    return TRUE;
}
