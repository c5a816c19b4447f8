#pragma once
// The programs' binary resources: icons and the logo, as the files' bytes.
//
// Contract: find(program, kind, id) returns the bytes of that resource (an .ico file for
// icons, a GIF file for the "GIF" type), or an empty span when the program has no such
// resource. The bytes live for the whole process.

#include <cstddef>
#include <span>

namespace skyglass::resources {

enum class Program { Monitor, Flashwise, Setup };
enum class Kind { Icon, Gif };

// Ids the programs use.
inline constexpr int kProgramIcon = 128;
inline constexpr int kTrayIconWeak = 164;
inline constexpr int kTrayIconOk = 165;
inline constexpr int kTrayIconNotOk = 166;
inline constexpr int kLogoGif = 180;
inline constexpr int kSetupIcon = 103;

std::span<const std::byte> find(Program program, Kind kind, int id);

}  // namespace skyglass::resources
