#pragma once

// What a folder tree holds, recorded so that a test can show that a run
// changed nothing in it: the package and the recordings are evidence.

#include "support/TempFolder.h"

#include <sys/stat.h>

#include <functional>
#include <map>
#include <string>

namespace qvvtest {

// Every entry at and below the folder, by path relative to it: its type and
// permissions, size, modification time and, for a file, a hash of its
// content. Links are recorded as links, not followed.
inline std::map<std::string, std::string> FolderState(const std::string& root)
{
    std::map<std::string, std::string> state;
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
        struct stat info {};
        lstat(it->path().c_str(), &info);
        std::string line = std::to_string(info.st_mode) + " " + std::to_string(info.st_size) + " " +
                           std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
        if (S_ISREG(info.st_mode))
            line += " #" + std::to_string(std::hash<std::string>{}(ReadFile(it->path())));
        state[it->path().lexically_relative(root).string()] = line;
    }
    return state;
}

} // namespace qvvtest
