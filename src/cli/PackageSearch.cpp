/*
 * Looks for a package around a file: a folder counts as a package when it holds a package marker
 * or a checksum list.
 */
#include "cli/PackageSearch.h"

#include "library/PackageMarks.h"

#include <filesystem>

bool LooksLikePackage(const std::string& folder)
{
    return !FindPackageMarker(folder).empty() || !FindChecksumList(folder).empty();
}

std::string PackageAboveFile(const std::string& file)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path folder = fs::absolute(file, error).parent_path();
    // Only the two folders above the file's own folder are tried. For /a/b/c/f.mp4 these are /a/b,
    // then /a, and the root is never checked.
    for (int up = 0; up < 2 && folder.has_relative_path(); ++up) {
        folder = folder.parent_path();
        if (folder.has_relative_path() && LooksLikePackage(folder.string()))
            return folder.string();
    }
    return {};
}
