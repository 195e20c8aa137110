/*
 * Looks up the files that mark a folder as a package through CJFile's directory search, returning
 * the first match or an empty string.
 */
#include "library/PackageMarks.h"

#include "library/CJFile.h"
#include "library/CPath.h"

#include <sys/stat.h>

#include <array>
#include <vector>

std::string FindChecksumList(const std::string& strFolder)
{
    CJFile files;
    // Names are tried in this order and the first regular file wins; lstat does not follow links,
    // so a link is skipped.
    for (const char* pName : std::array{"manifest-sha256.txt", "SHA256SUMS", "*.sha256"}) {
        const std::vector<std::string> arrFound =
            files.FindDirectoryEntries(CPath::Join(strFolder, pName), CJFile::kAttrNormal);
        for (const std::string& strPath : arrFound) {
            struct stat info {};
            if (::lstat(strPath.c_str(), &info) == 0 && S_ISREG(info.st_mode))
                return strPath;
        }
    }
    return {};
}

std::string FindPackageMarker(const std::string& strFolder)
{
    CJFile files;
    const std::vector<std::string> arrFound =
        files.FindDirectoryEntries(CPath::Join(strFolder, "*.qvplayer"), CJFile::kAttrNormal);
    return arrFound.empty() ? std::string() : arrFound.front();
}
