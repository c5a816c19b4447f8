#pragma once
// Fixtures shared by the monitor's tests: a fresh state root and a fresh current folder
// per case, so that ".\res\..." names this case's files only.

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/win32/state_root.h"

namespace monitor_test {

// A temporary state root and, inside it, a folder that is the current folder for the
// life of the object.
class ScopedRunFolder {
  public:
    ScopedRunFolder() : m_previous(std::filesystem::current_path()) {
        m_folder = m_root.path() / "run-folder";
        std::filesystem::create_directories(m_folder);
        std::filesystem::current_path(m_folder);
    }
    ~ScopedRunFolder() {
        std::error_code ec;
        std::filesystem::current_path(m_previous, ec);
    }
    ScopedRunFolder(const ScopedRunFolder&) = delete;
    ScopedRunFolder& operator=(const ScopedRunFolder&) = delete;

    const std::filesystem::path& folder() const { return m_folder; }

    // Writes `text` to `relative` below the run folder, creating its folders.
    void writeFile(const std::filesystem::path& relative, const std::string& text) const {
        const auto path = m_folder / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }

  private:
    skyglass::platform::ScopedTempStateRoot m_root;
    std::filesystem::path m_previous;
    std::filesystem::path m_folder;
};

}  // namespace monitor_test
