/*
 * Builds the shared parts of a derived copy's provenance: the file name and stem of its path, the
 * SHA-256 of the written copy read back through its open descriptor, how the source stands against
 * its package's checksum list, and the effective user and the UTC time. The functions share no
 * state and need no call order; each returns text or fills the out-parameters it is given.
 */
#include "writer/CopyProvenance.h"

#include "common/FileSystemText.h"
#include "integrity/CPackageManifest.h"
#include "integrity/CSha256.h"
#include "integrity/FileCheck.h"

#include <pwd.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

std::string CopyFileName(const std::string& strPath)
{
    // With no slash the whole path is the name.
    const std::size_t nSlash = strPath.find_last_of('/');
    return nSlash == std::string::npos ? strPath : strPath.substr(nSlash + 1);
}

std::string CopyStem(const std::string& strPath)
{
    const std::size_t nSlash = strPath.find_last_of('/');
    const std::size_t nDot = strPath.find_last_of('.');
    // The dot must come at least two characters past the last slash, so a dot in a folder name or
    // a leading dot is no extension: "/out/clip.mp4" (slash 4, dot 9) gives "/out/clip", while
    // "/out/.hidden" (slash 4, dot 5) and "a.b/c" (slash 3, dot 1) stay whole.
    if (nDot == std::string::npos || (nSlash != std::string::npos && nDot < nSlash + 2))
        return strPath;
    return strPath.substr(0, nDot);
}

bool HashOpenCopy(int nFile, const std::string& strWhat, std::string& strSha256, std::string& strError)
{
    CSha256 hash;
    std::vector<unsigned char> buffer(kHashBlockSize);
    off_t nAt = 0;
    for (;;) {
        // pread reads at an explicit offset, so the descriptor's own position neither matters nor
        // moves, and the hash always covers the file from byte 0.
        const ssize_t n = ::pread(nFile, buffer.data(), buffer.size(), nAt);
        // An interrupted read is retried at the same offset.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            strError = "the " + strWhat + " could not be read back: " + ErrorText(errno);
            return false;
        }
        // Zero bytes is end of file, so an empty copy hashes as the empty input.
        if (n == 0)
            break;
        hash.Update(buffer.data(), static_cast<std::size_t>(n));
        nAt += n;
    }
    strSha256 = hash.FinishHex();
    return true;
}

std::string SourceListState(const std::string& strSource, const std::string& strPackageDir,
                            const FileHashResult& hash, std::string& strRelative)
{
    // Set before any return, so every outcome leaves the source's path in it, as given unless the
    // package holds it.
    strRelative = strSource;
    if (strPackageDir.empty())
        return "the recording is not read from a package";
    // Both as absolute paths: either may be given relative to the working folder.
    std::error_code error;
    const std::string strAbsolute = std::filesystem::absolute(strSource, error).lexically_normal().string();
    const std::string strPackage =
        std::filesystem::absolute(strPackageDir, error).lexically_normal().string();
    // An empty result means the source lies outside the package, and the path as given is kept.
    if (std::string strInside = PackageRelativePath(strPackage, strAbsolute); !strInside.empty())
        strRelative = strInside;
    FileCheck check;
    check.hash = hash;
    const std::string strManifest = CPackageManifest::FindManifest(strPackageDir);
    CPackageManifest manifest;
    // The order matters: an unhashed source is reported before the manifest is looked for, and
    // only a manifest that fails to load ends with its own message instead of VerificationText.
    if (hash.outcome != HashOutcome::hashed) {
        check.verification = Verification::notHashed;
    } else if (strManifest.empty()) {
        check.verification = Verification::noManifest;
    } else if (!manifest.Load(strManifest, strPackageDir, {strRelative})) {
        return "the checksum list could not be read";
    } else if (const std::string* pExpected = manifest.ExpectedFor(strRelative); pExpected == nullptr) {
        check.verification = Verification::notListed;
    } else {
        check.verification = *pExpected == hash.sha256 ? Verification::verified : Verification::differs;
    }
    // When the loaded manifest gives no name, including when none was loaded, the found manifest
    // path names it.
    return VerificationText(check, manifest.GetName().empty() ? strManifest : manifest.GetName());
}

std::string CopyMakerName()
{
    const uid_t nUid = ::geteuid();
    struct passwd entry {};
    struct passwd* pFound = nullptr;
    char buffer[4096];
    // The entry's strings live in buffer; a buffer too small or a user with no entry falls back to
    // "uid N".
    if (::getpwuid_r(nUid, &entry, buffer, sizeof buffer, &pFound) == 0 && pFound != nullptr)
        return pFound->pw_name;
    return "uid " + std::to_string(nUid);
}

std::string CopyMadeAtText()
{
    struct timeval now {};
    ::gettimeofday(&now, nullptr);
    struct tm utc {};
    const time_t nSeconds = now.tv_sec;
    // gmtime_r gives UTC, whatever the process's time zone.
    gmtime_r(&nSeconds, &utc);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    char milli[8];
    // Microseconds become milliseconds 0 to 999: 250123 µs gives ".250Z", six characters and a
    // terminator inside the eight.
    std::snprintf(milli, sizeof milli, ".%03dZ", static_cast<int>(now.tv_usec / 1000));
    return std::string(text) + milli;
}
