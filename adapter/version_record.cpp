/*
 * Decodes the two versions from their packed bytes and prints each as four decimal parts; a part
 * index outside 0 to 3 reads as 0.
 */
#include "adapter/version_record.h"

#include <cstdio>

DWORD VersionRecord::GetDriverPart(int i) const {
    if (i < 0 || i > 3) return 0;
    return i < 3 ? U8(static_cast<std::size_t>(i)) : U16(3);
}

DWORD VersionRecord::GetFirmwarePart(int i) const {
    if (i < 0 || i > 3) return 0;
    return U16(5 + static_cast<std::size_t>(i) * 2);
}

namespace {
std::string FormatFour(DWORD a, DWORD b, DWORD c, DWORD d) {
    char text[48];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", static_cast<int>(a), static_cast<int>(b),
                  static_cast<int>(c), static_cast<int>(d));
    return text;
}
}  // namespace

std::string VersionRecord::FormatDriverVersion() const {
    return FormatFour(GetDriverPart(0), GetDriverPart(1), GetDriverPart(2), GetDriverPart(3));
}

std::string VersionRecord::FormatFirmwareVersion() const {
    return FormatFour(GetFirmwarePart(0), GetFirmwarePart(1), GetFirmwarePart(2),
                      GetFirmwarePart(3));
}
