#pragma once

// Points the settings, data, home and temporary folders of the test program
// (and of every program it starts) at a private folder made for the run, so
// tests never read or write the real user's settings or desktop files.
// Define one instance at namespace scope: it must act before the
// QApplication exists and before anything reads the settings.

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace qvvtest {

class PrivateUserFolders {
  public:
    PrivateUserFolders()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qvvuser-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            return;
        m_root = pattern;
        for (const char* name : {"config", "data", "home", "tmp", "runtime"})
            std::filesystem::create_directories(m_root + "/" + name);
        std::filesystem::permissions(m_root + "/runtime", std::filesystem::perms::owner_all);
        setenv("XDG_CONFIG_HOME", (m_root + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_root + "/data").c_str(), 1);
        setenv("HOME", (m_root + "/home").c_str(), 1);
        setenv("TMPDIR", (m_root + "/tmp").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (m_root + "/runtime").c_str(), 1);
    }
    ~PrivateUserFolders()
    {
        std::error_code ignored;
        if (!m_root.empty())
            std::filesystem::remove_all(m_root, ignored);
    }
    PrivateUserFolders(const PrivateUserFolders&) = delete;
    PrivateUserFolders& operator=(const PrivateUserFolders&) = delete;

    const std::string& Root() const { return m_root; }

  private:
    std::string m_root;
};

} // namespace qvvtest
