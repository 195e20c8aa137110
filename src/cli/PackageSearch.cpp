#include "cli/PackageSearch.h"

#include "integrity/CPackageManifest.h"
#include "library/CJFile.h"
#include "library/CPath.h"

#include <filesystem>

bool LooksLikePackage(const std::string& folder)
{
    CJFile files;
    return !files.FindDirectoryEntries(CPath::Join(folder, "*.qvplayer"), CJFile::kAttrNormal).empty() ||
           !CPackageManifest::FindManifest(folder).empty();
}

std::string PackageAboveFile(const std::string& file)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path folder = fs::absolute(file, error).parent_path();
    for (int up = 0; up < 2 && folder.has_relative_path(); ++up) {
        folder = folder.parent_path();
        if (folder.has_relative_path() && LooksLikePackage(folder.string()))
            return folder.string();
    }
    return {};
}
