#include "common/OutputPlace.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The path with every link resolved as far as it exists, the rest without
// "." and ".."; empty when it cannot be made absolute.
fs::path Resolved(const fs::path& path)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    if (error)
        return {};
    const fs::path resolved = fs::weakly_canonical(absolute, error);
    return error ? fs::path() : resolved;
}

bool StartsWith(const fs::path& path, const fs::path& prefix)
{
    auto it = path.begin();
    for (const fs::path& piece : prefix) {
        if (piece.empty())
            continue; // the empty piece after a trailing separator
        if (it == path.end() || *it != piece)
            return false;
        ++it;
    }
    return true;
}

} // namespace

bool IsInsideFolder(const std::string& strDestination, const std::string& strFolder)
{
    if (strFolder.empty() || strDestination.empty())
        return false;
    std::error_code error;
    const fs::path folder = fs::canonical(strFolder, error);
    if (error)
        return false;
    // The folder part is resolved as the system would walk it ("x/.." after
    // a link goes back from the link's target).
    const fs::path destination(strDestination);
    const fs::path name = destination.filename();
    const bool bNamesFolder = name.empty() || name == "." || name == "..";
    const fs::path parent = destination.parent_path().empty() ? fs::path(".") : destination.parent_path();
    const fs::path place = bNamesFolder ? Resolved(destination) : Resolved(parent) / name;
    if (place.empty())
        return false;
    return StartsWith(place, folder);
}
