/*
 * Looks up icons and the logo, linked into the program as byte arrays, by program, kind and id.
 * The macro declares the arrays and their sizes, kEntries ties them to their keys, and find scans
 * that table and wraps the match in a span without copying.
 */
#include "resources/resources.h"

namespace skyglass::resources {

namespace assets {
#define SKYGLASS_ASSET(name)           \
    extern const unsigned char name[]; \
    extern const std::size_t name##_size;
SKYGLASS_ASSET(logo_180_gif)
SKYGLASS_ASSET(tray_weak_164_ico)
SKYGLASS_ASSET(tray_ok_165_ico)
SKYGLASS_ASSET(tray_notok_166_ico)
SKYGLASS_ASSET(skyglass_128_ico)
SKYGLASS_ASSET(flashwise_128_ico)
SKYGLASS_ASSET(setup_103_ico)
#undef SKYGLASS_ASSET
}  // namespace assets

namespace {

struct Entry {
    Program program;
    Kind kind;
    int id;
    const unsigned char* data;
    // A pointer, because the size is defined in another source file: its address is a constant
    // here, its value is not. find reads it at the time of the call.
    const std::size_t* size;
};

// The id alone is not unique: kProgramIcon stands for different icons in Monitor and Flashwise.
const Entry kEntries[] = {
    {Program::Monitor, Kind::Icon, kProgramIcon, assets::skyglass_128_ico,
     &assets::skyglass_128_ico_size},
    {Program::Monitor, Kind::Icon, kTrayIconWeak, assets::tray_weak_164_ico,
     &assets::tray_weak_164_ico_size},
    {Program::Monitor, Kind::Icon, kTrayIconOk, assets::tray_ok_165_ico,
     &assets::tray_ok_165_ico_size},
    {Program::Monitor, Kind::Icon, kTrayIconNotOk, assets::tray_notok_166_ico,
     &assets::tray_notok_166_ico_size},
    {Program::Monitor, Kind::Gif, kLogoGif, assets::logo_180_gif, &assets::logo_180_gif_size},
    {Program::Flashwise, Kind::Icon, kProgramIcon, assets::flashwise_128_ico,
     &assets::flashwise_128_ico_size},
    {Program::Setup, Kind::Icon, kSetupIcon, assets::setup_103_ico, &assets::setup_103_ico_size},
};

}  // namespace

std::span<const std::byte> find(Program program, Kind kind, int id) {
    for (const auto& e : kEntries)
        if (e.program == program && e.kind == kind && e.id == id)
            return {reinterpret_cast<const std::byte*>(e.data), *e.size};
    return {};
}

}  // namespace skyglass::resources
