#include "platform/win32/dos_devices.h"

#include <mutex>

#include "platform/win32/kernel_objects.h"
#include "platform/win32/version.h"

namespace skyglass::platform {

namespace {
struct Record {
    std::mutex mutex;
    std::vector<DosDeviceDefinition> calls;
};
Record& record() {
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

BOOL DefineDosDeviceA(DWORD flags, LPCSTR deviceName, LPCSTR targetPath) {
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
