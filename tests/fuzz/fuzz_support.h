#pragma once
// What the fuzz targets share: a failed check ends the run where libFuzzer sees it, and a
// scratch folder made once per run that becomes the current folder (the programs read
// ".\res\..." against it).

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz_support {

inline void check(bool ok) {
    if (!ok) std::abort();
}

// The run's folder, made and entered on first use (with `subfolder` in it when given),
// removed at exit.
inline const std::filesystem::path& scratchFolder(const char* subfolder = nullptr) {
    static const std::filesystem::path made = [subfolder] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "skyglass-fuzz-XXXXXX").string();
        const char* dir = ::mkdtemp(pattern.data());
        if (!dir) std::abort();
        if (subfolder) std::filesystem::create_directories(std::filesystem::path(dir) / subfolder);
        std::filesystem::current_path(dir);
        std::atexit([] { std::filesystem::remove_all(scratchFolder()); });
        return std::filesystem::path(dir);
    }();
    return made;
}

}  // namespace fuzz_support
