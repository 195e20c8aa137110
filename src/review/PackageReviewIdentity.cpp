/*
 * Finds the SHA-256 that recognises what a review is of. For a package, the checksum list is
 * hashed when it can be read. Otherwise every regular file below the folder is listed with its
 * size, sorted, and fed to CSha256 as NUL-ended fields. A single video uses its own hash. Each
 * result carries a source text or an error text.
 */
#include "review/PackageReviewIdentity.h"

#include "common/FileSystemText.h"
#include "integrity/CPackageManifest.h"
#include "integrity/CSha256.h"
#include "integrity/FileHash.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Every regular file below the folder with its size, links neither followed
// nor listed (a link may lead anywhere; the package's own files are what
// make it this package).
bool ListFiles(const fs::path& root, std::vector<std::pair<std::string, std::uintmax_t>>& arrFiles,
               std::string& strError)
{
    std::error_code error;
    // Folders it may not enter are passed over. Any other iteration error ends the walk, and the
    // identity then fails with that error.
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        std::error_code statError;
        // symlink_status looks at the entry itself, so a link is skipped rather than followed.
        const fs::file_status status = it->symlink_status(statError);
        if (statError || !fs::is_regular_file(status))
            continue;
        // A file whose size cannot be read is left out of the hash rather than failing it.
        const std::uintmax_t nSize = it->file_size(statError);
        if (statError)
            continue;
        // Paths are relative to the root and use '/', so the digest does not depend on where the
        // package lies.
        arrFiles.emplace_back(it->path().lexically_relative(root).generic_string(), nSize);
    }
    if (error) {
        strError = ErrorText(error.value());
        return false;
    }
    return true;
}

} // namespace

ReviewIdentity PackageReviewIdentity(const std::string& packageDir)
{
    ReviewIdentity identity;
    const std::string strList = CPackageManifest::FindManifest(packageDir);
    if (!strList.empty()) {
        HashControl control;
        control.packageDir = packageDir;
        const FileHashResult result = HashFile(strList, control);
        if (result.outcome == HashOutcome::hashed) {
            identity.sha256 = result.sha256;
            identity.source = "checksum list " + fs::path(strList).filename().string();
            return identity;
        }
        // A list that cannot be read does not recognise the package; its
        // files still do.
    }
    std::vector<std::pair<std::string, std::uintmax_t>> arrFiles;
    if (!ListFiles(packageDir, arrFiles, identity.error))
        return identity;
    // Sorting by path, then size, keeps the varying directory order from changing the hash.
    std::sort(arrFiles.begin(), arrFiles.end());
    CSha256 digest;
    for (const auto& [strPath, nSize] : arrFiles) {
        // A name holds any byte but NUL: NUL ends each field.
        digest.Update(strPath.data(), strPath.size());
        digest.Update("", 1);
        const std::string strSize = std::to_string(nSize);
        digest.Update(strSize.data(), strSize.size());
        digest.Update("", 1);
    }
    identity.sha256 = digest.FinishHex();
    identity.source = "file paths and sizes";
    return identity;
}

ReviewIdentity VideoReviewIdentity(const std::string& videoPath, const std::atomic<bool>* cancel)
{
    ReviewIdentity identity;
    HashControl control;
    control.cancel = cancel;
    const FileHashResult result = HashFile(videoPath, control);
    if (result.outcome != HashOutcome::hashed) {
        identity.error = videoPath + ": " + HashOutcomeText(result);
        return identity;
    }
    identity.sha256 = result.sha256;
    identity.source = "the video's own SHA-256 (one video, outside any package)";
    return identity;
}
