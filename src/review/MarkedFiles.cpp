/*
 * Compares a marker's recorded file hash with what the file hashes to now. It also hashes each
 * distinct marked file of a package once, so many markers on one file share a single read.
 */
#include "review/MarkedFiles.h"

#include "integrity/FileHash.h"

MarkedFileState StateOfMarkedFile(const Marker& marker, const std::string& strCurrentSha256)
{
    // A missing file counts as changed even when the marker was made without a hash.
    if (strCurrentSha256 == kFileGone)
        return MarkedFileState::changed;
    if (strCurrentSha256.empty() || marker.fileSha256.empty())
        return MarkedFileState::unknown;
    return strCurrentSha256 == marker.fileSha256 ? MarkedFileState::unchanged : MarkedFileState::changed;
}

std::map<std::string, std::string> HashMarkedFiles(const std::string& strPackageDir,
                                                   const std::vector<Marker>& markers,
                                                   const std::atomic<bool>* pStop)
{
    std::map<std::string, std::string> hashes;
    for (const Marker& marker : markers) {
        // Later markers on the same file reuse the first result. Once a stop is requested, that
        // result is "" for good.
        if (hashes.count(marker.file) != 0)
            continue;
        HashControl control;
        control.packageDir = strPackageDir;
        control.cancel = pStop;
        const FileHashResult result = HashFile(strPackageDir + "/" + marker.file, control);
        hashes[marker.file] = result.outcome == HashOutcome::hashed    ? result.sha256
                              : result.outcome == HashOutcome::missing ? std::string(kFileGone)
                                                                       : std::string();
    }
    return hashes;
}
