#pragma once

// A private temporary folder for one test, and small file helpers.

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace qvvtest {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Removes the entry `name` of the open folder and everything below it, by
// open folders rather than by paths, so trees deeper than the longest path
// the system accepts go too. Folders without permissions are opened up first.
inline void RemoveTreeAt(int folder, const char* name)
{
    if (unlinkat(folder, name, 0) == 0)
        return;
    struct stat info {};
    if (fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(info.st_mode))
        return; // never follow a link out of the folder
    // Opening it up may fail (not the user's own); the open below then says so.
    [[maybe_unused]] const int opened = fchmodat(folder, name, 0700, 0);
    const int sub = openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub >= 0) {
        if (DIR* dir = fdopendir(sub)) {
            while (const dirent* entry = readdir(dir)) {
                const std::string entryName = entry->d_name;
                if (entryName != "." && entryName != "..")
                    RemoveTreeAt(dirfd(dir), entry->d_name);
            }
            closedir(dir); // closes sub
        } else {
            close(sub);
        }
    }
    unlinkat(folder, name, AT_REMOVEDIR);
}

// A fresh private folder for one test under the system's temporary folder,
// removed with everything in it afterwards. Paths are given relative to it.
class TempFolder {
  public:
    explicit TempFolder(const std::string& prefix = "qvvtest")
    {
        std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data()))
            ADD_FAILURE() << "cannot make a temporary folder";
        m_root = pattern;
        m_path = pattern;
    }
    ~TempFolder()
    {
        const fs::path root = m_root;
        const int parent = open(root.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (parent >= 0) {
            RemoveTreeAt(parent, root.filename().c_str());
            close(parent);
        }
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Root() const { return m_root; }
    const fs::path& Path() const { return m_path; }
    std::string Path(const std::string& relative) const { return m_root + "/" + relative; }
    std::string operator/(const std::string& relative) const { return Path(relative); }

    // Makes the folder and every folder above it; returns its path.
    std::string Folder(const std::string& relative) const
    {
        std::error_code error;
        fs::create_directories(Path(relative), error);
        EXPECT_FALSE(error) << relative << ": " << error.message();
        return Path(relative);
    }

    // Writes a file (making the folders above it); returns its path.
    std::string File(const std::string& relative, const std::string& content = {}) const
    {
        const fs::path path = Path(relative);
        std::error_code error;
        fs::create_directories(path.parent_path(), error);
        std::ofstream(path, std::ios::binary) << content;
        EXPECT_TRUE(fs::exists(path)) << relative;
        return path.string();
    }

    // A symbolic link at `relative` that points to `target` as given.
    std::string Link(const std::string& relative, const std::string& target) const
    {
        EXPECT_EQ(symlink(target.c_str(), Path(relative).c_str()), 0) << relative;
        return Path(relative);
    }

  private:
    std::string m_root;
    fs::path m_path;
};

// Makes `levels` nested folders of 200-character names below `folder` and an
// empty file `name` in the deepest one, by open folders: the path soon grows
// longer than the system accepts. Returns the path of the first folder too
// deep to open by its path.
inline std::string MakeDeepFile(const std::string& folder, int levels, const std::string& name)
{
    std::string path = folder, tooDeep;
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_GE(fd, 0) << folder;
    for (int level = 0; level < levels && fd >= 0; ++level) {
        const std::string part(200, static_cast<char>('a' + level % 26));
        path += "/" + part;
        if (tooDeep.empty() && path.size() >= PATH_MAX)
            tooDeep = path;
        EXPECT_EQ(mkdirat(fd, part.c_str(), 0755), 0);
        const int next = openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(fd);
        fd = next;
    }
    EXPECT_GE(fd, 0);
    close(openat(fd, name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    close(fd);
    EXPECT_FALSE(tooDeep.empty()) << "the folders are not deep enough";
    return tooDeep;
}

} // namespace qvvtest
