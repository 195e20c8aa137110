#pragma once

// Points the data folder of the test program (and of every program it
// starts) at a private folder made for the run, so the reviews and the
// disclosure records that outputs made by tests leave never reach the real
// user's. Define one instance at namespace scope.

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace qvvtest {

class PrivateDataFolder {
  public:
    PrivateDataFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qvvdata-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            return;
        m_root = pattern;
        setenv("XDG_DATA_HOME", m_root.c_str(), 1);
    }
    ~PrivateDataFolder()
    {
        std::error_code ignored;
        if (!m_root.empty())
            std::filesystem::remove_all(m_root, ignored);
    }
    PrivateDataFolder(const PrivateDataFolder&) = delete;
    PrivateDataFolder& operator=(const PrivateDataFolder&) = delete;

  private:
    std::string m_root;
};

} // namespace qvvtest
