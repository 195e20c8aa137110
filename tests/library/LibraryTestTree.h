#pragma once

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// A folder tree made for one test in a fresh temporary folder and removed
// with everything in it afterwards. Paths are given relative to its root.
class LibraryTestTree : public qvvtest::TempFolder {
  public:
    LibraryTestTree() : qvvtest::TempFolder("qvvlib") {}

    // Makes the folder and every folder above it.
    std::string Folder(const std::string& relative) const
    {
        std::error_code error;
        std::filesystem::create_directories(Path(relative), error);
        EXPECT_FALSE(error) << relative << ": " << error.message();
        return Path(relative);
    }

    // Makes the file (and the folders above it) with the given content.
    std::string File(const std::string& relative, const std::string& content = {}) const
    {
        const std::filesystem::path path = Path(relative);
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        std::ofstream(path, std::ios::binary) << content;
        EXPECT_TRUE(std::filesystem::exists(path)) << relative;
        return path.string();
    }

    // A symbolic link at `relative` that points to `target` as given.
    std::string Link(const std::string& relative, const std::string& target) const
    {
        EXPECT_EQ(symlink(target.c_str(), Path(relative).c_str()), 0) << relative;
        return Path(relative);
    }
};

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
