#pragma once

// The library tests build their package trees in a TempFolder (Folder, File
// and Link make the entries, FolderState records them).

#include "support/FolderState.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <system_error>

using qvvtest::FolderState;
using qvvtest::TempFolder;

// Restores the working directory a test may have to change.
class WorkingDirectoryGuard {
  public:
    WorkingDirectoryGuard() : m_saved(std::filesystem::current_path()) {}
    ~WorkingDirectoryGuard()
    {
        std::error_code ignored;
        std::filesystem::current_path(m_saved, ignored);
    }
    WorkingDirectoryGuard(const WorkingDirectoryGuard&) = delete;
    WorkingDirectoryGuard& operator=(const WorkingDirectoryGuard&) = delete;

  private:
    std::filesystem::path m_saved;
};
