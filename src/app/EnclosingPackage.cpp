/*
 * Walks up from a video's normalised absolute path, folder by folder, until one holds a
 * ".qvplayer" entry or CPackageManifest::FindManifest reports a manifest there. It also tells
 * video names apart by comparing their lowered extension with kVideoPatterns.
 */
#include "app/EnclosingPackage.h"

#include "integrity/CPackageManifest.h"
#include "library/VideoLibrary.h"

#include <algorithm>
#include <cctype>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Folders deeper than this above a video are not looked at.
constexpr int kMostLevels = 64;

bool HoldsPackageMarker(const fs::path& folder)
{
    std::error_code error;
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
    // A folder that cannot be read, or an error while iterating, ends the scan and counts as
    // holding no marker.
    for (; !error && it != fs::directory_iterator(); it.increment(error))
        if (it->path().extension() == ".qvplayer")
            return true;
    return false;
}

} // namespace

std::string EnclosingPackageFolder(const std::string& strVideoPath)
{
    std::error_code error;
    const fs::path video = fs::absolute(strVideoPath, error).lexically_normal();
    if (error)
        return {};
    fs::path folder = video.parent_path();
    for (int nLevel = 0; nLevel < kMostLevels && !folder.empty(); ++nLevel) {
        if (HoldsPackageMarker(folder) || !CPackageManifest::FindManifest(folder.string()).empty())
            return folder.string();
        // The parent of a root is the root itself, so without this stop the root would be tested
        // again until the level limit.
        if (folder == folder.root_path())
            break;
        folder = folder.parent_path();
    }
    return {};
}

bool IsVideoName(const std::string& strPath)
{
    std::string strExtension = fs::path(strPath).extension().string();
    std::transform(strExtension.begin(), strExtension.end(), strExtension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Each pattern is compared without its first character against the lowered extension, dot
    // included.
    return std::any_of(kVideoPatterns.begin(), kVideoPatterns.end(),
                       [&](const char* strPattern) { return strExtension == strPattern + 1; });
}
