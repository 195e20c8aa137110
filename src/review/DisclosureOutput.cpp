/*
 * Builds disclosure entries for outputs made from a package and checks them later.
 * DescribeDisclosure hashes each output file and each package source, comparing each source with
 * the package's checksum list. RecordDisclosure appends the resulting entry to the package's
 * record in the user's reviews folder while it holds an exclusive lock. CheckDisclosure hashes the
 * same files again and reports the first kind of change, reusing source hashes kept in a
 * SourceHashes map across calls.
 */
#include "review/DisclosureOutput.h"

#include "common/CFileDescriptor.h"
#include "common/FileSystemText.h"
#include "common/ProgramVersion.h"
#include "integrity/CPackageManifest.h"
#include "integrity/FileHash.h"
#include "library/CRecordingClock.h"
#include "review/CDisclosureRecord.h"
#include "review/CReviewStore.h"
#include "review/Marker.h"
#include "review/PackageReviewIdentity.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <unordered_set>

namespace {

// Stands for a missing source, kept apart from "" for one that could not be read;
// DescribeDisclosure clears it, so it is never kept in a record.
constexpr const char* kGone = "-";

// A path as written, made absolute: the record outlives the folder it was
// made in.
std::string AbsolutePath(const std::string& strPath)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(strPath, error);
    // On failure the path is kept as given; lexically_normal drops . and .. parts, so a/./b/../c
    // becomes the current folder followed by a/c.
    return error ? strPath : absolute.lexically_normal().string();
}

// The relative path of a source below the package, or empty.
std::string SourceInPackage(const std::string& strPackageDir, const std::string& strSource)
{
    return PackageRelativePath(AbsolutePath(strPackageDir), AbsolutePath(strSource));
}

// A source's SHA-256 now: kGone when it is missing, "" when it cannot be read.
std::string HashSource(const std::string& strPackageDir, const std::string& strRelative,
                       const std::atomic<bool>* pStop)
{
    HashControl control;
    control.packageDir = strPackageDir;
    control.cancel = pStop;
    const FileHashResult result = HashFile(strPackageDir + "/" + strRelative, control);
    if (result.outcome == HashOutcome::hashed)
        return result.sha256;
    // Any other outcome, cancellation included, gives "" just as an unreadable file does.
    return result.outcome == HashOutcome::missing ? kGone : "";
}

} // namespace

bool DescribeDisclosure(const DisclosureRequest& request, DisclosureEntry& entry, std::string& error,
                        const std::atomic<bool>* pStop)
{
    // Cleared first, so nothing from a reused entry survives the call, whether it succeeds or
    // fails.
    entry = {};
    entry.kind = request.kind;
    for (const std::string& strOutput : request.outputs) {
        HashControl control;
        control.cancel = pStop;
        control.refuseLinks = true;
        const FileHashResult result = HashFile(strOutput, control);
        // Any output that cannot be hashed fails the whole description, and the error names that
        // file.
        if (result.outcome != HashOutcome::hashed) {
            error = strOutput + " could not be read back: " + HashOutcomeText(result);
            return false;
        }
        entry.files.push_back({AbsolutePath(strOutput), result.sha256, result.identity.size});
    }

    // Sources outside the package give an empty relative path and are left out of the entry.
    std::vector<std::string> relative;
    for (const std::string& strSource : request.sources)
        if (const std::string strRelative = SourceInPackage(request.packageDir, strSource);
            !strRelative.empty())
            relative.push_back(strRelative);
    CPackageManifest manifest;
    const std::string strManifest = CPackageManifest::FindManifest(request.packageDir);
    // The manifest is loaded only for the sources named here; bListed is false when the package
    // has no manifest or the manifest could not be loaded.
    const bool bListed =
        !strManifest.empty() &&
        manifest.Load(strManifest, request.packageDir,
                      std::unordered_set<std::string>(relative.begin(), relative.end()), pStop);
    for (const std::string& strRelative : relative) {
        DisclosureSource source;
        source.file = strRelative;
        source.sha256 = HashSource(request.packageDir, strRelative, pStop);
        // A missing source is kept with an empty hash, like one that could not be read;
        // CheckDisclosure can tell them apart only by what it finds later.
        if (source.sha256 == kGone)
            source.sha256.clear();
        const std::string* pExpected = bListed ? manifest.ExpectedFor(strRelative) : nullptr;
        // The first matching case wins: with a manifest that lists the file and a source that
        // could not be hashed, the note is "could not be hashed", not a difference.
        if (strManifest.empty())
            source.checksumList = "no checksum list in the package";
        else if (!bListed)
            source.checksumList = "the checksum list " + manifest.GetName() + " could not be read";
        else if (pExpected == nullptr)
            source.checksumList = "not listed in " + manifest.GetName();
        else if (source.sha256.empty())
            source.checksumList = "could not be hashed";
        else if (*pExpected == source.sha256)
            source.checksumList = "verified against " + manifest.GetName();
        else
            source.checksumList = "DIFFERS from " + manifest.GetName();
        entry.sources.push_back(std::move(source));
    }
    entry.frames = request.frames;
    entry.times = request.times;
    // An empty who falls back to this account's name.
    entry.who = request.who.empty() ? CurrentReviewerName() : request.who;
    entry.when = LocalNowWithOffset();
    entry.program = request.program;
    entry.printer = request.printer;
    entry.pages = request.pages;
    return true;
}

std::string RecordDisclosure(const DisclosureRequest& request, const std::atomic<bool>* pStop)
{
    // Returns "" when the entry was kept and no file was moved aside; otherwise it returns text
    // for the user, and a moved-aside file is reported even when the append succeeds.
    const std::string strNot = "The output was not entered in the disclosure record: ";
    DisclosureEntry entry;
    std::string strError;
    if (!DescribeDisclosure(request, entry, strError, pStop))
        return strNot + strError;
    const ReviewIdentity identity = PackageReviewIdentity(request.packageDir);
    // The record is filed under the package's review identity, so a package with no identity
    // cannot be recorded.
    if (identity.sha256.empty())
        return strNot + request.packageDir + ": " + identity.error;
    const std::string strFolder = CReviewStore::ReviewsFolder();
    if (strFolder.empty())
        return strNot + "neither XDG_DATA_HOME nor HOME names a folder to keep it in.";
    std::error_code error;
    std::filesystem::create_directories(strFolder, error);
    if (error)
        return strNot + strFolder + ": " + error.message();

    // One writer at a time: each rewrites the whole record.
    const std::string strLock = CDisclosureRecord::PathFor(strFolder, identity.sha256) + ".lock";
    // The lock is a separate file beside the record, opened without following links; flock waits
    // for any other writer and is retried when a signal interrupts it.
    const CFileDescriptor lock(::open(strLock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!lock.IsOpen())
        return strNot + strLock + ": " + ErrorText(errno);
    while (::flock(lock.get(), LOCK_EX) != 0)
        if (errno != EINTR)
            return strNot + strLock + ": " + ErrorText(errno);

    // The record is opened only under the lock, so it reads what the last writer saved before this
    // entry is appended.
    CDisclosureRecord record(strFolder, identity.sha256,
                             std::filesystem::path(AbsolutePath(request.packageDir)).filename().string());
    // Taken before Append, so a file moved aside while opening is reported whether or not the
    // append succeeds.
    std::string strProblem = record.TakeProblem();
    if (!record.Append(std::move(entry)))
        return (strProblem.empty() ? "" : strProblem + "\n") + strNot + record.Error();
    return strProblem;
}

std::string RecordReviewReport(const std::string& strPackageDir, const std::string& strReport,
                               const std::vector<Marker>& markers, const std::string& strWho,
                               const std::string& strProgram)
{
    return RecordDisclosure(ReviewReportDisclosure(strPackageDir, strReport, markers, strWho, strProgram));
}

std::string DisclosureTimesText(const RecordingStart& start, long long nFirstMs, long long nLastMs)
{
    // Example without a clock: 1500 and 4000 give "media times 1500 ms to 4000 ms".
    return start.HasClock()
               ? "clock times " + start.ClockText(nFirstMs) + " to " + start.ClockText(nLastMs)
               : "media times " + std::to_string(nFirstMs) + " ms to " + std::to_string(nLastMs) + " ms";
}

DisclosureRequest ReviewReportDisclosure(const std::string& strPackageDir, const std::string& strReport,
                                         const std::vector<Marker>& markers, const std::string& strWho,
                                         const std::string& strProgram)
{
    DisclosureRequest request;
    request.kind = DisclosureKind::reviewReport;
    request.packageDir = strPackageDir;
    // An empty report path leaves the request with no output files.
    if (!strReport.empty())
        request.outputs = {strReport};
    // One source for each distinct marker file, in the order first met: markers on a.mp4, b.mp4
    // and a.mp4 give a.mp4 then b.mp4, each prefixed with the package folder.
    for (const Marker& marker : markers)
        if (std::find(request.sources.begin(), request.sources.end(), strPackageDir + "/" + marker.file) ==
            request.sources.end())
            request.sources.push_back(strPackageDir + "/" + marker.file);
    // frames holds the marker count, such as "1 marker" or "3 markers".
    request.frames = std::to_string(markers.size()) + (markers.size() == 1 ? " marker" : " markers");
    request.who = strWho;
    request.program = strProgram + " " + kProgramVersion;
    return request;
}

const char* DisclosureStateText(DisclosureState state)
{
    switch (state) {
    case DisclosureState::unchanged:
        return "unchanged";
    case DisclosureState::changed:
        return "changed since it was made";
    case DisclosureState::gone:
        return "moved or gone";
    case DisclosureState::sourceChanged:
        return "its source no longer matches";
    case DisclosureState::printed:
        return "printed on paper";
    case DisclosureState::unreadable:
        return "could not be read";
    case DisclosureState::notChecked:
        // notChecked, and any value outside the cases above, gives "not checked".
        break;
    }
    return "not checked";
}

DisclosureCheck CheckDisclosure(const DisclosureEntry& entry, const std::string& packageDir,
                                SourceHashes& sourceHashes, const std::atomic<bool>* pStop)
{
    // A print with no files has nothing to hash; an entry with both a printer and files is checked
    // by its files.
    if (entry.IsPrint() && entry.files.empty())
        return {DisclosureState::printed, "on " + entry.printer};
    DisclosureCheck gone, changed, unreadable;
    for (const DisclosedFile& file : entry.files) {
        HashControl control;
        control.cancel = pStop;
        control.refuseLinks = true;
        const FileHashResult result = HashFile(file.path, control);
        // Cancelling stops the check with a value-initialised result instead of a state.
        if (result.outcome == HashOutcome::cancelled)
            return {};
        // Only the first file with each kind of trouble is kept; the loop below, not the order of
        // the files, decides which is reported: gone before changed before unreadable.
        if (result.outcome == HashOutcome::missing || result.outcome == HashOutcome::notRegular) {
            if (gone.detail.empty())
                gone = {DisclosureState::gone, file.path + " is no longer there"};
        } else if (result.outcome != HashOutcome::hashed) {
            if (unreadable.detail.empty())
                unreadable = {DisclosureState::unreadable, file.path + ": " + HashOutcomeText(result)};
        } else if (result.sha256 != file.sha256 || result.identity.size != file.size) {
            if (changed.detail.empty())
                changed = {DisclosureState::changed, file.path + " now has SHA-256 " + result.sha256};
        }
    }
    for (const DisclosureCheck* pFound : {&gone, &changed, &unreadable})
        if (!pFound->detail.empty())
            return *pFound;
    // Sources are checked only when a package folder is given, and only after every output file
    // matched.
    if (!packageDir.empty()) {
        for (const DisclosureSource& source : entry.sources) {
            // sourceHashes is shared across calls, so each package file is hashed once however
            // many entries cite it.
            auto it = sourceHashes.find(source.file);
            if (it == sourceHashes.end()) {
                std::string strNow = HashSource(packageDir, source.file, pStop);
                // A cancelled hash also gives "", so the stop flag is tested before that value is
                // cached as an unreadable file.
                if (pStop != nullptr && pStop->load())
                    return {};
                it = sourceHashes.emplace(source.file, std::move(strNow)).first;
            }
            // A source kept with an empty hash still matches a file that stays unreadable, but a
            // missing file now reads as kGone and is reported as no longer in the package.
            if (it->second != source.sha256)
                return {DisclosureState::sourceChanged,
                        source.file + (it->second == kGone  ? " is no longer in the package"
                                       : it->second.empty() ? " could not be read"
                                                            : " now has SHA-256 " + it->second)};
        }
    }
    return {DisclosureState::unchanged, {}};
}
