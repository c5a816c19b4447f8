#pragma once
// Fixtures shared by the monitor's tests: a fresh current folder per case (so that
// ".\res\..." names this case's files only), and a whole monitor run on the headless
// desktop, the test clock and the in-process simulated adapter.

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "platform/win32/paths.h"
#include "platform/win32/state_root.h"

namespace monitor_test {

// A temporary folder that is the current folder for the life of the object.
class ScopedCurrentFolder {
  public:
    ScopedCurrentFolder() : m_previous(std::filesystem::current_path()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "skyglass-run-XXXXXX").string();
        const char* made = ::mkdtemp(pattern.data());
        m_folder = made ? std::filesystem::path(made) : std::filesystem::temp_directory_path();
        // The layer's own call, so that the profile calls see the change.
        SetCurrentDirectoryA(m_folder.c_str());
    }
    ~ScopedCurrentFolder() {
        std::error_code ec;
        SetCurrentDirectoryA(m_previous.c_str());
        std::filesystem::remove_all(m_folder, ec);
    }
    ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
    ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

    const std::filesystem::path& folder() const { return m_folder; }

    // Writes `text` to `relative` below the folder, creating its folders.
    void writeFile(const std::filesystem::path& relative, const std::string& text) const {
        const auto path = m_folder / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }

  private:
    std::filesystem::path m_previous;
    std::filesystem::path m_folder;
};

// A fresh state root and current folder.
struct ScopedRunFolderRoot {
    skyglass::platform::ScopedTempStateRoot root;
};
class ScopedRunFolder : private ScopedRunFolderRoot, public ScopedCurrentFolder {};

}  // namespace monitor_test
